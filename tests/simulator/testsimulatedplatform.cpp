/*
 * Tests the in-process simulated HID platform. Instruments built from an InstrumentModel are added
 * under names, listed by vendor and product id, opened shared or exclusive, and read as 64-byte
 * input reports. The helpers wrap requests into output reports and collect input-report payload
 * until readStream sees the stream complete, so each test sends one request and compares the
 * answer with the model's own data. Other tests unplug and plug instruments, let a fault plan
 * remove one mid-stream, leave reports unread until the queue overflows, and finally drive the
 * platform through CLinkerUSB.
 */
#include "clinkerusb.h"
#include "instrumentmodel.h"
#include "simtesthelpers.h"
#include "simulatedhidplatform.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace simtest;

namespace {

// Request sent by every stream test below; its answer is judged only by readStream with 0x42.
const char uvaRequest[] = "AB420000010004006AF8";

// Builds the model for the given profile index and generates a pass of samples samples before the
// platform gets it, so a test can read the measurement back for comparison.
std::unique_ptr<InstrumentModel> instrument(int profile, int samples)
{
    auto model = std::make_unique<InstrumentModel>(InstrumentProfile::forIndex(profile));
    model->newPass(samples, 11);
    return model;
}

// Reads payload until the stream's end frame, a failure, or a second of silence.
QByteArray readUntilEnd(HidPlatform::Handle &handle, int &reports)
{
    QByteArray bytes;
    reports = 0;
    quint8 report[64];
    for (;;) {
        int received = 0;
        if (handle.readReport(report, sizeof report, 1000, received) != HidPlatform::IoStatus::Ok)
            return bytes;
        ++reports;
        // A report must be exactly 64 bytes, start with 0x3F and give at most 62 payload bytes in
        // byte 1; otherwise a fixed text replaces the data, so any comparison with the expected
        // payload fails.
        if (received != 64 || report[0] != 0x3F || report[1] > 62)
            return QByteArray("malformed report");
        // Only the counted bytes after the two header bytes are kept, so a short last report adds
        // no padding.
        bytes.append(reinterpret_cast<const char *>(report + 2), report[1]);
        // The whole buffer is parsed again after each report, and reading stops at the report that
        // completes the stream.
        if (readStream(bytes, 0x42).complete)
            return bytes;
    }
}

// Wraps the frame in one output report and writes all 64 bytes with a 100 ms time-out; true only
// when the status is Ok.
bool send(HidPlatform::Handle &handle, const QByteArray &frame)
{
    const QByteArray report = outputReport(frame);
    return handle.writeReport(reinterpret_cast<const quint8 *>(report.constData()), 64, 100) ==
           HidPlatform::IoStatus::Ok;
}

} // namespace

// Each slot builds its own SimulatedHidPlatform, so no instrument or handle carries over from one
// test to the next.
class TestSimulatedPlatform : public QObject
{
    Q_OBJECT
private slots:
    void enumeratesAndOpensLikeTheBus();
    void streamArrivesWhole_data();
    void streamArrivesWhole();
    void hostThatStopsReadingLosesReportsBeyond64();
    void unplugAndPlug();
    void removalMidStreamAndReturn();
    void linkOfTheProgramTalksToIt();
};

