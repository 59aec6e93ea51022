#include "measurementcommands.h"

#include "commandexchange.h"

using namespace CommandExchange;

bool SingleBandSummary::hasNoValueMarker() const
{
    return maxTemperature == NoValueTemperature || duration == NoValueWord ||
           peakPower == NoValueWord || energy == NoValueEnergy;
}

bool FourBandSummary::hasNoValueMarker() const
{
    if (maxTemperature == NoValueTemperature || duration == NoValueWord)
        return true;
    for (int band = 0; band < 4; ++band) {
        if (peakPower[band] == quint32(NoValueWord) || energy[band] == NoValueEnergy)
            return true;
    }
    return false;
}

ReplyStatus readSingleBandSummary(SingleBandSummary &summary, FrameExchange *exchange)
{
    // The summary blocks have no error reply: an instrument that cannot answer stays silent.
    const QByteArray request = bytesOf({0xAB, 0x41, 0x70, 0x00, 0x00, 0x00, 0x0C, 0x00});
    const Command command{request, 8, 22, ReadTimeoutMs, false, 0, 0, {2, 0x70, 6, 0x0C}, 10};
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    if (status != ReplyOk)
        return status;
    summary.maxTemperature = int16At(reply, 8);
    summary.duration = uint16At(reply, 10);
    summary.peakPower = uint16At(reply, 12);
    summary.energy = uint32At(reply, 14);
    return ReplyOk;
}

ReplyStatus readFourBandSummary(FourBandSummary &summary, FrameExchange *exchange)
{
    // The request carries its own header checksum (41 6B) and the frame checksum on top. The
    // reply is recognised by 0x41 in byte 2, not by the echoed address byte.
    const QByteArray request =
        bytesOf({0xAB, 0x41, 0x00, 0x40, 0x00, 0x00, 0x26, 0x00, 0x41, 0x6B});
    const Command command{request, 10, 48, ReadTimeoutMs, false, 0, 0, {2, 0x41, 6, 0x26}, 36};
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    if (status != ReplyOk)
        return status;
    summary.maxTemperature = int16At(reply, 8);
    summary.duration = uint16At(reply, 10);
    for (int band = 0; band < 4; ++band) {
        summary.peakPower[band] = uint32At(reply, 12 + 4 * band);
        summary.energy[band] = uint32At(reply, 28 + 4 * band);
    }
    return ReplyOk;
}
