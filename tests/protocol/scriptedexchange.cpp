/*
 * Implements the scripted exchange's two frame operations: writes append the frame checksum and
 * are logged, and reads are logged and served from the reply queue, with the checksum test applied
 * only to scripted bytes.
 */
#include "scriptedexchange.h"

#include "calccrc16.h"

int ScriptedExchange::writeFrame(QByteArray &frame, int timeoutMs)
{
    if (!open)
        return -1;
    appendCrc16(frame);
    written.append(frame);
    writeTimeouts.append(timeoutMs);
    return writeResults.isEmpty() ? int(frame.size()) : writeResults.dequeue();
}

int ScriptedExchange::readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc)
{
    reads.append({timeoutMs, expectedLength, checkCrc});
    const QByteArray arrived = replies.isEmpty() ? QByteArray() : replies.dequeue();
    reply.append(arrived);
    const int n = int(arrived.size());
    if (n <= 0 || !checkCrc)
        return n;
    if (reply.size() < expectedLength)
        return -1;
    const QByteArray covered = reply.left(expectedLength);
    // Zero over the first expectedLength bytes means the frame ends in its own checksum, as
    // framed() builds it.
    return calcCrc16(covered) == 0 ? int(reply.size()) : -1;
}

QByteArray framed(const QByteArray &bytes)
{
    QByteArray frame = bytes;
    appendCrc16(frame);
    return frame;
}

QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}
