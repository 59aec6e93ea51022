#include "calccrc16.h"
#include "curvestream.h"
#include "scriptedexchange.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A stream frame with a payload and two checksum bytes the program does not check.
QByteArray streamFrame(quint8 code, const QByteArray &payload)
{
    QByteArray frame = hex("AB 00 00 00 00 00");
    frame[1] = char(code);
    frame.append(char(payload.size() & 0xFF));
    frame.append(char(payload.size() >> 8));
    frame.append(payload);
    frame.append("\x5A\xA5", 2);
    return frame;
}

// The example stream: one frame carrying 01 02 03 04, then the end frame.
QByteArray exampleStream()
{
    return hex("AB 42 00 00 00 00 04 00 01 02 03 04 12 34 AB 42 00 00 00 00 00 00 56 78");
}

} // namespace

class TestCurveStream : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void requestWriteFailure();

    void example();
    void growingBuffer();
    void strayBytesAndOtherFrames();
    void failure();
    void untrustedLengths();
    void randomBuffers();

    void decoders();
};

void TestCurveStream::requests_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expectedSize");
    QTest::newRow("single-band power")
        << int(CurveStream::SingleBandPower) << hex("AB 42 80 1F 00 00 40 00") << 0x42 << 142090;
    QTest::newRow("UVA") << int(CurveStream::UvaPower) << hex("AB 42 00 00 01 00 04 00 6A F8")
                         << 0x42 << 142090;
    QTest::newRow("UVB") << int(CurveStream::UvbPower) << hex("AB 42 00 00 06 00 04 00 6B 8C")
                         << 0x42 << 142090;
    QTest::newRow("UVC") << int(CurveStream::UvcPower) << hex("AB 42 00 00 0B 00 04 00 69 20")
                         << 0x42 << 142090;
    QTest::newRow("UVV") << int(CurveStream::UvvPower) << hex("AB 42 00 00 10 00 04 00 6F C4")
                         << 0x42 << 142090;
    QTest::newRow("single-band temperature") << int(CurveStream::SingleBandTemperature)
                                             << hex("AB 43 00 01 00 00 40 00") << 0x43 << 8890;
    QTest::newRow("four-band temperature") << int(CurveStream::FourBandTemperature)
                                           << hex("AB 43 00 00 16 00 04 00 7F 8C") << 0x43 << 8890;
}

// Each request leaves with the frame checksum appended, on top of the header checksum the
// ten-byte requests carry.
void TestCurveStream::requests()
{
    QFETCH(int, stream);
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    QFETCH(int, expectedSize);
    const auto curve = CurveStream(stream);

    QCOMPARE(curveStreamRequest(curve), request);
    QCOMPARE(int(curveStreamCode(curve)), code);
    QCOMPARE(curveStreamExpectedSize(curve), expectedSize);
    if (request.size() == 10)
        QCOMPARE(calcCrc16(request), quint16(0));

    ScriptedExchange exchange;
    QCOMPARE(int(requestCurveStream(curve, &exchange)), int(ReplyOk));
    QCOMPARE(exchange.written, QList<QByteArray>{framed(request)});
    QCOMPARE(exchange.writeTimeouts, QList<int>{1000});
    QVERIFY(exchange.reads.isEmpty());

    FrameExchange::setCurrent(&exchange);
    QCOMPARE(int(requestCurveStream(curve)), int(ReplyOk));
    FrameExchange::setCurrent(nullptr);
    QCOMPARE(exchange.written.size(), 2);
}

void TestCurveStream::requestWriteFailure()
{
    for (auto stream : {CurveStream::SingleBandPower, CurveStream::FourBandTemperature}) {
        const int length = int(curveStreamRequest(stream).size());
        ScriptedExchange exchange;
        for (int result : {-1, length - 1, length})
            exchange.writeResults.enqueue(result);
        QCOMPARE(int(requestCurveStream(stream, &exchange)), int(ReplyWriteFailed));
        QCOMPARE(int(requestCurveStream(stream, &exchange)), int(ReplyWriteFailed));
        QCOMPARE(int(requestCurveStream(stream, &exchange)), int(ReplyOk));
        exchange.open = false;
        QCOMPARE(int(requestCurveStream(stream, &exchange)), int(ReplyWriteFailed));
    }
    QCOMPARE(int(requestCurveStream(CurveStream::UvaPower, nullptr)), int(ReplyWriteFailed));
}

void TestCurveStream::example()
{
    const QByteArray buffer = exampleStream();
    const CurveStreamScan scan = scanCurveStream(buffer, 0x42);
    QCOMPARE(scan.state, CurveStreamState::Complete);
    QCOMPARE(scan.frames.size(), 2);
    QCOMPARE(scan.frames.at(0).offset, 0);
    QCOMPARE(scan.frames.at(0).payloadLength, 4);
    QCOMPARE(scan.frames.at(1).offset, 14);
    QVERIFY(scan.frames.at(1).isEnd());

    QByteArray curve;
    QCOMPARE(extractCurveStream(buffer, 0x42, curve), CurveStreamState::Complete);
    QCOMPARE(curve, hex("01 02 03 04"));

    // The same frames in a temperature stream are not its frames.
    QCOMPARE(scanCurveStream(buffer, 0x43).state, CurveStreamState::Waiting);
}

