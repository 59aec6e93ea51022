// The HID device logic, the USB link and the frame exchange over the scripted fake platform.

#include "calccrc16.h"
#include "clinker.h"
#include "clinkerusb.h"
#include "fakehidplatform.h"
#include "frameexchange.h"
#include "libhiddevice.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

using Fake = FakeHidPlatform;
using IoStatus = HidPlatform::IoStatus;
using OpenStatus = HidPlatform::OpenStatus;

// Each value becomes one byte through char, so test data can be written as short integer lists
// such as bytes({0x3F, 0x0A}).
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Byte i is first + i, so counting(4, 36) gives 36, 37, 38, 39; the distinct values let the tests
// check both the order and the position of every payload byte.
QByteArray counting(int count, int first = 0)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(first + i));
    return out;
}

// Only the path and serial are set, and every other field keeps the Device default; the tests open
// such a device with the pair 0x2047, 0x0301, while otherProduct changes productId to keep it from
// matching.
Fake::Device instrument(const QString &serial = QStringLiteral("12345"),
                        const QString &path = QStringLiteral("/fake/hidraw0"))
{
    Fake::Device device;
    device.path = path;
    device.serial = serial;
    return device;
}

// A fake with one instrument, and a device opened on it.
struct Rig
{
    // The fake is shared with the device under test, so the test keeps its own view of written
    // reports, queued input and open handles.
    std::shared_ptr<Fake> fake = std::make_shared<Fake>();
    // Index returned by addDevice, used for every per-device query and script on the fake.
    int index = -1;
    std::unique_ptr<libHidDevice> device;

    explicit Rig(const Fake::Device &d = instrument())
    {
        // The device is added to the fake before libHidDevice is built, so it is there when open()
        // is called.
        index = fake->addDevice(d);
        device = std::make_unique<libHidDevice>(fake);
    }
    // Success is a result of 0 from openDevice; any other result counts as failure.
    bool open() { return device->openDevice(0x2047, 0x0301) == 0; }
};

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    // Installs the collector as Qt's message handler and keeps the previous one; the static list
    // is cleared so each instance starts empty.
    DebugLines() : m_previous(qInstallMessageHandler(&DebugLines::handler)) { s_lines = {}; }
    // Restores the earlier handler, so messages after this object dies go back to their usual
    // output.
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Message type and context are ignored: every message, whatever its level, is recorded as its
    // text only.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        s_lines.append(text);
    }
    // Static because a Qt message handler is a plain function with no object to reach; two live
    // instances would share this one list.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

// Lets Fake::Device be stored in QVariant, so QList<Fake::Device> can be a column of a data-driven
// test.
Q_DECLARE_METATYPE(FakeHidPlatform::Device)

class TestHidDevice : public QObject
{
    Q_OBJECT
private slots:
    void writeFraming_data();
    void writeFraming();
    void writeFailures_data();
    void writeFailures();
    void readCarryOver();
    void readTimeouts_data();
    void readTimeouts();
    void openSelection_data();
    void openSelection();
    void closeAndGone();

    // Tests from here to baseLinkIsNothing go through the link classes rather than libHidDevice
    // directly.
    void linkAlignsOnStartByte();
    void linkWithoutStartByteEndsAtTimeout();
    void linkBurstReadIsUnaligned();
    void linkStopsWhenInstrumentIsPulledOut();
    void linkOpenAndWriteDebugLines();
    void baseLinkIsNothing();

    // Checksum tests, then LinkFrameExchange over a CLinkerUSB on the fake.
    void checksumValues();
    void exchangeWritesFrameWithChecksum();
    void exchangeChecksTheReply();
};

// Reports leave with at most 62 payload bytes (or what a shorter report leaves room for),
// zero padding up to the output report length.
void TestHidDevice::writeFraming_data()
{
    // outputLength is the fake's output report size; payloads lists the length byte expected in
    // each written report, in order.
    QTest::addColumn<int>("outputLength");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("payloads");
    QTest::newRow("70 bytes") << 64 << 70 << QList<int>{62, 8};
    QTest::newRow("10 bytes") << 64 << 10 << QList<int>{10};
    QTest::newRow("exactly 62") << 64 << 62 << QList<int>{62};
    QTest::newRow("124 bytes") << 64 << 124 << QList<int>{62, 62};
    // With 32-byte reports, the id and length bytes leave 30 for payload, so 70 bytes split as 30
    // + 30 + 10.
    QTest::newRow("short reports") << 32 << 70 << QList<int>{30, 30, 10};
    // Zero bytes produce no report at all, and the write still returns the full length, 0.
    QTest::newRow("nothing") << 64 << 0 << QList<int>{};
}

