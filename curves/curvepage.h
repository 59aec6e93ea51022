#pragma once

#include "curveform.h"
#include "measurementsnapshot.h"

#include <QDialog>

#include <functional>

class QCustomPlot;

// What the two curve pages have in common: the form, the way they reach the measurement, and the
// view handling (fit to the data, redraw, the mouse interactions). A page is a child of the
// measurement page that opened it, which owns it; closing a page only hides it. GUI thread only.
class CurvePage : public QDialog
{
    Q_OBJECT
public:
    // Returns the measurement as it is now; run each time a page loads its samples.
    using SnapshotProvider = std::function<MeasurementSnapshot()>;

    QCustomPlot *plot() const { return m_form.customPlot; }

    // Whether the page's texts are those of the language active now (texts are set once, at
    // construction, so a page built before a language switch keeps the old ones).
    virtual bool textsCurrent() const = 0;

protected:
    // An empty provider reads the parent, when the parent is the measurement page; a page with
    // neither sees an empty measurement.
    CurvePage(QWidget *parent, Qt::WindowFlags flags, SnapshotProvider provider);

    MeasurementSnapshot measurement() const;

    // Allows dragging and zooming the axis ranges and selecting curves with the mouse.
    void setInteractions();
    // Redraws the plot now when it is on screen, else once it is.
    void redraw();
    // Fits both axes to all graphs, visible or not, and draws: after fresh data is loaded, and
    // for "Auto Set" after the user panned or zoomed.
    void fitView();
    // Removes every graph before the plot set-up builds them again (and draws them).
    void removeGraphs();

    CurveForm m_form;

private:
    SnapshotProvider m_provider;
};
