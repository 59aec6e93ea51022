// The link's real Linux path against a kernel HID device: hidraw enumeration through libudev,
// the report sizes the kernel hands over, the exclusive open, and removal as the kernel reports
// it, with no udev daemon (the watcher falls back to the kernel's own events). Needs /dev/uhid
// and root: it runs inside the test machine (scripts/vm-test tests/vm/jobs/link.sh BUILD/bin)
// and skips anywhere else.

#include "clinkerusb.h"
#include "devicewatcher.h"
#include "hidrawparse.h"
#include "hidrawplatform.h"
#include "libhiddevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr quint16 vendorId = 0x2047;
constexpr quint16 productId = 0x0301;

QByteArray report(const QByteArray &payload)
{
    QByteArray r;
    r.append(char(0x3F));
    r.append(char(payload.size()));
    r.append(payload);
    return r + QByteArray(64 - r.size(), 0);
}

// uvm-uhid-echo as a child process: a kernel HID device that echoes output reports, driven by
// lines on its standard input and telling on its standard output what the kernel did.
class EchoDevice
{
public:
    ~EchoDevice() { stop(); }

    bool start(const QString &serial)
    {
        const QStringList arguments{QStringLiteral("--serial"), serial};
        m_process.setProgram(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/uvm-uhid-echo"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(10000) && !waitFor("created").isEmpty();
    }

    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(10000);
    }

    // Waits for a line of the device's output that starts with prefix, consuming the lines
    // before it. The line found, or an empty one after 10 s.
    QByteArray waitFor(const QByteArray &prefix)
    {
        QDeadlineTimer deadline(10000);
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return QByteArray();
            m_process.waitForReadyRead(50);
        }
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        command("quit");
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// The hidraw nodes of the instrument's ids once exactly one is there.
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

bool waitGone(const QString &node)
{
    QDeadlineTimer deadline(10000);
    while (QFileInfo::exists(node) && !deadline.hasExpired())
        QTest::qWait(10);
    return !QFileInfo::exists(node);
}

QByteArray bytes(const quint8 *data, int size)
{
    return QByteArray(reinterpret_cast<const char *>(data), size);
}

} // namespace

class TestVmLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void deviceAsTheKernelShowsIt();
    void outputReportAsTheDeviceGetsIt();
    void inputReportSizes_data();
    void inputReportSizes();
    void foreignReportDroppedByTheKernel();
    void linkRoundTrips();
    void exclusiveOpenRefused();
    void removalSeenWithoutUdev();
    void removalMidRead();
};

void TestVmLink::initTestCase()
{
    if (::access("/dev/uhid", R_OK | W_OK) != 0)
        QSKIP("needs /dev/uhid: run it inside the test machine (scripts/vm-test)");
    QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/uvm-uhid-echo"),
             "uvm-uhid-echo is not built next to the test");
    QVERIFY2(HidrawPlatform().interfacePaths(vendorId, productId).empty(),
             "an instrument is already plugged in");
}

void TestVmLink::deviceAsTheKernelShowsIt()
{
    EchoDevice device;
    QElapsedTimer made;
    made.start();
    QVERIFY(device.start("VM-SN-7"));
    HidrawPlatform platform;
    const QString node = waitForSingleNode();
    QVERIFY(node.startsWith("/dev/hidraw"));
    qInfo("%s enumerated %lld ms after the device was made", qPrintable(node),
          qint64(made.elapsed()));
    // Not a USB device: no interface number, as with a single-interface instrument.
    QCOMPARE(platform.interfacePaths(vendorId, productId).front().usbInterface, -1);

    QFile uevent("/sys/class/hidraw/" + QFileInfo(node).fileName() + "/device/uevent");
    QVERIFY(uevent.open(QIODevice::ReadOnly));
    HidrawParse::HidUevent identity;
    QVERIFY(HidrawParse::parseHidUevent(uevent.readAll(), identity));
    QCOMPARE(identity.bus, 3u);
    QCOMPARE(identity.serial, QStringLiteral("VM-SN-7"));

    HidPlatform::OpenResult open = platform.open(node, true);
    QCOMPARE(open.status, HidPlatform::OpenStatus::Opened);
    HidPlatform::Attributes attributes;
    QVERIFY(open.handle->attributes(attributes));
    QCOMPARE(attributes.vendorId, vendorId);
    QCOMPARE(attributes.productId, productId);
    QString serial;
    QVERIFY(open.handle->serialNumber(serial));
    QCOMPARE(serial, QStringLiteral("VM-SN-7"));
    HidPlatform::ReportLengths lengths;
    QVERIFY(open.handle->reportLengths(lengths));
    QCOMPARE(lengths.input, quint16(64));
    QCOMPARE(lengths.output, quint16(64));
    QVERIFY(open.handle->isPresent());
}

