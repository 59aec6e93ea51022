#pragma once

#include "measurementsnapshot.h"
#include "reportdata.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QCustomPlot;
class QGridLayout;
class QPrinter;
class QPushButton;
class QTextBrowser;
class QTextDocument;

// The test report of the last measurement: shows the report, lets the user fill in its header
// through the information dialog, and prints it. The measurement, its curve images and the
// layout language are fixed when the report is opened; only the header changes afterwards. Each
// report keeps its images in its own documents, so reports never disturb one another. A child of
// the measurement page, which owns it; closing it only hides it. GUI thread only.
class ReportPage : public QDialog
{
    Q_OBJECT
public:
    // Returns the measurement as it is now.
    using SnapshotProvider = std::function<MeasurementSnapshot()>;
    // Shows the print dialog for printer with the given parent; true when the user accepted.
    using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;

    // An empty provider reads the parent, when the parent is the measurement page.
    ReportPage(int uiIndex, int unitId, QWidget *parent = nullptr, SnapshotProvider provider = {});
    ~ReportPage() override;

    // Replaces the standard print dialog process-wide (tests print to a file without one);
    // an empty runner restores the standard dialog. Returns the previous runner.
    static PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);

    // Names under which the curve images are kept in the report's documents.
    static QString powerImageName() { return QStringLiteral("PcustomPlot.png"); }
    static QString temperatureImageName() { return QStringLiteral("TcustomPlot.png"); }

    const ReportData &reportData() const { return m_data; }
    QImage powerImage() const { return m_powerImage; }
    QImage temperatureImage() const { return m_temperatureImage; }
    // The document the report is shown in (owned by the report's text browser).
    QTextDocument *document() const;

    // The header from the information dialog: texts as typed, the date already formatted.
    void setHeader(const QString &machineNo, const QString &reportDate, const QString &company,
                   const QString &tester, const QString &auditor);

    // Takes the measurement afresh: header placeholders, data, curves, images and view, as when
    // the report was opened; the layout language follows the measurement page's language now.
    void reload();

    void loadMeasurement();
    void plotCurves();
    QString buildReportHtml(const QString &powerImagePath,
                            const QString &temperatureImagePath) const;
    void refreshReport();
    // Prints html through the print dialog; nothing happens when the user cancels it.
    void printReport(const QString &html);

public slots:
    void on_Informationbtn_clicked();
    void on_PrintReportbtn_clicked();
    void autoset_yaxis();

private:
    void setupUi();
    void writeImages();
    void addImages(QTextDocument *document) const;

    ReportData m_data;
    SnapshotProvider m_provider;
    QImage m_powerImage;
    QImage m_temperatureImage;

    QGridLayout *m_gridLayout = nullptr;
    QPushButton *m_informationButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QTextBrowser *m_textBrowser = nullptr;
    QCustomPlot *m_powerPlot = nullptr;
    QCustomPlot *m_temperaturePlot = nullptr;
};
