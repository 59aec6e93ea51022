/*
 * Plots UV power for a model and unit fixed at construction. setupPlot() creates graphsOfModel()
 * CurveGraph objects, names and styles them, labels the axis from unitLabel(), places the legend
 * under the axis rectangle for model 6, then loads the data. on_btnUpdateCurve_clicked() fills
 * graph 0 from the single-channel samples when there are any, and otherwise fills graphs 0..3 from
 * the four band arrays in order. Clearing removes the graphs and runs setupPlot() again.
 */
#include "uvpowercurvepage.h"

#include "curvegraph.h"
#include "curvesamples.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QPushButton>

namespace {

// Models 0..3 measure one channel; 4 and 5 download only the UVA band, shown as the instrument's
// single "UV" value; 6 measures all four bands.
bool isSingleChannel(int model)
{
    return model >= 0 && model <= 3;
}
bool isUvaOnly(int model)
{
    return model == 4 || model == 5;
}

const QString milliWatt = QStringLiteral("mW/cm<sup>2</sup>");

} // namespace

UVPowerCurvePage::UVPowerCurvePage(int model, int unit, QWidget *parent, Qt::WindowFlags flags,
                                   SnapshotProvider provider)
    : CurvePage(parent, flags, std::move(provider)), m_model(model), m_unit(unit)
{
    m_form.setupUi(this, {QStringLiteral("UVPowerCurvePage"),
                          QStringLiteral("gridLayout_uvPowerCurvePage"), 1220, 673, false});
    m_form.setTexts(this, tr("UV Power Curve"), tr("Coordinate Axis Set"), tr("Auto Set"));
    // Neither on_btn slot has a widget of that name, so there is nothing to connect by name.
    setupPlot();
    connect(m_form.autosetBtn, &QPushButton::clicked, this, &UVPowerCurvePage::autoset_yaxis);
}

bool UVPowerCurvePage::textsCurrent() const
{
    return windowTitle() == tr("UV Power Curve");
}

int UVPowerCurvePage::graphsOfModel() const
{
    if (isSingleChannel(m_model))
        return 1;
    // Models 4 and 5 also get four graphs although only their UVA band is downloaded; the update
    // hides the legend entries of the empty bands.
    if (isUvaOnly(m_model) || m_model == 6)
        return 4;
    return 0;
}

QString UVPowerCurvePage::unitLabel() const
{
    // Models 0..5 are labelled mW/cm² whatever the unit, matching the bandInMilliWatt values drawn
    // for models 4 and 5.
    if (m_model >= 0 && m_model <= 5)
        return milliWatt;
    if (m_model == 6) {
        switch (m_unit) {
        case CurveSamples::MicroWattPerCm2:
            return QString::fromUtf8("\u03bcW/cm<sup>2</sup>");
        case CurveSamples::MilliWattPerCm2:
            return milliWatt;
        case CurveSamples::WattPerM2:
            return QStringLiteral("W/m<sup>2</sup>");
        }
    }
    // Any model outside 0..6, or model 6 with a unit id outside 0..2 such as -1, keeps the text
    // the axis label already has.
    return m_form.label_yAxis->text();
}

