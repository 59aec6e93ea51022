// The host side of the virtual HID bus: enumeration, the lock rules, reports both ways,
// presence, the device logic and the link over it, and the watcher of the bus directory.

#include "bustestdevice.h"
#include "clinkerusb.h"
#include "devicewatcher.h"
#include "hidbusdevicefile.h"
#include "hidbusplatform.h"
#include "hidrawplatform.h"
#include "libhiddevice.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Builds a 64-byte report: the byte 0x3F, a byte with the payload length, the payload, then zero
// padding; a payload of up to 62 bytes fits, so report("ping") is six meaningful bytes plus 58
// zeros.
QByteArray report(const QByteArray &payload)
{
    QByteArray r;
    r.append(char(0x3F));
    r.append(char(payload.size()));
    r.append(payload);
    return r + QByteArray(64 - r.size(), 0);
}

// True only when the file opened and every byte was written, so a short write fails the test.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Each test runs its own devices in a fresh temporary directory, so bus state never carries over
// between slots; the two tests that set the environment variable unset it at their end.
class TestHidBus : public QObject
{
    Q_OBJECT
private slots:
    void deviceFileText_data();
    void deviceFileText();
    void enumerationInNameOrder();
    void lockRules();
    void reportsBothWays();
    void presence();
    void deviceLogicChoosesLastListed();
    void linkOverTheBus();
    void watcherSeesDevicesComeAndGo();
    void factoryFollowsEnvironment();
};

// Rows of description text and whether parse accepts it. Every valid row describes the same ids
// and lengths: 8263 is 0x2047, 769 is 0x0301 and 0x40 is 64, so hex and decimal are both read,
// unknown keys are skipped and CRLF endings are accepted. A missing serial is valid and empty, a
// missing output length is not, and 0x12047 does not fit in 16 bits.
void TestHidBus::deviceFileText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("serial");
    QTest::newRow("as devices write it")
        << QByteArray("vendor=0x2047\nproduct=0x0301\nserial=SN42\ninput_report_length=64\n"
                      "output_report_length=64\n")
        << true << "SN42";
    QTest::newRow("unknown keys, decimal, empty serial, CRLF")
        << QByteArray("model=x\r\nvendor=8263\r\nproduct=769\r\nserial=\r\n"
                      "input_report_length=64\r\noutput_report_length=0x40\r\n")
        << true << "";
    QTest::newRow("no serial key")
        << QByteArray("vendor=0x2047\nproduct=0x0301\ninput_report_length=64\n"
                      "output_report_length=64\n")
        << true << "";
    QTest::newRow("report length missing")
        << QByteArray("vendor=0x2047\nproduct=0x0301\ninput_report_length=64\n") << false << "";
    QTest::newRow("vendor out of range")
        << QByteArray("vendor=0x12047\nproduct=0x0301\ninput_report_length=64\n"
                      "output_report_length=64\n")
        << false << "";
}

void TestHidBus::deviceFileText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QString, serial);
    HidBusDeviceFile info;
    QCOMPARE(HidBusDeviceFile::parse(text, info), valid);
    if (!valid)
        return;
    // Valid rows differ only in serial, so the ids and lengths are checked against the same
    // values.
    QCOMPARE(info.vendorId, quint16(0x2047));
    QCOMPARE(info.productId, quint16(0x0301));
    QCOMPARE(info.serial, serial);
    QCOMPARE(info.inputReportLength, quint16(64));
    QCOMPARE(info.outputReportLength, quint16(64));
    // What we write reads back the same.
    HidBusDeviceFile again;
    // Parsing toText output and writing it again must give the same text, so the format is stable
    // over a round trip.
    QVERIFY(HidBusDeviceFile::parse(info.toText(), again));
    QCOMPARE(again.toText(), info.toText());
}