void TestSimulatedPlatform::enumeratesAndOpensLikeTheBus()
{
    SimulatedHidPlatform platform;
    // Instrument b is added first with serial 2, and a second with an empty serial; the listing
    // still puts a first.
    const QString b = platform.addInstrument(QStringLiteral("b"), instrument(1, 100), "2");
    const QString a = platform.addInstrument(QStringLiteral("a"), instrument(6, 100), QString());
    const auto paths = platform.interfacePaths(0x2047, 0x0301);
    QCOMPARE(paths.size(), std::size_t(2));
    QCOMPARE(paths[0].path, a); // name order
    QCOMPARE(paths[1].path, b);
    QVERIFY(platform.interfacePaths(0x2047, 0x0302).empty());

    // Shared opens may pile up, but an exclusive open fails while one is held. Once both handles
    // are released with reset, exclusive succeeds and then shuts out shared opens.
    HidPlatform::OpenResult shared = platform.open(a, false);
    QCOMPARE(shared.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(platform.open(a, true).status, HidPlatform::OpenStatus::SharingViolation);
    HidPlatform::OpenResult second = platform.open(a, false);
    QCOMPARE(second.status, HidPlatform::OpenStatus::Opened);
    shared.handle.reset();
    second.handle.reset();
    HidPlatform::OpenResult exclusive = platform.open(a, true);
    QCOMPARE(exclusive.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(platform.open(a, false).status, HidPlatform::OpenStatus::SharingViolation);
    QCOMPARE(platform.open(QStringLiteral("sim:none"), false).status,
             HidPlatform::OpenStatus::Failed);

    HidPlatform::Attributes attributes;
    QVERIFY(exclusive.handle->attributes(attributes));
    QCOMPARE(attributes.vendorId, quint16(0x2047));
    QCOMPARE(attributes.productId, quint16(0x0301));
    // Seeded with x so the check proves serialNumber overwrote it with the empty serial instrument
    // a was added with.
    QString serial = QStringLiteral("x");
    QVERIFY(exclusive.handle->serialNumber(serial));
    QVERIFY(serial.isEmpty());
    HidPlatform::ReportLengths lengths;
    QVERIFY(exclusive.handle->reportLengths(lengths));
    QCOMPARE(lengths.input, quint16(64));
    QCOMPARE(lengths.output, quint16(64));
}

// Runs the stream test twice: paced at one report per 1000 us, and with no pacing.
void TestSimulatedPlatform::streamArrivesWhole_data()
{
    QTest::addColumn<qint64>("intervalUs");
    QTest::newRow("paced like USB") << qint64(1000);
    QTest::newRow("unpaced") << qint64(0);
}

void TestSimulatedPlatform::streamArrivesWhole()
{
    QFETCH(qint64, intervalUs);
    SimulatedHidPlatform platform;
    platform.setTiming(intervalUs);
    const QString path = platform.addInstrument(QStringLiteral("m"), instrument(6, 2000), "1");
    QByteArray expected;
    // The expected payload is the first power curve, each 32-bit sample written low byte first, so
    // 0x01020304 becomes 04 03 02 01.
    platform.withModel(path, [&expected](InstrumentModel &model) {
        for (quint32 sample : model.measurement().power[0])
            for (int i = 0; i < 4; ++i)
                expected.append(char((sample >> (8 * i)) & 0xFF));
    });
    auto open = platform.open(path, true);
    QVERIFY(open.handle);
    QElapsedTimer clock;
    clock.start(); // before the request, so that the bound below holds however late we run
    QVERIFY(send(*open.handle, request(uvaRequest)));
    int reports = 0;
    const StreamFrames stream = readStream(readUntilEnd(*open.handle, reports), 0x42);
    QVERIFY(stream.complete && stream.wellFormed);
    QCOMPARE(stream.payload, expected);
    // Rounds up over 62 payload bytes per report: 8000 sample bytes plus 80 and 10 make 8090, and
    // (8090 + 61) / 62 gives 131 reports.
    QCOMPARE(reports, int((8000 + 8 * 10 + 10 + 61) / 62));
    if (intervalUs > 0)
        QVERIFY2(
            clock.elapsed() >= reports, // never faster than one report a millisecond
            qPrintable(QStringLiteral("%1 reports in %2 ms").arg(reports).arg(clock.elapsed())));
    // The test reads while reports arrive, so even unpaced the queue never overflows and nothing
    // counts as dropped.
    QCOMPARE(platform.droppedReports(path), 0);
}

void TestSimulatedPlatform::hostThatStopsReadingLosesReportsBeyond64()
{
    SimulatedHidPlatform platform;
    const QString path = platform.addInstrument(QStringLiteral("m"), instrument(6, 4000), "1");
    auto open = platform.open(path, true);
    QVERIFY(send(*open.handle, request(uvaRequest))); // 16000 bytes: 260 reports
    QTest::qSleep(300);

    // The queue held the first 64; what fell due while it was full is gone.
    int queued = 0;
    quint8 report[64];
    int received = 0;
    QByteArray bytes;
    while (queued < 200 && open.handle->readReport(report, sizeof report, 0, received) ==
                               HidPlatform::IoStatus::Ok) {
        bytes.append(reinterpret_cast<const char *>(report + 2), report[1]);
        ++queued;
    }
    // Up to two more reports may fall due while the queue is drained, hence 64 to 66.
    QVERIFY2(queued >= 64 && queued <= 64 + 2, qPrintable(QString::number(queued)));
    QVERIFY(platform.droppedReports(path) > 0);
    int rest = 0;
    bytes += readUntilEnd(*open.handle, rest);
    // Together fewer than the 260 reports of a full stream arrive, and the stream is either
    // unfinished or short of its 16000 bytes.
    QVERIFY(queued + rest < 260);
    QVERIFY(!readStream(bytes, 0x42).complete || readStream(bytes, 0x42).payload.size() < 16000);
}

void TestSimulatedPlatform::unplugAndPlug()
{
    SimulatedHidPlatform platform;
    std::atomic<int> arrivals{0}, removals{0};
    // The listener counts arrivals and removals; adding the instrument counts as the first
    // arrival.
    platform.setPresenceListener(
        [&](const QString &, bool present) { ++(present ? arrivals : removals); });
    const QString path = platform.addInstrument(QStringLiteral("m"), instrument(1, 100), "1");
    auto open = platform.open(path, true);
    QVERIFY(send(*open.handle, request("AB2005001200")));
    // The pause lets the reply be queued before the unplug, so there is one report left to read
    // afterwards.
    QTest::qSleep(20);

    platform.unplug(path);
    QCOMPARE(removals.load(), 1);
    QVERIFY(!open.handle->isPresent());
    HidPlatform::Attributes attributes;
    QVERIFY(!open.handle->attributes(attributes));
    QVERIFY(platform.interfacePaths(0x2047, 0x0301).empty());
    QCOMPARE(platform.open(path, false).status, HidPlatform::OpenStatus::Failed);
    // What was already queued can still be read; then the handle fails.
    quint8 report[64];
    int received = 0;
    // Time-out 0 still returns the queued reply after removal; the next read, with nothing queued,
    // fails instead of waiting.
    QCOMPARE(open.handle->readReport(report, 64, 0, received), HidPlatform::IoStatus::Ok);
    QCOMPARE(open.handle->readReport(report, 64, 100, received), HidPlatform::IoStatus::Failed);
    QVERIFY(!send(*open.handle, request("AB2005001200")));

    platform.plug(path);
    QCOMPARE(arrivals.load(), 2);              // added, then plugged back in
    QVERIFY(!open.handle->isPresent());        // an old handle stays dead
    auto reopened = platform.open(path, true); // the old holder no longer counts
    QCOMPARE(reopened.status, HidPlatform::OpenStatus::Opened);
    QVERIFY(reopened.handle->isPresent());

    // A reader blocked in a long wait learns of the removal at once.
    std::thread puller([&platform, path] {
        QTest::qSleep(100);
        platform.unplug(path);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(reopened.handle->readReport(report, 64, 20000, received),
             HidPlatform::IoStatus::Failed);
    QVERIFY(clock.elapsed() < 15000);
    // Joined before the test returns, because the thread uses platform by reference.
    puller.join();
}

void TestSimulatedPlatform::removalMidStreamAndReturn()
{
    SimulatedHidPlatform platform;
    platform.setTiming(0);
    const QString path = platform.addInstrument(QStringLiteral("m"), instrument(6, 2000), "1");
    platform.withModel(path, [](InstrumentModel &model) {
        FaultPlan::Fault fault;
        QString error;
        FaultPlan::parse(QStringLiteral("uva=unplug:300*1"), fault, error);
        model.faults().add(fault);
    });
    auto open = platform.open(path, true);
    QVERIFY(send(*open.handle, request(uvaRequest)));
    int reports = 0;
    const QByteArray bytes = readUntilEnd(*open.handle, reports);
    QVERIFY(reports > 0);
    QVERIFY(!readStream(bytes, 0x42).complete);
    QVERIFY(!open.handle->isPresent());
    QVERIFY(!platform.isPlugged(path));
    QTRY_VERIFY_WITH_TIMEOUT(platform.isPlugged(path), 10000);
    auto again = platform.open(path, true);
    QVERIFY(send(*again.handle, request(uvaRequest)));
    QVERIFY(readStream(readUntilEnd(*again.handle, reports), 0x42).complete);
}

void TestSimulatedPlatform::linkOfTheProgramTalksToIt()
{
    auto platform = std::make_shared<SimulatedHidPlatform>();
    auto model = instrument(1, 100);
    model->setSerialNumber(12345);
    model->setMeterNumber(42);
    // The serial given to the platform matches the serial number set on the model.
    platform->addInstrument(QStringLiteral("m"), std::move(model), "12345");
    // CLinkerUSB gets the platform and opens by the same vendor and product id the simulated
    // instrument reports.
    CLinkerUSB link(platform);
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    const QByteArray frame = request("AB2005001200");
    QCOMPARE(link.write(frame, 1000), int(frame.size()));
    QByteArray reply;
    // Asks for a 26-byte reply within 6 s; the little-endian words at offsets 12 and 16 must hold
    // the serial and meter numbers set on the model.
    QCOMPARE(link.read(reply, 6000, 26), 26);
    QVERIFY(crcHolds(reply));
    QCOMPARE(le32(reply, 12), 12345u);
    QCOMPARE(le32(reply, 16), 42u);

    // The download worker's way: bursts read with time-out 0, 30 ms apart, at USB pace.
    const QByteArray streamRequest = request("AB42801F00004000");
    QCOMPARE(link.write(streamRequest, 1000), int(streamRequest.size()));
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Each read with time-out 0 takes what has arrived; the 30 ms sleep lets reports build up
    // between bursts, and 30 s is the limit on the whole loop.
    while (!readStream(received, 0x42).complete && clock.elapsed() < 30000) {
        QByteArray chunk;
        if (link.read(chunk, 0, 142090) > 0)
            received += chunk;
        QTest::qSleep(30);
    }
    const StreamFrames stream = readStream(received, 0x42);
    QVERIFY(stream.complete && stream.wellFormed);
    // The stream must carry exactly 200 bytes of payload.
    QCOMPARE(stream.payload.size(), 200);
}

// Returns a new test object, owned by the caller.
QObject *createTestSimulatedPlatform()
{
    return new TestSimulatedPlatform;
}

#include "testsimulatedplatform.moc"
