// readFrame over the USB link over reports from the fuzzer: replies aligned on 0xAB, of the
// expected length, their checksum tested. An accepted reply must be a whole frame that the
// instrument sent (its checksum holds over it); every reply is bytes the instrument sent, in
// order, and the read ends once the input is used up, whatever the time-out.

#include "calccrc16.h"
#include "clinkerusb.h"
#include "frameexchange.h"
#include "fuzzhidplatform.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

using FuzzSupport::check;

namespace {

// Where the match of part, byte by byte in order (gaps allowed), ends in whole when it starts
// looking at from; -1 when part is not such a subsequence.
int matchInOrder(const QByteArray &whole, int from, const QByteArray &part)
{
    int at = from;
    for (const char byte : part) {
        while (at < whole.size() && whole.at(at) != byte)
            ++at;
        if (at == whole.size())
            return -1;
        ++at;
    }
    return at;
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
    config.inputReportLength = input.ConsumeBool() ? 64 : input.ConsumeIntegral<quint16>();
    auto platform = std::make_shared<FuzzHidPlatform>(input, config);

    auto link = std::make_unique<CLinkerUSB>(platform);
    check(link->open(0x2047, 0x0301) == 0, "the only instrument opens");
    CLinker *current = link.get();
    LinkFrameExchange exchange(&current);

    // Everything the instrument sent since the link opened, and where the last reply ended in it.
    QByteArray sent;
    int consumed = 0;
    for (int round = 0; round < 8 && input.remaining_bytes() > 0; ++round) {
        // The command time-outs in use (one burst, 6000 ms) and odd ones.
        static const int timeouts[] = {0, 6000, 1, 50};
        const int timeoutMs = timeouts[input.ConsumeIntegralInRange<int>(0, 3)];
        static const int lengths[] = {26, 30, 10, 16, 20, 14, 22, 48};
        const int pick = input.ConsumeIntegralInRange<int>(0, 8);
        const int expectedLength =
            pick < 8 ? lengths[pick] : input.ConsumeIntegralInRange<int>(-2, 14000);
        const bool checkCrc = input.ConsumeIntegralInRange<int>(0, 3) != 0;

        QByteArray reply;
        const int n = exchange.readFrame(reply, timeoutMs, expectedLength, checkCrc);
        sent += platform->takeServedPayload();
        if (platform->takeReadFailed()) {
            // A device failure drops what the failed report read had gathered, so the reply
            // may have a gap: it is still made of sent bytes, in order.
            consumed = matchInOrder(sent, consumed, reply);
            check(consumed >= 0, "a reply holds only bytes the instrument sent, in order");
        } else {
            const int at = int(sent.indexOf(reply, consumed));
            check(at >= 0, "a reply is a run of the bytes the instrument sent");
            consumed = at + int(reply.size());
        }
        if (timeoutMs > 0 && !reply.isEmpty())
            check(quint8(reply.at(0)) == 0xAB, "a reply starts at 0xAB");
        if (checkCrc && n > 0) {
            check(n == reply.size() && reply.size() >= expectedLength,
                  "an accepted reply holds the expected length");
            check(calcCrc16(reply, expectedLength) == 0, "an accepted reply's checksum holds");
        }
    }
    current = nullptr;
    QByteArray reply;
    check(exchange.readFrame(reply, 6000, 26, true) == -1, "no link, no reply");
    return 0;
}
