#pragma once

#include <QByteArray>

// The last measurement as the page keeps it: the six sample arrays, each the concatenated stream
// payloads of one curve (little-endian; the power array unsigned 16-bit, the band arrays unsigned
// 32-bit μW/cm², the temperature array signed 16-bit tenths of °C), and the receive buffer of
// the stream being downloaded. Owned by the page; GUI thread only.
struct MeasurementRecord
{
    // The curves, in the order of the download streams.
    enum Curve
    {
        Power,
        UVA,
        UVB,
        UVC,
        UVV,
        Temperature,
        CurveCount
    };

    QByteArray powerSamples;
    QByteArray uvaSamples;
    QByteArray uvbSamples;
    QByteArray uvcSamples;
    QByteArray uvvSamples;
    QByteArray temperatureSamples;
    QByteArray receiveBuffer;

    QByteArray &samples(Curve curve);
    const QByteArray &samples(Curve curve) const;

    // Empties the six sample arrays and the receive buffer.
    void clear();
    // True when the single-channel array or any band array holds bytes.
    bool hasPowerData() const;
};