// Six files: three matching instruments, one with another product id, one with only a vendor line
// and one without the .dev suffix. Only the first three come back, sorted by byte value, which
// puts B before a before b.
void TestHidBus::enumerationInNameOrder()
{
    QTemporaryDir bus;
    HidBusDeviceFile other = BusTestDevice::instrument("x");
    other.productId = 0x0302;
    QVERIFY(BusTestDevice::instrument("b").publish(bus.filePath("b.dev")));
    QVERIFY(BusTestDevice::instrument("a").publish(bus.filePath("a.dev")));
    QVERIFY(BusTestDevice::instrument("B").publish(bus.filePath("B.dev")));
    QVERIFY(other.publish(bus.filePath("c.dev")));
    QVERIFY(writeFile(bus.filePath("d.dev"), "vendor=0x2047\n"));
    QVERIFY(writeFile(bus.filePath("e.dev.tmp"), BusTestDevice::instrument("e").toText()));

    HidBusPlatform platform(bus.path());
    QStringList paths;
    for (const HidPlatform::InterfacePath &p : platform.interfacePaths(0x2047, 0x0301)) {
        paths.append(p.path);
        // Bus paths carry no USB interface number, reported as -1.
        QCOMPARE(p.usbInterface, -1);
    }
    QCOMPARE(paths,
             (QStringList{bus.filePath("B.dev"), bus.filePath("a.dev"), bus.filePath("b.dev")}));
    // The other product id finds only c.dev.
    QCOMPARE(platform.interfacePaths(0x2047, 0x0302).size(), size_t(1));
}

void TestHidBus::lockRules()
{
    QTemporaryDir bus;
    BusTestDevice device(bus.path(), "meter", BusTestDevice::instrument("SN1"));
    QVERIFY(device.plug());
    HidBusPlatform platform(bus.path());

    // An exclusive open refuses any later open, shared or exclusive, with SharingViolation rather
    // than Failed.
    HidPlatform::OpenResult exclusive = platform.open(device.devPath(), true);
    QCOMPARE(exclusive.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(platform.open(device.devPath(), false).status,
             HidPlatform::OpenStatus::SharingViolation);
    QCOMPARE(platform.open(device.devPath(), true).status,
             HidPlatform::OpenStatus::SharingViolation);
    HidPlatform::Attributes attributes;
    QVERIFY(exclusive.handle->attributes(attributes));
    QCOMPARE(attributes.vendorId, quint16(0x2047));
    QCOMPARE(attributes.productId, quint16(0x0301));
    QString serial;
    QVERIFY(exclusive.handle->serialNumber(serial));
    QCOMPARE(serial, QStringLiteral("SN1"));
    HidPlatform::ReportLengths lengths;
    QVERIFY(exclusive.handle->reportLengths(lengths));
    QCOMPARE(lengths.input, quint16(64));
    QCOMPARE(lengths.output, quint16(64));
    // The connection reaches the device thread asynchronously, so the count is polled for up to
    // ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(device.openConnections(), 1, 10000);

    // Closing disconnects and releases the lock.
    exclusive.handle.reset();
    QTRY_COMPARE_WITH_TIMEOUT(device.openConnections(), 0, 10000);
    // Shared opens coexist, but any shared holder blocks an exclusive open.
    HidPlatform::OpenResult shared1 = platform.open(device.devPath(), false);
    HidPlatform::OpenResult shared2 = platform.open(device.devPath(), false);
    QCOMPARE(shared1.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(shared2.status, HidPlatform::OpenStatus::Opened);
    QCOMPARE(platform.open(device.devPath(), true).status,
             HidPlatform::OpenStatus::SharingViolation);

    // A description whose device does not listen cannot be opened.
    QVERIFY(BusTestDevice::instrument("ghost").publish(bus.filePath("ghost.dev")));
    // A description whose socket has no listener and a path with no file both give Failed.
    QCOMPARE(platform.open(bus.filePath("ghost.dev"), false).status,
             HidPlatform::OpenStatus::Failed);
    QCOMPARE(platform.open(bus.filePath("none.dev"), false).status,
             HidPlatform::OpenStatus::Failed);
}

void TestHidBus::reportsBothWays()
{
    QTemporaryDir bus;
    BusTestDevice device(bus.path(), "meter", BusTestDevice::instrument("SN1"));
    // The responder echoes the request: it takes the length byte at index 1, slices that many
    // payload bytes from index 2 and wraps them again, so the answer equals the request.
    device.setResponder([](const QByteArray &request) {
        return QList<QByteArray>{report(request.mid(2, quint8(request.at(1))))};
    });
    QVERIFY(device.plug());
    HidBusPlatform platform(bus.path());
    HidPlatform::OpenResult first = platform.open(device.devPath(), false);
    HidPlatform::OpenResult second = platform.open(device.devPath(), false);
    QVERIFY(first.handle && second.handle);

    const QByteArray request = report("ping");
    QCOMPARE(first.handle->writeReport(reinterpret_cast<const quint8 *>(request.constData()),
                                       int(request.size()), 1000),
             HidPlatform::IoStatus::Ok);
    quint8 buffer[128];
    int received = -1;
    QCOMPARE(first.handle->readReport(buffer, sizeof buffer, 10000, received),
             HidPlatform::IoStatus::Ok);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), received), request);
    QCOMPARE(device.received(), QList<QByteArray>{request});
    // The answer went to the connection that asked, not to the other one.
    QCOMPARE(second.handle->readReport(buffer, sizeof buffer, 100, received),
             HidPlatform::IoStatus::TimedOut);
    QCOMPARE(received, 0);
    // A report longer than the reader's buffer is cut.
    device.sendToAll(report("abcdef"));
    // With a 5-byte buffer only the first five bytes of the 64-byte report arrive, and the read
    // still returns Ok.
    QCOMPARE(first.handle->readReport(buffer, 5, 10000, received), HidPlatform::IoStatus::Ok);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), received), report("abcdef").left(5));
}

