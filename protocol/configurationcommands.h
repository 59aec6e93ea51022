#pragma once

#include "replystatus.h"

class FrameExchange;

// The instrument's measurement settings, kept in small memory blocks each followed by its own
// CRC-16. The commands run on the GUI thread; each writes its request through exchange (the
// registered FrameExchange::current() when null). Reads write their output only when the
// result is ReplyOk; writes do not read the block back. No command raises a notice.

// Block 0x60 of the single-channel model.
struct SingleBandConfiguration
{
    int triggerMode = 0;  // 0 manual, 1 auto
    int triggerPower = 0; // threshold 5..50
    int smoothing = 0;    // 0 off, 1 50 Hz, 2 60 Hz
    int spareByte = 1;    // written as 1, not interpreted when read
};

// Block 0x2000 of the four-band model.
struct FourBandConfiguration
{
    int bandMask = 0;     // bit 0 UVA, bit 1 UVB, bit 2 UVC, bit 3 UVV
    int triggerMode = 0;  // 0 manual, 1 auto
    int triggerBand = 0;  // 0 UVA, 1 UVB, 2 UVC, 3 UVV
    int triggerPower = 0; // µW/cm², 16 bits
    int smoothing = 0;    // 0 off, 1 50 Hz, 2 60 Hz
    int standard = 0;     // 0 enterprise standard, 1 national standard
    int powerUnit = 0;    // 0 µW/cm², 1 mW/cm², 2 W/m²
};

// Results 1, -1, -2, -3, -4, -5 (error reply C7 08).
ReplyStatus readSingleBandConfiguration(SingleBandConfiguration &config,
                                        FrameExchange *exchange = nullptr);
// Each field contributes its low byte. Results 1, -1, -2, -3, -5 (error reply C7 08).
ReplyStatus writeSingleBandConfiguration(const SingleBandConfiguration &config,
                                         FrameExchange *exchange = nullptr);
ReplyStatus writeSingleBandConfiguration(int triggerMode, int triggerPower, int smoothing,
                                         int spareByte, FrameExchange *exchange = nullptr);

// Results 1, -1, -2, -3, -4, -5 (error reply C1 02).
ReplyStatus readFourBandConfiguration(FourBandConfiguration &config,
                                      FrameExchange *exchange = nullptr);
// triggerPower contributes its low 16 bits, the other fields their low byte.
// Results 1, -1, -2, -3, -5 (error reply 71 00).
ReplyStatus writeFourBandConfiguration(const FourBandConfiguration &config,
                                       FrameExchange *exchange = nullptr);
ReplyStatus writeFourBandConfiguration(int bandMask, int triggerMode, int triggerBand,
                                       int triggerPower, int smoothing, int standard, int powerUnit,
                                       FrameExchange *exchange = nullptr);

// Language word of the four-band model: 0 Chinese, 1 English (only the low byte is read).
// Results 1, -1, -2, -3, -4, -5 (error reply C1 02).
ReplyStatus readLanguage(int &language, FrameExchange *exchange = nullptr);
// The low 16 bits go out. Results 1, -1, -2, -3, -5 (error reply 71 2A).
ReplyStatus writeLanguage(int language, FrameExchange *exchange = nullptr);
