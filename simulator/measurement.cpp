#include "measurement.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Bytes of curve a stream may carry at most: the download's progress scale (142090 bytes of
// power stream, 8890 of temperature stream) less one end frame and the 10 framing bytes of
// each full frame of 1100 payload bytes.
constexpr int maxPowerPayload = 128 * 1100;
constexpr int maxTemperaturePayload = 8 * 1100;

struct Lamp
{
    double centre;   // in samples
    double width;    // standard deviation of the beam, in samples
    double strength; // 0..1 relative to the strongest lamp
};

// A lamp's beam: a focused core and the wider skirt its reflector scatters.
double beam(const Lamp &lamp, double x)
{
    const double u = (x - lamp.centre) / lamp.width;
    const double v = u / 3.0;
    return lamp.strength * (0.86 * std::exp(-0.5 * u * u) + 0.14 * std::exp(-0.5 * v * v));
}

double noise(QRandomGenerator &rng)
{
    // Sum of three uniforms: a cheap bell-shaped noise in -1.5..1.5.
    return rng.generateDouble() + rng.generateDouble() + rng.generateDouble() - 1.5;
}

} // namespace

int Measurement::maxSamples(InstrumentProfile::Family family)
{
    const int bytesPerSample = family == InstrumentProfile::Family::FourBand ? 4 : 2;
    const int byPower = maxPowerPayload / bytesPerSample;
    const int byTemperature = maxTemperaturePayload / 2 * temperatureDecimation;
    return std::min(byPower, byTemperature);
}

int Measurement::temperatureSamplesFor(int samples)
{
    return samples <= 0 ? 0 : (samples + temperatureDecimation - 1) / temperatureDecimation;
}

Measurement Measurement::pass(const InstrumentProfile &profile, int samples, quint32 seed,
                              quint8 bandMask)
{
    Measurement m;
    const int n = qBound(0, samples, maxSamples(profile.family));
    QRandomGenerator rng(seed);

    // Three or four lamps spread over the middle of the pass, each with its own output.
    const int lampCount = 3 + int(rng.bounded(2));
    QVector<Lamp> lamps;
    const double first = 0.2 * n, last = 0.8 * n;
    const int strongest = int(rng.bounded(lampCount));
    for (int i = 0; i < lampCount; ++i) {
        const double slot = lampCount > 1 ? (last - first) / (lampCount - 1) : 0.0;
        const double jitter = (rng.generateDouble() - 0.5) * 0.06 * n;
        const double strength = i == strongest ? 1.0 : 0.55 + 0.4 * rng.generateDouble();
        lamps.append({first + i * slot + jitter,
                      std::max(1.0, n * (0.025 + 0.015 * rng.generateDouble())), strength});
    }

    const int bands = profile.isFourBand() ? bandCount : 1;
    // Peak irradiance of each band under the strongest lamp: four-band in µW/cm², single
    // channel in mW/cm² (times ten for models that count tenths).
    double peakOf[bandCount];
    if (profile.isFourBand()) {
        const double nominal[bandCount] = {1.2e6, 0.9e6, 0.2e6, 0.7e6};
        for (int b = 0; b < bandCount; ++b)
            peakOf[b] = nominal[b] * (0.85 + 0.3 * rng.generateDouble());
    } else {
        peakOf[0] = (1000.0 + 500.0 * rng.generateDouble()) * (profile.tenths ? 10.0 : 1.0);
    }

    for (int b = 0; b < bands; ++b) {
        QVector<quint32> &curve = m.power[b];
        curve.resize(n);
        const bool measured = !profile.isFourBand() || (bandMask & (1u << b));
        // Each band sees the lamps a little differently (their spectra differ).
        QVector<double> spectral;
        for (int i = 0; i < lampCount; ++i)
            spectral.append(0.9 + 0.2 * rng.generateDouble());
        for (int x = 0; x < n; ++x) {
            double value = 0.0;
            if (measured) {
                for (int i = 0; i < lampCount; ++i)
                    value += spectral[i] * beam(lamps[i], x);
                value = value * peakOf[b] + 0.004 * peakOf[b] * noise(rng);
            }
            curve[x] = quint32(std::max(0.0, std::round(value)));
        }
    }
    for (int b = bands; b < bandCount; ++b)
        m.power[b].resize(n);

    // The meter warms up slowly while it rides: partly with time, mostly with the UV it takes.
    const int nt = temperatureSamplesFor(n);
    m.temperature.resize(nt);
    QVector<double> dose(n + 1, 0.0);
    for (int x = 0; x < n; ++x) {
        double sum = 0.0;
        for (int i = 0; i < lampCount; ++i)
            sum += beam(lamps[i], x);
        dose[x + 1] = dose[x] + sum;
    }
    const double total = dose[n] > 0 ? dose[n] : 1.0;
    const double start = 240.0 + 30.0 * rng.generateDouble();
    const double rise = 150.0 + 100.0 * rng.generateDouble();
    for (int t = 0; t < nt; ++t) {
        const int x = std::min(n, t * temperatureDecimation);
        const double timeShare = n > 0 ? double(x) / n : 0.0;
        const double value =
            start + rise * (0.3 * timeShare + 0.7 * dose[x] / total) + 1.5 * noise(rng);
        m.temperature[t] = qint16(std::lround(value));
    }
    return m;
}

qint16 Measurement::maxTemperature() const
{
    if (temperature.isEmpty())
        return 0;
    return *std::max_element(temperature.cbegin(), temperature.cend());
}

quint16 Measurement::durationTenths() const
{
    const qint64 ms = qint64(sampleCount()) * sampleIntervalMs;
    return quint16(std::min<qint64>(0xFFFF, (ms + 50) / 100));
}

quint32 Measurement::peak(int band) const
{
    const QVector<quint32> &curve = power[qBound(0, band, bandCount - 1)];
    if (curve.isEmpty())
        return 0;
    return *std::max_element(curve.cbegin(), curve.cend());
}

quint32 Measurement::energy(int band) const
{
    quint64 sum = 0;
    for (quint32 sample : power[qBound(0, band, bandCount - 1)])
        sum += sample;
    const quint64 value = (sum * sampleIntervalMs + 500) / 1000;
    return quint32(std::min<quint64>(0xFFFFFFFFu, value));
}