void TestHidBus::presence()
{
    QTemporaryDir bus;
    BusTestDevice device(bus.path(), "meter", BusTestDevice::instrument("SN1"));
    QVERIFY(device.plug());
    HidBusPlatform platform(bus.path());
    HidPlatform::OpenResult open = platform.open(device.devPath(), false);
    QVERIFY(open.handle);
    QVERIFY(open.handle->isPresent());

    // A device that hangs up is gone even while its description stays.
    QTRY_COMPARE_WITH_TIMEOUT(device.openConnections(), 1, 10000);
    // Hangs up all connections while staying plugged: the .dev file remains, yet the handle turns
    // absent and reads fail.
    device.dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(!open.handle->isPresent(), 10000);
    quint8 buffer[64];
    int received = 0;
    QCOMPARE(open.handle->readReport(buffer, sizeof buffer, 1000, received),
             HidPlatform::IoStatus::Failed);

    // Unplugged: the description goes first.
    HidPlatform::OpenResult again = platform.open(device.devPath(), false);
    QVERIFY(again.handle);
    device.unplug();
    // No wait is needed here: unplug deletes the description before it returns, so presence is
    // already false and attributes can no longer be read.
    QVERIFY(!again.handle->isPresent());
    HidPlatform::Attributes attributes;
    QVERIFY(!again.handle->attributes(attributes));

    // Plugged in again under the same name: the old handle stays gone.
    HidPlatform::OpenResult third;
    {
        // A new device with the same stem republishes the same path; the old handle stays absent,
        // a fresh open is present, and leaving the block unplugs the new device through its
        // destructor.
        BusTestDevice back(bus.path(), "meter", BusTestDevice::instrument("SN1"));
        QVERIFY(back.plug());
        QVERIFY(!again.handle->isPresent());
        third = platform.open(back.devPath(), false);
        QVERIFY(third.handle && third.handle->isPresent());
    }
}

void TestHidBus::deviceLogicChoosesLastListed()
{
    QTemporaryDir bus;
    BusTestDevice first(bus.path(), "a", BusTestDevice::instrument("1001"));
    BusTestDevice second(bus.path(), "b", BusTestDevice::instrument("1002"));
    QVERIFY(first.plug());
    QVERIFY(second.plug());
    libHidDevice device(std::make_shared<HidBusPlatform>(bus.path()));
    // openDevice returns 0 on success; both instruments are listed in name order, a then b.
    QCOMPARE(device.openDevice(0x2047, 0x0301), 0);
    QCOMPARE(device.listedSerialNumbers(), (QStringList{"1001", "1002"}));
    // The chosen one is held exclusively; the other is free.
    HidBusPlatform other(bus.path());
    // The last listed, b, is the one held exclusively, so even a shared open of it is refused,
    // while a stays free for an exclusive open.
    QCOMPARE(other.open(second.devPath(), false).status, HidPlatform::OpenStatus::SharingViolation);
    QCOMPARE(other.open(first.devPath(), true).status, HidPlatform::OpenStatus::Opened);
    QVERIFY(!device.isGone());
    second.unplug();
    // Unplugging the held device is seen at once through its description.
    QVERIFY(device.isGone());
}