void TestHidDevice::writeFraming()
{
    QFETCH(int, outputLength);
    QFETCH(int, length);
    QFETCH(QList<int>, payloads);
    Fake::Device d = instrument();
    d.outputReportLength = quint16(outputLength);
    Rig rig(d);
    QVERIFY(rig.open());
    const QByteArray data = counting(length, 1);
    // writeReport returns the number of payload bytes it sent, which here must be all of them.
    QCOMPARE(rig.device->writeReport(reinterpret_cast<const quint8 *>(data.constData()),
                                     unsigned(length), 1000),
             length);

    // writtenReports returns the reports in the order the fake took them.
    const QList<QByteArray> reports = rig.fake->writtenReports(rig.index);
    QCOMPARE(reports.size(), payloads.size());
    QByteArray joined;
    for (int i = 0; i < reports.size(); ++i) {
        const QByteArray &report = reports.at(i);
        QCOMPARE(report.size(), outputLength);
        // Every report starts with id 0x3F, then one byte giving how many payload bytes follow.
        QCOMPARE(quint8(report.at(0)), quint8(0x3F));
        QCOMPARE(int(quint8(report.at(1))), payloads.at(i));
        // Payloads are joined to check that splitting kept every byte in order, with nothing lost
        // or repeated.
        joined += report.mid(2, payloads.at(i));
        // Everything after the payload must be zero up to the full output report length.
        QCOMPARE(report.mid(2 + payloads.at(i)), QByteArray(outputLength - 2 - payloads.at(i), 0));
    }
    QCOMPARE(joined, data);
    // The 10-byte case spelled out: 3F 0A, then the bytes 1 to 10.
    if (length == 10)
        QCOMPARE(reports.first().left(12), bytes({0x3F, 0x0A}) + data);
}

// Any report not taken in time, or refused, makes the whole write 0; the pending write is
// cancelled.
void TestHidDevice::writeFailures_data()
{
    // failingWrite is the 0-based ordinal of the write scripted to fail; reportsTaken is how many
    // reports reached the fake before it.
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reportsTaken");
    QTest::newRow("first report times out") << 0 << int(IoStatus::TimedOut) << 0;
    QTest::newRow("second report times out") << 1 << int(IoStatus::TimedOut) << 1;
    QTest::newRow("device error") << 1 << int(IoStatus::Failed) << 1;
}

void TestHidDevice::writeFailures()
{
    QFETCH(int, failingWrite);
    QFETCH(int, status);
    QFETCH(int, reportsTaken);
    Rig rig;
    QVERIFY(rig.open());
    // The write with that ordinal returns the scripted status instead of being taken.
    rig.fake->scriptWrite(rig.index, failingWrite, IoStatus(status));
    const QByteArray data = counting(100);
    // 100 bytes need two reports, 62 + 38, each allowed 20 ms; a failure in either gives 0, never
    // a partial count.
    QCOMPARE(rig.device->writeReport(reinterpret_cast<const quint8 *>(data.constData()), 100, 20),
             0);
    // The failing report is not recorded, so only the reports before it appear.
    QCOMPARE(rig.fake->writtenReports(rig.index).size(), reportsTaken);
    // Exactly one cancel, whichever of the two reports failed.
    QCOMPARE(rig.fake->cancelCount(rig.index), 1);
}

