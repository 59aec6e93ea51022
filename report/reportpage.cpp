/*
 * Shows one test report as HTML in a text view, with two plots used only to render the curve
 * images. reload takes the measurement afresh from the provider, resets the header, plots the
 * curves, renders them to in-memory images and rebuilds the HTML. setHeader from the information
 * dialog, followed by refreshReport, only rebuilds the HTML. Printing builds the same HTML into a
 * separate document with the same images, after a print dialog that a replaceable runner can take
 * the place of.
 */
#include "reportpage.h"

#include "informationpage.h"
#include "messagehelper.h"
#include "producepage.h"
#include "reportcurves.h"
#include "reporthtml.h"
#include "reportplots.h"

#include <qcustomplot.h>

#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// One runner shared by all reports, replaced through setPrintDialogRunner; an empty one means the
// standard print dialog.
ReportPage::PrintDialogRunner &printDialogRunner()
{
    static ReportPage::PrintDialogRunner runner;
    return runner;
}

bool runStandardPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

ReportPage::ReportPage(int uiIndex, int unitId, QWidget *parent, SnapshotProvider provider)
    : QDialog(parent), m_provider(std::move(provider))
{
    // Without a given provider, a measurement page as parent supplies its own; otherwise
    // loadMeasurement reads default snapshots.
    if (!m_provider) {
        if (auto *page = qobject_cast<ProducePage *>(parent))
            m_provider = ProducePage::snapshotProvider(page);
    }
    m_data.uiIndex = uiIndex;
    m_data.unitId = unitId;
    setupUi();
    QMetaObject::connectSlotsByName(this);
    // The plots are set up for the profile before reload fills them.
    ReportPlots::setUp(m_powerPlot, m_temperaturePlot, uiIndex);
    reload();

    const QScreen *screen = QGuiApplication::primaryScreen();
    // Replaces the size setupUi set: 800 wide, and the primary screen's available height less 40,
    // e.g. 1040 for a 1080-high work area; without a screen the height stays.
    resize(800, screen ? screen->availableGeometry().height() - 40 : height());
}

ReportPage::~ReportPage() = default;

ReportPage::PrintDialogRunner ReportPage::setPrintDialogRunner(PrintDialogRunner runner)
{
    // Returns the previous runner so that a caller can put it back.
    PrintDialogRunner previous = std::move(printDialogRunner());
    printDialogRunner() = std::move(runner);
    return previous;
}

