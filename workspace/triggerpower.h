#pragma once

#include <QString>

#include <optional>

// The trigger power of the configuration panel: validating what the user typed, converting it to
// what the instrument stores, and showing what the instrument holds. Messages come translated in
// the page's context. Pure functions; GUI thread for the translated texts, any thread otherwise.
namespace TriggerPower {

// Unit button ids of the four-band page.
enum Unit
{
    MicroWattPerCm2 = 0,
    MilliWattPerCm2 = 1,
    WattPerM2 = 2
};

struct Check
{
    bool accepted = false;
    int power = 0;   // what goes to the instrument when accepted
    QString message; // the refusal, shown with the title "information"
};

// Single channel: the field text as a number, ×10 when the instrument counts in tenths,
// truncated; accepted from 5 to 50.
Check singleBand(const QString &text, bool oneDecimal);
// Four band: the field text in the checked unit (-1: none checked, power 0), converted to
// μW/cm², range-checked and rounded down to the instrument's step.
Check fourBand(const QString &text, int unitId, int uiIndex);

// The single-channel trigger power as read from the instrument.
QString singleBandText(int power, bool oneDecimal);
// The four-band trigger power (μW/cm²) in the checked unit; nothing when none is checked.
std::optional<QString> fourBandText(int microWatts, int unitId, int uiIndex);
// What the manual trigger mode writes into the single-channel field.
QString singleBandManualText(bool oneDecimal);
// What the manual trigger mode writes into the four-band field, per checked unit.
std::optional<QString> fourBandManualText(int unitId, int uiIndex);
// The field's number moved from one unit to another as the unit buttons are clicked; the same
// unit, or an unknown one, leaves the text as it is.
QString convert(const QString &text, int fromUnit, int toUnit);

} // namespace TriggerPower
