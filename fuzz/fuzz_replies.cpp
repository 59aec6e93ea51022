// Every command's reply decoding over replies from the fuzzer, through the real frame exchange
// over a link that hands out the fuzzer's bytes. The fuzzer may have the frame checksum and the
// block's data checksum made right, so that the header tests and the decoders behind them are
// reached. A command must return one of the results it documents, write its output only on
// success, and raise its notices only where it says so.

#include "calccrc16.h"
#include "clinker.h"
#include "configurationcommands.h"
#include "curvestream.h"
#include "frameexchange.h"
#include "fuzzsupport.h"
#include "identificationcommands.h"
#include "measurementcommands.h"
#include "protocolmessages.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <functional>
#include <initializer_list>
#include <vector>

using FuzzSupport::check;

namespace {

// A link whose writes and reads take their outcome from the fuzzer.
class FuzzLinker : public CLinker
{
public:
    // The linker keeps a reference to the provider, so the provider must outlive it. Every read
    // and write draws from the same byte stream that the driver uses to pick commands.
    explicit FuzzLinker(FuzzedDataProvider &input) : m_input(input) {}

    // The time-out is ignored. Once the input runs out, each read returns 0 and appends nothing.
    int read(QByteArray &reply, int, int length) override
    {
        if (m_input.remaining_bytes() == 0)
            return 0;
        const int flags = m_input.ConsumeIntegral<quint8>();
        // With the top flag bit set, the read returns 0 to -5 without touching the reply.
        if (flags & 0x80)
            return -m_input.ConsumeIntegralInRange<int>(0, 5);
        // The chunk may come out shorter than the size drawn when the input runs low, so both
        // checksum steps first test the chunk's size.
        const int size = m_input.ConsumeIntegralInRange<int>(0, 80);
        const std::string bytes = m_input.ConsumeBytesAsString(size_t(size));
        QByteArray chunk(bytes.data(), int(bytes.size()));
        // The block's data checksum: the data bytes at 8 followed by their CRC-16, then the
        // frame checksum.
        const int dataCount = length - 12;
        if ((flags & 0x02) && dataCount > 0 && chunk.size() >= 8 + dataCount + 2)
            putCrc(chunk, 8, dataCount);
        // This runs after the data checksum so that the frame CRC, at length-2 and length-1,
        // covers the data CRC as well. For 26 bytes it is computed over bytes 0 to 23.
        if ((flags & 0x01) && length >= 2 && chunk.size() >= length)
            putCrc(chunk, 0, length - 2);
        // The chunk is appended, not assigned, so the reply keeps whatever earlier reads of the
        // same exchange put in it.
        reply.append(chunk);
        // Mostly what a sound link returns; sometimes a count that does not match.
        return (flags & 0x04) ? m_input.ConsumeIntegralInRange<int>(1, 100) : int(reply.size());
    }

    int write(const QByteArray &frame, int) override
    {
        // Drawing 0 to 15 makes 14 of 16 writes complete; 14 fails outright, and 15 reports three
        // bytes fewer than the frame holds.
        switch (m_input.ConsumeIntegralInRange<int>(0, 15)) {
        case 14:
            return -1;
        case 15:
            return int(frame.size()) - 3;
        default:
            return int(frame.size());
        }
    }

    bool isOpen() override { return true; }
    bool isRemoved() override { return false; }

private:
    // The CRC goes at from+count, low byte first. The caller must make sure two bytes exist after
    // the range.
    static void putCrc(QByteArray &bytes, int from, int count)
    {
        const quint16 crc =
            calcCrc16(reinterpret_cast<const quint8 *>(bytes.constData()) + from, count);
        bytes[from + count] = char(crc & 0xFF);
        bytes[from + count + 1] = char(crc >> 8);
    }