void TestVmLink::outputReportAsTheDeviceGetsIt()
{
    EchoDevice device;
    QVERIFY(device.start("VM-SN-8"));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    HidrawPlatform platform;
    HidPlatform::OpenResult open = platform.open(node, true);
    QVERIFY(open.handle);

    // The output report leaves with its report id as byte 0, and the device gets all 64 bytes
    // as an output report (not a feature report).
    const QByteArray out = report("hello");
    QCOMPARE(open.handle->writeReport(reinterpret_cast<const quint8 *>(out.constData()),
                                      int(out.size()), 1000),
             HidPlatform::IoStatus::Ok);
    const QByteArray seen = device.waitFor("output ");
    const QList<QByteArray> fields = seen.split(' ');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(1).toInt(), 64);
    QCOMPARE(fields.at(2).toInt(), 1);
    QCOMPARE(QByteArray::fromHex(fields.at(3)), out);

    // The echo comes back with its report id too.
    quint8 buffer[128];
    int received = 0;
    QCOMPARE(open.handle->readReport(buffer, sizeof buffer, 5000, received),
             HidPlatform::IoStatus::Ok);
    QCOMPARE(bytes(buffer, received), out);
}

void TestVmLink::inputReportSizes_data()
{
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("readSize");
    // The kernel drops an input report shorter than the descriptor's 63 data bytes (it logs
    // "Event data for report 63 was too short") and passes longer ones on whole; hidraw cuts a
    // report to the reader's buffer.
    QTest::newRow("whole report") << 64 << 64;
    QTest::newRow("only what is filled") << 2 + 5 << 0;
    QTest::newRow("one byte short") << 63 << 0;
    QTest::newRow("longer") << 100 << 100;
}

void TestVmLink::inputReportSizes()
{
    QFETCH(int, sent);
    QFETCH(int, readSize);
    EchoDevice device;
    QVERIFY(device.start("VM-SN-8"));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    HidrawPlatform platform;
    HidPlatform::OpenResult open = platform.open(node, true);
    QVERIFY(open.handle);

    const QByteArray in = (report("hello") + QByteArray(64, '\x55')).left(sent);
    device.command("send " + in.toHex());
    device.command("send " + report("next").toHex());
    quint8 buffer[128];
    int received = 0;
    if (readSize > 0) {
        QCOMPARE(open.handle->readReport(buffer, sizeof buffer, 5000, received),
                 HidPlatform::IoStatus::Ok);
        QCOMPARE(bytes(buffer, received), in.left(readSize));
    }
    QCOMPARE(open.handle->readReport(buffer, sizeof buffer, 5000, received),
             HidPlatform::IoStatus::Ok);
    QCOMPARE(bytes(buffer, received), report("next"));
    qInfo("input report of %d bytes sent, %d read", sent, readSize);
    open.handle.reset();

    // The device logic reads with the descriptor's 64 bytes: a longer report is cut there,
    // its payload intact.
    libHidDevice hid(std::make_shared<HidrawPlatform>());
    QCOMPARE(hid.openDevice(vendorId, productId), 0);
    device.command("send " + in.toHex());
    quint8 payload[8] = {};
    if (readSize > 0) {
        QCOMPARE(hid.readReport(payload, 5, 5000), 5);
        QCOMPARE(bytes(payload, 5), QByteArray("hello"));
    } else {
        QCOMPARE(hid.readReport(payload, 5, 300), 0);
    }
}

void TestVmLink::foreignReportDroppedByTheKernel()
{
    EchoDevice device;
    QVERIFY(device.start("VM-SN-9"));
    QVERIFY(!waitForSingleNode().isEmpty());
    libHidDevice hid(std::make_shared<HidrawPlatform>());
    QCOMPARE(hid.openDevice(vendorId, productId), 0);

    // Report 0x01 is not in the descriptor: the kernel drops it before hidraw, so the reader
    // never sees what the device logic would have skipped anyway.
    device.command("send 0103aabbcc");
    device.command("send " + report("ok").toHex());
    quint8 payload[4] = {};
    QCOMPARE(hid.readReport(payload, 2, 5000), 2);
    QCOMPARE(bytes(payload, 2), QByteArray("ok"));
    QCOMPARE(hid.readReport(payload, 1, 200), 0);
}

