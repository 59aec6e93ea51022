#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How the values of a measurement summary become the texts of the result fields. Numbers are
// written without regard to the system locale (a point as decimal separator, no grouping). Pure
// functions; any thread.
namespace MeasurementFormat {

// The instrument fills a field it has no value for with these markers.
constexpr quint16 invalidMarker16 = 0x8000;     // 16-bit fields and the four-band peak powers
constexpr quint32 invalidMarker32 = 0x80000000; // energies

// A 16-bit field (temperature, duration, single-channel peak power) whose raw pattern is the
// marker; the temperature -32768 counts, -32767 does not.
inline bool isInvalid16(qint64 value)
{
    return quint16(value) == invalidMarker16;
}
// A four-band peak power: the whole 32-bit value equals 0x8000.
inline bool isInvalidBandPower(qint64 value)
{
    return quint32(value) == invalidMarker16;
}
inline bool isInvalidEnergy(qint64 value)
{
    return quint32(value) == invalidMarker32;
}

// The text shown for every field of an invalid summary.
QString invalidText();

// value ÷ divisor, fixed-point with the given number of decimals, rounded.
QString fixed(double value, int decimals);

// Temperatures and durations arrive in tenths: value ÷ 10 with one decimal.
QString tenths(qint64 value);
// Single-channel energy and peak power (profiles 0 to 3).
QString singleChannel(qint64 value, bool oneDecimal);
// UVA energy and peak power of profiles 4 (÷1000, one decimal) and 5 (÷1000, no decimal).
QString uvaBand(qint64 value, int uiIndex);
// A band's energy or peak power on profile 6 in the unit of the checked unit button (0 μ, 1 m,
// 2 per square metre); nothing when no unit is checked (the field is then left as it is).
std::optional<QString> bandInUnit(qint64 value, int unitId);
// The firmware version integer: profiles 0 to 3 in tenths, 4 to 6 in hundredths; nothing for
// any other profile.
std::optional<QString> firmwareVersion(int version, int uiIndex);

} // namespace MeasurementFormat
