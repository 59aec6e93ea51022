// The hidraw backend: its parsing of uevent texts and report descriptors on fixtures, and its
// open, lock and presence rules on plain files standing in for device nodes.

#include "hidrawparse.h"
#include "hidrawplatform.h"
#include "hidrawreportqueue.h"
#include "libhiddevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A descriptor written as hexadecimal text, '#' lines being comments.
QByteArray hexDescriptor(const QByteArray &text)
{
    QByteArray hex;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.trimmed().startsWith('#'))
            hex += line + ' ';
    }
    return QByteArray::fromHex(hex);
}

// A socket pair stands in for a hidraw node: every message is one report, a read takes one
// whole report, and the far end closing fails the node like an unplugged device.
struct FakeNode
{
    int node = -1;
    int device = -1;

    FakeNode()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        node = fds[0];
        device = fds[1];
    }
    ~FakeNode()
    {
        unplug();
        if (node >= 0)
            ::close(node);
    }
    // Report number n: the report id, then n in two bytes, then padding to 64 bytes.
    static QByteArray report(int n)
    {
        QByteArray r(64, '\0');
        r[0] = char(0x3F);
        r[1] = char(n & 0xFF);
        r[2] = char(n >> 8);
        return r;
    }
    bool send(int n) const
    {
        const QByteArray r = report(n);
        return ::send(device, r.constData(), size_t(r.size()), MSG_NOSIGNAL) == r.size();
    }
    void unplug()
    {
        if (device >= 0)
            ::close(device);
        device = -1;
    }
};

QByteArray take(HidrawReportQueue &queue, int capacity, int timeoutMs,
                HidPlatform::IoStatus &status)
{
    quint8 buffer[128];
    int received = -1;
    status = queue.take(buffer, qMin(capacity, int(sizeof buffer)), timeoutMs, received);
    return QByteArray(reinterpret_cast<const char *>(buffer), received);
}

} // namespace

class TestHidraw : public QObject
{
    Q_OBJECT
private slots:
    void ueventFixtures();
    void ueventMalformed_data();
    void ueventMalformed();
    void interfaceNumber_data();
    void interfaceNumber();
    void descriptorFixtures_data();
    void descriptorFixtures();
    void descriptorCases_data();
    void descriptorCases();
    void openLocksAndPresence();
    void reportQueueKeepsAStreamTheKernelWouldCut();
    void reportQueueLimitAndFailure();
};

void TestHidraw::ueventFixtures()
{
    HidrawParse::HidUevent instrument;
    QVERIFY(HidrawParse::parseHidUevent(fixture("uevent-instrument.txt"), instrument));
    QCOMPARE(instrument.bus, 3u);
    QCOMPARE(instrument.vendorId, quint16(0x2047));
    QCOMPARE(instrument.productId, quint16(0x0301));
    QCOMPARE(instrument.serial, QStringLiteral("38FF6A064E57"));
    QCOMPARE(instrument.name, QStringLiteral("UV Energy Meter HID"));

    // A device without a serial number has an empty, readable one.
    HidrawParse::HidUevent keyboard;
    QVERIFY(HidrawParse::parseHidUevent(fixture("uevent-keyboard.txt"), keyboard));
    QCOMPARE(keyboard.vendorId, quint16(0x046D));
    QCOMPARE(keyboard.productId, quint16(0xC31C));
    QVERIFY(keyboard.serial.isEmpty());
}

void TestHidraw::ueventMalformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no HID_ID") << QByteArray("HID_NAME=x\nHID_UNIQ=1\n");
    QTest::newRow("two fields") << QByteArray("HID_ID=0003:00002047\n");
    QTest::newRow("not hexadecimal") << QByteArray("HID_ID=0003:0000204G:00000301\n");
    QTest::newRow("vendor beyond 16 bits") << QByteArray("HID_ID=0003:00012047:00000301\n");
    QTest::newRow("empty") << QByteArray();
}

void TestHidraw::ueventMalformed()
{
    QFETCH(QByteArray, text);
    HidrawParse::HidUevent parsed;
    parsed.vendorId = 0x1234;
    QVERIFY(!HidrawParse::parseHidUevent(text, parsed));
    QCOMPARE(parsed.vendorId, quint16(0x1234));
}

