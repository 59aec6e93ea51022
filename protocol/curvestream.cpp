/*
 * Builds the curve-stream requests and parses the frames the instrument sends back.
 * requestCurveStream only writes a request. The frames are collected elsewhere into one buffer,
 * which scanCurveStream walks from its start on every call, looking for frames of the expected
 * code, the zero-length end frame or the failure pair. extractCurveStream accepts the buffer only
 * once the scan is Complete, then joins the payloads in order. The decoders turn that joined
 * payload into little-endian samples. None of these functions keeps state between calls.
 */
#include "curvestream.h"

#include "commandexchange.h"
#include "frameexchange.h"

using namespace CommandExchange;

namespace {

constexpr quint8 StartByte = 0xAB;
constexpr quint8 FailureCode = 0xC2;
constexpr int HeaderLength = 8;

} // namespace

QByteArray curveStreamRequest(CurveStream stream)
{
    // The four-band requests are ten bytes long and the single-channel ones are eight. In every
    // case writeRequest appends the frame checksum afterwards.
    switch (stream) {
    case CurveStream::SingleBandPower:
        return bytesOf({0xAB, 0x42, 0x80, 0x1F, 0x00, 0x00, 0x40, 0x00});
    case CurveStream::UvaPower:
        return bytesOf({0xAB, 0x42, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x6A, 0xF8});
    case CurveStream::UvbPower:
        return bytesOf({0xAB, 0x42, 0x00, 0x00, 0x06, 0x00, 0x04, 0x00, 0x6B, 0x8C});
    case CurveStream::UvcPower:
        return bytesOf({0xAB, 0x42, 0x00, 0x00, 0x0B, 0x00, 0x04, 0x00, 0x69, 0x20});
    case CurveStream::UvvPower:
        return bytesOf({0xAB, 0x42, 0x00, 0x00, 0x10, 0x00, 0x04, 0x00, 0x6F, 0xC4});
    case CurveStream::SingleBandTemperature:
        return bytesOf({0xAB, 0x43, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00});
    case CurveStream::FourBandTemperature:
        return bytesOf({0xAB, 0x43, 0x00, 0x00, 0x16, 0x00, 0x04, 0x00, 0x7F, 0x8C});
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QByteArray();
}

quint8 curveStreamCode(CurveStream stream)
{
    return (stream == CurveStream::SingleBandTemperature ||
            stream == CurveStream::FourBandTemperature)
               ? 0x43
               : 0x42;
}

int curveStreamExpectedSize(CurveStream stream)
{
    return curveStreamCode(stream) == 0x43 ? 8890 : 142090;
}

ReplyStatus requestCurveStream(CurveStream stream, FrameExchange *exchange)
{
    const QByteArray request = curveStreamRequest(stream);
    // The threshold is the full request length, so a partial write reports ReplyWriteFailed. No
    // reply is read here.
    return writeRequest(resolve(exchange), request, int(request.size())) ? ReplyOk
                                                                         : ReplyWriteFailed;
}

CurveStreamScan scanCurveStream(const QByteArray &buffer, quint8 code)
{
    CurveStreamScan scan;
    const qsizetype size = buffer.size();
    qsizetype p = 0;
    while (p < size) {
        const quint8 first = quint8(buffer.at(p));
        // At the last byte, second is 0, so neither pair test matches and the loop steps past that
        // byte.
        const quint8 second = p + 1 < size ? quint8(buffer.at(p + 1)) : 0;
        if (first == StartByte && second == code) {
            // A header cut off by the end of the buffer: its length is not known yet, and
            // skipping into it byte by byte could mistake its uninterpreted bytes for AB C2.
            if (size - p < HeaderLength)
                break;
            CurveStreamFrame frame;
            frame.offset = int(p);
            frame.code = code;
            // The length is the little-endian word in header bytes 6 and 7, so it lies in 0 to
            // 65535 and is never negative.
            frame.payloadLength = uint16At(buffer, int(p) + 6);
            scan.frames.append(frame);
            if (frame.isEnd()) {
                scan.state = CurveStreamState::Complete;
                break;
            }
            // Steps over the header, payload and checksum; for example, L = 4 moves p on by 14. A
            // step past size ends the loop with state Waiting, but the frame stays listed.
            p += frame.frameLength();
        } else if (first == StartByte && second == FailureCode) {
            scan.state = CurveStreamState::Failed;
            break;
        } else {
            // Bytes outside any frame, such as leftovers of another reply, are passed over one at
            // a time.
            ++p;
        }
    }
    return scan;
}

CurveStreamState extractCurveStream(const QByteArray &buffer, quint8 code, QByteArray &curve)
{
    const CurveStreamScan scan = scanCurveStream(buffer, code);
    if (scan.state != CurveStreamState::Complete)
        return scan.state;
    QByteArray payloads;
    for (const CurveStreamFrame &frame : scan.frames) {
        // Every frame before the end frame lies wholly inside the buffer (the scan stepped over
        // it to reach the end frame); the bound is kept anyway so that no length field can move
        // a read past the end.
        const qsizetype available = qMax<qsizetype>(0, buffer.size() - frame.payloadOffset());
        // The curve is the payloads back to back, without headers or checksums. The end frame adds
        // nothing to it.
        payloads.append(buffer.constData() + frame.payloadOffset(),
                        qMin<qsizetype>(frame.payloadLength, available));
    }
    curve = payloads;
    return CurveStreamState::Complete;
}

QList<quint16> decodeUInt16Samples(const QByteArray &curve)
{
    QList<quint16> samples;
    // Integer division drops an odd trailing byte, so 5 bytes give 2 samples.
    const int count = int(curve.size() / 2);
    samples.reserve(count);
    for (int i = 0; i < count; ++i)
        samples.append(uint16At(curve, 2 * i));
    return samples;
}

QList<quint32> decodeUInt32Samples(const QByteArray &curve)
{
    QList<quint32> samples;
    // 7 bytes give one 32-bit sample, and the last 3 bytes are ignored.
    const int count = int(curve.size() / 4);
    samples.reserve(count);
    for (int i = 0; i < count; ++i)
        samples.append(uint32At(curve, 4 * i));
    return samples;
}

QList<qint16> decodeInt16Samples(const QByteArray &curve)
{
    QList<qint16> samples;
    const int count = int(curve.size() / 2);
    samples.reserve(count);
    for (int i = 0; i < count; ++i)
        samples.append(int16At(curve, 2 * i));
    return samples;
}
