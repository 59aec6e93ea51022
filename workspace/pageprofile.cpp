/*
 * Derives every page flag from the profile number alone: 0 to 3 are single-channel and keep the
 * defaults apart from two flags, while 4 to 6 switch to the four-band pages with hundredths
 * firmware.
 */
#include "pageprofile.h"

std::optional<PageProfile> PageProfile::forIndex(int uiIndex)
{
    if (uiIndex < 0 || uiIndex > 6)
        return std::nullopt;
    PageProfile p;
    p.uiIndex = uiIndex;
    if (uiIndex <= 3) {
        // Single channel: 0 and 1 carry a temperature sensor, 0 and 2 count in tenths.
        p.temperatureShown = uiIndex <= 1;
        // Example: profile 2 gets oneDecimal but no temperature; profile 1 gets the reverse.
        p.oneDecimal = uiIndex % 2 == 0;
        return p;
    }
    // Only profile 6 also uses the four-band data page and shows the measure band, unit and
    // trigger band rows; profile 5 alone has no decimal, and profile 4 alone hides the standard
    // selection row.
    p.fourBandSetup = true;
    p.fourBandData = uiIndex == 6;
    p.temperatureShown = true;
    p.oneDecimal = uiIndex != 5;
    p.touchesSetup2Rows = true;
    p.measureBandRowShown = uiIndex == 6;
    p.standardSelectionRowShown = uiIndex != 4;
    p.unitRowShown = uiIndex == 6;
    p.triggerBandRowShown = uiIndex == 6;
    p.firmwareDivisor = 100;
    p.firmwareDecimals = 2;
    return p;
}
