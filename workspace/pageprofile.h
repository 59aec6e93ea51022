#pragma once

#include <optional>

// What a page profile (the device table's UIIndex) decides about the measurement page: which
// configuration and data pages are shown, the temperature and one-decimal flags, the rows of the
// four-band configuration page, how the firmware version is shown and which configuration read
// follows identification. Pure value; any thread.
struct PageProfile
{
    int uiIndex = 0;
    bool fourBandSetup = false; // page_setup2 (else page_setup1)
    bool fourBandData = false;  // page_data2 (else page_data1)
    bool temperatureShown = true;
    bool oneDecimal = false;
    // Rows of page_setup2; the single-channel profiles leave them as they are.
    bool touchesSetup2Rows = false;
    bool measureBandRowShown = false;
    bool standardSelectionRowShown = false;
    bool unitRowShown = false;
    bool triggerBandRowShown = false;
    // The firmware integer is divided by firmwareDivisor and shown with firmwareDecimals.
    int firmwareDivisor = 10;
    int firmwareDecimals = 1;

    // The profile of a UIIndex, or nothing for values outside 0..6 (the page then keeps its pages
    // and flags, shows no firmware version and reads no configuration).
    static std::optional<PageProfile> forIndex(int uiIndex);
    // True for the profiles served by the four-band configuration and summary commands (4..6).
    static bool isFourBand(int uiIndex) { return uiIndex >= 4 && uiIndex <= 6; }
};
