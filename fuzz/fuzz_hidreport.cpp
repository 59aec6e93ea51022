// The HID device logic under reports from the fuzzer: reads of every length with the carry-over
// between them, writes split into reports. What the logic hands out must be exactly the payload
// bytes of the reports it had to accept, in order, with nothing invented; bytes may be dropped
// only when the device failed; a write that reports success must have sent every byte.

#include "fuzzhidplatform.h"
#include "fuzzsupport.h"
#include "libhiddevice.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>

using FuzzSupport::check;

namespace {

quint16 reportLength(FuzzedDataProvider &input)
{
    // The lengths real descriptors give, the edges of the logic's 8192-byte buffer, and any.
    static const quint16 lengths[] = {64, 65, 0, 1, 2, 3, 63, 8192, 8193, 65535};
    const int pick = input.ConsumeIntegralInRange<int>(0, 10);
    return pick < 10 ? lengths[pick] : input.ConsumeIntegral<quint16>();
}

void checkRead(libHidDevice &device, FuzzHidPlatform &platform, FuzzedDataProvider &input,
               QByteArray &pending)
{
    const unsigned len = input.ConsumeBool() ? input.ConsumeIntegralInRange<unsigned>(0, 300)
                                             : input.ConsumeIntegralInRange<unsigned>(0, 13000);
    // Exactly len bytes, so that a write past what was asked for is caught.
    std::unique_ptr<quint8[]> dst(new quint8[len]);
    const int r = device.readReport(dst.get(), len, input.ConsumeIntegralInRange<int>(0, 60));
    const QByteArray available = pending + platform.takeServedPayload();
    const bool failed = platform.takeReadFailed();

    check(r >= 0 && unsigned(r) <= len, "a read returns at most the length asked for");
    if (len == 0) {
        check(r == 0, "a read of nothing returns 0");
        check(available == pending, "a read of nothing touches no report");
        return;
    }
    if (r == 0) {
        // Nothing delivered: either nothing was there, or the device failed mid-read.
        check(available.isEmpty() || failed, "bytes are dropped only when the device failed");
        pending.clear();
        return;
    }
    check(available.size() >= r, "no byte is invented");
    check(std::memcmp(dst.get(), available.constData(), size_t(r)) == 0,
          "the bytes come out in the order the reports brought them");
    check(unsigned(r) == len || available.size() == r,
          "a short read hands over everything that arrived, nothing is carried over");
    pending = available.mid(r);
}

void checkWrite(libHidDevice &device, FuzzHidPlatform &platform, FuzzedDataProvider &input,
                quint16 outputReportLength)
{
    const unsigned len = input.ConsumeIntegralInRange<unsigned>(0, 400);
    const std::string bytes = input.ConsumeBytesAsString(len);
    const int r = device.writeReport(reinterpret_cast<const quint8 *>(bytes.data()),
                                     unsigned(bytes.size()), 50);
    const QList<QByteArray> reports = platform.takeWrittenReports();
    check(r == 0 || r == int(bytes.size()), "a write reports all or nothing");
    QByteArray sent;
    for (const QByteArray &report : reports) {
        check(report.size() == outputReportLength, "every report has the device's length");
        check(quint8(report.at(0)) == 0x3F, "every report carries id 0x3F");
        const int n = quint8(report.at(1));
        check(n >= 1 && n <= 62 && n <= report.size() - 2, "a report's payload fits it");
        sent.append(report.constData() + 2, n);
    }
    if (r > 0)
        check(sent == QByteArray(bytes.data(), int(bytes.size())),
              "a successful write sent every byte, in order");
    else
        check(QByteArray(bytes.data(), int(bytes.size())).startsWith(sent),
              "a failed write sent only a prefix");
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
    FuzzHidPlatform::Config config;
    config.inputReportLength = reportLength(input);
    config.outputReportLength = reportLength(input);
    auto platform = std::make_shared<FuzzHidPlatform>(input, config);

    libHidDevice device(platform);
    check(device.openDevice(0x2047, 0x0301) == 0, "the only instrument opens");
    QByteArray pending;
    for (int op = 0; op < 512 && input.remaining_bytes() > 0; ++op) {
        if (input.ConsumeIntegralInRange<int>(0, 3) != 0)
            checkRead(device, *platform, input, pending);
        else
            checkWrite(device, *platform, input, config.outputReportLength);
    }
    // Pulled out: whatever is still carried over comes out, then nothing.
    platform->unplug();
    check(device.isGone(), "a pulled-out instrument is gone");
    std::unique_ptr<quint8[]> rest(new quint8[size_t(pending.size()) + 1]);
    if (!pending.isEmpty()) {
        const int r = device.readReport(rest.get(), unsigned(pending.size()), 50);
        check(r == pending.size() && std::memcmp(rest.get(), pending.constData(), size_t(r)) == 0,
              "the carry-over is still served after the instrument went");
    }
    check(device.readReport(rest.get(), 1, 50) == 0, "a gone instrument reads nothing");
    check(device.closeDevice() == 0, "an open device closes");
    check(device.readReport(rest.get(), 1, 50) == 0, "a closed device reads nothing");
    return 0;
}
