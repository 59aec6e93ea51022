#pragma once

#include "frameexchange.h"

#include <QByteArray>
#include <QList>
#include <QQueue>

// A FrameExchange for tests: records every written frame (checksum appended, as the link sees
// it) and every read, and answers reads from a queue of scripted replies. The checksum test of
// readFrame follows the exchange contract, so commands meet the same results as over a link.
class ScriptedExchange : public FrameExchange
{
public:
    struct Read
    {
        int timeoutMs;
        int expectedLength;
        bool checkCrc;
    };

    bool open = true;
    // Results of the next writes; when empty a write returns the frame's full length.
    QQueue<int> writeResults;
    // Bytes of the next reads; when empty a read receives nothing and returns 0.
    QQueue<QByteArray> replies;

    QList<QByteArray> written;
    QList<int> writeTimeouts;
    QList<Read> reads;

    bool isLinkOpen() override { return open; }
    int writeFrame(QByteArray &frame, int timeoutMs) override;
    int readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc) override;
};

// Builds a frame: the bytes given, then their CRC-16 low byte first.
QByteArray framed(const QByteArray &bytes);
// Parses "AB 20 05" into bytes.
QByteArray hex(const char *spaced);
