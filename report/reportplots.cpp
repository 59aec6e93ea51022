/*
 * Prepares the two report plots once, then on each report fills them from the curves and draws
 * them to images. setUp creates the graphs and fixes the layout and the starting ranges, fill
 * replaces their data and legend visibility, and render takes a picture of either plot. fill
 * relies on setUp having run first: it indexes power graphs from 0 and touches the temperature
 * plot only when that plot has a graph.
 */
#include "reportplots.h"

#include "reportcurves.h"

#include <qcustomplot.h>

namespace {

// These are starting ranges only; fill rescales both axes to the data and replaces them.
void setUpCommon(QCustomPlot *plot, double xUpper, bool legendBelow)
{
    plot->xAxis->setRange(1, xUpper);
    plot->yAxis->setRange(0, 600);
    QFont font = plot->legend->font();
    font.setPointSize(8);
    plot->legend->setFont(font);
    plot->xAxis->setTickLabels(false);
    plot->yAxis->setTickLabels(false);
    if (legendBelow) {
        QCPLegend *legend = plot->legend;
        legend->setVisible(true);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        legend->setBorderPen(Qt::NoPen);
        // Four entries side by side in a 277-pixel image leave room for short line samples only.
        legend->setIconSize(20, 8);
        // Moves the legend out of the axis rect's inset into a new row below it, and the tiny
        // stretch factor keeps that row only as tall as the legend needs.
        plot->plotLayout()->addElement(1, 0, legend);
        plot->plotLayout()->setRowStretchFactor(1, 0.001);
    }
}

void showLegendEntry(QCustomPlot *plot, QCPGraph *graph, bool visible)
{
    // A graph that has no legend item is skipped.
    if (QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph))
        item->setVisible(visible);
}

} // namespace

void ReportPlots::setUp(QCustomPlot *power, QCustomPlot *temperature, int uiIndex)
{
    const int graphs = ReportCurves::powerGraphCount(uiIndex);
    // Only the first name depends on uiIndex; any names and pens past the graph count stay unused.
    const QString names[4] = {uiIndex == 6 ? QStringLiteral("UVA") : QStringLiteral("UV"),
                              QStringLiteral("UVB"), QStringLiteral("UVC"), QStringLiteral("UVV")};
    const QPen pens[4] = {QPen(Qt::black, 2, Qt::SolidLine), QPen(Qt::red, 2, Qt::DashLine),
                          QPen(Qt::green, 2, Qt::DotLine), QPen(Qt::blue, 2, Qt::DashDotLine)};
    for (int k = 0; k < graphs; ++k) {
        QCPGraph *graph = power->addGraph();
        graph->setName(names[k]);
        graph->setPen(pens[k]);
    }
    setUpCommon(power, 61440, uiIndex == 6);

    temperature->addGraph()->setPen(QPen(Qt::black));
    setUpCommon(temperature, 3840, uiIndex == 6);
}

void ReportPlots::fill(QCustomPlot *power, QCustomPlot *temperature, const ReportCurves &curves,
                       bool temperatureShown)
{
    for (int k = 0; k < power->graphCount() && k < int(curves.power.size()); ++k) {
        const ReportCurves::Curve &curve = curves.power.at(k);
        QCPGraph *graph = power->graph(k);
        // Clearing, rather than skipping, keeps data from an earlier fill out of the new image.
        if (curve.plotted)
            graph->setData(curve.keys, curve.values);
        else
            graph->data()->clear();
        if (curves.bandsPlotted)
            showLegendEntry(power, graph, curve.plotted);
    }
    if (temperatureShown && temperature->graphCount() > 0) {
        temperature->graph(0)->setData(curves.temperature.keys, curves.temperature.values);
        // The temperature curve never shows a legend entry.
        showLegendEntry(temperature, temperature->graph(0), false);
    }
    power->rescaleAxes();
    temperature->rescaleAxes();
}

QImage ReportPlots::render(QCustomPlot *plot, int width, int height)
{
    QImage image = plot->toPixmap(width, height, 1.0).toImage();
    // 96 / 0.0254 is about 3779.5, which rounds to 3780 dots per meter.
    const int dotsPerMeter = qRound(96 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}
