#include "reportcurves.h"

#include "reportdata.h"

#include <QtEndian>

#include <algorithm>

namespace {

// A band sample (μW/cm²) in the display unit. Rounding to 2 decimals of mW/cm² and to 1 decimal
// of W/m² both come down to tenths of the raw value, halves away from zero; in integers, so
// that 12345 gives exactly 12.35 and 123.5.
double bandValue(quint32 raw, int uiIndex, int unitId)
{
    // Profiles 4 and 5 show this band in mW/cm² everywhere, whatever unit button is checked.
    if (uiIndex == 4 || uiIndex == 5)
        return raw / 1000.0;
    const quint64 tenths = (quint64(raw) + 5) / 10;
    switch (unitId) {
    case 1:
        return tenths / 100.0;
    case 2:
        return tenths / 10.0;
    default:
        return raw;
    }
}

void widen(std::optional<double> &max, std::optional<double> &min, const QVector<double> &values)
{
    if (values.isEmpty())
        return;
    const auto [lowest, highest] = std::minmax_element(values.constBegin(), values.constEnd());
    max = max ? std::max(*max, *highest) : *highest;
    min = min ? std::min(*min, *lowest) : *lowest;
}

template <typename ValueOf>
ReportCurves::Curve curveOf(const QByteArray &samples, int width, ValueOf valueOf)
{
    ReportCurves::Curve curve;
    curve.plotted = true;
    const int n = int(samples.size() / width);
    curve.keys.resize(n);
    curve.values.resize(n);
    for (int i = 0; i < n; ++i) {
        curve.keys[i] = i;
        curve.values[i] = valueOf(samples.constData() + qsizetype(i) * width);
    }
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
    if (!data.powerSamples.isEmpty()) {
        if (graphs > 0) {
            const bool tenths = data.oneDecimal;
            curves.power[0] = curveOf(data.powerSamples, 2, [tenths](const char *p) {
                const double raw = qFromLittleEndian<quint16>(p);
                return tenths ? raw / 10 : raw;
            });
        }
    } else {
        curves.bandsPlotted = true;
        const QByteArray *bands[4] = {&data.uvaSamples, &data.uvbSamples, &data.uvcSamples,
                                      &data.uvvSamples};
        for (int k = 0; k < graphs; ++k) {
            if (bands[k]->isEmpty())
                continue;
            curves.power[k] = curveOf(*bands[k], 4, [&data](const char *p) {
                return bandValue(qFromLittleEndian<quint32>(p), data.uiIndex, data.unitId);
            });
        }
    }
    for (const Curve &curve : curves.power)
        widen(curves.powerMax, curves.powerMin, curve.values);

    if (data.temperatureShown) {
        curves.temperature = curveOf(data.temperatureSamples, 2, [](const char *p) {
            return qFromLittleEndian<qint16>(p) / 10.0;
        });
        widen(curves.temperatureMax, curves.temperatureMin, curves.temperature.values);
    }
    return curves;
}
