// The main window over a virtual HID bus in a temporary directory: the instrument present at
// start is opened, pulling it out closes and releases the link, plugging it in again reopens
// it, and other devices coming and going leave the link alone.

#include "bustestdevice.h"
#include "calccrc16.h"
#include "devicewatcher.h"
#include "mainwindow.h"
#include "messagehelper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The window's and the link's own debug lines, in the order written.
std::mutex linesMutex; // guards lines
QStringList lines;

void recordLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    static const QStringList watched{"收到事件 ",
                                     "USB_设备打开",
                                     "DBT_DEVICEARRIVAL",
                                     "USB_设备移除",
                                     "DBT_DEVICEREMOVECOMPLETE",
                                     "注册失败",
                                     "hidDevice Open success!\n",
                                     "hidDevice Open error!\n"};
    if (!watched.contains(text))
        return;
    std::lock_guard<std::mutex> lock(linesMutex);
    lines.append(text);
}

QStringList takeLines()
{
    std::lock_guard<std::mutex> lock(linesMutex);
    const QStringList taken = lines;
    lines.clear();
    return taken;
}

QStringList peekLines()
{
    std::lock_guard<std::mutex> lock(linesMutex);
    return lines;
}

QByteArray report(const QByteArray &payload)
{
    QByteArray r;
    r.append(char(0x3F));
    r.append(char(payload.size()));
    r.append(payload);
    return r + QByteArray(64 - r.size(), 0);
}

// Whether someone holds the device's description locked exclusively.
bool heldExclusively(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

constexpr int waitMs = 15000;

} // namespace

class TestLinkWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void instrumentPresentAtStartIsOpened();
    void exchangeRunsOverTheBus();
    void pullingOutClosesAndReleases();
    void pluggingInAgainReopens();
    void otherDevicesLeaveTheLinkAlone();
    void failedOpenOnArrival();
    void cleanupTestCase();

private:
    QTemporaryDir m_bus;
    std::unique_ptr<BusTestDevice> m_instrument;
    std::unique_ptr<MessageHelper::Recorder> m_boxes;
    int m_lockProbe = -1;
};

void TestLinkWindow::initTestCase()
{
    QVERIFY(m_bus.isValid());
    qputenv("UVMETER_HIDBUS", QFile::encodeName(m_bus.path()));
    qInstallMessageHandler(recordLine);
    // Whatever the page's start-up has to say to a silent instrument is recorded, not shown.
    m_boxes = std::make_unique<MessageHelper::Recorder>();
    m_instrument = std::make_unique<BusTestDevice>(m_bus.path(), QStringLiteral("meter"),
                                                   BusTestDevice::instrument("20240315"));
    QVERIFY(m_instrument->plug());
    m_lockProbe =
        ::open(QFile::encodeName(m_instrument->devPath()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(m_lockProbe >= 0);
}

void TestLinkWindow::instrumentPresentAtStartIsOpened()
{
    MainWindow *window = MainWindow::instance();
    window->show();
    QVERIFY(!window->isLinkOpen());
    // The deferred start-up opens it, without a device event.
    QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), waitMs);
    QVERIFY(window->deviceWatcher()->isActive());
    QCOMPARE(takeLines(), QStringList{"hidDevice Open success!\n"});
    QTRY_COMPARE_WITH_TIMEOUT(m_instrument->openConnections(), 1, waitMs);
    QVERIFY(heldExclusively(m_lockProbe));
}

void TestLinkWindow::exchangeRunsOverTheBus()
{
    MainWindow *window = MainWindow::instance();
    QVERIFY(window->isLinkOpen());
    QByteArray frame = QByteArray::fromHex("ab2005001200");
    QCOMPARE(window->writeFrame(frame, 1000), 8);
    QTRY_VERIFY_WITH_TIMEOUT(!m_instrument->received().isEmpty(), waitMs);
    QCOMPARE(m_instrument->received().last(), report(QByteArray::fromHex("ab2005001200946b")));

    QByteArray answer = QByteArray::fromHex("ab2005001200") + QByteArray(18, '\x11');
    appendCrc16(answer);
    m_instrument->sendToAll(report(answer));
    QByteArray reply;
    QCOMPARE(window->readFrame(reply, 6000, 26, true), 26);
    QCOMPARE(reply, answer);
}