    FuzzedDataProvider &m_input;
};

// The status is compared with plain ints, so each list holds the numeric results a command may
// return.
bool allowed(ReplyStatus status, std::initializer_list<int> results)
{
    for (int result : results) {
        if (status == result)
            return true;
    }
    return false;
}

// These equality operators let checkRead tell whether a failed command changed its output. Only
// the fields named in them are checked.
bool operator==(const KeyInformation &a, const KeyInformation &b)
{
    return a.markerByte == b.markerByte && a.productionDate == b.productionDate &&
           a.serialNumber == b.serialNumber && a.meterNumber == b.meterNumber &&
           a.auxWord1 == b.auxWord1 && a.auxWord2 == b.auxWord2;
}

bool operator==(const DeviceInformation &a, const DeviceInformation &b)
{
    return a.markerByte == b.markerByte && a.productionDate == b.productionDate &&
           a.serialNumber == b.serialNumber && a.meterNumber == b.meterNumber &&
           a.auxWord == b.auxWord && a.auxByte1 == b.auxByte1 && a.auxByte2 == b.auxByte2;
}

bool operator==(const SingleBandConfiguration &a, const SingleBandConfiguration &b)
{
    return a.triggerMode == b.triggerMode && a.triggerPower == b.triggerPower &&
           a.smoothing == b.smoothing && a.spareByte == b.spareByte;
}

bool operator==(const FourBandConfiguration &a, const FourBandConfiguration &b)
{
    return a.bandMask == b.bandMask && a.triggerMode == b.triggerMode &&
           a.triggerBand == b.triggerBand && a.triggerPower == b.triggerPower &&
           a.smoothing == b.smoothing && a.standard == b.standard && a.powerUnit == b.powerUnit;
}

bool operator==(const SingleBandSummary &a, const SingleBandSummary &b)
{
    return a.maxTemperature == b.maxTemperature && a.duration == b.duration &&
           a.peakPower == b.peakPower && a.energy == b.energy;
}

bool operator==(const FourBandSummary &a, const FourBandSummary &b)
{
    return a.maxTemperature == b.maxTemperature && a.duration == b.duration &&
           a.peakPower == b.peakPower && a.energy == b.energy;
}

// Runs a read command on an output filled with marks, and checks the result and that the
// output changed only on success.
template <typename Record>
void checkRead(ReplyStatus (*command)(Record &, FrameExchange *), const Record &marks,
               FrameExchange &exchange, std::initializer_list<int> results)
{
    // The output starts as a copy of the marks, so any write before a failure makes it differ from
    // them.
    Record out = marks;
    const ReplyStatus status = command(out, &exchange);
    check(allowed(status, results), "a command returns one of its documented results");
    if (status != ReplyOk)
        check(out == marks, "a failed command leaves its output alone");
}

// Distinctive values in every field, so that a write of a real decoded value on failure shows up.
KeyInformation keyMarks()
{
    KeyInformation marks;
    marks.markerByte = 0x5A;
    marks.productionDate = QDate(1999, 9, 9);
    marks.serialNumber = 0xDEADBEEF;
    marks.meterNumber = 0xFEEDF00D;
    marks.auxWord1 = 0x1234;
    marks.auxWord2 = 0x4321;
    return marks;
}

DeviceInformation deviceMarks()
{
    DeviceInformation marks;
    // The device marks use negative values in the signed fields.
    marks.markerByte = -7;
    marks.productionDate = QDate(1999, 9, 9);
    marks.serialNumber = 0xDEADBEEF;
    marks.meterNumber = 0xFEEDF00D;
    marks.auxWord = -1;
    marks.auxByte1 = -2;
    marks.auxByte2 = -3;
    return marks;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    FuzzLinker linker(input);
    // The exchange holds the address of this pointer, so both the pointer and the linker must live
    // until the exchange is no longer used.
    CLinker *link = &linker;
    LinkFrameExchange exchange(&link);
    int notices = 0;
    // The sink captures the local counter by reference and counts every notice. It is cleared
    // before returning.
    ProtocolMessages::setSink([&notices](const QString &, const QString &) { ++notices; });

    const std::vector<std::function<void()>> commands{
        [&] {
            checkRead<KeyInformation>(readKeyInformation, keyMarks(), exchange,
                                      {1, -1, -2, -3, -5});
            // Notices were set to 0 just before this command ran, so any notice here came from the
            // key information read.
            check(notices == 0, "the key information raises no notice");
        },
        [&] {
            checkRead<DeviceInformation>(readDeviceInformation, deviceMarks(), exchange,
                                         {1, -1, -2, -3, -4, -5});
        },
        [&] {
            int version = -12345;
            const ReplyStatus status = readSoftwareVersion(version, &exchange);
            check(allowed(status, {1, -1, -2, -3}), "version: a documented result");
            // A failed version read must raise exactly one notice and leave the version at its
            // mark.
            check(status == ReplyOk || (version == -12345 && notices == 1),
                  "a failed version read raises one notice and keeps the output");
        },
        [&] {
            checkRead<SingleBandConfiguration>(readSingleBandConfiguration, {7, 77, 7, 7}, exchange,
                                               {1, -1, -2, -3, -4, -5});
        },
        [&] {
            checkRead<FourBandConfiguration>(readFourBandConfiguration, {9, 9, 9, 9999, 9, 9, 9},
                                             exchange, {1, -1, -2, -3, -4, -5});
        },
        [&] {
            int language = -12345;
            const ReplyStatus status = readLanguage(language, &exchange);
            check(allowed(status, {1, -1, -2, -3, -4, -5}), "language: a documented result");
            check(status == ReplyOk || language == -12345, "a failed read keeps the language");
        },
        [&] {
            SingleBandSummary marks;
            marks.maxTemperature = 1;
            marks.duration = 2;
            marks.peakPower = 3;
            marks.energy = 4;
            checkRead<SingleBandSummary>(readSingleBandSummary, marks, exchange,
                                         {1, -1, -2, -3, -4});
        },
        [&] {
            FourBandSummary marks;
            marks.maxTemperature = 1;
            marks.duration = 2;
            marks.peakPower = {3, 4, 5, 6};
            marks.energy = {7, 8, 9, 10};
            checkRead<FourBandSummary>(readFourBandSummary, marks, exchange, {1, -1, -2, -3, -4});
        },
        [&] {
            check(
                allowed(writeSingleBandConfiguration(1, 25, 2, 1, &exchange), {1, -1, -2, -3, -5}),
                "single-band write: a documented result");
        },
        [&] {
            check(allowed(writeFourBandConfiguration(5, 1, 2, 500, 1, 0, 1, &exchange),
                          {1, -1, -2, -3, -5}),
                  "four-band write: a documented result");
        },
        [&] {
            check(allowed(writeLanguage(1, &exchange), {1, -1, -2, -3, -5}),
                  "language write: a documented result");
        },
        [&] {
            // The stream number is drawn before the request runs. The request is only a write, so
            // only 1 or -1 may come back.
            const auto stream = CurveStream(input.ConsumeIntegralInRange<int>(0, 6));
            check(allowed(requestCurveStream(stream, &exchange), {1, -1}),
                  "a stream request is written or not");
        },
    };

    // A few commands in a row on one exchange, as the measurement page runs them.
    for (int i = 0; i < 4 && input.remaining_bytes() > 0; ++i) {
        const int before = notices;
        // Picks one of the twelve commands.
        const size_t pick = input.ConsumeIntegralInRange<size_t>(0, commands.size() - 1);
        // The count is zeroed so the check sees only this command's notices; before is added back
        // afterwards so the running total is kept.
        notices = 0;
        commands[pick]();
        // Only the device information and the version raise notices, at most one per command.
        check(notices <= 1 && (notices == 0 || pick == 1 || pick == 2),
              "notices come only from the commands that raise them, one at a time");
        notices += before;
    }
    // An empty sink is installed so the lambda that refers to this call's counter is not left
    // behind after the function returns.
    ProtocolMessages::setSink({});
    return 0;
}