void TestHidDevice::readCarryOver()
{
    Rig rig;
    QVERIFY(rig.open());
    // Three reports of 20, 20 and 5 payload bytes, all available at time 0 on the fake's clock.
    rig.fake->queuePayload(rig.index, 0, counting(20, 0));
    rig.fake->queuePayload(rig.index, 0, counting(20, 20));
    rig.fake->queuePayload(rig.index, 0, counting(5, 100));

    quint8 dst[64] = {};
    // 26 bytes take all of the first report and 6 of the second; the other 14 stay inside
    // libHidDevice, so only the third report is still pending on the fake.
    QCOMPARE(rig.device->readReport(dst, 26, 50), 26);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(dst), 26), counting(26, 0));
    QCOMPARE(rig.fake->pendingReports(rig.index), 1);

    // Served from the 14 bytes carried over, without touching the device.
    QCOMPARE(rig.device->readReport(dst, 10, 50), 10);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(dst), 10), counting(10, 26));
    QCOMPARE(rig.fake->pendingReports(rig.index), 1);

    // The 4 still carried over come first, then the next report.
    QCOMPARE(rig.device->readReport(dst, 9, 50), 9);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(dst), 9), counting(4, 36) + counting(5, 100));
    QCOMPARE(rig.fake->pendingReports(rig.index), 0);
}

// One read of `wanted` bytes with a 50 ms per-report time-out against a schedule of reports
// (each with its arrival time on the fake's clock).
void TestHidDevice::readTimeouts_data()
{
    // inputLength is the fake's input report size; times and reports are queued in pairs; result
    // is readReport's return value and delivered the bytes expected at the front of the buffer.
    QTest::addColumn<int>("inputLength");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("delivered");

    // Wraps a payload as a 0x3F report with its length byte, zero-padded to length bytes.
    auto report = [](const QByteArray &payload, int length = 64) {
        QByteArray r = bytes({0x3F, int(payload.size())}) + payload;
        return r + QByteArray(length - r.size(), 0);
    };
    QTest::newRow("nothing arrives")
        << 64 << QList<qint64>{} << QList<QByteArray>{} << 10 << 0 << QByteArray();
    // A short read returns what it gathered, 8 of the 26 wanted, once the next 50 ms wait ends
    // with nothing.
    QTest::newRow("8 bytes then silence")
        << 64 << QList<qint64>{0} << QList<QByteArray>{report(counting(8))} << 26 << 8
        << counting(8);
    // The second report arrives 45 ms after the first, within the 50 ms wait, so both payloads
    // join into 16 bytes.
    QTest::newRow("second report within the per-report time-out")
        << 64 << QList<qint64>{0, 45}
        << QList<QByteArray>{report(counting(8)), report(counting(8, 8))} << 16 << 16
        << counting(16);
    // At 70 ms the gap exceeds 50 ms, so the read stops with the first 8 bytes.
    QTest::newRow("second report after the per-report time-out")
        << 64 << QList<qint64>{0, 70}
        << QList<QByteArray>{report(counting(8)), report(counting(8, 8))} << 16 << 8 << counting(8);
    // A report with id 0x01 is skipped whole, so its bytes 9, 9, 9, 9 never reach the buffer; the
    // next 0x3F report supplies the 4 bytes.
    QTest::newRow("foreign report id skipped")
        << 64 << QList<qint64>{0, 0}
        << QList<QByteArray>{bytes({0x01, 4, 9, 9, 9, 9}) + QByteArray(58, 0), report(counting(4))}
        << 4 << 4 << counting(4);
    // A length byte of 200 cannot fit in a 64-byte report, which holds at most 62 payload bytes,
    // so that report is skipped.
    QTest::newRow("length byte beyond the report skipped")
        << 64 << QList<qint64>{0, 0}
        << QList<QByteArray>{bytes({0x3F, 200}) + counting(62, 50), report(counting(4))} << 4 << 4
        << counting(4);
    // A one-byte report has no length byte and is skipped.
    QTest::newRow("short report skipped")
        << 64 << QList<qint64>{0, 0} << QList<QByteArray>{bytes({0x3F}), report(counting(3))} << 3
        << 3 << counting(3);
    // With an input report length of 10000, a 200-byte payload comes back whole in one read.
    QTest::newRow("report longer than the buffer")
        << 10000 << QList<qint64>{0} << QList<QByteArray>{report(counting(200), 10000)} << 200
        << 200 << counting(200);
}

