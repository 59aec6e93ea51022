#include "curvegraph.h"

#include <QtMath>

#include <cmath>

CurveGraph::CurveGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

namespace {

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

QVector<QLineF> CurveGraph::dashedSegments(const QVector<QPointF> &line, const QPen &pen)
{
    QVector<QLineF> segments;
    segments.reserve(line.size());
    QVector<qreal> pattern;
    if (pen.style() != Qt::SolidLine) {
        // Dash lengths are in pen widths, as the toolkit measures them; a hairline counts as 1.
        const qreal width = qMax<qreal>(pen.widthF(), 1);
        for (qreal length : pen.dashPattern())
            pattern.append(length * width);
        qreal period = 0;
        for (qreal length : pattern)
            period += length;
        if (pattern.size() < 2 || period <= 0)
            pattern.clear();
    }

    int index = 0; // current entry of the pattern: even entries are dashes, odd ones gaps
    qreal left = pattern.isEmpty() ? 0 : pattern.at(0);
    for (int i = 1; i < line.size(); ++i) {
        QPointF from = line.at(i - 1);
        const QPointF to = line.at(i);
        if (!finite(from) || !finite(to))
            continue;
        if (pattern.isEmpty()) {
            segments.append(QLineF(from, to));
            continue;
        }
        const QPointF step = to - from;
        qreal length = std::hypot(step.x(), step.y());
        const QPointF unit = length > 0 ? step / length : QPointF();
        while (length > left) {
            const QPointF end = from + unit * left;
            if (index % 2 == 0)
                segments.append(QLineF(from, end));
            length -= left;
            from = end;
            index = (index + 1) % pattern.size();
            left = pattern.at(index);
        }
        if (index % 2 == 0 && length > 0)
            segments.append(QLineF(from, to));
        left -= length;
    }
    return segments;
}

void CurveGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0)
        return;
    if (painter->modes().testFlag(QCPPainter::pmVectorized) ||
        painter->modes().testFlag(QCPPainter::pmNoCaching)) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    applyDefaultAntialiasingHint(painter);
    // Past two points per pixel column the curve is a filled band; smoothing its edges costs
    // more than the rest of the drawing and shows nothing.
    if (lines.size() > 2 * qAbs(keyAxis()->axisRect()->width()))
        painter->setAntialiasing(false);

    QPen solid = painter->pen();
    const QVector<QLineF> segments = dashedSegments(lines, solid);
    solid.setStyle(Qt::SolidLine);
    painter->setPen(solid);
    painter->drawLines(segments);
}
