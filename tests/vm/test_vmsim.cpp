// The simulated instrument as a kernel HID device (uvmeter-sim --uhid) against the program's
// real Linux path: the link over hidraw downloads what the instrument model sends, notices the
// instrument pulled out mid-download, and the program itself opens and closes its link as the
// instrument comes and goes, holding it exclusively. Needs /dev/uhid and root: it runs inside
// the test machine (scripts/vm-test tests/vm/jobs/simulator.sh BUILD/bin) and skips elsewhere.

#include "clinkerusb.h"
#include "devicewatcher.h"
#include "hidrawparse.h"
#include "hidrawplatform.h"
#include "instrumentmodel.h"
#include "simtesthelpers.h"

#include "childprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr quint16 vendorId = 0x2047;
constexpr quint16 productId = 0x0301;

QString waitForSingleNode()
{
    HidrawPlatform platform;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto paths = platform.interfacePaths(vendorId, productId);
        if (paths.size() == 1)
            return paths.front().path;
        QTest::qWait(20);
    }
    return QString();
}

// What the download worker does: bursts until the stream's end frame, or until nothing has
// come for timeoutMs. last is the result of the last burst.
QByteArray readStreamBursts(CLinkerUSB &link, quint8 code, int timeoutMs, int &last)
{
    QByteArray bytes;
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        QByteArray burst;
        last = link.read(burst, 0, 0);
        if (last > 0) {
            bytes += burst;
            silence.restart();
            if (simtest::readStream(bytes, code).complete)
                return bytes;
        } else if (link.isRemoved() || silence.elapsed() > timeoutMs) {
            return bytes;
        }
    }
}

} // namespace

class TestVmSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void identityOnHidraw();
    void downloads_data();
    void downloads();
    void readerThatLooksAwayLosesNothing();
    void removalMidDownload();
    void programOpensAndClosesItsLink();
};

void TestVmSim::initTestCase()
{
    if (::access("/dev/uhid", R_OK | W_OK) != 0)
        QSKIP("needs /dev/uhid: run it inside the test machine (scripts/vm-test)");
    for (const char *program : {"uvmeter-sim", "uv-energy-meter"}) {
        QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/" + program),
                 program);
    }
    QVERIFY2(HidrawPlatform().interfacePaths(vendorId, productId).empty(),
             "an instrument is already plugged in");
}

void TestVmSim::identityOnHidraw()
{
    vmtest::ChildProcess sim;
    QVERIFY(sim.start("uvmeter-sim", {"--uhid", "--profile", "1", "--serial", "12345"}));
    QVERIFY(sim.waitFor("plugged /dev/uhid"));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    QFile uevent("/sys/class/hidraw/" + QFileInfo(node).fileName() + "/device/uevent");
    QVERIFY(uevent.open(QIODevice::ReadOnly));
    const QByteArray text = uevent.readAll();
    QVERIFY2(text.contains("HID_ID=0003:00002047:00000301\n"), text.constData());
    QVERIFY2(text.contains("HID_UNIQ=12345\n"), text.constData());

    // The kernel's copy of the descriptor gives the instrument's report lengths.
    {
        HidrawPlatform platform;
        HidPlatform::OpenResult open = platform.open(node, true);
        QVERIFY(open.handle);
        HidPlatform::ReportLengths lengths;
        QVERIFY(open.handle->reportLengths(lengths));
        QCOMPARE(lengths.input, quint16(64));
        QCOMPARE(lengths.output, quint16(64));
    }

    CLinkerUSB link(std::make_shared<HidrawPlatform>());
    QCOMPARE(link.open(vendorId, productId), quint8(0));
    const QByteArray keyInformation = simtest::request("AB2005001200");
    QCOMPARE(link.write(keyInformation, 1000), int(keyInformation.size()));
    QByteArray reply;
    QCOMPARE(link.read(reply, 5000, 26), 26);
    QVERIFY(simtest::crcHolds(reply));
    QCOMPARE(simtest::le32(reply, 12), 12345u);

    // The status line says the kernel, not the device, drops what a host does not read.
    sim.command("status");
    QVERIFY(sim.waitFor("dropped unseen"));
}

void TestVmSim::downloads_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QByteArray>("summaryRequest");
    QTest::addColumn<QByteArray>("curveRequest");
    QTest::addColumn<QByteArray>("temperatureRequest");
    QTest::newRow("single channel")
        << 0 << QByteArray("AB41700000000C00") << QByteArray("AB42801F00004000")
        << QByteArray("AB43000100004000");
    QTest::newRow("four-band") << 6 << QByteArray("AB41004000002600416B")
                               << QByteArray("AB420000010004006AF8")
                               << QByteArray("AB430000160004007F8C");
}

