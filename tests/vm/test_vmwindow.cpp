// The whole program over the real Linux path: the main window on the system's hidraw devices,
// the simulated instrument a kernel HID device (uvmeter-sim --uhid), arrivals and removals the
// kernel's own events (no udev daemon). The instrument is pulled out in the middle of a
// download; the page is idle again at once, and another instrument plugged in afterwards
// downloads in full. Needs /dev/uhid and root: it runs inside the test machine
// (scripts/vm-test tests/vm/jobs/window.sh BUILD/bin) and skips elsewhere.

#include "downloadcontroller.h"
#include "mainwindow.h"
#include "messagehelper.h"
#include "producepage.h"

#include "childprocess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

constexpr int longWait = 30000;

} // namespace

class TestVmWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pulledOutMidDownloadThenAnotherInstrument();
    void cleanupTestCase();

private:
    bool m_ran = false;
    std::unique_ptr<MessageHelper::Recorder> m_boxes;
};

void TestVmWindow::initTestCase()
{
    if (::access("/dev/uhid", R_OK | W_OK) != 0)
        QSKIP("needs /dev/uhid: run it inside the test machine (scripts/vm-test)");
    QVERIFY2(!QFileInfo::exists("/run/udev/control"), "a udev daemon runs here");
    qunsetenv("UVMETER_HIDBUS");
    m_boxes = std::make_unique<MessageHelper::Recorder>();
    m_ran = true;
}

void TestVmWindow::pulledOutMidDownloadThenAnotherInstrument()
{
    MainWindow *window = MainWindow::instance();
    ProducePage *page = window->page();
    page->setFinishPauseMs(10);
    window->show();
    auto *getData = page->findChild<QPushButton *>(QStringLiteral("pushButton_getData"));
    auto *progress = page->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(getData && progress);

    {
        // A four-band instrument whose UVB stream is cut by pulling it out halfway.
        vmtest::ChildProcess first;
        QElapsedTimer stopwatch;
        stopwatch.start();
        QVERIFY(first.start("uvmeter-sim", {"--uhid", "--profile", "6", "--samples", "20000",
                                            "--fault", "uvb=unplug"}));
        QVERIFY(first.waitFor("plugged"));
        QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->uiIndex, 6, longWait);
        qInfo("identified as profile 6 %lld ms after the simulator was started",
              qint64(stopwatch.elapsed()));
        getData->click();
        QVERIFY(page->isGettingData());
        QVERIFY(first.waitFor("unplugged"));
        // The window hears of the removal from the kernel and the page lets go at once.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isLinkOpen(), longWait);
        QVERIFY(!page->isGettingData());
        QVERIFY(progress->isHidden());
        QVERIFY(!page->download()->worker());
        QVERIFY(page->GetPowerAData().isEmpty());
        QCOMPARE(m_boxes->texts(), QStringList());
    }

    // Another instrument, single channel with temperature, downloads in full.
    vmtest::ChildProcess second;
    QVERIFY(second.start("uvmeter-sim", {"--uhid", "--profile", "1", "--samples", "3000"}));
    QVERIFY(second.waitFor("plugged"));
    QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), longWait);
    QTRY_COMPARE_WITH_TIMEOUT(page->uiIndex, 1, longWait);
    QElapsedTimer stopwatch;
    stopwatch.start();
    getData->click();
    QVERIFY(page->isGettingData());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isGettingData(), longWait);
    qInfo("a single-channel download of 3000 samples took %lld ms", qint64(stopwatch.elapsed()));
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(page->GetPowerData().size(), 3000 * 2);
    QVERIFY(!page->GetTempData().isEmpty());
    QVERIFY(progress->isHidden());
}

void TestVmWindow::cleanupTestCase()
{
    if (!m_ran)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow::instance()->isLinkOpen(), longWait);
    // The window outlives the application object; it must not be on screen by then.
    MainWindow::instance()->hide();
}

QTEST_MAIN(TestVmWindow)
#include "test_vmwindow.moc"
