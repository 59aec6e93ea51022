/*
 * Opens the report for a measurement page, or for any parent through a snapshot provider, once the
 * measurement is ready. A hidden report child of the parent with the same profile and unit is
 * reused; other hidden report children are released.
 */
#include "reportactions.h"

#include "messagehelper.h"
#include "producepage.h"

#include <QCoreApplication>

namespace ReportActions {

namespace {

// A hidden report of the parent opened with the same profile and unit, or null; hidden reports
// that do not fit are released, as nobody can see them any more.
ReportPage *takeHiddenReport(QWidget *parent, const MeasurementSnapshot &snap)
{
    ReportPage *found = nullptr;
    if (!parent)
        return found;
    const QList<ReportPage *> reports =
        parent->findChildren<ReportPage *>(Qt::FindDirectChildrenOnly);
    for (ReportPage *report : reports) {
        if (!report->isHidden())
            continue;
        const ReportData &data = report->reportData();
        // The title check also rejects a hidden report whose title differs from the current
        // translation of "Report".
        const bool fits = data.uiIndex == snap.uiIndex && data.unitId == snap.unitId &&
                          report->windowTitle() == ReportPage::tr("Report");
        // Only the first fitting report is kept; a second fitting one is released like the rest.
        if (!found && fits)
            found = report;
        else
            report->deleteLater();
    }
    return found;
}

} // namespace

ReportPage *showReport(QWidget *parent, const ReportPage::SnapshotProvider &provider)
{
    // Without a provider, a default snapshot goes through the same checks.
    const MeasurementSnapshot snap = provider ? provider() : MeasurementSnapshot();
    const QString title = QCoreApplication::translate("ProducePage", "information");
    // Busy is checked before data, so a running download shows the busy notice even when samples
    // are present.
    if (snap.gettingData) {
        MessageHelper::information(parent, title, ProducePage::busyNotice());
        return nullptr;
    }
    if (!snap.hasPowerData()) {
        MessageHelper::information(
            parent, title, QCoreApplication::translate("ProducePage", "please get data first!"));
        return nullptr;
    }

    ReportPage *report = takeHiddenReport(parent, snap);
    // reload reads the measurement afresh and puts back the header placeholders, the same steps
    // the constructor runs for a new report.
    if (report)
        report->reload();
    else
        report = new ReportPage(snap.uiIndex, snap.unitId, parent, provider);
    report->show();
    report->raise();
    report->activateWindow();
    return report;
}

void printReport(ProducePage *page)
{
    showReport(page, ProducePage::snapshotProvider(page));
}

} // namespace ReportActions
