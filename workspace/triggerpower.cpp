/*
 * Validates and formats the trigger power typed on the measurement page. The single-channel check
 * scales the text to tenths or whole units. The four-band check scales it to μW/cm² and rounds it
 * down to the unit's step, so fourBandText can show a stored power again in any unit. Profiles 1
 * and 5 use whole milliwatts, which widens the mW/cm² range and step. convert rescales a typed
 * text when the unit is switched.
 */
#include "triggerpower.h"

#include "measurementformat.h"

#include <QCoreApplication>

#include <cmath>

namespace TriggerPower {

namespace {

// The typed number; text that is no finite number reads as 0, like an empty field.
double parsed(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Scales and truncates toward zero; values far outside every range are clamped so the
// conversion to an integer stays defined.
int scaledTruncated(double value, double factor)
{
    // Example: 1e12 typed with factor 10 is clamped to 1000000000 instead of overflowing int.
    const double scaled = value * factor;
    if (scaled > 1e9)
        return 1000000000;
    if (scaled < -1e9)
        return -1000000000;
    return int(std::trunc(scaled));
}

bool usesWholeMilliwatts(int uiIndex)
{
    return uiIndex == 1 || uiIndex == 5;
}

Check ranged(int power, int low, int high, int step, const char *message)
{
    Check check;
    if (power < low || power > high) {
        check.message = QCoreApplication::translate("ProducePage", message);
        return check;
    }
    check.accepted = true;
    // Integer division snaps the value down to the step: 2350 with step 100 gives 2300. After the
    // range test the value is positive, so this always rounds down.
    check.power = power / step * step;
    return check;
}

} // namespace

Check singleBand(const QString &text, bool oneDecimal)
{
    // Example: "2.37" with oneDecimal gives 23.7, which is truncated to 23 and accepted. "60"
    // without oneDecimal gives 60 and is rejected because it is above 50.
    const int power = scaledTruncated(parsed(text), oneDecimal ? 10.0 : 1.0);
    Check check;
    if (power < 5 || power > 50) {
        check.message =
            oneDecimal
                ? QCoreApplication::translate("ProducePage", "Trigger Power must between 0.5-5!")
                : QCoreApplication::translate("ProducePage", "Trigger Power must between 5-50!");
        return check;
    }
    check.accepted = true;
    check.power = power;
    return check;
}

Check fourBand(const QString &text, int unitId, int uiIndex)
{
    switch (unitId) {
    case MicroWattPerCm2: {
        bool ok = false;
        // μW/cm² takes whole numbers only: "150.5" fails toInt, becomes 0 and is then rejected by
        // the range test.
        int power = text.toInt(&ok, 10);
        if (!ok)
            power = 0;
        return ranged(power, 100, 5000, 100,
                      QT_TRANSLATE_NOOP("ProducePage", "Trigger Power must between 100-5000!"));
    }
    case MilliWattPerCm2: {
        // Example for mW/cm²: "1.25" gives 1250, which snaps to 1200. On profiles 1 and 5, "12.7"
        // gives 12700, which snaps to 12000.
        const int power = scaledTruncated(parsed(text), 1000.0);
        if (usesWholeMilliwatts(uiIndex))
            return ranged(power, 1000, 50000, 1000,
                          QT_TRANSLATE_NOOP("ProducePage", "Trigger Power must between 1-50!"));
        return ranged(power, 100, 5000, 100,
                      QT_TRANSLATE_NOOP("ProducePage", "Trigger Power must between 0.1-5.0!"));
    }
    case WattPerM2:
        return ranged(scaledTruncated(parsed(text), 100.0), 100, 5000, 100,
                      QT_TRANSLATE_NOOP("ProducePage", "Trigger Power must between 1-50!"));
    // When no unit is chosen, the text is accepted without this function setting a power.
    default: {
        Check check;
        check.accepted = true;
        return check;
    }
    }
}

QString singleBandText(int power, bool oneDecimal)
{
    return MeasurementFormat::singleChannel(power, oneDecimal);
}

std::optional<QString> fourBandText(int microWatts, int unitId, int uiIndex)
{
    switch (unitId) {
    case MicroWattPerCm2:
        return QString::number(microWatts);
    case MilliWattPerCm2:
        // Example: 2300 becomes 2.3, formatted with one decimal, or with no decimals on the
        // whole-milliwatt profiles.
        return MeasurementFormat::fixed(microWatts / 1000.0, usesWholeMilliwatts(uiIndex) ? 0 : 1);
    case WattPerM2:
        return QString::number(microWatts / 100.0, 'g', 6);
    default:
        return std::nullopt;
    }
}

QString singleBandManualText(bool oneDecimal)
{
    return oneDecimal ? QStringLiteral("1.0") : QStringLiteral("10");
}

std::optional<QString> fourBandManualText(int unitId, int uiIndex)
{
    switch (unitId) {
    case MicroWattPerCm2:
        return QStringLiteral("500");
    case MilliWattPerCm2:
        return usesWholeMilliwatts(uiIndex) ? QStringLiteral("5") : QStringLiteral("0.5");
    case WattPerM2:
        return QStringLiteral("5");
    default:
        return std::nullopt;
    }
}

QString convert(const QString &text, int fromUnit, int toUnit)
{
    struct Step
    {
        double factor;
        int decimals;
    };
    // Rows: from μW/cm², mW/cm², W/m²; columns: to the same three.
    static const Step table[3][3] = {
        {{1, 0}, {1.0 / 1000, 1}, {1.0 / 100, 0}},
        {{1000, 0}, {1, 0}, {10, 0}},
        {{100, 0}, {1.0 / 10, 1}, {1, 0}},
    };
    // When the units are the same, or either unit is outside the three known ones, the text is
    // returned untouched.
    if (fromUnit == toUnit || fromUnit < 0 || fromUnit > 2 || toUnit < 0 || toUnit > 2)
        return text;
    const Step step = table[fromUnit][toUnit];
    // Example: "2.5" from mW/cm² to μW/cm² uses factor 1000 with no decimals, which gives 2500.
    return MeasurementFormat::fixed(parsed(text) * step.factor, step.decimals);
}

} // namespace TriggerPower