void TestVmSim::downloads()
{
    QFETCH(int, profile);
    QFETCH(QByteArray, summaryRequest);
    QFETCH(QByteArray, curveRequest);
    QFETCH(QByteArray, temperatureRequest);
    constexpr int samples = 3000;
    constexpr quint32 serial = 4711;
    vmtest::ChildProcess sim;
    QVERIFY(
        sim.start("uvmeter-sim", {"--uhid", "--profile", QString::number(profile), "--serial",
                                  QString::number(serial), "--samples", QString::number(samples)}));
    QVERIFY(!waitForSingleNode().isEmpty());
    CLinkerUSB link(std::make_shared<HidrawPlatform>());
    QCOMPARE(link.open(vendorId, productId), quint8(0));

    // The same instrument built here says what must arrive.
    InstrumentModel twin(InstrumentProfile::forIndex(profile));
    twin.setSerialNumber(serial);
    twin.newPass(samples, serial);

    const QByteArray summary = simtest::request(summaryRequest.constData());
    const QByteArray expectedSummary = twin.handleRequest(summary).bytes();
    QCOMPARE(link.write(summary, 1000), int(summary.size()));
    QByteArray reply;
    QCOMPARE(link.read(reply, 5000, int(expectedSummary.size())), int(expectedSummary.size()));
    QCOMPARE(reply, expectedSummary);

    for (const QByteArray &hex : {curveRequest, temperatureRequest}) {
        const QByteArray request = simtest::request(hex.constData());
        const quint8 code = quint8(request.at(1));
        const QByteArray expected = twin.handleRequest(request).bytes();
        QElapsedTimer stopwatch;
        stopwatch.start();
        QCOMPARE(link.write(request, 1000), int(request.size()));
        int last = 0;
        const QByteArray got = readStreamBursts(link, code, 5000, last);
        const qint64 ms = stopwatch.elapsed();
        QVERIFY(simtest::readStream(got, code).complete);
        QCOMPARE(got, expected);
        qInfo("stream %02x: %lld bytes in %lld ms (%d reports)", code, qint64(got.size()), ms,
              int((got.size() + 61) / 62));
    }
}

// The instrument streams a report a millisecond. The kernel keeps 63 unread reports per open
// node; the backend keeps 512 from the link's first read or write on, so a reader that looks
// away for half a second still gets the whole curve.
void TestVmSim::readerThatLooksAwayLosesNothing()
{
    vmtest::ChildProcess sim;
    QVERIFY(sim.start("uvmeter-sim",
                      {"--uhid", "--profile", "6", "--serial", "31", "--samples", "3000"}));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    CLinkerUSB link(std::make_shared<HidrawPlatform>());
    QCOMPARE(link.open(vendorId, productId), quint8(0));
    // Beside it, the node as the kernel alone keeps it.
    const int raw = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(raw >= 0);

    const QByteArray uva = simtest::request("AB420000010004006AF8");
    QCOMPARE(link.write(uva, 1000), int(uva.size()));
    QTest::qSleep(600);
    int kept = 0;
    quint8 report[64];
    while (::read(raw, report, sizeof report) > 0)
        ++kept;
    ::close(raw);
    int last = 0;
    const QByteArray got = readStreamBursts(link, 0x42, 5000, last);
    qInfo("a stream of %lld reports arrived while nobody read: the kernel kept %d, the link got "
          "%lld bytes",
          qint64((got.size() + 61) / 62), kept, qint64(got.size()));
    QVERIFY(kept < 100);
    InstrumentModel twin(InstrumentProfile::forIndex(6));
    twin.setSerialNumber(31);
    twin.newPass(3000, 31);
    QCOMPARE(got, twin.handleRequest(uva).bytes());
}