void TestHidraw::interfaceNumber_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("single interface") << QByteArray("00\n") << QByteArray(" 1\n") << -1;
    QTest::newRow("second of two") << QByteArray("01\n") << QByteArray(" 2\n") << 1;
    QTest::newRow("hexadecimal number") << QByteArray("0a\n") << QByteArray("12\n") << 10;
    QTest::newRow("not a USB device") << QByteArray() << QByteArray() << -1;
}

void TestHidraw::interfaceNumber()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, count);
    QFETCH(int, expected);
    QCOMPARE(HidrawParse::usbInterfaceNumber(number, count), expected);
}

void TestHidraw::descriptorFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::newRow("instrument") << "rdesc-instrument.hex" << 64 << 64;
    QTest::newRow("keyboard without report ids") << "rdesc-keyboard.hex" << 9 << 2;
}

void TestHidraw::descriptorFixtures()
{
    QFETCH(QString, file);
    QFETCH(int, input);
    QFETCH(int, output);
    const QByteArray descriptor = hexDescriptor(fixture(file));
    QVERIFY(!descriptor.isEmpty());
    HidPlatform::ReportLengths lengths;
    QVERIFY(HidrawParse::reportLengths(descriptor, 0x3F, lengths));
    QCOMPARE(int(lengths.input), input);
    QCOMPARE(int(lengths.output), output);
}

void TestHidraw::descriptorCases_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    // Report 1: 16 input bytes; report 0x3F: 63 each way, its fields split in two items.
    const QByteArray twoReports =
        QByteArray::fromHex("06 00 ff 09 01 a1 01"
                            "85 01 75 08 95 10 81 02"
                            "85 3f 75 08 95 20 81 02 95 1f 81 02 95 3f 91 02"
                            "c0");
    QTest::newRow("report 0x3F among others") << twoReports << true << 64 << 64;
    QTest::newRow("without 0x3F: the longest")
        << QByteArray::fromHex("85 01 75 08 95 10 81 02 85 02 75 08 95 07 81 02 95 03 91 02")
        << true << 17 << 4;
    // Push keeps report 0x3F's state while report 2 is described; pop brings it back.
    QTest::newRow("push and pop") << QByteArray::fromHex(
                                         "85 3f 75 08 95 04 a4 85 02 95 30 81 02 b4 81 02 91 02")
                                  << true << 5 << 5;
    QTest::newRow("bit fields rounded up")
        << QByteArray::fromHex("85 3f 75 01 95 0c 81 02") << true << 3 << 0;
    QTest::newRow("four-byte item and long item")
        << QByteArray::fromHex("85 3f 77 08 00 00 00 fe 02 10 aa bb 95 0a 81 02") << true << 11
        << 0;
    QTest::newRow("item cut short") << QByteArray::fromHex("85 3f 75 08 96 0a") << false << 0 << 0;
    QTest::newRow("long item cut short") << QByteArray::fromHex("fe 05 10 aa") << false << 0 << 0;
    QTest::newRow("no reports") << QByteArray::fromHex("06 00 ff 09 01 a1 01 c0") << false << 0
                                << 0;
}

void TestHidraw::descriptorCases()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(bool, valid);
    QFETCH(int, input);
    QFETCH(int, output);
    HidPlatform::ReportLengths lengths;
    QCOMPARE(HidrawParse::reportLengths(descriptor, 0x3F, lengths), valid);
    if (valid) {
        QCOMPARE(int(lengths.input), input);
        QCOMPARE(int(lengths.output), output);
    }
}

