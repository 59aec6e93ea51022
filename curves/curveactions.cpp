/*
 * Finds or builds the curve pages that the measurement page opens. takeHiddenPage scans the
 * parent's direct children of one page type, keeps the first hidden page whose texts are current
 * and which passes the given test, and schedules every other hidden page of that type for
 * deletion. The show functions reuse that page after running its clear-curve handler, or construct
 * a new one, and then bring it to the front. Power-curve pages must match the measurement's model
 * and unit, while temperature pages only need current texts.
 */
#include "curveactions.h"

#include "producepage.h"
#include "tempcurvepage.h"
#include "uvpowercurvepage.h"

namespace CurveActions {

namespace {

// A hidden page of the parent for which fits(page) holds, or null. Hidden pages that do not fit
// (another model, unit or language) are released, as nobody can see them any more.
template <typename Page, typename Fits> Page *takeHiddenPage(QWidget *parent, Fits fits)
{
    // Stays null when nothing fits; the caller then builds a new page.
    Page *found = nullptr;
    // Without a parent there are no children to search, so a parentless caller always gets a new
    // page.
    if (!parent)
        return found;
    const QList<Page *> pages = parent->findChildren<Page *>(Qt::FindDirectChildrenOnly);
    for (Page *page : pages) {
        if (!page->isHidden())
            continue;
        // The !found test keeps at most one page, so a second hidden page that also fits is
        // released as well. deleteLater defers the deletion to the event loop, which keeps the
        // pages list valid while it is walked.
        if (!found && page->textsCurrent() && fits(page))
            found = page;
        else
            page->deleteLater();
    }
    return found;
}

void bringUp(QDialog *page)
{
    page->show();
    page->raise();
    page->activateWindow();
}

} // namespace

UVPowerCurvePage *showPowerCurve(QWidget *parent, const CurvePage::SnapshotProvider &provider)
{
    // The snapshot is read once, here, only to choose a page by model and unit; an empty provider
    // yields a default snapshot.
    const MeasurementSnapshot snap = provider ? provider() : MeasurementSnapshot();
    UVPowerCurvePage *page = takeHiddenPage<UVPowerCurvePage>(parent, [&](UVPowerCurvePage *p) {
        return p->model() == snap.uiIndex && p->unit() == snap.unitId;
    });
    if (page)
        page->on_btnClearCurve_clicked();
    else
        page = new UVPowerCurvePage(snap.uiIndex, snap.unitId, parent, Qt::WindowFlags(), provider);
    // Show, raise and activate together also bring a reused page, or one behind other windows, to
    // the front.
    bringUp(page);
    return page;
}

TempCurvePage *showTemperatureCurve(QWidget *parent, const CurvePage::SnapshotProvider &provider)
{
    TempCurvePage *page =
        takeHiddenPage<TempCurvePage>(parent, [](TempCurvePage *) { return true; });
    if (page)
        page->on_btnClearCurve_clicked();
    else
        page = new TempCurvePage(parent, Qt::WindowFlags(), provider);
    bringUp(page);
    return page;
}

void openPowerCurve(ProducePage *page)
{
    showPowerCurve(page, ProducePage::snapshotProvider(page));
}

void openTemperatureCurve(ProducePage *page)
{
    showTemperatureCurve(page, ProducePage::snapshotProvider(page));
}

} // namespace CurveActions
