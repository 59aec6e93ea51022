#pragma once

#include <QVector>

#include <array>
#include <optional>

struct ReportData;

// The points of the report's two curve images and their extremes, computed from the report data
// alone. Pure; any thread.
class ReportCurves
{
public:
    struct Curve
    {
        bool plotted = false; // the graph received these points
        QVector<double> keys; // sample numbers from 0
        QVector<double> values;
    };

    // Graphs of the power plot: one for the single-channel profiles 0..3, four (UVA or UV,
    // UVB, UVC, UVV) for 4..6, none for an unknown profile.
    static int powerGraphCount(int uiIndex);

    static ReportCurves compute(const ReportData &data);

    // Power graph k. With single-channel samples only graph 0 is plotted; otherwise graph k
    // shows band k, and its legend entry is shown exactly when it is plotted.
    std::array<Curve, 4> power;
    bool bandsPlotted = false;
    Curve temperature;

    // Over every plotted point; empty when there is none.
    std::optional<double> powerMax;
    std::optional<double> powerMin;
    std::optional<double> temperatureMax;
    std::optional<double> temperatureMin;
};
