#pragma once

#include <QByteArray>
#include <QVector>

// Points of one curve: key i is the sample number (the record carries no time base), value the
// sample in the display unit.
struct CurvePoints
{
    QVector<double> keys;
    QVector<double> values;
};

// Turns the measurement record's sample arrays into curve points. Pure functions of their
// arguments; any thread.
class CurveSamples
{
public:
    // Unit selection of the measurement page: the checked id of its unit buttons.
    enum Unit
    {
        MicroWattPerCm2 = 0,
        MilliWattPerCm2 = 1,
        WattPerM2 = 2
    };

    // Single-channel power: unsigned 16-bit little-endian, mW/cm², or tenths when oneDecimal.
    // A trailing odd byte is ignored.
    static CurvePoints singleChannel(const QByteArray &samples, bool oneDecimal);

    // One band of the four-band instrument: unsigned 32-bit little-endian μW/cm², shown in the
    // selected unit: unit 0 as is, unit 1 mW/cm² rounded to 2 decimals, unit 2 W/m² rounded to
    // 1 decimal, no unit as 0. Bytes short of a whole sample are ignored.
    static CurvePoints band(const QByteArray &samples, int unit);

    // A band in mW/cm² without rounding, whatever the unit selection: the UVA curve of the
    // instruments whose summary fields and axis are fixed to mW/cm².
    static CurvePoints bandInMilliWatt(const QByteArray &samples);

    // Temperature: signed 16-bit little-endian tenths of °C, in °C. A trailing odd byte is
    // ignored.
    static CurvePoints temperature(const QByteArray &samples);

    // The i-th sample of an array of that width, little-endian; i must be below size / width.
    static quint16 uint16At(const QByteArray &samples, int i);
    static qint16 int16At(const QByteArray &samples, int i);
    static quint32 uint32At(const QByteArray &samples, int i);

    // A band sample in hundredths of mW/cm² (unit 1) or tenths of W/m² (unit 2): both are the
    // μW/cm² value divided by 10, halves rounded up. Integer arithmetic keeps 12345 → 1235
    // exact where a detour through binary fractions could land on 1234.
    static quint32 roundedTenth(quint32 microWatt) { return (quint64(microWatt) + 5) / 10; }
};
