#pragma once

#include <QString>

#include <array>

struct FourBandSummary;
struct SingleBandSummary;

// The result-field texts of one measurement summary: every value formatted for the page profile
// and unit, or "----" in every field when a value the profile uses carries its no-value marker.
// Pure value; any thread.
struct SummaryTexts
{
    QString maxTemperature;
    QString time;
    // Indexed UVA, UVB, UVC, UVV; the single-channel and UVA-only summaries fill index 0.
    std::array<QString, 4> energy;
    std::array<QString, 4> peakPower;
    // False when no unit is chosen for a valid four-band summary: the band fields stay as they are.
    bool bandsShown = true;

    // Profiles 0 to 3 (and unknown ones, which take the single-channel path).
    static SummaryTexts singleBand(const SingleBandSummary &summary, bool oneDecimal);
    // Profiles 4 and 5: UVA with temperature and time; only these four values are tested.
    static SummaryTexts uvaBand(const FourBandSummary &summary, int uiIndex);
    // Profile 6: all four bands in the checked unit (-1 when none is checked).
    static SummaryTexts allBands(const FourBandSummary &summary, int unitId);

    static bool isValid(const SingleBandSummary &summary);
    static bool isUvaValid(const FourBandSummary &summary);
    static bool isAllValid(const FourBandSummary &summary);

private:
    static SummaryTexts invalid();
};
