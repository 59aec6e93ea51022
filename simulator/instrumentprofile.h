#pragma once

#include <QString>
#include <QtGlobal>

// One simulated instrument model: which family it belongs to, how it scales its single-channel
// values, and the meter number the shipped device table maps to its page profile. The table
// holds one model per page profile 0 to 6 (meter numbers 2100 to 2106) and must agree with
// packaging/meterno, which a test checks.
//
// Plain value type; the table is immutable. Any thread.
struct InstrumentProfile
{
    enum class Family
    {
        // One UV channel: a 4-byte configuration block, 16-bit power samples.
        SingleChannel,
        // Bands UVA, UVB, UVC, UVV: an 8-byte configuration block, a language block,
        // 32-bit power samples in µW/cm².
        FourBand,
    };

    int index = 0;
    quint32 meterNumber = 0;
    QString model;
    Family family = Family::SingleChannel;
    // Single-channel models that keep power in tenths of mW/cm² (and energy in tenths of
    // mJ/cm²); the others keep whole units. Four-band models always use µW/cm² and µJ/cm².
    bool tenths = false;
    // Bands this model measures out of the box (bit 0 UVA .. bit 3 UVV).
    quint8 defaultBandMask = 0x01;
    // Firmware version as the instrument reports it (tenths for single-channel models,
    // hundredths for four-band models).
    quint16 firmwareVersion = 0;
    // Models with a production-information block instead of the key-information registers:
    // they answer the key-information read with an error reply.
    bool keyInformationUnsupported = false;

    static constexpr int count = 7;
    // The model of page profile index (0..6); index is clamped into range.
    static const InstrumentProfile &forIndex(int index);
    bool isFourBand() const { return family == Family::FourBand; }
};