void TestVmLink::linkRoundTrips()
{
    EchoDevice device;
    QVERIFY(device.start("VM-SN-10"));
    QVERIFY(!waitForSingleNode().isEmpty());
    CLinkerUSB link(std::make_shared<HidrawPlatform>());
    QElapsedTimer opening;
    opening.start();
    QCOMPARE(link.open(vendorId, productId), quint8(0));
    qInfo("link opened in %lld ms", qint64(opening.elapsed()));
    QVERIFY(link.isOpen());
    QVERIFY(!link.isRemoved());

    // 70 bytes leave as two reports (62 + 8) and come back as two.
    QByteArray frame("\xAB\x20", 2);
    for (int i = 0; i < 68; ++i)
        frame.append(char(i * 3));
    QCOMPARE(link.write(frame, 1000), frame.size());
    QByteArray reply;
    QCOMPARE(link.read(reply, 5000, 70), 70);
    QCOMPARE(reply, frame);
    QVERIFY(device.waitFor("output 64 1 3f3e").size() > 0);
    QVERIFY(device.waitFor("output 64 1 3f08").size() > 0);

    // A short command and its reply, the exchange's common case, timed over many rounds.
    const QByteArray command = QByteArray::fromHex("ab20050012 00946b");
    constexpr int rounds = 50;
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (int i = 0; i < rounds; ++i) {
        QCOMPARE(link.write(command, 1000), command.size());
        QByteArray echo;
        QCOMPARE(link.read(echo, 5000, int(command.size())), int(command.size()));
        QCOMPARE(echo, command);
    }
    qInfo("%d round trips of one report each way: %.2f ms each", rounds,
          double(stopwatch.elapsed()) / rounds);
    link.close();
    QVERIFY(!link.isOpen());
}

void TestVmLink::exclusiveOpenRefused()
{
    EchoDevice device;
    QVERIFY(device.start("VM-SN-11"));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    CLinkerUSB first(std::make_shared<HidrawPlatform>());
    QCOMPARE(first.open(vendorId, productId), quint8(0));

    // A second opener, as another copy of the program would be, gets nothing: not even a
    // shared open while the first holds the node exclusively.
    CLinkerUSB second(std::make_shared<HidrawPlatform>());
    QCOMPARE(second.open(vendorId, productId), quint8(0xFF));
    QVERIFY(!second.isOpen());
    HidrawPlatform platform;
    QCOMPARE(platform.open(node, false).status, HidPlatform::OpenStatus::SharingViolation);
    QCOMPARE(platform.open(node, true).status, HidPlatform::OpenStatus::SharingViolation);

    // The first still works; once it lets go, the second gets the instrument.
    QCOMPARE(first.write(QByteArray("\xAB\x01", 2), 1000), 2);
    QByteArray reply;
    QCOMPARE(first.read(reply, 5000, 2), 2);
    first.close();
    QCOMPARE(second.open(vendorId, productId), quint8(0));
}

