// A full profile-6 download at line rate: the simulated instrument sends one 64-byte report per
// millisecond and holds at most 64 unread reports, four band curves of the largest size and the
// temperature curve. Prints how long the download took against the line-rate minimum, whether
// the instrument had to drop reports, the longest stall of the GUI thread and the CPU used.
//
//     bench-download [runs]
#include "clinkerusb.h"
#include "devicetable.h"
#include "downloadcontroller.h"
#include "frameexchange.h"
#include "instrumentmodel.h"
#include "messagehelper.h"
#include "producepage.h"
#include "protocolmessages.h"
#include "simulatedhidplatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

// The instrument data bytes each 64-byte report carries. The line-rate minimum divides the stream
// size by this number, at one report per millisecond.
constexpr int kPayloadPerReport = 62;

// User plus system CPU time of the whole process in seconds, from getrusage.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each sample becomes four bytes, least significant first: 0x01020304 is written as 04 03 02 01.
QByteArray encode32(const QVector<quint32> &samples)
{
    QByteArray out;
    for (quint32 v : samples)
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((v >> shift) & 0xFF));
    return out;
}

// Two bytes per sample, low byte first. A negative value keeps its two's-complement bits, so -2
// becomes FE FF.
QByteArray encodeTemperature(const QVector<qint16> &samples)
{
    QByteArray out;
    for (qint16 v : samples)
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return out;
}

struct Result
{
    qint64 streamBytes = 0;
    double minimumMs = 0;
    double elapsedMs = 0;
    double maxStallMs = 0;
    double cpuPercent = 0;
    int dropped = 0;
    bool complete = false;
};

