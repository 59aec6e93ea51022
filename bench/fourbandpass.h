#pragma once

#include "measurementsnapshot.h"

#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <vector>

// The measurement the curve and report benchmarks open: a four-band instrument (profile 6,
// mW/cm²) passing under a row of lamps, each band a curve of samplesPerCurve samples, with a
// temperature curve of the same length.
namespace FourBandPass {

constexpr int samplesPerCurve = 35000;

// One band's samples (unsigned 32-bit μW/cm², little-endian): a few peaks of different heights.
inline QByteArray bandSamples(int band)
{
    QByteArray samples;
    samples.reserve(samplesPerCurve * 4);
    for (int i = 0; i < samplesPerCurve; ++i) {
        double value = 0;
        for (int lamp = 0; lamp < 4; ++lamp) {
            const double centre = samplesPerCurve * (lamp + 1) / 5.0;
            const double width = samplesPerCurve / 40.0;
            value += (1000 + 400 * lamp + 300 * band) * qExp(-qPow((i - centre) / width, 2));
        }
        // Sensor noise of about 1 % of the highest peak, so that no two neighbours are alike.
        const quint32 raw = quint32(value * 100 + (i * 7919 % 2003));
        for (int b = 0; b < 4; ++b)
            samples.append(char((raw >> (8 * b)) & 0xff));
    }
    return samples;
}

inline MeasurementSnapshot snapshot()
{
    MeasurementSnapshot snap;
    snap.uiIndex = 6;
    snap.unitId = 1;
    snap.uvaSamples = bandSamples(0);
    snap.uvbSamples = bandSamples(1);
    snap.uvcSamples = bandSamples(2);
    snap.uvvSamples = bandSamples(3);
    for (int i = 0; i < samplesPerCurve; ++i) {
        const qint16 tenths = qint16(200 + i / 100);
        snap.temperatureSamples.append(char(tenths & 0xff)).append(char((tenths >> 8) & 0xff));
    }
    return snap;
}

// Prints one line of figures: the runs' median, mean and maximum in milliseconds.
inline void printFigures(const char *what, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("%-44s runs %3zu  median %7.2f ms  mean %7.2f ms  max %7.2f ms\n", what, ms.size(),
                ms[ms.size() / 2], sum / double(ms.size()), ms.back());
}

} // namespace FourBandPass
