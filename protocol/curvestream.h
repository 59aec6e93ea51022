#pragma once

#include "replystatus.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class FrameExchange;

// The curve downloads. After a stream request the instrument sends a sequence of stream frames
//   AB, code (0x42 power, 0x43 temperature), 4 bytes not interpreted, payload length L (16 bits,
//   little-endian), L payload bytes, 2 checksum bytes (not checked)
// ending with a frame of L = 0; AB C2 anywhere between frames means the instrument could not
// deliver the curve. Frames arrive split across and sharing reader chunks; the workspace
// collects them into one buffer and scans it with the pure functions below (any thread).
// Everything here treats the buffer as untrusted: no length field makes it read past the end.

enum class CurveStream
{
    SingleBandPower,
    UvaPower,
    UvbPower,
    UvcPower,
    UvvPower,
    // Temperature curve of the single-channel pages (profiles 0 to 3).
    SingleBandTemperature,
    // Temperature curve of the four-band pages (profiles 4 to 6).
    FourBandTemperature,
};

// The request bytes before the frame checksum that writeFrame appends.
QByteArray curveStreamRequest(CurveStream stream);
// The function code of the stream's frames: 0x42 or 0x43.
quint8 curveStreamCode(CurveStream stream);
// Full scale of the download progress in bytes (not a length the stream must reach).
int curveStreamExpectedSize(CurveStream stream);

// Writes the stream request (GUI thread, through exchange or the registered one when null);
// the reader thread collects the frames afterwards. Results 1 or -1.
ReplyStatus requestCurveStream(CurveStream stream, FrameExchange *exchange = nullptr);

// One stream frame found in a buffer: where it starts and how long its payload is.
struct CurveStreamFrame
{
    int offset = 0;
    quint8 code = 0;
    int payloadLength = 0;

    int payloadOffset() const { return offset + 8; }
    // Header, payload and checksum.
    int frameLength() const { return payloadLength + 10; }
    bool isEnd() const { return payloadLength == 0; }
};

enum class CurveStreamState
{
    // Neither an end frame nor a failure yet: wait for more data.
    Waiting,
    // The zero-length end frame was reached.
    Complete,
    // The instrument sent AB C2.
    Failed,
};

struct CurveStreamScan
{
    CurveStreamState state = CurveStreamState::Waiting;
    // Every frame up to and including the end frame (frames seen so far while waiting).
    QList<CurveStreamFrame> frames;
};

// Walks buffer from its start: a frame of this code is skipped whole, AB C2 fails, any other
// byte is skipped. A frame header cut off by the end of the buffer waits for more data.
CurveStreamScan scanCurveStream(const QByteArray &buffer, quint8 code);

// The curve: every payload up to the end frame, in order. Returns Complete with the curve in
// curve; otherwise curve is left untouched and the state says why.
CurveStreamState extractCurveStream(const QByteArray &buffer, quint8 code, QByteArray &curve);

// Sample decoders of a curve (little-endian; a trailing partial sample is ignored).
// Single-channel power: unsigned 16-bit, mW/cm² (whole units or tenths by profile).
QList<quint16> decodeUInt16Samples(const QByteArray &curve);
// Four-band power: unsigned 32-bit, µW/cm².
QList<quint32> decodeUInt32Samples(const QByteArray &curve);
// Temperature: signed 16-bit, tenths of °C.
QList<qint16> decodeInt16Samples(const QByteArray &curve);
