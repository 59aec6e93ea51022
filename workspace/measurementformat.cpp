/*
 * Turns the raw integers of a measurement summary into field texts. Each helper scales the integer
 * by a fixed divisor and passes it to fixed(), which rounds with QString::number and drops the
 * minus sign from a result that rounds to zero. bandInUnit and firmwareVersion return nothing for
 * an unknown unit or profile, so the caller can leave the field as it is.
 */
#include "measurementformat.h"

#include "pageprofile.h"

namespace MeasurementFormat {

QString invalidText()
{
    return QStringLiteral("----");
}

QString fixed(double value, int decimals)
{
    // QString::number is locale-free: C decimal point, no grouping.
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero from below would read "-0.0".
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);
    return text;
}

QString tenths(qint64 value)
{
    return fixed(double(value) / 10.0, 1);
}

QString singleChannel(qint64 value, bool oneDecimal)
{
    return oneDecimal ? fixed(double(value) / 10.0, 1) : QString::number(value);
}

QString uvaBand(qint64 value, int uiIndex)
{
    // Example: 12345 reads "12.3" on profile 4 and "12" on profile 5.
    return fixed(double(value) / 1000.0, uiIndex == 5 ? 0 : 1);
}

std::optional<QString> bandInUnit(qint64 value, int unitId)
{
    switch (unitId) {
    case 0:
        return QString::number(value);
    case 1:
        // Example: 12340 reads "12340" in unit 0, "12.34" in unit 1 and "123.4" in unit 2.
        return fixed(double(value) / 1000.0, 2);
    case 2:
        return fixed(double(value) / 100.0, 1);
    default:
        return std::nullopt;
    }
}

std::optional<QString> firmwareVersion(int version, int uiIndex)
{
    const std::optional<PageProfile> profile = PageProfile::forIndex(uiIndex);
    if (!profile)
        return std::nullopt;
    // Example: version 123 reads "12.3" on profile 2 (divisor 10) and "1.23" on profile 5 (divisor
    // 100).
    return fixed(double(version) / profile->firmwareDivisor, profile->firmwareDecimals);
}

} // namespace MeasurementFormat