void TestLinkWindow::pullingOutClosesAndReleases()
{
    MainWindow *window = MainWindow::instance();
    QVERIFY(window->isLinkOpen());
    takeLines();
    m_instrument->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isLinkOpen(), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(peekLines().size(), 3, waitMs);
    QCOMPARE(takeLines(), (QStringList{"收到事件 ", "USB_设备移除", "DBT_DEVICEREMOVECOMPLETE"}));
    // Released: the description can be locked exclusively again.
    QVERIFY(!heldExclusively(m_lockProbe));
    QCOMPARE(::flock(m_lockProbe, LOCK_EX | LOCK_NB), 0);
    ::flock(m_lockProbe, LOCK_UN);
    QByteArray frame = QByteArray::fromHex("ab2005001200");
    QCOMPARE(window->writeFrame(frame, 1000), -1);
    QByteArray reply;
    QCOMPARE(window->readFrame(reply, 100, 26, true), -1);
}

void TestLinkWindow::pluggingInAgainReopens()
{
    MainWindow *window = MainWindow::instance();
    QVERIFY(!window->isLinkOpen());
    ::close(m_lockProbe);
    QVERIFY(m_instrument->plug());
    m_lockProbe =
        ::open(QFile::encodeName(m_instrument->devPath()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(m_lockProbe >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(peekLines().size(), 4, waitMs);
    QCOMPARE(takeLines(), (QStringList{"收到事件 ", "hidDevice Open success!\n", "USB_设备打开",
                                       "DBT_DEVICEARRIVAL"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_instrument->openConnections(), 1, waitMs);
    QVERIFY(heldExclusively(m_lockProbe));
}

void TestLinkWindow::otherDevicesLeaveTheLinkAlone()
{
    MainWindow *window = MainWindow::instance();
    QVERIFY(window->isLinkOpen());
    const int connectionsBefore = m_instrument->acceptedConnections();
    // A second instrument arriving while one is open is ignored without further lines.
    BusTestDevice second(m_bus.path(), QStringLiteral("second"), BusTestDevice::instrument("2"));
    QVERIFY(second.plug());
    QTRY_COMPARE_WITH_TIMEOUT(peekLines().size(), 1, waitMs);
    QCOMPARE(takeLines(), QStringList{"收到事件 "});
    // Its removal finds the open instrument still there.
    second.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(peekLines().size(), 2, waitMs);
    QCOMPARE(takeLines(), (QStringList{"收到事件 ", "DBT_DEVICEREMOVECOMPLETE"}));
    QVERIFY(window->isLinkOpen());
    QCOMPARE(second.acceptedConnections(), 0);
    QCOMPARE(m_instrument->acceptedConnections(), connectionsBefore);
    QVERIFY(heldExclusively(m_lockProbe));
}

void TestLinkWindow::failedOpenOnArrival()
{
    MainWindow *window = MainWindow::instance();
    m_instrument->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isLinkOpen(), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(peekLines().size(), 3, waitMs);
    takeLines();
    // Something else arrives: the attempt fails, the lines are written all the same.
    HidBusDeviceFile other = BusTestDevice::instrument("x");
    other.productId = 0x0302;
    BusTestDevice stranger(m_bus.path(), QStringLiteral("stranger"), other);
    QVERIFY(stranger.plug());
    QTRY_COMPARE_WITH_TIMEOUT(peekLines().size(), 4, waitMs);
    QCOMPARE(takeLines(), (QStringList{"收到事件 ", "hidDevice Open error!\n", "USB_设备打开",
                                       "DBT_DEVICEARRIVAL"}));
    QVERIFY(!window->isLinkOpen());
}

void TestLinkWindow::cleanupTestCase()
{
    if (m_lockProbe >= 0)
        ::close(m_lockProbe);
    m_instrument.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow::instance()->isLinkOpen(), waitMs);
    // The window outlives the application object; it must not be on screen by then.
    MainWindow::instance()->hide();
    qInstallMessageHandler(nullptr);
}

QTEST_MAIN(TestLinkWindow)
#include "test_linkwindow.moc"
