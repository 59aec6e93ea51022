/*
 * Turns raw measurement summaries into result-field texts. Each builder first checks the values
 * its profile uses for their no-value markers, and if any marker is set it returns the all-invalid
 * texts instead. Otherwise it formats temperature and time in tenths and the band values through
 * MeasurementFormat.
 */
#include "summarytexts.h"

#include "measurementcommands.h"
#include "measurementformat.h"

using namespace MeasurementFormat;

SummaryTexts SummaryTexts::invalid()
{
    SummaryTexts texts;
    // The chained assignment gives temperature and time the same invalid text that fills every
    // band slot.
    texts.maxTemperature = texts.time = invalidText();
    texts.energy.fill(invalidText());
    texts.peakPower.fill(invalidText());
    return texts;
}

bool SummaryTexts::isValid(const SingleBandSummary &s)
{
    return !isInvalid16(s.maxTemperature) && !isInvalid16(s.duration) &&
           !isInvalid16(s.peakPower) && !isInvalidEnergy(s.energy);
}

// Only band 0 is tested, so a marker in UVB, UVC or UVV does not reject a UVA-only summary.
bool SummaryTexts::isUvaValid(const FourBandSummary &s)
{
    return !isInvalid16(s.maxTemperature) && !isInvalid16(s.duration) &&
           !isInvalidBandPower(s.peakPower[0]) && !isInvalidEnergy(s.energy[0]);
}

bool SummaryTexts::isAllValid(const FourBandSummary &s)
{
    if (isInvalid16(s.maxTemperature) || isInvalid16(s.duration))
        return false;
    for (int band = 0; band < 4; ++band)
        if (isInvalidBandPower(s.peakPower[band]) || isInvalidEnergy(s.energy[band]))
            return false;
    return true;
}

SummaryTexts SummaryTexts::singleBand(const SingleBandSummary &s, bool oneDecimal)
{
    if (!isValid(s))
        return invalid();
    SummaryTexts texts;
    texts.maxTemperature = tenths(s.maxTemperature);
    texts.time = tenths(s.duration);
    texts.energy[0] = singleChannel(s.energy, oneDecimal);
    texts.peakPower[0] = singleChannel(s.peakPower, oneDecimal);
    return texts;
}

SummaryTexts SummaryTexts::uvaBand(const FourBandSummary &s, int uiIndex)
{
    if (!isUvaValid(s))
        return invalid();
    SummaryTexts texts;
    texts.maxTemperature = tenths(s.maxTemperature);
    texts.time = tenths(s.duration);
    texts.energy[0] = MeasurementFormat::uvaBand(s.energy[0], uiIndex);
    texts.peakPower[0] = MeasurementFormat::uvaBand(s.peakPower[0], uiIndex);
    return texts;
}

SummaryTexts SummaryTexts::allBands(const FourBandSummary &s, int unitId)
{
    if (!isAllValid(s))
        return invalid();
    SummaryTexts texts;
    texts.maxTemperature = tenths(s.maxTemperature);
    texts.time = tenths(s.duration);
    for (int band = 0; band < 4; ++band) {
        const std::optional<QString> energy = bandInUnit(s.energy[band], unitId);
        const std::optional<QString> power = bandInUnit(s.peakPower[band], unitId);
        // When a band has no text in unitId, the loop stops and bandsShown turns false.
        // Temperature and time stay set, and any band slots filled before that keep their texts.
        if (!energy || !power) {
            texts.bandsShown = false;
            break;
        }
        texts.energy[band] = *energy;
        texts.peakPower[band] = *power;
    }
    return texts;
}
