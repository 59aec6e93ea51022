#pragma once

#include "replystatus.h"

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>

class FrameExchange;

// The request-reply round that every command shares: write the request, read one reply of a
// known length with its frame checksum tested, recognise the command's error reply, test the
// header and the block's data checksum. Internal to the protocol library; GUI thread, like the
// commands.
namespace CommandExchange {

// Per-report time-out of every request.
constexpr int WriteTimeoutMs = 1000;
// Overall time-out of every reply except the key information, which takes one burst.
constexpr int ReadTimeoutMs = 6000;

// The reply is accepted when byte firstIndex equals firstValue or byte secondIndex equals
// secondValue (the instrument echoes either the address or the count).
struct Acceptance
{
    int firstIndex;
    quint8 firstValue;
    int secondIndex;
    quint8 secondValue;
};

struct Command
{
    QByteArray request; // before the frame checksum
    int writeThreshold; // a write result below this fails the command
    int replyLength;    // frame checksum included
    int readTimeoutMs;
    bool hasErrorReply; // the command recognises an error reply by bytes 1 and 2
    quint8 errorByte1;
    quint8 errorByte2;
    Acceptance acceptance;
    int dataCount; // data bytes at offset 8 followed by their CRC-16; 0 for short reads
};

// The registered exchange when exchange is null.
FrameExchange *resolve(FrameExchange *exchange);

// Writes the request with the frame checksum appended. Returns false when no exchange exists
// or the write result is below threshold.
bool writeRequest(FrameExchange *exchange, const QByteArray &request, int threshold);

// Runs one round. On ReplyOk, reply holds at least command.replyLength bytes that passed every
// test; on any other result reply holds whatever arrived.
ReplyStatus run(const Command &command, FrameExchange *exchange, QByteArray &reply);

// A byte array from byte values, for the fixed requests.
QByteArray bytesOf(std::initializer_list<quint8> values);

// The data bytes followed by their CRC-16, low byte first.
QByteArray withDataChecksum(const QByteArray &data);

// Little-endian readers. The caller guarantees offset + width <= bytes.size().
quint8 byteAt(const QByteArray &bytes, int offset);
quint16 uint16At(const QByteArray &bytes, int offset);
qint16 int16At(const QByteArray &bytes, int offset);
quint32 uint32At(const QByteArray &bytes, int offset);

} // namespace CommandExchange
