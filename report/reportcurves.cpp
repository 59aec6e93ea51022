/*
 * Turns the report's sample arrays into plot points and their extremes: either one single-channel
 * power curve or up to four band curves, plus a temperature curve when it is shown. widen folds
 * each curve's values into optional running extremes, so a curve without points leaves them
 * untouched.
 */
#include "reportcurves.h"

#include "curvesamples.h"
#include "reportdata.h"

#include <algorithm>

namespace {

// Example: empty max and min with values {3, 7, 5} become 7 and 3; a later {9} raises max to 9 and
// keeps min at 3.
void widen(std::optional<double> &max, std::optional<double> &min, const QVector<double> &values)
{
    if (values.isEmpty())
        return;
    const auto [lowest, highest] = std::minmax_element(values.constBegin(), values.constEnd());
    max = max ? std::max(*max, *highest) : *highest;
    min = min ? std::min(*min, *lowest) : *lowest;
}

ReportCurves::Curve plotted(const CurvePoints &points)
{
    ReportCurves::Curve curve;
    curve.plotted = true;
    curve.keys = points.keys;
    curve.values = points.values;
    return curve;
}

} // namespace

int ReportCurves::powerGraphCount(int uiIndex)
{
    if (uiIndex >= 0 && uiIndex <= 3)
        return 1;
    if (uiIndex >= 4 && uiIndex <= 6)
        return 4;
    return 0;
}

ReportCurves ReportCurves::compute(const ReportData &data)
{
    ReportCurves curves;
    const int graphs = powerGraphCount(data.uiIndex);
    // Single-channel samples take precedence: when present, no band is plotted and bandsPlotted
    // stays false; a profile with no graphs gets no power curve.
    if (!data.powerSamples.isEmpty()) {
        if (graphs > 0)
            curves.power[0] =
                plotted(CurveSamples::singleChannel(data.powerSamples, data.oneDecimal));
    } else {
        // Set even when every band array is empty.
        curves.bandsPlotted = true;
        const QByteArray *bands[4] = {&data.uvaSamples, &data.uvbSamples, &data.uvcSamples,
                                      &data.uvvSamples};
        // Profiles 4 and 5 show their band in mW/cm² everywhere, whatever unit is checked; with
        // no unit checked the report plots μW/cm² as the instrument sends them.
        const bool milliWattBand = data.uiIndex == 4 || data.uiIndex == 5;
        // Any unit other than mW/cm² and W/m², the none case -1 included, is plotted in μW/cm².
        const int unit =
            data.unitId == CurveSamples::MilliWattPerCm2 || data.unitId == CurveSamples::WattPerM2
                ? data.unitId
                : CurveSamples::MicroWattPerCm2;
        // Profiles 0 to 3 have one graph, so only the UVA array is read; an empty band leaves its
        // curve unplotted.
        for (int k = 0; k < graphs; ++k) {
            if (bands[k]->isEmpty())
                continue;
            curves.power[k] = plotted(milliWattBand ? CurveSamples::bandInMilliWatt(*bands[k])
                                                    : CurveSamples::band(*bands[k], unit));
        }
    }
    // Unplotted curves have no values and so do not count towards the extremes.
    for (const Curve &curve : curves.power)
        widen(curves.powerMax, curves.powerMin, curve.values);

    if (data.temperatureShown) {
        curves.temperature = plotted(CurveSamples::temperature(data.temperatureSamples));
        widen(curves.temperatureMax, curves.temperatureMin, curves.temperature.values);
    }
    return curves;
}
