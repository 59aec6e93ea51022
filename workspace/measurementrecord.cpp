/*
 * Maps each curve to its sample array and clears or tests the arrays as a group; clear() walks the
 * Curve indices through samples() rather than naming each array.
 */
#include "measurementrecord.h"

QByteArray &MeasurementRecord::samples(Curve curve)
{
    switch (curve) {
    case UVA:
        return uvaSamples;
    case UVB:
        return uvbSamples;
    case UVC:
        return uvcSamples;
    case UVV:
        return uvvSamples;
    case Temperature:
        return temperatureSamples;
    case Power:
    case CurveCount:
        break;
    }
    // Power and the CurveCount sentinel both end here, so any Curve value still yields a valid
    // reference.
    return powerSamples;
}

const QByteArray &MeasurementRecord::samples(Curve curve) const
{
    // The const overload reuses the non-const switch; the cast only picks the array and nothing is
    // written through it.
    return const_cast<MeasurementRecord *>(this)->samples(curve);
}

void MeasurementRecord::clear()
{
    for (int c = 0; c < CurveCount; ++c)
        samples(Curve(c)).clear();
    receiveBuffer.clear();
}

bool MeasurementRecord::hasPowerData() const
{
    return !powerSamples.isEmpty() || !uvaSamples.isEmpty() || !uvbSamples.isEmpty() ||
           !uvcSamples.isEmpty() || !uvvSamples.isEmpty();
}