// The buffer grows chunk by chunk; until the end frame's header is whole the scan waits, and
// then it completes with every payload in order, whatever the chunk boundaries were.
void TestCurveStream::growingBuffer()
{
    QByteArray stream;
    QByteArray expected;
    for (int i = 0; i < 5; ++i) {
        QByteArray payload;
        for (int j = 0; j < 20 + 7 * i; ++j)
            payload.append(char(0xAB - (j % 3 == 0 ? 0 : j)));
        // Payloads full of AB 43 and AB C2 look like frames and failures but are data.
        payload.append(hex("AB C2 AB 43 AB 43 00 00"));
        stream += streamFrame(0x43, payload);
        expected += payload;
    }
    const int endFrame = int(stream.size());
    stream += streamFrame(0x43, QByteArray());

    for (int size = 0; size <= stream.size(); ++size) {
        const QByteArray buffer = stream.left(size);
        QByteArray curve = "untouched";
        const CurveStreamState state = extractCurveStream(buffer, 0x43, curve);
        if (size < endFrame + 8) {
            QVERIFY2(state == CurveStreamState::Waiting, qPrintable(QString::number(size)));
            QCOMPARE(curve, QByteArray("untouched"));
        } else {
            QCOMPARE(state, CurveStreamState::Complete);
            QCOMPARE(curve, expected);
        }
    }
}

void TestCurveStream::strayBytesAndOtherFrames()
{
    // Bytes before the first frame are skipped one at a time, including a lone AB, an AB
    // followed by another code, and frames of the other stream.
    const QByteArray stray = hex("00 AB 11 AB AB 41 FF 42") + streamFrame(0x43, hex("10 20"));
    const QByteArray buffer = stray + exampleStream() + hex("AB C2 00");
    QByteArray curve;
    QCOMPARE(extractCurveStream(buffer, 0x42, curve), CurveStreamState::Complete);
    QCOMPARE(curve, hex("01 02 03 04"));
}

void TestCurveStream::failure()
{
    const QByteArray first = streamFrame(0x42, hex("10 00 20 00"));
    const QByteArray end = streamFrame(0x42, QByteArray());
    const struct
    {
        const char *what;
        QByteArray buffer;
    } cases[] = {
        {"alone", hex("AB C2")},
        {"before any frame", hex("00 AB C2 01") + first + end},
        {"between frames", first + hex("AB C2") + end},
        {"after a frame, with no end frame", first + hex("AB C2")},
    };
    for (const auto &c : cases) {
        QCOMPARE(scanCurveStream(c.buffer, 0x42).state, CurveStreamState::Failed);
        QByteArray curve = "untouched";
        QCOMPARE(extractCurveStream(c.buffer, 0x42, curve), CurveStreamState::Failed);
        QCOMPARE(curve, QByteArray("untouched"));
    }
    QCOMPARE(scanCurveStream(hex("AB C2"), 0x43).state, CurveStreamState::Failed);
    // AB then C2 in the next chunk is still the failure once both arrived.
    QCOMPARE(scanCurveStream(first + hex("AB"), 0x42).state, CurveStreamState::Waiting);
}

// Lengths and headers that run past the end of what arrived wait; nothing reads past it.
void TestCurveStream::untrustedLengths()
{
    const struct
    {
        const char *what;
        QByteArray buffer;
    } cases[] = {
        {"empty", QByteArray()},
        {"start byte only", hex("AB")},
        {"header cut", hex("AB 42 00 00 00 00 00")},
        // The uninterpreted header bytes of a cut header are not read as AB C2.
        {"cut header holding AB C2", hex("AB 42 AB C2 00 00")},
        {"payload longer than the buffer", hex("AB 42 00 00 00 00 FF FF 01 02 03")},
        {"end frame hidden in a long payload",
         hex("AB 42 00 00 00 00 20 00") + streamFrame(0x42, {})},
    };
    for (const auto &c : cases) {
        QByteArray curve = "untouched";
        QVERIFY2(extractCurveStream(c.buffer, 0x42, curve) == CurveStreamState::Waiting, c.what);
        QCOMPARE(curve, QByteArray("untouched"));
    }
}

// Random buffers built from stream-like pieces: the scan never reads outside the buffer (the
// sanitizer builds watch for that) and a complete curve is never longer than the buffer.
void TestCurveStream::randomBuffers()
{
    QRandomGenerator random(20240315);
    const QByteArray pieces[] = {hex("AB"),
                                 hex("AB 42"),
                                 hex("AB C2"),
                                 hex("00"),
                                 hex("FF FF"),
                                 hex("AB 42 00 00 00 00 00 00"),
                                 hex("AB 42 00 00 00 00 03 00")};
    int completed = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray buffer;
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i) {
            buffer += pieces[random.bounded(int(std::size(pieces)))];
            if (random.bounded(3) == 0)
                buffer.append(char(random.bounded(256)));
        }
        QByteArray curve;
        if (extractCurveStream(buffer, 0x42, curve) == CurveStreamState::Complete) {
            ++completed;
            QVERIFY(curve.size() <= buffer.size());
        }
        for (const CurveStreamFrame &frame : scanCurveStream(buffer, 0x42).frames)
            QVERIFY(frame.offset + 8 <= buffer.size());
    }
    QVERIFY(completed > 0);
}

void TestCurveStream::decoders()
{
    const QByteArray curve = hex("01 00 FF FF 9C FF 00 80 7F");
    QCOMPARE(decodeUInt16Samples(curve), (QList<quint16>{1, 65535, 65436, 32768}));
    QCOMPARE(decodeInt16Samples(curve), (QList<qint16>{1, -1, -100, -32768}));
    QCOMPARE(decodeUInt32Samples(curve), (QList<quint32>{0xFFFF0001u, 0x8000FF9Cu}));
    QCOMPARE(decodeUInt32Samples(hex("40 42 0F 00 01 02 03")), QList<quint32>{1000000});
    QVERIFY(decodeUInt16Samples(hex("01")).isEmpty());
    QVERIFY(decodeUInt32Samples(QByteArray()).isEmpty());
}

QObject *createCurveStreamTests()
{
    return new TestCurveStream;
}

#include "test_curvestream.moc"