void TestVmLink::removalSeenWithoutUdev()
{
    QVERIFY2(!QFileInfo::exists("/run/udev/control"), "a udev daemon runs here");
    DeviceWatcher watcher;
    QVERIFY(watcher.start());
    QSignalSpy arrived(&watcher, &DeviceWatcher::deviceArrived);
    QSignalSpy removed(&watcher, &DeviceWatcher::deviceRemoved);

    EchoDevice device;
    QElapsedTimer stopwatch;
    stopwatch.start();
    QVERIFY(device.start("VM-SN-12"));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 10000);
    qInfo("arrival seen %lld ms after the device was made", qint64(stopwatch.elapsed()));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    CLinkerUSB link(std::make_shared<HidrawPlatform>());
    QCOMPARE(link.open(vendorId, productId), quint8(0));

    // A probe without a lock beside the link, to see the kernel's own answers.
    const int probe = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(probe >= 0);

    // Two reports wait unread when the instrument is pulled out.
    device.command("send " + report("queued-1").toHex());
    device.command("send " + report("queued-2").toHex());
    pollfd pfd{probe, POLLIN, 0};
    QVERIFY(::poll(&pfd, 1, 5000) == 1);

    stopwatch.restart();
    device.command("unplug");
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 10000);
    qInfo("removal seen %lld ms after unplug", qint64(stopwatch.elapsed()));
    QCOMPARE(arrived.count(), 1);
    QVERIFY(waitGone(node));
    QVERIFY(link.isRemoved());

    // What the kernel answers on a node whose device left.
    quint8 buffer[64];
    pfd = pollfd{probe, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, 0);
    const ssize_t firstRead = ::read(probe, buffer, sizeof buffer);
    hidraw_devinfo info{};
    const int infoResult = ::ioctl(probe, HIDIOCGRAWINFO, &info);
    const int infoErrno = errno;
    const ssize_t written = ::write(probe, report("x").constData(), 64);
    const int writeErrno = errno;
    qInfo("after removal: poll %d revents 0x%x; read of a queued report %zd; "
          "HIDIOCGRAWINFO %d (%s); write %zd (%s)",
          ready, unsigned(pfd.revents), firstRead, infoResult, std::strerror(infoErrno), written,
          std::strerror(writeErrno));
    ::close(probe);
    QCOMPARE(infoErrno, ENODEV);

    // The kernel hands out the reports queued before the removal, then fails the read. A
    // read that ends in a device error delivers nothing (as on the bus, where the hang-up
    // follows the queued reports), and reads fail at once instead of waiting out their
    // time-out; writes fail.
    QCOMPARE(firstRead, ssize_t(64));
    QByteArray reply;
    QElapsedTimer failing;
    failing.start();
    QCOMPARE(link.read(reply, 0, 0), 0);
    QVERIFY(reply.isEmpty());
    QByteArray rest;
    QCOMPARE(link.read(rest, 5000, 4), 0);
    QVERIFY2(failing.elapsed() < 4000, "a read on a removed device waited out its time-out");
    QCOMPARE(link.write(QByteArray("\xAB\x01", 2), 1000), -1);
    link.close();

    // Plugged in again: a new node, a new arrival, and a link that works.
    stopwatch.restart();
    device.command("plug");
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 2, 10000);
    qInfo("arrival after plug seen %lld ms later", qint64(stopwatch.elapsed()));
    QVERIFY(!waitForSingleNode().isEmpty());
    CLinkerUSB again(std::make_shared<HidrawPlatform>());
    QCOMPARE(again.open(vendorId, productId), quint8(0));
    QCOMPARE(again.write(QByteArray("\xAB\x02", 2), 1000), 2);
    QByteArray echo;
    QCOMPARE(again.read(echo, 5000, 2), 2);
    QCOMPARE(removed.count(), 1);
}

void TestVmLink::removalMidRead()
{
    EchoDevice device;
    QVERIFY(device.start("VM-SN-13"));
    const QString node = waitForSingleNode();
    QVERIFY(!node.isEmpty());
    HidrawPlatform platform;
    HidPlatform::OpenResult open = platform.open(node, true);
    QVERIFY(open.handle);

    // A reader waiting with a long time-out is woken by the removal, not by the time-out.
    std::atomic<int> status{-1};
    std::atomic<qint64> waited{0};
    HidPlatform::Handle *handle = open.handle.get();
    std::thread reader([handle, &status, &waited] {
        QElapsedTimer stopwatch;
        stopwatch.start();
        quint8 buffer[64];
        int received = 0;
        status = int(handle->readReport(buffer, sizeof buffer, 20000, received));
        waited = stopwatch.elapsed();
    });
    QTest::qWait(300);
    device.command("unplug");
    reader.join();
    qInfo("a read waiting for 20 s ended %lld ms after it started", qint64(waited.load()));
    QCOMPARE(status.load(), int(HidPlatform::IoStatus::Failed));
    QVERIFY(waited.load() < 15000);
    QVERIFY(!handle->isPresent());
    HidPlatform::Attributes attributes;
    QVERIFY(!handle->attributes(attributes));

    // Plugged in again: the kernel keeps the old node's number while a handle on it is open,
    // so the device comes back under another name, and the old handle stays gone.
    device.command("plug");
    const QString again = waitForSingleNode();
    QVERIFY(!again.isEmpty());
    QVERIFY(again != node);
    QVERIFY(!handle->isPresent());
}

QTEST_GUILESS_MAIN(TestVmLink)
#include "test_vmlink.moc"
