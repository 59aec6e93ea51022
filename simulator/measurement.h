#pragma once

#include "instrumentprofile.h"

#include <QVector>
#include <QtGlobal>

// The one measurement an instrument holds: its power curves and its temperature curve, and
// the summary values derived from them, so that the summary always agrees with the curves
// (peak = the curve's maximum, energy = the curve integrated over the sample interval,
// maximum temperature = the temperature curve's maximum, duration = samples × interval).
//
// Units are the instrument's own: single-channel power in mW/cm² or tenths (see
// InstrumentProfile::tenths) in power[0]; four-band power in µW/cm² in power[0..3] (UVA, UVB,
// UVC, UVV); temperature in tenths of a degree Celsius. All power curves of one measurement
// have the same length.
//
// Plain value type. Any thread.
struct Measurement
{
    static constexpr int bandCount = 4;
    // One power sample every 10 ms; the temperature is sampled once per 16 power samples.
    static constexpr int sampleIntervalMs = 10;
    static constexpr int temperatureDecimation = 16;

    QVector<quint32> power[bandCount];
    QVector<qint16> temperature;

    // A pass under a row of lamps with samples power samples per curve (clamped to 0..
    // maxSamples), shaped by seed: a few lamp peaks of different heights per band, a slowly
    // rising temperature. Bands outside bandMask read zero (the instrument did not measure
    // them). Single-channel models fill power[0] only.
    static Measurement pass(const InstrumentProfile &profile, int samples, quint32 seed,
                            quint8 bandMask);

    // The longest power curve a stream of this family can carry.
    static int maxSamples(InstrumentProfile::Family family);
    // The temperature samples that go with samples power samples.
    static int temperatureSamplesFor(int samples);

    int sampleCount() const { return int(power[0].size()); }
    // 0 for an empty curve.
    qint16 maxTemperature() const;
    // Tenths of a second, saturated at 0xFFFF.
    quint16 durationTenths() const;
    quint32 peak(int band) const;
    // Sum of the samples × interval, in the power unit × seconds (mJ/cm², tenths of mJ/cm² or
    // µJ/cm²), rounded to the nearest unit and saturated at 0xFFFFFFFF.
    quint32 energy(int band) const;
};
