/*
 * Shows the measurement's temperature samples as one graph. The constructor builds the form and
 * calls setupPlot(), which adds the graph, sets the starting ranges and loads the data through
 * on_btnUpdateCurve_clicked(). Clearing removes the graphs and repeats setupPlot(), so graph(0)
 * exists again before the next update.
 */
#include "tempcurvepage.h"

#include "curvesamples.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QPushButton>

TempCurvePage::TempCurvePage(QWidget *parent, Qt::WindowFlags flags, SnapshotProvider provider)
    : CurvePage(parent, flags, std::move(provider))
{
    m_form.setupUi(this, {QStringLiteral("TempCurvePage"),
                          QStringLiteral("gridLayout_tempCurvePage"), 1223, 678, true});
    m_form.setTexts(this, tr("Temperature Curve"), tr("Coordinate Axis Set"), tr("Auto Set"));
    // Neither on_btn slot has a widget of that name, so there is nothing to connect by name.
    setupPlot();
    connect(m_form.autosetBtn, &QPushButton::clicked, this, &TempCurvePage::autoset_yaxis);
}

bool TempCurvePage::textsCurrent() const
{
    return windowTitle() == tr("Temperature Curve");
}

void TempCurvePage::setupPlot()
{
    QCustomPlot *customPlot = m_form.customPlot;
    m_form.setYAxisLabel(QString::fromUtf8("\u2103"));
    customPlot->addGraph(customPlot->xAxis, customPlot->yAxis);
    customPlot->xAxis->setRange(1, 3840);
    customPlot->yAxis->setRange(0, 600);
    on_btnUpdateCurve_clicked();
}

void TempCurvePage::on_btnUpdateCurve_clicked()
{
    m_temperatureSamples = measurement().temperatureSamples;
    qDebug("on_btnUpdateCurve_clicked= %d\n", int(m_temperatureSamples.size()));

    const CurvePoints points = CurveSamples::temperature(m_temperatureSamples);
    // graph(0) is the single graph setupPlot() adds; keys are sample numbers and values are °C, so
    // a raw sample of -25 is drawn as -2.5.
    m_form.customPlot->graph(0)->setData(points.keys, points.values);
    fitView();
}

void TempCurvePage::on_btnClearCurve_clicked()
{
    removeGraphs();
    setupPlot();
}

void TempCurvePage::autoset_yaxis()
{
    fitView();
}