void TestHidDevice::readTimeouts()
{
    QFETCH(int, inputLength);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<QByteArray>, reports);
    QFETCH(int, wanted);
    QFETCH(int, result);
    QFETCH(QByteArray, delivered);
    Fake::Device d = instrument();
    d.inputReportLength = quint16(inputLength);
    Rig rig(d);
    QVERIFY(rig.open());
    for (int i = 0; i < reports.size(); ++i)
        rig.fake->queueReport(rig.index, times.at(i), reports.at(i));
    // The buffer is filled with 0xEE and has 16 spare bytes; only its first delivered.size() bytes
    // are compared.
    QByteArray dst(wanted + 16, char(0xEE));
    QCOMPARE(rig.device->readReport(reinterpret_cast<quint8 *>(dst.data()), unsigned(wanted), 50),
             result);
    QCOMPARE(dst.left(delivered.size()), delivered);
}

// Which interface is opened, and how: exclusively when every device has one interface; a
// sharing violation is retried shared; the device listed last is chosen.
void TestHidDevice::openSelection_data()
{
    // listed is what listedSerialNumbers returns after the open; exclusive is the mode of the open
    // that stayed open.
    QTest::addColumn<QList<Fake::Device>>("devices");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("opened"); // index of the device whose handle stays open, or -1
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<QStringList>("listed");

    const Fake::Device a = instrument("A", "/fake/a");
    const Fake::Device b = instrument("B", "/fake/b");
    // Each variant below is a copy of a or b with a single property changed.
    Fake::Device sharedElsewhere = a;
    sharedElsewhere.heldElsewhere = Fake::Holder::Shared;
    Fake::Device exclusiveElsewhere = a;
    exclusiveElsewhere.heldElsewhere = Fake::Holder::Exclusive;
    Fake::Device noSerialReadable = a;
    noSerialReadable.serialReadable = false;
    Fake::Device noLengths = a;
    noLengths.reportLengthsReadable = false;
    Fake::Device refuses = a;
    refuses.openFails = true;
    Fake::Device otherProduct = b;
    otherProduct.productId = 0x0302;
    Fake::Device anonymous = instrument(QString(), "/fake/anon");
    Fake::Device if0 = instrument("C", "/fake/c0");
    if0.usbInterface = 0;
    Fake::Device if1 = instrument("C", "/fake/c1");
    if1.usbInterface = 1;

    QTest::newRow("one instrument") << QList<Fake::Device>{a} << 0 << 0 << true << QStringList{"A"};
    QTest::newRow("two instruments: the one listed last")
        << QList<Fake::Device>{a, b} << 0 << 1 << true << QStringList{"A", "B"};
    QTest::newRow("held shared elsewhere: opened shared")
        << QList<Fake::Device>{sharedElsewhere} << 0 << 0 << false << QStringList{"A"};
    QTest::newRow("held exclusively elsewhere")
        << QList<Fake::Device>{exclusiveElsewhere} << -1 << -1 << false << QStringList{};
    QTest::newRow("no instrument") << QList<Fake::Device>{} << -1 << -1 << false << QStringList{};
    QTest::newRow("other product only")
        << QList<Fake::Device>{otherProduct} << -1 << -1 << false << QStringList{};
    // An unreadable serial number drops the device from the list, and nothing is opened.
    QTest::newRow("serial number unreadable")
        << QList<Fake::Device>{noSerialReadable} << -1 << -1 << false << QStringList{};
    // Unreadable report lengths still leave the serial listed, but the open fails and no handle
    // stays.
    QTest::newRow("report lengths unreadable")
        << QList<Fake::Device>{noLengths} << -1 << -1 << false << QStringList{"A"};
    QTest::newRow("open refused") << QList<Fake::Device>{refuses} << -1 << -1 << false
                                  << QStringList{};
    // An empty serial is listed under the name SerNum 0 rather than skipped, and the device opens
    // exclusively.
    QTest::newRow("instrument without serial number")
        << QList<Fake::Device>{anonymous} << 0 << 0 << true << QStringList{"SerNum 0"};
    // Two interfaces with serial C are listed once; with more than one interface the open is
    // shared, and the one listed last is kept.
    QTest::newRow("two interfaces: the last one, shared")
        << QList<Fake::Device>{if0, if1} << 0 << 1 << false << QStringList{"C"};
}

