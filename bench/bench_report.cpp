// Opens the test report on four band curves of 35,000 samples each and a temperature curve of
// the same length, and measures the time to open it (data, plots, images, view) and to print it
// to a PDF file. Runs offscreen unless a platform is named in QT_QPA_PLATFORM.

#include "fourbandpass.h"
#include "reportpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using FourBandPass::printFigures;
using FourBandPass::samplesPerCurve;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);

    const MeasurementSnapshot snap = FourBandPass::snapshot();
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
    printFigures("open report (images, view)", open);
    printFigures("print report to PDF", printing);
    return 0;
}
