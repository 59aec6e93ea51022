// The soak: the whole program with uvmeter-sim on a virtual HID bus in a temporary directory,
// through many cycles of plugging the instrument in, the start-up, a download and pulling it
// out. What the program holds (descriptors, threads, resident memory) must come back to where
// it was; a leak of one descriptor or thread per cycle, or of memory per download, shows as a
// difference between the first and the last cycle. The cycle count is UVM_SOAK_CYCLES (200 by
// default).
#include "mainwindow.h"
#include "messagehelper.h"
#include "processfigures.h"
#include "producepage.h"
#include "simulatorprocess.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kLongWait = 30000;
// Samples per power curve of the simulated measurement: a short pass keeps a cycle quick.
constexpr int kSamples = 200;

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plugStartUpDownloadUnplug();
    void cleanupTestCase();

private:
    QTemporaryDir m_bus;
    std::unique_ptr<MessageHelper::Recorder> m_boxes;
};

void TestSoak::initTestCase()
{
    QVERIFY(m_bus.isValid());
    qputenv("UVMETER_HIDBUS", QFile::encodeName(m_bus.path()));
    m_boxes = std::make_unique<MessageHelper::Recorder>();
}

void TestSoak::plugStartUpDownloadUnplug()
{
    const int cycles = qEnvironmentVariableIsSet("UVM_SOAK_CYCLES")
                           ? qEnvironmentVariableIntValue("UVM_SOAK_CYCLES")
                           : 200;
    QVERIFY(cycles >= 2);
    MainWindow *window = MainWindow::instance();
    ProducePage *page = window->page();
    page->setFinishPauseMs(10);
    window->show();
    auto *getData = page->findChild<QPushButton *>(QStringLiteral("pushButton_getData"));
    auto *firmware = page->findChild<QLineEdit *>(QStringLiteral("lineEdit_firmwareVersion"));
    auto *readTime = page->findChild<QLabel *>(QStringLiteral("label_readTime"));
    QVERIFY(getData && firmware && readTime);

    // A single-channel instrument with temperature: a start-up with identification, version
    // and configuration read, and a download of two streams.
    SimulatorProcess sim(m_bus.path(), {"--profile", "1", "--samples", QString::number(kSamples),
                                        "--unplugged", "--pacing-us", "0"});
    QVERIFY(sim.started());

    ProcessFigures first;
    QElapsedTimer clock;
    clock.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        sim.command("plug");
        QTRY_VERIFY_WITH_TIMEOUT(window->isLinkOpen(), kLongWait);
        QTRY_VERIFY_WITH_TIMEOUT(!firmware->text().isEmpty(), kLongWait);
        QCOMPARE(page->uiIndex, 1);
        getData->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isGettingData(), kLongWait);
        const QString where =
            QStringLiteral("cycle %1: boxes [%2], %3, link %4; simulator said: %5")
                .arg(cycle)
                .arg(m_boxes->texts().join(QStringLiteral("; ")), readTime->text(),
                     window->isLinkOpen() ? QStringLiteral("open") : QStringLiteral("closed"),
                     sim.recentOutput());
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(where));
        QVERIFY2(page->GetPowerData().size() == kSamples * 2, qPrintable(where));
        QVERIFY2(!page->GetTempData().isEmpty(), qPrintable(where));
        sim.command("unplug");
        QTRY_VERIFY_WITH_TIMEOUT(!window->isLinkOpen(), kLongWait);
        QVERIFY(page->GetPowerData().isEmpty());
        sim.recentOutput();
        // The first cycle sets up what lives for the whole run (the bus watch, caches); the
        // figures count from its end.
        if (cycle == 1)
            first = ProcessFigures::now();
    }
    // A reader thread ends after its link closed; give the last one time to go.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessFigures::now().threads <= first.threads, kLongWait);
    const ProcessFigures last = ProcessFigures::now();
    // Straight to the output: the debug lines of 200 cycles exceed what QtTest passes on.
    std::printf("soak: %d cycles in %lld ms\nsoak: after cycle 1: %s\nsoak: after cycle %d: %s\n",
                cycles, qint64(clock.elapsed()), qPrintable(first.toString()), cycles,
                qPrintable(last.toString()));
    std::fflush(stdout);
    QCOMPARE(last.descriptors, first.descriptors);
    QCOMPARE(last.threads, first.threads);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers hold freed memory back on purpose (AddressSanitizer's quarantine), so
    // resident memory grows regardless; LeakSanitizer checks for leaks at exit instead.
    return;
#endif
    // Memory may move with the allocator's moods, never by a download's worth per cycle
    // (a curve pair is about a kilobyte here; 8 MB over 200 cycles would be 40 kB a cycle).
    QVERIFY2(
        last.residentKb - first.residentKb < 8 * 1024,
        qPrintable(QStringLiteral("VmRSS grew by %1 kB").arg(last.residentKb - first.residentKb)));
}

void TestSoak::cleanupTestCase()
{
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow::instance()->isLinkOpen(), kLongWait);
    // The window outlives the application object; it must not be on screen by then.
    MainWindow::instance()->hide();
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
