// Opens the test report on four band curves of 35,000 samples each and a temperature curve of
// the same length, and measures the time to open it (data, plots, images, view) and to print it
// to a PDF file. Runs offscreen unless a platform is named in QT_QPA_PLATFORM.

#include "reportpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int samplesPerCurve = 35000;

QByteArray bandSamples(int band)
{
    QByteArray samples;
    samples.reserve(samplesPerCurve * 4);
    for (int i = 0; i < samplesPerCurve; ++i) {
        double value = 0;
        for (int lamp = 0; lamp < 4; ++lamp) {
            const double centre = samplesPerCurve * (lamp + 1) / 5.0;
            value += (1000 + 400 * lamp + 300 * band) *
                     qExp(-qPow((i - centre) / (samplesPerCurve / 40.0), 2));
        }
        const quint32 raw = quint32(value * 100 + (i * 7919 % 2003));
        for (int b = 0; b < 4; ++b)
            samples.append(char((raw >> (8 * b)) & 0xff));
    }
    return samples;
}

void print(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("%-40s runs %3zu  median %7.2f ms  mean %7.2f ms  max %7.2f ms\n", what, ms.size(),
                ms[ms.size() / 2], sum / ms.size(), ms.back());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);

    MeasurementSnapshot snap;
    snap.uiIndex = 6;
    snap.unitId = 1;
    snap.uvaSamples = bandSamples(0);
    snap.uvbSamples = bandSamples(1);
    snap.uvcSamples = bandSamples(2);
    snap.uvvSamples = bandSamples(3);
    for (int i = 0; i < samplesPerCurve; ++i) {
        const qint16 tenths = qint16(200 + i / 100);
        snap.temperatureSamples.append(char(tenths & 0xff)).append(char((tenths >> 8) & 0xff));
    }
    const ReportPage::SnapshotProvider provider = [&snap] { return snap; };

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    ReportPage::setPrintDialogRunner([file](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });

    std::printf("bench-report: 4 band curves + temperature, %d samples each, platform %s\n",
                samplesPerCurve, qPrintable(QGuiApplication::platformName()));
    std::vector<double> open;
    std::vector<double> printing;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        ReportPage report(snap.uiIndex, snap.unitId, nullptr, provider);
        open.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        report.on_PrintReportbtn_clicked();
        printing.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("open report (images, view)", open);
    print("print report to PDF", printing);
    return 0;
}
