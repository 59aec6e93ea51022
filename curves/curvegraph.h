#pragma once

#include <qcustomplot.h>

// A graph that stays quick to redraw with wide and dashed pens on long curves. The toolkit
// strokes a wide or dashed polyline as one outline, which takes hundreds of milliseconds for
// four curves of tens of thousands of samples; this graph cuts the line into its dashes itself
// and draws them as plain segments, and leaves antialiasing off while the curve is denser than
// the screen (where it changes nothing visible). Vector output (PDF, printing) keeps the
// library's own drawing. Created on a plot's axes, owned by that plot. GUI thread only.
class CurveGraph : public QCPGraph
{
public:
    CurveGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The line as plain segments in device pixels, cut into the pen's dash pattern (whole
    // segments for a solid pen); a non-finite point breaks the line. Pure.
    static QVector<QLineF> dashedSegments(const QVector<QPointF> &line, const QPen &pen);

protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;
};