void ReportPage::setupUi()
{
    setObjectName(QStringLiteral("ReportPage"));
    resize(1144, 863);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->addItem(new QSpacerItem(988, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                          0);

    m_informationButton = new QPushButton(this);
    m_informationButton->setObjectName(QStringLiteral("Informationbtn"));
    m_informationButton->setMinimumSize(130, 30);
    m_gridLayout->addWidget(m_informationButton, 0, 1);

    m_printButton = new QPushButton(this);
    m_printButton->setObjectName(QStringLiteral("PrintReportbtn"));
    m_printButton->setMinimumSize(130, 30);
    m_gridLayout->addWidget(m_printButton, 0, 2);

    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_gridLayout->addWidget(m_textBrowser, 1, 0, 2, 3);

    m_powerPlot = new QCustomPlot(this);
    m_powerPlot->setObjectName(QStringLiteral("PcustomPlot"));
    m_gridLayout->addWidget(m_powerPlot, 1, 3);

    m_temperaturePlot = new QCustomPlot(this);
    m_temperaturePlot->setObjectName(QStringLiteral("TcustomPlot"));
    m_gridLayout->addWidget(m_temperaturePlot, 2, 3);

    setWindowTitle(tr("Report"));
    m_informationButton->setText(tr("Information"));
    m_printButton->setText(tr("Print"));
    // The report text and the two plots have no label on screen.
    m_textBrowser->setAccessibleName(tr("Report"));
    m_powerPlot->setAccessibleName(tr("UV Power Curve"));
    m_temperaturePlot->setAccessibleName(tr("Temperature Curve"));
}

QTextDocument *ReportPage::document() const
{
    return m_textBrowser->document();
}

// The order matters: plotCurves loads the measurement and the extremes the HTML prints,
// writeImages needs the filled plots, and refreshReport needs both the images and the extremes.
void ReportPage::reload()
{
    m_data.resetHeader();
    plotCurves();
    writeImages();
    refreshReport();
}

void ReportPage::loadMeasurement()
{
    m_data.loadMeasurement(m_provider ? m_provider() : MeasurementSnapshot());
    if (!m_data.temperatureShown)
        m_temperaturePlot->hide();
}

void ReportPage::plotCurves()
{
    loadMeasurement();
    const ReportCurves curves = ReportCurves::compute(m_data);
    ReportPlots::fill(m_powerPlot, m_temperaturePlot, curves, m_data.temperatureShown);
    // The HTML prints these extremes below the curve images.
    m_data.powerMax = curves.powerMax;
    m_data.powerMin = curves.powerMin;
    m_data.temperatureMax = curves.temperatureMax;
    m_data.temperatureMin = curves.temperatureMin;
}

void ReportPage::writeImages()
{
    // The images live in this report's documents, never in files: another report, or the
    // closing of one, cannot take them away, and nothing needs a writable program folder.
    if (m_data.temperatureShown) {
        // The 277 and 554 pixel widths match the image sizes written into the HTML.
        m_powerImage = ReportPlots::render(m_powerPlot, 277, 250);
        m_temperatureImage = ReportPlots::render(m_temperaturePlot, 277, 250);
    } else {
        m_powerImage = ReportPlots::render(m_powerPlot, 554, 250);
        m_temperatureImage = QImage();
    }
    // The plots only serve rendering; the view shows their images inside the report text.
    m_powerPlot->hide();
    m_temperaturePlot->hide();
}

void ReportPage::addImages(QTextDocument *document) const
{
    // Null images are skipped; with temperature hidden there is no temperature image, and the HTML
    // refers to none.
    if (!m_powerImage.isNull())
        document->addResource(QTextDocument::ImageResource, QUrl(powerImageName()), m_powerImage);
    if (!m_temperatureImage.isNull()) {
        document->addResource(QTextDocument::ImageResource, QUrl(temperatureImageName()),
                              m_temperatureImage);
    }
}

QString ReportPage::buildReportHtml(const QString &powerImagePath,
                                    const QString &temperatureImagePath) const
{
    return ReportHtml::build(m_data, powerImagePath, temperatureImagePath,
                             QDateTime::currentDateTime());
}

void ReportPage::refreshReport()
{
    // The image names are resolved against the resources added to the document, not against files.
    const QString html = buildReportHtml(powerImageName(), temperatureImageName());
    // Clearing the view drops the document's resources, so the images go back in before the
    // HTML that refers to them.
    m_textBrowser->clear();
    addImages(m_textBrowser->document());
    m_textBrowser->setHtml(html);
}

void ReportPage::on_PrintReportbtn_clicked()
{
    // Built afresh, so the title's time stamp is that of the print.
    printReport(buildReportHtml(powerImageName(), temperatureImageName()));
}

void ReportPage::printReport(const QString &html)
{
    QPrinter printer(QPrinter::ScreenResolution);
    const PrintDialogRunner &runner = printDialogRunner();
    const bool accepted = runner ? runner(printer, this) : runStandardPrintDialog(printer, this);
    if (!accepted)
        return;

    // A separate document from the view's, so it needs the image resources added before its HTML.
    QTextDocument document;
    addImages(&document);
    document.setHtml(html);
    document.print(&printer);
    // A cancelled dialog returns earlier and shows nothing; only a printer left in the error state
    // raises this notice.
    if (printer.printerState() == QPrinter::Error) {
        MessageHelper::information(this, tr("Error"), tr("The report could not be printed."));
    }
}

void ReportPage::on_Informationbtn_clicked()
{
    // Each press builds a new dialog, parented to this report so that its Ok can reach back; it
    // deletes itself when closed.
    auto *information = new InformationPage(this);
    information->fill(m_data.deviceText, m_data.texts.serialText, QDate::currentDate());
    information->show();
    information->raise();
    information->activateWindow();
}

void ReportPage::setHeader(const QString &machineNo, const QString &reportDate,
                           const QString &company, const QString &tester, const QString &auditor)
{
    // Only stored; cellText escapes the texts when the HTML is built, and the view changes at the
    // next refreshReport.
    m_data.machineNo = machineNo;
    m_data.reportDate = reportDate;
    m_data.company = company;
    m_data.tester = tester;
    m_data.auditor = auditor;
}

void ReportPage::autoset_yaxis()
{
    // Rescales both plots to their data, queues a replot and enables dragging, zooming and
    // selection.
    for (QCustomPlot *plot : {m_powerPlot, m_temperaturePlot}) {
        plot->rescaleAxes();
        plot->replot(QCustomPlot::rpQueuedReplot);
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
    }
}