void TestHidDevice::openSelection()
{
    QFETCH(QList<Fake::Device>, devices);
    QFETCH(int, result);
    QFETCH(int, opened);
    QFETCH(bool, exclusive);
    QFETCH(QStringList, listed);
    auto fake = std::make_shared<Fake>();
    // Devices are added in list order, so list position i is the fake's index i in the checks
    // below.
    for (const Fake::Device &d : devices)
        fake->addDevice(d);
    libHidDevice device(fake);
    QCOMPARE(device.openDevice(0x2047, 0x0301), result);
    QCOMPARE(device.isOpened(), result == 0);
    QCOMPARE(device.listedSerialNumbers(), listed);
    for (int i = 0; i < devices.size(); ++i)
        QCOMPARE(fake->openHandles(i), i == opened ? 1 : 0);
    if (opened >= 0) {
        // The open that stayed is the last one made, on the chosen device, in the stated mode.
        const Fake::OpenCall last = fake->openCalls().last();
        QCOMPARE(last.path, devices.at(opened).path);
        QCOMPARE(last.exclusive, exclusive);
        QCOMPARE(last.result, OpenStatus::Opened);
    }
}

void TestHidDevice::closeAndGone()
{
    Rig rig;
    // Before any open the device counts as gone, and closing reports CloseNotOpen.
    QVERIFY(rig.device->isGone());
    QCOMPARE(rig.device->closeDevice(), int(libHidDevice::CloseNotOpen));
    QVERIFY(rig.open());
    QVERIFY(!rig.device->isGone());
    // The exclusive hold keeps other programs out while open.
    QCOMPARE(rig.fake->open("/fake/hidraw0", false).status, OpenStatus::SharingViolation);

    // Unplugging makes isGone true while the handle is still held, and a read then returns 0.
    rig.fake->unplug(rig.index);
    QVERIFY(rig.device->isGone());
    quint8 dst[8];
    QCOMPARE(rig.device->readReport(dst, 8, 50), 0);

    // Close still succeeds after the unplug and releases the fake's handle; afterwards close
    // reports CloseNotOpen, and read and write return 0.
    QCOMPARE(rig.device->closeDevice(), 0);
    QVERIFY(!rig.device->isOpened());
    QCOMPARE(rig.fake->openHandles(rig.index), 0);
    QCOMPARE(rig.device->closeDevice(), int(libHidDevice::CloseNotOpen));
    QCOMPARE(rig.device->readReport(dst, 8, 50), 0);
    QCOMPARE(rig.device->writeReport(dst, 8, 50), 0);
}

void TestHidDevice::linkAlignsOnStartByte()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    CLinkerUSB link(fake);
    // open returns 0 as a quint8 on success.
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    // A 26-byte frame: start byte 0xAB, then 0x41 and 24 counting bytes.
    const QByteArray reply = bytes({0xAB, 0x41}) + counting(24, 1);
    // Two zero bytes precede the frame: the first report holds them and the first 10 frame bytes,
    // the second, at 10 ms, the other 16 and two surplus bytes.
    fake->queuePayload(index, 0, bytes({0x00, 0x00}) + reply.left(10));
    fake->queuePayload(index, 10, reply.mid(10) + bytes({0xAB, 0x99}));
    QByteArray received;
    // Asks for 26 bytes within 2000 ms; the leading zeros are dropped and reading starts at 0xAB.
    const int n = link.read(received, 2000, 26);
    QCOMPARE(n, received.size());
    // Surplus bytes after the frame stay in the reply.
    QCOMPARE(received, reply + bytes({0xAB, 0x99}));
}

void TestHidDevice::linkWithoutStartByteEndsAtTimeout()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    CLinkerUSB link(fake);
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    // Bytes without 0xAB arrive at 0 and 10 ms; the link throws them away while looking for a
    // start byte.
    fake->queuePayload(index, 0, bytes({0x01, 0x02, 0x03}));
    fake->queuePayload(index, 10, bytes({0x04, 0x05}));
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // The last pass got nothing: its result, 0, is returned, and nothing was kept.
    QCOMPARE(link.read(received, 300, 10), 0);
    // The read keeps looking for the whole 300 ms before giving up.
    QVERIFY(clock.elapsed() > 300);
    QVERIFY(received.isEmpty());
    // Both queued reports were consumed, though none of their bytes were kept.
    QCOMPARE(fake->pendingReports(index), 0);
}

