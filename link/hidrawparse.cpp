/*
 * Turns sysfs text and raw report descriptor bytes into the values the hidraw backend needs.
 * reportLengths walks the descriptor items once, keeping the global report size, count and id
 * together with a Push/Pop stack. It sums the bits of each Input and Output item per report id,
 * then picks one length per direction.
 */
#include "hidrawparse.h"

#include <QList>

#include <map>
#include <vector>

namespace HidrawParse {

bool parseHidUevent(const QByteArray &text, HidUevent &out)
{
    HidUevent result;
    bool haveId = false;
    const QList<QByteArray> lines = text.split('\n');
    // Lines are not trimmed, so HID_NAME and HID_UNIQ keep any surrounding spaces; only the HID_ID
    // value is trimmed.
    for (const QByteArray &line : lines) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "HID_ID") {
            const QList<QByteArray> parts = value.trimmed().split(':');
            // A malformed HID_ID fails the whole parse, even if another HID_ID line is well
            // formed; of several well-formed ones, the last one wins.
            if (parts.size() != 3)
                return false;
            bool okBus = false, okVendor = false, okProduct = false;
            result.bus = parts.at(0).toUInt(&okBus, 16);
            // The kernel prints the ids as 32-bit numbers; only the low 16 bits are the id.
            const uint vendor = parts.at(1).toUInt(&okVendor, 16);
            const uint product = parts.at(2).toUInt(&okProduct, 16);
            if (!okBus || !okVendor || !okProduct || vendor > 0xFFFF || product > 0xFFFF)
                return false;
            result.vendorId = quint16(vendor);
            result.productId = quint16(product);
            haveId = true;
        } else if (key == "HID_NAME") {
            result.name = QString::fromUtf8(value);
        } else if (key == "HID_UNIQ") {
            result.serial = QString::fromUtf8(value);
        }
    }
    if (!haveId)
        return false;
    out = result;
    return true;
}

int usbInterfaceNumber(const QByteArray &bInterfaceNumber, const QByteArray &bNumInterfaces)
{
    bool okCount = false, okNumber = false;
    const int count = bNumInterfaces.trimmed().toInt(&okCount, 10);
    // bInterfaceNumber is read as hexadecimal and bNumInterfaces as decimal: "0a" with "2" gives
    // 10, while anything with "1" gives -1.
    const int number = bInterfaceNumber.trimmed().toInt(&okNumber, 16);
    if (!okCount || !okNumber || count <= 1 || number < 0)
        return -1;
    return number;
}

namespace {

struct GlobalState
{
    quint32 reportSize = 0;
    quint32 reportCount = 0;
    quint8 reportId = 0;
};

// Item prefixes: bits 0-1 size code (3 means 4 bytes), bits 2-3 type, bits 4-7 tag.
enum ItemType
{
    Main = 0,
    Global = 1,
    Local = 2
};
enum MainTag
{
    Input = 0x8,
    Output = 0x9
};
enum GlobalTag
{
    ReportSize = 0x7,
    ReportId = 0x8,
    ReportCount = 0x9,
    Push = 0xA,
    Pop = 0xB
};

quint16 lengthOf(quint64 bits)
{
    // Bytes of the report's fields plus the report id byte, capped at what 16 bits hold.
    const quint64 bytes = (bits + 7) / 8 + 1;
    // For example, report size 8 times count 63 is 504 bits, which gives 63 bytes plus the id
    // byte, 64 in all. An id with 0 bits still gives 1.
    return bytes > 0xFFFF ? quint16(0xFFFF) : quint16(bytes);
}

} // namespace

bool reportLengths(const QByteArray &descriptor, quint8 reportId, HidPlatform::ReportLengths &out)
{
    const auto *d = reinterpret_cast<const quint8 *>(descriptor.constData());
    const int size = int(descriptor.size());
    GlobalState global;
    std::vector<GlobalState> stack;
    std::map<quint8, quint64> inputBits, outputBits;

    int i = 0;
    while (i < size) {
        const quint8 prefix = d[i];
        // A long item's byte 1 is its data size and byte 2 its tag, so the item spans 3 + dataSize
        // bytes.
        if (prefix == 0xFE) {
            // Long item: data size, long tag, data. Nothing of it matters here.
            if (i + 2 >= size)
                return false;
            const int dataSize = d[i + 1];
            if (i + 3 + dataSize > size)
                return false;
            i += 3 + dataSize;
            continue;
        }
        const int sizeCode = prefix & 0x3;
        // Prefix 0x75 has size code 1, type 1 (Global) and tag 7 (Report Size), so one data byte
        // follows.
        const int dataSize = sizeCode == 3 ? 4 : sizeCode;
        const int type = (prefix >> 2) & 0x3;
        const int tag = prefix >> 4;
        if (i + 1 + dataSize > size)
            return false;
        quint32 value = 0;
        for (int b = 0; b < dataSize; ++b)
            value |= quint32(d[i + 1 + b]) << (8 * b);
        i += 1 + dataSize;

        if (type == Global) {
            switch (tag) {
            case ReportSize:
                global.reportSize = value;
                break;
            case ReportCount:
                global.reportCount = value;
                break;
            case ReportId:
                // Until a Report ID item appears, the id stays 0, so a descriptor without report
                // ids collects all its bits under key 0.
                global.reportId = quint8(value);
                break;
            case Push:
                stack.push_back(global);
                break;
            case Pop:
                // A Pop with nothing pushed is ignored and the current global state stays as it
                // is.
                if (!stack.empty()) {
                    global = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == Main && (tag == Input || tag == Output)) {
            auto &bits = tag == Input ? inputBits : outputBits;
            // Several main items with the same id add up: Input items of 8×8 and 8×2 bits give 80
            // bits, which is 11 bytes. Feature and Collection items and all Local items add
            // nothing.
            bits[global.reportId] += quint64(global.reportSize) * global.reportCount;
        }
    }

    // A direction with no items gives 0. When the wanted id is absent, the longest report of that
    // direction is used instead.
    auto pick = [reportId](const std::map<quint8, quint64> &bits) -> quint16 {
        if (bits.empty())
            return 0;
        const auto wanted = bits.find(reportId);
        if (wanted != bits.end())
            return lengthOf(wanted->second);
        quint64 longest = 0;
        for (const auto &entry : bits)
            longest = qMax(longest, entry.second);
        return lengthOf(longest);
    };
    HidPlatform::ReportLengths lengths;
    lengths.input = pick(inputBits);
    lengths.output = pick(outputBits);
    // A descriptor with reports in only one direction is accepted, and the other length stays 0.
    if (lengths.input == 0 && lengths.output == 0)
        return false;
    out = lengths;
    return true;
}

} // namespace HidrawParse
