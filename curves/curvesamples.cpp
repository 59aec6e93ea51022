/*
 * Decodes little-endian sample arrays into curve points. Each public builder passes build() a byte
 * width and a lambda that reads sample i with one of the At() readers and scales it. build() then
 * sets key i to the sample number and value i to the lambda's result.
 */
#include "curvesamples.h"

#include <QtEndian>

quint16 CurveSamples::uint16At(const QByteArray &samples, int i)
{
    return qFromLittleEndian<quint16>(samples.constData() + 2 * qsizetype(i));
}

qint16 CurveSamples::int16At(const QByteArray &samples, int i)
{
    return qFromLittleEndian<qint16>(samples.constData() + 2 * qsizetype(i));
}

quint32 CurveSamples::uint32At(const QByteArray &samples, int i)
{
    return qFromLittleEndian<quint32>(samples.constData() + 4 * qsizetype(i));
}

namespace {

template <typename ValueOf> CurvePoints build(const QByteArray &samples, int width, ValueOf valueOf)
{
    // Integer division drops the bytes short of a whole sample, so 7 bytes at width 2 give 3
    // points and the trailing byte is never read.
    const int n = int(samples.size() / width);
    CurvePoints points;
    points.keys.resize(n);
    points.values.resize(n);
    for (int i = 0; i < n; ++i) {
        points.keys[i] = i;
        points.values[i] = valueOf(i);
    }
    return points;
}

} // namespace

CurvePoints CurveSamples::singleChannel(const QByteArray &samples, bool oneDecimal)
{
    return build(samples, 2, [&](int i) {
        const double raw = uint16At(samples, i);
        return oneDecimal ? raw / 10 : raw;
    });
}

CurvePoints CurveSamples::band(const QByteArray &samples, int unit)
{
    return build(samples, 4, [&](int i) -> double {
        const quint32 raw = uint32At(samples, i);
        switch (unit) {
        case MicroWattPerCm2:
            return raw;
        case MilliWattPerCm2:
            // Example: 12345 μW/cm² gives roundedTenth 1235, so unit 1 shows 12.35 mW/cm² and unit
            // 2 shows 123.5 W/m².
            return roundedTenth(raw) / 100.0;
        case WattPerM2:
            return roundedTenth(raw) / 10.0;
        default:
            return 0;
        }
    });
}

CurvePoints CurveSamples::bandInMilliWatt(const QByteArray &samples)
{
    return build(samples, 4, [&](int i) { return uint32At(samples, i) / 1000.0; });
}

CurvePoints CurveSamples::temperature(const QByteArray &samples)
{
    return build(samples, 2, [&](int i) { return int16At(samples, i) / 10.0; });
}