void TestHidDevice::linkBurstReadIsUnaligned()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    CLinkerUSB link(fake);
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    // 20 bytes at 0 ms and 20 at 30 ms; with time-out 0 no start byte is looked for, so even the
    // leading 0x00 is kept.
    fake->queuePayload(index, 0, bytes({0x00, 0x11}) + counting(18, 1));
    fake->queuePayload(index, 30, counting(20, 30));
    fake->queuePayload(index, 100, counting(5, 90)); // after a 50 ms gap: the next burst
    // received starts with x to show that read appends to it rather than replacing it.
    QByteArray received("x");
    // The result is received's size after the read, 41 counting the x, and the 26 expected bytes
    // do not cap the burst: all 40 bytes are taken.
    QCOMPARE(link.read(received, 0, 26), 41);
    QCOMPARE(received, QByteArray("x") + bytes({0x00, 0x11}) + counting(18, 1) + counting(20, 30));
    QByteArray next;
    // The 5 bytes at 100 ms come on the next read, as a burst of their own.
    QCOMPARE(link.read(next, 0, 26), 5);
    QByteArray none;
    // Nothing is left: the result is 0 and received stays empty.
    QCOMPARE(link.read(none, 0, 26), 0);
    QVERIFY(none.isEmpty());
}

void TestHidDevice::linkStopsWhenInstrumentIsPulledOut()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    CLinkerUSB link(fake);
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    QVERIFY(!link.isRemoved());
    // A partial frame is queued, then the device is unplugged; isRemoved turns true at once.
    fake->queuePayload(index, 0, bytes({0xAB, 0x20, 0x05}));
    fake->unplug(index);
    QVERIFY(link.isRemoved());
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // A command waiting up to a minute gives up as soon as the device is seen gone.
    QCOMPARE(link.read(received, 60000, 26), 0);
    QVERIFY2(clock.elapsed() < 30000, "the read waited for the whole time-out");
    // The link still counts as open after the removal, until close is called.
    QVERIFY(link.isOpen());
    link.close();
    QVERIFY(!link.isOpen());
}

void TestHidDevice::linkOpenAndWriteDebugLines()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    // Collects every debug line written from here to the end of the test.
    DebugLines debug;
    {
        CLinkerUSB absent(fake);
        // Product 0x0399 matches nothing on the fake, so open returns 0xFF and the link is neither
        // open nor present.
        QCOMPARE(absent.open(0x2047, 0x0399), quint8(0xFF));
        QVERIFY(!absent.isOpen());
        QVERIFY(absent.isRemoved());
        // A write on a closed device is -1, and the device's 0 is logged.
        QCOMPARE(absent.write(counting(10), 1000), -1);
    }
    CLinkerUSB link(fake);
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    QVERIFY(link.isOpen());
    // A 10-byte write on the opened link returns 10 and writes no debug line.
    QCOMPARE(link.write(counting(10), 1000), 10);
    // The next 70-byte write needs two reports, 62 + 8; the second times out, so the write returns
    // -1 and logs the device's 0.
    fake->scriptWrite(index, 1, IoStatus::TimedOut);
    QCOMPARE(link.write(counting(70), 30), -1);
    QByteArray received;
    // Nothing is queued, so the 4-byte read within 60 ms returns 0 and logs one or more
    // ReadMessage lines, checked from index 4 on.
    QCOMPARE(link.read(received, 60, 4), 0);
    const QStringList lines = debug.lines();
    QCOMPARE(lines.mid(0, 3),
             (QStringList{"hidDevice Open error!\n", "hidDevice WriteMessage error! ret = 0\n",
                          "hidDevice Open success!\n"}));
    QCOMPARE(lines.at(3), QStringLiteral("hidDevice WriteMessage error! ret = 0\n"));
    QVERIFY(lines.size() > 4);
    for (int i = 4; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), QStringLiteral("hidDevice ReadMessage error!\n"));
}

void TestHidDevice::baseLinkIsNothing()
{
    // A bare CLinker is never open and counts as removed; its read and write return 0 and leave
    // the buffer untouched.
    CLinker link;
    QByteArray reply;
    QVERIFY(!link.isOpen());
    QVERIFY(link.isRemoved());
    QCOMPARE(link.read(reply, 100, 10), 0);
    QCOMPARE(link.write(QByteArray("abc"), 100), 0);
    QVERIFY(reply.isEmpty());
    // A new CLinkerUSB, held through a CLinker pointer, starts closed.
    std::unique_ptr<CLinker> usb = std::make_unique<CLinkerUSB>(std::make_shared<Fake>());
    QVERIFY(!usb->isOpen());
}

