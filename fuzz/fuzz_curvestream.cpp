// The curve stream scan and extraction, and the sample decoders, over buffers from the fuzzer.
// Every frame found lies inside the buffer and follows the one before; the curve is exactly the
// frames' payloads; and because the workspace scans a buffer that grows chunk by chunk, the
// verdict on a prefix that is already complete or failed must be the verdict on the whole.

#include "curvestream.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::check;

namespace {

// Two frame lists are the same when they have the same size and each pair of frames agrees in
// offset, code and payload length; no other field of a frame is compared.
bool sameFrames(const QList<CurveStreamFrame> &a, const QList<CurveStreamFrame> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].offset != b[i].offset || a[i].code != b[i].code ||
            a[i].payloadLength != b[i].payloadLength)
            return false;
    }
    return true;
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
    // Picks 0 and 1 fix the stream code at 0x42 or 0x43, so two thirds of the inputs use one of
    // those; pick 2 lets the fuzzer choose any code byte.
    const int pick = input.ConsumeIntegralInRange<int>(0, 2);
    const quint8 code = pick == 0 ? 0x42 : pick == 1 ? 0x43 : input.ConsumeIntegral<quint8>();
    // Only 16 bits are drawn here; the cut below reduces the value to a position inside the
    // buffer.
    const size_t split = input.ConsumeIntegral<quint16>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray buffer(rest.data(), int(rest.size()));

    const CurveStreamScan scan = scanCurveStream(buffer, code);
    // Where the previous frame stopped, starting at 0, so that each frame's offset must be at or
    // past it.
    int end = 0;
    for (qsizetype i = 0; i < scan.frames.size(); ++i) {
        const CurveStreamFrame &frame = scan.frames[i];
        check(frame.offset >= end, "frames follow each other without overlap");
        check(frame.offset + 8 <= buffer.size(), "a frame's header lies inside the buffer");
        check(quint8(buffer.at(frame.offset)) == 0xAB &&
                  quint8(buffer.at(frame.offset + 1)) == code,
              "a frame starts with AB and the stream's code");
        check(frame.payloadLength >= 0 && frame.payloadLength <= 0xFFFF, "a 16-bit length");
        const bool last = i == scan.frames.size() - 1;
        check(frame.isEnd() == (last && scan.state == CurveStreamState::Complete),
              "only the last frame of a complete stream is the end frame");
        // The last frame is left out because a waiting or failed scan may end on a frame the
        // buffer cuts short.
        if (!last)
            check(frame.offset + frame.frameLength() <= buffer.size(),
                  "a frame stepped over lies wholly inside the buffer");
        // Moving end past the whole frame makes the next frame's offset check catch any overlap.
        end = frame.offset + frame.frameLength();
    }

    // The marker shows whether an extraction that is not complete wrote anything into the curve.
    QByteArray curve = QByteArrayLiteral("untouched");
    const CurveStreamState state = extractCurveStream(buffer, code, curve);
    check(state == scan.state, "the extraction agrees with the scan");
    if (state == CurveStreamState::Complete) {
        QByteArray payloads;
        for (const CurveStreamFrame &frame : scan.frames)
            payloads.append(buffer.mid(frame.payloadOffset(), frame.payloadLength));
        check(curve == payloads, "the curve is the frames' payloads, in order");
    } else {
        check(curve == QByteArrayLiteral("untouched"), "no curve from an unfinished stream");
    }

    // Taking the value modulo size plus one gives a cut from 0 to the whole buffer, for example 25
    // % 11 = 3 for a 10-byte buffer.
    const qsizetype cut = qsizetype(split % (size_t(buffer.size()) + 1));
    const CurveStreamScan early = scanCurveStream(buffer.left(cut), code);
    // A prefix still waiting says nothing yet; a complete or failed prefix must already match the
    // whole buffer's state and frames.
    if (early.state != CurveStreamState::Waiting) {
        check(early.state == scan.state && sameFrames(early.frames, scan.frames),
              "more data does not change a verdict already reached");
    }

    // The curve is either the payloads or the 9-byte marker, which gives 4 16-bit and 2 32-bit
    // samples with the odd bytes dropped.
    check(decodeUInt16Samples(curve).size() == curve.size() / 2, "16-bit samples");
    check(decodeUInt32Samples(curve).size() == curve.size() / 4, "32-bit samples");
    const QList<qint16> temperatures = decodeInt16Samples(curve);
    check(temperatures.size() == curve.size() / 2, "signed 16-bit samples");
    // Bytes 0x34 then 0x12 must give the sample 0x1234, with the low byte first.
    if (curve.size() >= 2)
        check(temperatures.first() == qint16(quint8(curve[0]) | (quint8(curve[1]) << 8)),
              "samples are little-endian");
    return 0;
}
