// The whole program with uvmeter-sim on a virtual HID bus in a temporary directory: the
// instrument is pulled out in the middle of a download, the page is idle again at once, and
// another instrument plugged in afterwards downloads in full.
#include "downloadcontroller.h"
#include "mainwindow.h"
#include "messagehelper.h"
#include "producepage.h"
#include "simulatorprocess.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kLongWait = 30000;

} // namespace

class TestWorkspaceBus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pulledOutMidDownloadThenAnotherInstrument();
    void cleanupTestCase();

private:
    QTemporaryDir m_bus;
    std::unique_ptr<MessageHelper::Recorder> m_boxes;
};

void TestWorkspaceBus::initTestCase()
{
    QVERIFY(m_bus.isValid());
    qputenv("UVMETER_HIDBUS", QFile::encodeName(m_bus.path()));
    m_boxes = std::make_unique<MessageHelper::Recorder>();
}

void TestWorkspaceBus::pulledOutMidDownloadThenAnotherInstrument()
{
    MainWindow *window = MainWindow::instance();
    ProducePage *page = window->page();
    page->setFinishPauseMs(10);
    window->show();
    auto *getData = page->findChild<QPushButton *>(QStringLiteral("pushButton_getData"));
    auto *progress = page->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(getData && progress);

    {
        // A four-band instrument at line rate whose UVB stream is cut by pulling it out halfway.
        SimulatorProcess first(m_bus.path(),
                               {"--profile", "6", "--samples", "20000", "--fault", "uvb=unplug"});
        QVERIFY(first.waitFor(QStringLiteral("plugged")));
        QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), kLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->uiIndex, 6, kLongWait);
        getData->click();
        QVERIFY(page->isGettingData());
        QVERIFY(first.waitFor(QStringLiteral("unplugged")));
        // The window hears of the removal and the page lets go of the download at once.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isLinkOpen(), kLongWait);
        QVERIFY(!page->isGettingData());
        QVERIFY(progress->isHidden());
        QVERIFY(!page->download()->worker());
        QVERIFY(page->GetPowerAData().isEmpty());
        QVERIFY(m_boxes->texts().isEmpty());
    }

    // Another instrument, single channel with temperature, downloads in full.
    SimulatorProcess second(m_bus.path(), {"--profile", "1", "--samples", "3000"});
    QVERIFY(second.waitFor(QStringLiteral("plugged")));
    QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), kLongWait);
    QTRY_COMPARE_WITH_TIMEOUT(page->uiIndex, 1, kLongWait);
    getData->click();
    QVERIFY(page->isGettingData());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isGettingData(), kLongWait);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(page->GetPowerData().size(), 3000 * 2);
    QVERIFY(!page->GetTempData().isEmpty());
    QVERIFY(progress->isHidden());
}

void TestWorkspaceBus::cleanupTestCase()
{
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow::instance()->isLinkOpen(), kLongWait);
    // The window outlives the application object; it must not be on screen by then.
    MainWindow::instance()->hide();
}

QTEST_MAIN(TestWorkspaceBus)
#include "test_workspace_bus.moc"