// Runs one whole download against a fresh simulated instrument and returns its figures. The link
// is torn down before returning, so runs do not share state.
Result runOnce(const QString &tablePath)
{
    Result result;
    DeviceTable::setSearchPathsOverride(QStringList{tablePath});
    auto platform = std::make_shared<SimulatedHidPlatform>();
    platform->setTiming(1000, 64);
    auto model = std::make_unique<InstrumentModel>(InstrumentProfile::forIndex(6));
    QByteArray block = model->configuration();
    block[0] = char(0x0F);
    model->setConfiguration(block);
    model->newPass(Measurement::maxSamples(InstrumentProfile::Family::FourBand), 17);
    // The expected stream size is summed from the same frames the instrument will send: the four
    // band curves plus the temperature curve.
    for (int band = 0; band < 4; ++band)
        result.streamBytes +=
            model->streamFrames(0x42, encode32(model->measurement().power[band])).size();
    result.streamBytes +=
        model->streamFrames(0x43, encodeTemperature(model->measurement().temperature)).size();
    // Example: 620,000 stream bytes at 62 bytes per report and one report per millisecond need at
    // least 10,000 ms.
    result.minimumMs = double(result.streamBytes) / kPayloadPerReport;
    const QString path =
        platform->addInstrument(QStringLiteral("bench"), std::move(model), QStringLiteral("BENCH"));

    CLinker *link = new CLinkerUSB(platform);
    LinkFrameExchange exchange(&link);
    FrameExchange::setCurrent(&exchange);
    if (static_cast<CLinkerUSB *>(link)->open(SimulatedHidPlatform::vendorId,
                                              SimulatedHidPlatform::productId) != 0) {
        std::fprintf(stderr, "bench-download: the simulated instrument did not open\n");
        delete link;
        return result;
    }
    // Uses the same order as opening a real link: mark the page linked, run its start-up, then
    // start the reader thread.
    ProducePage page;
    page.setLinkSign(true);
    page.connectionStartUp();
    page.openThreadSlot();

    // The GUI thread's pulse: a 5 ms timer whose late firings are the stalls.
    QElapsedTimer pulseClock;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(5);
    qint64 lastPulse = 0;
    qint64 maxGap = 0;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = pulseClock.nsecsElapsed();
        // Keeps the largest gap between firings in nanoseconds. The 5 ms interval is subtracted
        // afterwards, so only lateness counts.
        maxGap = qMax(maxGap, now - lastPulse);
        lastPulse = now;
    });

    QEventLoop loop;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A non-empty temperature curve means the download finished. Otherwise the loop stops when
        // the page is no longer fetching or after 120 s, and the run is left incomplete.
        if (!page.GetTempData().isEmpty()) {
            result.elapsedMs = double(clock.nsecsElapsed()) / 1e6;
            result.complete = true;
            loop.quit();
        } else if (!page.isGettingData() || clock.elapsed() > 120000) {
            loop.quit();
        }
    });

    auto *getData = page.findChild<QAbstractButton *>(QStringLiteral("pushButton_getData"));
    const double cpuBefore = cpuSeconds();
    pulseClock.start();
    pulse.start();
    watch.start();
    clock.start();
    // The download starts as a user would start it, by clicking the page's get-data button.
    getData->click();
    loop.exec();
    const double cpuUsed = cpuSeconds() - cpuBefore;
    const double wallMs = double(clock.nsecsElapsed()) / 1e6;
    pulse.stop();
    watch.stop();

    // Example: a largest gap of 37 ms gives a 32 ms stall, and a gap under 5 ms counts as none.
    result.maxStallMs = qMax(0.0, double(maxGap) / 1e6 - 5.0);
    // CPU seconds over wall seconds: 0.4 s of CPU in a 10,000 ms run gives 4 %.
    result.cpuPercent = 100.0 * cpuUsed * 1000.0 / wallMs;
    result.dropped = platform->droppedReports(path);
    const int bandBytes = int(page.GetPowerAData().size() + page.GetPowerBData().size() +
                              page.GetPowerCData().size() + page.GetPowerVData().size());
    // A run that ended with a temperature curve but no band data does not count as complete.
    if (result.complete && bandBytes == 0)
        result.complete = false;

    // The reader thread reads through the link, so it is stopped before the link is closed and
    // deleted.
    page.closeThreadSlot();
    link->close();
    delete link;
    link = nullptr;
    page.setLinkSign(false);
    // Clears the device-table override set at the start of this run.
    DeviceTable::setSearchPathsOverride(std::nullopt);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // The download's progress lines would swamp the figures.
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // Its texts are printed for any run that does not complete.
    MessageHelper::Recorder boxes;
    ProtocolMessages::setSink([](const QString &, const QString &text) {
        std::fprintf(stderr, "notice: %s\n", qPrintable(text));
    });
    // The run count comes from the first argument, at least 1, so "0" or non-numeric text gives
    // one run. Without an argument there are three runs.
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("meterno"));
    {
        QFile file(table);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // A one-entry device table for the simulated instrument, handed to each run as the search
        // path override.
        file.write("[Device1]\nMeterNo=2106\nModel=UVM-Q60\nUIIndex=6\nIsBrightwell=0\n");
    }

    std::printf("full profile-6 download, 1 report/ms, 64 reports queued at most\n");
    std::printf("%4s %10s %12s %12s %7s %12s %8s %8s\n", "run", "bytes", "minimum ms", "elapsed ms",
                "ratio", "max stall ms", "cpu %", "dropped");
    for (int run = 1; run <= runs; ++run) {
        const Result r = runOnce(table);
        if (!r.complete) {
            std::printf("%4d download did not complete (boxes: %s)\n", run,
                        qPrintable(boxes.texts().join(QStringLiteral("; "))));
            continue;
        }
        std::printf("%4d %10lld %12.0f %12.0f %7.3f %12.1f %8.1f %8d\n", run,
                    static_cast<long long>(r.streamBytes), r.minimumMs, r.elapsedMs,
                    r.elapsedMs / r.minimumMs, r.maxStallMs, r.cpuPercent, r.dropped);
    }
    std::printf("targets: ratio <= 1.15, stall <= 50 ms, cpu < 10 %%, dropped 0\n");
    return 0;
}