void TestHidBus::linkOverTheBus()
{
    QTemporaryDir bus;
    BusTestDevice device(bus.path(), "meter", BusTestDevice::instrument("SN1"));
    // Answers any request with a 70-byte reply preceded by two stray bytes, in two reports.
    QByteArray answer("\x00\x00\xAB", 3);
    for (int i = 0; i < 69; ++i)
        answer.append(char(i));
    device.setResponder([answer](const QByteArray &) {
        return QList<QByteArray>{report(answer.left(40)), report(answer.mid(40))};
    });
    QVERIFY(device.plug());
    CLinkerUSB link(std::make_shared<HidBusPlatform>(bus.path()));
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    // The hex text holds eight bytes, since fromHex skips the space, and write reports all eight
    // as sent.
    const QByteArray frame = QByteArray::fromHex("ab20050012 00946b");
    QCOMPARE(link.write(frame, 1000), frame.size());
    QByteArray reply;
    QCOMPARE(link.read(reply, 10000, 70), 70);
    QCOMPARE(reply, answer.mid(2));
    // Every message on the wire is one whole report of the advertised length.
    const QList<QByteArray> got = device.received();
    // The eight-byte frame goes out as a single report, framed and padded as report() does,
    // neither split nor sent bare.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first(), report(frame));
    QVERIFY(!link.isRemoved());
    device.unplug();
    QVERIFY(link.isRemoved());
}

void TestHidBus::watcherSeesDevicesComeAndGo()
{
    QTemporaryDir root;
    // The bus need not exist yet: the watcher makes its directory.
    const QString busDir = root.filePath("bus");
    // The watcher reads the bus directory from this variable, which here names a directory that
    // does not exist yet.
    qputenv(HidBusDeviceFile::environmentVariable, QFile::encodeName(busDir));
    DeviceWatcher watcher;
    QVERIFY(watcher.start());
    QVERIFY(watcher.isActive());
    QSignalSpy arrived(&watcher, &DeviceWatcher::deviceArrived);
    QSignalSpy removed(&watcher, &DeviceWatcher::deviceRemoved);

    BusTestDevice first(busDir, "one", BusTestDevice::instrument("1"));
    BusTestDevice second(busDir, "two", BusTestDevice::instrument("2"));
    QVERIFY(first.plug());
    // Arrivals and removals are counted one per plug and unplug, each awaited before the next
    // step.
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 10000);
    QVERIFY(second.plug());
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 2, 10000);
    QCOMPARE(removed.count(), 0);
    first.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 10000);
    second.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 2, 10000);
    // Settle: no event was counted twice.
    QTest::qWait(200);
    QCOMPARE(arrived.count(), 2);
    QCOMPARE(removed.count(), 2);
    // Unset so later tests fall back to the default platform.
    qunsetenv(HidBusDeviceFile::environmentVariable);
}

void TestHidBus::factoryFollowsEnvironment()
{
    QTemporaryDir bus;
    qputenv(HidBusDeviceFile::environmentVariable, QFile::encodeName(bus.path()));
    // With the variable set, create builds a bus platform on exactly that directory.
    const std::shared_ptr<HidPlatform> onBus = HidPlatform::create();
    QVERIFY(dynamic_cast<HidBusPlatform *>(onBus.get()));
    QCOMPARE(static_cast<HidBusPlatform *>(onBus.get())->busDirectory(), bus.path());

    // An override wins over the environment until it is removed.
    const auto mine = std::make_shared<HidBusPlatform>(QStringLiteral("/nonexistent"));
    HidPlatform::setOverride(mine);
    // The override is returned as the same shared pointer, and setOverride(nullptr) removes it.
    QCOMPARE(HidPlatform::create(), std::shared_ptr<HidPlatform>(mine));
    HidPlatform::setOverride(nullptr);

    qunsetenv(HidBusDeviceFile::environmentVariable);
    // Without the variable and without an override, create falls back to the hidraw platform.
    QVERIFY(dynamic_cast<HidrawPlatform *>(HidPlatform::create().get()));
}

QTEST_GUILESS_MAIN(TestHidBus)
#include "test_hidbus.moc"
