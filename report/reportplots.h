#pragma once

#include <QImage>

class QCustomPlot;
class ReportCurves;

// Sets up, fills and renders the report's two plots (power and temperature). The plots are
// widgets of the report dialog, which owns them; they are never shown, they only draw the
// curve images of the report. GUI thread only.
class ReportPlots
{
public:
    // Graphs, pens, ranges and legend of the power plot for the profile, and of the
    // temperature plot; no tick labels (the extremes under each image take their place).
    static void setUp(QCustomPlot *power, QCustomPlot *temperature, int uiIndex);
    // Puts the curves into the plots' graphs and fits both plots to their data.
    static void fill(QCustomPlot *power, QCustomPlot *temperature, const ReportCurves &curves,
                     bool temperatureShown);
    // The plot drawn at width × height pixels, scale 1, marked as 96 dots per inch.
    static QImage render(QCustomPlot *plot, int width, int height);
};
