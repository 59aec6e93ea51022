#include "curvepage.h"

#include "producepage.h"

#include <qcustomplot.h>

#include <QPointer>

CurvePage::CurvePage(QWidget *parent, Qt::WindowFlags flags, SnapshotProvider provider)
    : QDialog(parent, flags), m_provider(std::move(provider))
{
    if (!m_provider) {
        // The page may outlive neither its parent nor the parent's data, but a guarded pointer
        // keeps a late update from reading a page that is being torn down.
        if (auto *page = qobject_cast<ProducePage *>(parent)) {
            QPointer<ProducePage> guarded(page);
            m_provider = [guarded] {
                return guarded ? guarded->snapshot() : MeasurementSnapshot();
            };
        }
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

void CurvePage::drawAndFit()
{
    QCustomPlot *customPlot = m_form.customPlot;
    customPlot->replot(QCustomPlot::rpRefreshHint);
    setInteractions();
    customPlot->rescaleAxes();
    customPlot->replot(QCustomPlot::rpRefreshHint);
    setInteractions();
}

void CurvePage::fitView()
{
    m_form.customPlot->rescaleAxes();
    m_form.customPlot->replot(QCustomPlot::rpRefreshHint);
    setInteractions();
}

void CurvePage::removeGraphs()
{
    m_form.customPlot->clearGraphs();
    m_form.customPlot->replot(QCustomPlot::rpRefreshHint);
    setInteractions();
}