void TestHidDevice::checksumValues()
{
    // The nine-digit check string and the empty input fix the checksum's results; empty input
    // gives 0xFFFF.
    QCOMPARE(calcCrc16(QByteArray("123456789")), quint16(0x4B37));
    QCOMPARE(calcCrc16(QByteArray()), quint16(0xFFFF));
    QCOMPARE(calcCrc16(bytes({0xAB, 0x41, 0x00, 0x20, 0x00, 0x00, 0x0A, 0x00})), quint16(0xA3DD));
    QByteArray frame = bytes({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00});
    // appendCrc16 adds two bytes after which the checksum of the whole frame is 0.
    appendCrc16(frame);
    QCOMPARE(calcCrc16(frame), quint16(0));
}

void TestHidDevice::exchangeWritesFrameWithChecksum()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    CLinker *link = nullptr;
    // The exchange holds the address of link, so assigning link later changes the link it uses
    // without building a new exchange.
    LinkFrameExchange exchange(&link);

    QByteArray frame = bytes({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00});
    // With a null link, writeFrame returns -1 and leaves the frame at 6 bytes, with no checksum
    // appended.
    QCOMPARE(exchange.writeFrame(frame, 1000), -1);
    QCOMPARE(frame.size(), 6);
    QVERIFY(!exchange.isLinkOpen());

    CLinkerUSB usb(fake);
    QCOMPARE(usb.open(0x2047, 0x0301), quint8(0));
    link = &usb;
    QVERIFY(exchange.isLinkOpen());
    // With an open link the checksum bytes 0x94, 0x6B are appended to frame in place, and all 8
    // bytes are written.
    QCOMPARE(exchange.writeFrame(frame, 1000), 8);
    const QByteArray wire = bytes({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00, 0x94, 0x6B});
    QCOMPARE(frame, wire);
    const QList<QByteArray> reports = fake->writtenReports(index);
    QCOMPARE(reports.size(), 1);
    // All of it fits in one report: 0x3F, length 8, the frame, then 54 zero bytes up to 64.
    QCOMPARE(reports.first(), bytes({0x3F, 0x08}) + wire + QByteArray(54, 0));
}

void TestHidDevice::exchangeChecksTheReply()
{
    auto fake = std::make_shared<Fake>();
    const int index = fake->addDevice(instrument());
    CLinkerUSB usb(fake);
    QCOMPARE(usb.open(0x2047, 0x0301), quint8(0));
    CLinker *link = &usb;
    LinkFrameExchange exchange(&link);

    // 24 bytes plus the two checksum bytes make the 26 that readFrame expects.
    QByteArray good = bytes({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00}) + counting(18, 0x30);
    appendCrc16(good);
    QByteArray bad = good;
    // Flipping one bit of byte 10 spoils the checksum while keeping the length at 26.
    bad[10] = char(bad.at(10) ^ 0x01);

    fake->queuePayload(index, 0, good);
    QByteArray reply;
    // With the check on and a sound checksum, readFrame returns the link's count, 26.
    QCOMPARE(exchange.readFrame(reply, 1000, 26, true), 26);
    QCOMPARE(reply, good);

    // A changed byte fails the check; the bytes stay for the caller to look at.
    fake->queuePayload(index, 0, bad);
    reply.clear();
    QCOMPARE(exchange.readFrame(reply, 1000, 26, true), -1);
    QCOMPARE(reply, bad);

    // Without the check the link's result comes back untouched.
    fake->queuePayload(index, 0, bad);
    reply.clear();
    QCOMPARE(exchange.readFrame(reply, 1000, 26, false), 26);

    // Five bytes for an expected 26: short, and no byte beyond them is looked at.
    fake->queuePayload(index, 0, good.left(5));
    reply.clear();
    QCOMPARE(exchange.readFrame(reply, 0, 26, true), -1);
    QCOMPARE(reply, good.left(5));
}

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestHidDevice)
#include "test_hiddevice.moc"
