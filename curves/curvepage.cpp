#include "curvepage.h"

#include "producepage.h"

#include <qcustomplot.h>

CurvePage::CurvePage(QWidget *parent, Qt::WindowFlags flags, SnapshotProvider provider)
    : QDialog(parent, flags), m_provider(std::move(provider))
{
    if (!m_provider) {
        // The page may outlive neither its parent nor the parent's data, but a guarded pointer
        // keeps a late update from reading a page that is being torn down.
        if (auto *page = qobject_cast<ProducePage *>(parent))
            m_provider = ProducePage::snapshotProvider(page);
    }
}

MeasurementSnapshot CurvePage::measurement() const
{
    return m_provider ? m_provider() : MeasurementSnapshot();
}

void CurvePage::setInteractions()
{
    m_form.customPlot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
}

void CurvePage::redraw()
{
    // A page that is not on screen yet (being built, or hidden) draws once it is shown and laid
    // out; drawing it now at a size it will not keep only delays the opening.
    if (m_form.customPlot->isVisible())
        m_form.customPlot->replot(QCustomPlot::rpRefreshHint);
    else
        m_form.customPlot->replot(QCustomPlot::rpQueuedReplot);
}

void CurvePage::fitView()
{
    m_form.customPlot->rescaleAxes();
    redraw();
    setInteractions();
}

void CurvePage::removeGraphs()
{
    // No redraw: the plot set-up that follows builds the graphs again and draws them.
    m_form.customPlot->clearGraphs();
}