void TestVmSim::removalMidDownload()
{
    QVERIFY2(!QFileInfo::exists("/run/udev/control"), "a udev daemon runs here");
    DeviceWatcher watcher;
    QVERIFY(watcher.start());
    QSignalSpy arrived(&watcher, &DeviceWatcher::deviceArrived);
    QSignalSpy removed(&watcher, &DeviceWatcher::deviceRemoved);

    // Pulled out halfway through the first UVA stream, back a second later.
    vmtest::ChildProcess sim;
    QVERIFY(sim.start("uvmeter-sim", {"--uhid", "--profile", "4", "--samples", "8000", "--fault",
                                      "uva=unplug:1000*1"}));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 10000);
    QVERIFY(!waitForSingleNode().isEmpty());
    CLinkerUSB link(std::make_shared<HidrawPlatform>());
    QCOMPARE(link.open(vendorId, productId), quint8(0));

    const QByteArray uva = simtest::request("AB420000010004006AF8");
    QCOMPARE(link.write(uva, 1000), int(uva.size()));
    int last = 1;
    const QByteArray partial = readStreamBursts(link, 0x42, 10000, last);
    QVERIFY(!partial.isEmpty());
    QVERIFY(!simtest::readStream(partial, 0x42).complete);
    QVERIFY(link.isRemoved());
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 10000);
    QVERIFY(sim.waitFor("unplugged"));
    qInfo("pulled out after %lld of the stream's bytes; last read %d", qint64(partial.size()),
          last);

    // On a removed instrument reads give up at once and writes fail.
    QElapsedTimer stopwatch;
    stopwatch.start();
    QByteArray nothing;
    QCOMPARE(link.read(nothing, 5000, 10), 0);
    QVERIFY(stopwatch.elapsed() < 4000);
    QCOMPARE(link.write(uva, 1000), -1);
    link.close();

    // Back again: a new arrival, and the whole stream downloads.
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 2, 15000);
    QVERIFY(!waitForSingleNode().isEmpty());
    CLinkerUSB again(std::make_shared<HidrawPlatform>());
    QCOMPARE(again.open(vendorId, productId), quint8(0));
    QCOMPARE(again.write(uva, 1000), int(uva.size()));
    const QByteArray whole = readStreamBursts(again, 0x42, 5000, last);
    QVERIFY(simtest::readStream(whole, 0x42).complete);
    QCOMPARE(simtest::readStream(whole, 0x42).payload.size(), 8000 * 4);
}

void TestVmSim::programOpensAndClosesItsLink()
{
    vmtest::ChildProcess sim;
    QVERIFY(sim.start("uvmeter-sim", {"--uhid", "--profile", "6", "--unplugged"}));
    vmtest::ChildProcess program;
    QElapsedTimer stopwatch;
    stopwatch.start();
    QVERIFY(program.start("uv-energy-meter", {}));
    // Its first look finds nothing to open.
    QVERIFY2(program.waitFor("hidDevice Open error!"), program.output().constData());
    qInfo("the program was up after %lld ms", qint64(stopwatch.elapsed()));

    stopwatch.restart();
    sim.command("plug");
    QVERIFY2(program.waitFor("hidDevice Open success!"), program.output().constData());
    qInfo("link opened %lld ms after the instrument was plugged in", qint64(stopwatch.elapsed()));
    QVERIFY(program.waitFor("USB_设备打开"));
    // The start-up identified the instrument and read its configuration over hidraw without a
    // single notice (they go to the output here), then started the reader.
    QVERIFY2(program.waitFor("openThreadSlot"), program.output().constData());
    for (const char *title : {"Warn: ", "warn: ", "Error: ", "error: ", "information: ", "提示: "})
        QVERIFY2(!program.output().contains(title), program.output().constData());

    // The program holds the instrument exclusively: a second opener is refused.
    CLinkerUSB second(std::make_shared<HidrawPlatform>());
    QCOMPARE(second.open(vendorId, productId), quint8(0xFF));

    stopwatch.restart();
    sim.command("unplug");
    QVERIFY2(program.waitFor("USB_设备移除"), program.output().constData());
    // The reader stopped before the link went.
    const qsizetype readerStopped = program.output().indexOf("closeThreadSlot");
    QVERIFY(readerStopped >= 0 && readerStopped < program.output().indexOf("USB_设备移除"));
    qInfo("link closed %lld ms after the instrument was pulled out", qint64(stopwatch.elapsed()));

    // Plugged back in, the program takes it again and holds it until it ends.
    sim.command("plug");
    QVERIFY2(program.waitFor("hidDevice Open success!", 2), program.output().constData());
    QCOMPARE(second.open(vendorId, productId), quint8(0xFF));
    QCOMPARE(program.process().state(), QProcess::Running);
    program.stop();
    QCOMPARE(second.open(vendorId, productId), quint8(0));
}

QTEST_GUILESS_MAIN(TestVmSim)
#include "test_vmsim.moc"
