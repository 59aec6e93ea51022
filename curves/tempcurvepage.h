#pragma once

#include "curvepage.h"

#include <QByteArray>

// Plots the temperature of the last measurement, one curve in °C, signed. Owned by its parent,
// the measurement page. GUI thread only.
class TempCurvePage : public CurvePage
{
    Q_OBJECT
public:
    explicit TempCurvePage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                           SnapshotProvider provider = {});

    bool textsCurrent() const override;

public slots:
    // Reloads the samples from the measurement page and draws them, fitted to the view.
    void on_btnUpdateCurve_clicked();
    // Removes the graph and builds the plot again from the current measurement.
    void on_btnClearCurve_clicked();
    // "Auto Set": fits the view to the curve again.
    void autoset_yaxis();

private:
    void setupPlot();

    QByteArray m_temperatureSamples;
};
