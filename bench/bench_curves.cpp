// Opens the UV power curve page on four band curves of 35,000 samples each and measures the
// time to open it (construction, first drawing, first paint on screen) and to redraw it after
// a pan or a zoom. Runs offscreen unless a platform is named in QT_QPA_PLATFORM.

#include "curvepage.h"
#include "fourbandpass.h"
#include "tempcurvepage.h"
#include "uvpowercurvepage.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

using FourBandPass::samplesPerCurve;

// Keeps one timing per run in milliseconds, converted from the nanosecond counts of QElapsedTimer:
// 2,500,000 ns becomes 2.5 ms. The summary is left to the shared printer.
struct Figures
{
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(ns / 1e6); }
    void print(const char *what) const { FourBandPass::printFigures(what, ms); }
};

// Handles pending events for up to 50 ms, so work left queued by the page just deleted runs before
// the next page is timed.
void settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Spins the event loop in 5 ms slices until the widget has a native window that is exposed. It
// gives up and returns false after 5 seconds.
bool waitExposed(QWidget *widget)
{
    QElapsedTimer timer;
    timer.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed())) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pages write one debug line per array; keep the figures readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);

    const MeasurementSnapshot snap = FourBandPass::snapshot();
    // Every page built below reads the same snapshot through this provider. The captured reference
    // stays valid because snap lives until main returns.
    const CurvePage::SnapshotProvider provider = [&snap] { return snap; };

    std::printf("bench-curves: 4 curves x %d samples, platform %s\n", samplesPerCurve,
                qPrintable(QGuiApplication::platformName()));

    Figures open;
    Figures openTemperature;
    Figures pan;
    Figures zoom;
    Figures autoSet;
    const int pages = 10;
    for (int run = 0; run < pages; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *page =
            new UVPowerCurvePage(snap.uiIndex, snap.unitId, nullptr, Qt::WindowFlags(), provider);
        page->show();
        if (!waitExposed(page))
            std::printf("window not exposed\n");
        // repaint() paints at once instead of scheduling a paint, so the open time includes the
        // first paint.
        page->plot()->repaint();
        open.add(timer.nsecsElapsed());

        QCustomPlot *plot = page->plot();
        for (int step = 0; step < 20; ++step) {
            // Odd and even steps shift the range in opposite directions by a tenth of its width,
            // so the view swings back and forth instead of drifting off the data.
            plot->xAxis->moveRange(plot->xAxis->range().size() * (step % 2 ? -0.1 : 0.1));
            timer.restart();
            plot->replot(QCustomPlot::rpImmediateRefresh);
            pan.add(timer.nsecsElapsed());

            // The first ten steps zoom in (x range times 0.8, y times 0.9). The last ten undo them
            // with the inverse factors, since 0.8 × 1.25 = 1.
            plot->xAxis->scaleRange(step < 10 ? 0.8 : 1.25);
            plot->yAxis->scaleRange(step < 10 ? 0.9 : 1.0 / 0.9);
            timer.restart();
            plot->replot(QCustomPlot::rpImmediateRefresh);
            zoom.add(timer.nsecsElapsed());
        }
        timer.restart();
        page->autoset_yaxis();
        plot->repaint();
        autoSet.add(timer.nsecsElapsed());
        delete page;
        settle();

        timer.restart();
        auto *temperaturePage = new TempCurvePage(nullptr, Qt::WindowFlags(), provider);
        temperaturePage->show();
        waitExposed(temperaturePage);
        temperaturePage->plot()->repaint();
        openTemperature.add(timer.nsecsElapsed());
        delete temperaturePage;
        settle();
    }
    open.print("open power page (4 x 35000, model 6)");
    pan.print("redraw after pan");
    zoom.print("redraw after zoom");
    autoSet.print("Auto Set (fit and redraw)");
    openTemperature.print("open temperature page (35000)");
    std::printf("targets: open < 150 ms, redraw < 16 ms\n");
    return 0;
}
