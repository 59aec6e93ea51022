/*
 * Runs one request-reply command over a FrameExchange. run() writes the request, reads a reply of
 * the expected length and sorts the result into ok, write failure, no reply, instrument error, bad
 * header or data checksum mismatch. The helpers build byte arrays and read little-endian values.
 */
#include "commandexchange.h"

#include "calccrc16.h"
#include "frameexchange.h"

namespace CommandExchange {

FrameExchange *resolve(FrameExchange *exchange)
{
    // A null exchange falls back to FrameExchange::current(); if that is null too, run() returns
    // ReplyWriteFailed.
    return exchange ? exchange : FrameExchange::current();
}

bool writeRequest(FrameExchange *exchange, const QByteArray &request, int threshold)
{
    if (!exchange)
        return false;
    // writeFrame appends the checksum to the array it is given: keep the caller's request.
    QByteArray frame = request;
    // Succeeds when writeFrame's count is at least threshold, so a lower threshold accepts a
    // shorter write.
    return exchange->writeFrame(frame, WriteTimeoutMs) >= threshold;
}

static bool accepted(const Acceptance &test, const QByteArray &reply)
{
    // A match on either of the two tested bytes is enough to accept the reply.
    return byteAt(reply, test.firstIndex) == test.firstValue ||
           byteAt(reply, test.secondIndex) == test.secondValue;
}

ReplyStatus run(const Command &command, FrameExchange *exchange, QByteArray &reply)
{
    exchange = resolve(exchange);
    if (!writeRequest(exchange, command.request, command.writeThreshold))
        return ReplyWriteFailed;

    const int n = exchange->readFrame(reply, command.readTimeoutMs, command.replyLength, true);
    // A positive count with fewer bytes than the reply needs cannot come from a sound exchange;
    // it is treated as no reply so that nothing below reads past what arrived.
    if (n <= 0 || reply.size() < command.replyLength) {
        // An error reply is recognised by bytes 1 and 2 even when it is shorter than replyLength.
        if (command.hasErrorReply && reply.size() >= 3 && byteAt(reply, 1) == command.errorByte1 &&
            byteAt(reply, 2) == command.errorByte2)
            return ReplyInstrumentError;
        return ReplyNoReply;
    }
    if (!accepted(command.acceptance, reply))
        return ReplyBadHeader;
    if (command.dataCount > 0) {
        // The data starts at offset 8 and its checksum follows, low byte first; for example,
        // dataCount 4 checks bytes 8 to 11 against bytes 12 and 13.
        const int checksumOffset = 8 + command.dataCount;
        const quint16 computed =
            calcCrc16(reinterpret_cast<const quint8 *>(reply.constData()) + 8, command.dataCount);
        if (computed != uint16At(reply, checksumOffset))
            return ReplyDataChecksum;
    }
    return ReplyOk;
}

QByteArray bytesOf(std::initializer_list<quint8> values)
{
    QByteArray array;
    array.reserve(int(values.size()));
    for (quint8 value : values)
        array.append(char(value));
    return array;
}

QByteArray withDataChecksum(const QByteArray &data)
{
    QByteArray block = data;
    appendCrc16(block);
    return block;
}

quint8 byteAt(const QByteArray &bytes, int offset)
{
    return quint8(bytes.at(offset));
}

quint16 uint16At(const QByteArray &bytes, int offset)
{
    // Reads little-endian, so the bytes 0x34, 0x12 give 0x1234.
    return quint16(byteAt(bytes, offset) | (byteAt(bytes, offset + 1) << 8));
}

qint16 int16At(const QByteArray &bytes, int offset)
{
    return qint16(uint16At(bytes, offset));
}

quint32 uint32At(const QByteArray &bytes, int offset)
{
    return quint32(uint16At(bytes, offset)) | (quint32(uint16At(bytes, offset + 2)) << 16);
}

} // namespace CommandExchange