void UVPowerCurvePage::setupPlot()
{
    QCustomPlot *customPlot = m_form.customPlot;
    m_form.setYAxisLabel(unitLabel());

    // Only model 6 names its first graph UVA; every other model calls it UV.
    const QString firstName = m_model == 6 ? QStringLiteral("UVA") : QStringLiteral("UV");
    const QString names[4] = {firstName, QStringLiteral("UVB"), QStringLiteral("UVC"),
                              QStringLiteral("UVV")};
    const QPen pens[4] = {QPen(Qt::black, 2, Qt::SolidLine), QPen(Qt::red, 2, Qt::DashLine),
                          QPen(Qt::green, 2, Qt::DotLine), QPen(Qt::blue, 2, Qt::DashDotLine)};
    // graphsOfModel() returns at most 4, so k stays inside names and pens; an unknown model gets
    // no graph here.
    for (int k = 0; k < graphsOfModel(); ++k) {
        auto *graph = new CurveGraph(customPlot->xAxis, customPlot->yAxis);
        graph->setPen(pens[k]);
        graph->setName(names[k]);
    }
    customPlot->xAxis->setRange(1, 61440);
    customPlot->yAxis->setRange(0, 600);

    if (m_model == 6) {
        QCPLegend *legend = customPlot->legend;
        legend->setVisible(true);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        legend->setBorderPen(Qt::NoPen);
        // Below the axis rectangle, in a row that takes only the height the entries need. A
        // second set-up (after "clear") finds the legend in place already.
        QCPLayoutGrid *layout = customPlot->plotLayout();
        if (!layout->hasElement(1, 0)) {
            layout->addElement(1, 0, legend);
            legend->setMinimumMargins(QMargins(200, 0, 200, 0));
            layout->setRowStretchFactor(1, 0.001);
        }
    }
    on_btnUpdateCurve_clicked();
}

void UVPowerCurvePage::on_btnUpdateCurve_clicked()
{
    const MeasurementSnapshot snap = measurement();
    m_powerSamples = snap.powerSamples;
    m_uvaSamples = snap.uvaSamples;
    m_uvbSamples = snap.uvbSamples;
    m_uvcSamples = snap.uvcSamples;
    m_uvvSamples = snap.uvvSamples;
    m_oneDecimal = snap.oneDecimal;
    for (const QByteArray *samples :
         {&m_powerSamples, &m_uvaSamples, &m_uvbSamples, &m_uvcSamples, &m_uvvSamples})
        qDebug("on_btnUpdateCurve_clicked= %d\n", int(samples->size()));

    QCustomPlot *customPlot = m_form.customPlot;
    // The loops below touch only graphs below graphCount(), so a model with fewer graphs or none
    // never indexes past the plot's graphs.
    const int graphs = customPlot->graphCount();
    auto showLegendEntry = [customPlot](QCPGraph *graph, bool visible) {
        if (QCPPlottableLegendItem *item = customPlot->legend->itemWithPlottable(graph))
            item->setVisible(visible);
    };

    // Single-channel data takes precedence: when power samples are present the band arrays are not
    // drawn, and graphs 1 to 3 are left untouched.
    if (!m_powerSamples.isEmpty()) {
        if (graphs > 0) {
            const CurvePoints points = CurveSamples::singleChannel(m_powerSamples, m_oneDecimal);
            customPlot->graph(0)->setData(points.keys, points.values);
            showLegendEntry(customPlot->graph(0), true);
        }
    } else {
        // Band order matches the names given in setupPlot(): graph k shows bands[k], so for models
        // 4 and 5 graph 0 carries the UVA band.
        const QByteArray *bands[4] = {&m_uvaSamples, &m_uvbSamples, &m_uvcSamples, &m_uvvSamples};
        for (int k = 0; k < 4 && k < graphs; ++k) {
            QCPGraph *graph = customPlot->graph(k);
            // An empty band hides its legend entry but leaves whatever data that graph already
            // held.
            if (bands[k]->isEmpty()) {
                showLegendEntry(graph, false);
                continue;
            }
            // These instruments show their band in mW/cm² everywhere (summary fields, axis
            // label, spreadsheet), so the curve follows suit whatever unit button is checked.
            const CurvePoints points = isUvaOnly(m_model) ? CurveSamples::bandInMilliWatt(*bands[k])
                                                          : CurveSamples::band(*bands[k], m_unit);
            graph->setData(points.keys, points.values);
            showLegendEntry(graph, true);
        }
    }
    fitView();
}

void UVPowerCurvePage::on_btnClearCurve_clicked()
{
    removeGraphs();
    // setupPlot() ends by reloading the measurement, so the cleared page comes back showing the
    // current data rather than empty.
    setupPlot();
}

void UVPowerCurvePage::autoset_yaxis()
{
    fitView();
}
