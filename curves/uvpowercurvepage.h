#pragma once

#include "curvepage.h"

#include <QByteArray>

// Plots the UV power of the last measurement: one curve for the single-channel instruments, up
// to four band curves (UVA, UVB, UVC, UVV) for the four-band ones. Model (page profile 0..6) and
// unit (checked id of the measurement page's unit buttons, -1 for none) are fixed for the page's
// life. Owned by its parent, the measurement page. GUI thread only.
class UVPowerCurvePage : public CurvePage
{
    Q_OBJECT
public:
    UVPowerCurvePage(int model, int unit, QWidget *parent = nullptr,
                     Qt::WindowFlags flags = Qt::WindowFlags(), SnapshotProvider provider = {});

    int model() const { return m_model; }
    int unit() const { return m_unit; }
    bool textsCurrent() const override;

public slots:
    // Reloads the samples from the measurement page and draws them, fitted to the view.
    void on_btnUpdateCurve_clicked();
    // Removes the graphs and builds the plot again from the current measurement.
    void on_btnClearCurve_clicked();
    // "Auto Set": fits the view to all curves again.
    void autoset_yaxis();

private:
    void setupPlot();
    int graphsOfModel() const;
    QString unitLabel() const;

    QByteArray m_powerSamples;
    QByteArray m_uvaSamples;
    QByteArray m_uvbSamples;
    QByteArray m_uvcSamples;
    QByteArray m_uvvSamples;
    bool m_oneDecimal = false;
    int m_model = 0;
    int m_unit = -1;
};