// Plain files stand in for device nodes: the lock rules are those of the nodes, and a file
// that is not a hidraw node has no attributes, so the device logic never takes it.
void TestHidraw::openLocksAndPresence()
{
    QTemporaryDir dir;
    const QString node = dir.filePath("hidraw0");
    QFile file(node);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    HidrawPlatform platform;
    QCOMPARE(platform.open(dir.filePath("missing"), false).status, HidPlatform::OpenStatus::Failed);

    HidPlatform::OpenResult exclusive = platform.open(node, true);
    QCOMPARE(exclusive.status, HidPlatform::OpenStatus::Opened);
    QVERIFY(exclusive.handle);
    QCOMPARE(platform.open(node, false).status, HidPlatform::OpenStatus::SharingViolation);
    QCOMPARE(platform.open(node, true).status, HidPlatform::OpenStatus::SharingViolation);
    HidPlatform::Attributes attributes;
    QVERIFY(!exclusive.handle->attributes(attributes));
    HidPlatform::ReportLengths lengths;
    QVERIFY(!exclusive.handle->reportLengths(lengths));
    QVERIFY(exclusive.handle->isPresent());
    exclusive.handle.reset();

    HidPlatform::OpenResult shared1 = platform.open(node, false);
    HidPlatform::OpenResult shared2 = platform.open(node, false);
    QCOMPARE(shared1.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(shared2.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(platform.open(node, true).status, HidPlatform::OpenStatus::SharingViolation);

    // The node disappearing is the device leaving.
    QVERIFY(QFile::remove(node));
    QVERIFY(!shared1.handle->isPresent());

    // Nothing on this machine is the instrument's made-up sibling.
    QVERIFY(platform.interfacePaths(0xFFFE, 0xFFFD).empty());
}

// The kernel keeps 63 unread reports per open node; the queue keeps a whole burst of 300 that
// arrives while nobody reads, in order.
void TestHidraw::reportQueueKeepsAStreamTheKernelWouldCut()
{
    FakeNode node;
    QVERIFY(node.node >= 0);
    HidrawReportQueue queue(node.node);
    QVERIFY(queue.start());
    QVERIFY(queue.start());
    for (int n = 0; n < 300; ++n)
        QVERIFY(node.send(n));
    HidPlatform::IoStatus status;
    for (int n = 0; n < 300; ++n) {
        QCOMPARE(take(queue, 64, 5000, status), FakeNode::report(n));
        QCOMPARE(status, HidPlatform::IoStatus::Ok);
    }
    QCOMPARE(queue.dropped(), 0);
    // Nothing more: waits end empty-handed.
    QCOMPARE(take(queue, 64, 0, status), QByteArray());
    QCOMPARE(status, HidPlatform::IoStatus::TimedOut);
    QCOMPARE(take(queue, 64, 50, status), QByteArray());
    QCOMPARE(status, HidPlatform::IoStatus::TimedOut);
}

void TestHidraw::reportQueueLimitAndFailure()
{
    FakeNode node;
    QVERIFY(node.node >= 0);
    HidrawReportQueue queue(node.node, 8);
    QVERIFY(queue.start());

    // Full, it drops the newer reports, as the kernel does.
    for (int n = 0; n < 20; ++n)
        QVERIFY(node.send(n));
    QTRY_COMPARE_WITH_TIMEOUT(queue.dropped(), 12, 10000);
    HidPlatform::IoStatus status;
    // A report is cut to the reader's buffer.
    QCOMPARE(take(queue, 3, 0, status), FakeNode::report(0).left(3));
    for (int n = 1; n < 8; ++n)
        QCOMPARE(take(queue, 64, 0, status), FakeNode::report(n));
    QCOMPARE(take(queue, 64, 0, status), QByteArray());
    QCOMPARE(status, HidPlatform::IoStatus::TimedOut);

    // Unplugged: what came before is still handed out, then every take fails at once.
    QVERIFY(node.send(100));
    QVERIFY(node.send(101));
    node.unplug();
    QCOMPARE(take(queue, 64, 5000, status), FakeNode::report(100));
    QCOMPARE(take(queue, 64, 5000, status), FakeNode::report(101));
    QElapsedTimer stopwatch;
    stopwatch.start();
    QCOMPARE(take(queue, 64, 10000, status), QByteArray());
    QCOMPARE(status, HidPlatform::IoStatus::Failed);
    QVERIFY(stopwatch.elapsed() < 5000);
}

QTEST_GUILESS_MAIN(TestHidraw)
#include "test_hidraw.moc"
