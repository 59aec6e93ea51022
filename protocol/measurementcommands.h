#pragma once

#include "replystatus.h"

#include <QtGlobal>

#include <array>

class FrameExchange;

// The summary of the last measurement. The commands run on the GUI thread; each writes its
// request through exchange (the registered FrameExchange::current() when null). The output is
// written only when the result is ReplyOk. Results 1, -1, -2, -3, -4 (these blocks have no
// error reply); no command raises a notice.

// A field the instrument could not measure carries a marker: 0x80000000 for an energy, 0x8000
// for a 16-bit field (for the temperature its raw pattern, -32768 once sign-extended) and for a
// four-band peak power.
constexpr quint32 NoValueEnergy = 0x80000000u;
constexpr int NoValueWord = 0x8000;
constexpr int NoValueTemperature = -32768;

// Block 0x70 of the single-channel model.
struct SingleBandSummary
{
    int maxTemperature = 0; // tenths of °C, signed
    int duration = 0;       // tenths of a second
    int peakPower = 0;      // mW/cm², whole units or tenths depending on the profile
    quint32 energy = 0;     // mJ/cm², same scaling as peakPower

    // Any field carries its no-value marker: the summary is shown as "----".
    bool hasNoValueMarker() const;
};

// Block 0x4000 of the four-band model; the arrays are indexed UVA, UVB, UVC, UVV.
struct FourBandSummary
{
    int maxTemperature = 0;             // tenths of °C, signed
    int duration = 0;                   // tenths of a second
    std::array<quint32, 4> peakPower{}; // µW/cm²
    std::array<quint32, 4> energy{};    // µJ/cm²

    bool hasNoValueMarker() const;
};

ReplyStatus readSingleBandSummary(SingleBandSummary &summary, FrameExchange *exchange = nullptr);
ReplyStatus readFourBandSummary(FourBandSummary &summary, FrameExchange *exchange = nullptr);
