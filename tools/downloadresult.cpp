/*
 * Formats a downloaded measurement for output. A single-band summary always goes through
 * SummaryTexts the same way; a four-band summary is formatted as all bands for profile 6 and as
 * UVA only otherwise. channels, curveFormat and samples read the stored summary and record,
 * choosing units by profile and curve kind. snapshot copies the sample arrays, together with the
 * page flags, into a MeasurementSnapshot.
 */
#include "downloadresult.h"

#include "curvedownloader.h"
#include "curvestream.h"
#include "measurementcommands.h"
#include "pageprofile.h"

using Curve = MeasurementRecord::Curve;

namespace {

// Indexed by band bit: bit n of bandMask names bandNames[n].
const QString bandNames[4] = {QStringLiteral("UVA"), QStringLiteral("UVB"), QStringLiteral("UVC"),
                              QStringLiteral("UVV")};

// Energy and power units of the four-band page per unit id; the micro sign throughout.
const QString energyUnits[3] = {QStringLiteral("\u00B5J/cm\u00B2"), QStringLiteral("mJ/cm\u00B2"),
                                QStringLiteral("J/m\u00B2")};
// Index 1 is what the single-channel and UVA pages use; index 0 is the unit of the band curves'
// samples.
const QString powerUnits[3] = {QStringLiteral("\u00B5W/cm\u00B2"), QStringLiteral("mW/cm\u00B2"),
                               QStringLiteral("W/m\u00B2")};

} // namespace

void DownloadResult::setSummary(const SingleBandSummary &s)
{
    summaryValid = SummaryTexts::isValid(s);
    summary = SummaryTexts::singleBand(s, oneDecimal);
}

void DownloadResult::setSummary(const FourBandSummary &s)
{
    // Profile 6 shows every band in the chosen unit; the other four-band profiles show only UVA,
    // formatted according to the profile.
    if (uiIndex == 6) {
        summaryValid = SummaryTexts::isAllValid(s);
        summary = SummaryTexts::allBands(s, unitId);
    } else {
        summaryValid = SummaryTexts::isUvaValid(s);
        summary = SummaryTexts::uvaBand(s, uiIndex);
    }
}

QList<DownloadResult::Channel> DownloadResult::channels() const
{
    // The single-channel and UVA-only pages show mJ/cm² and mW/cm² (the UVA values are
    // divided down from µJ/cm² and µW/cm²).
    if (uiIndex != 6)
        return {Channel{PageProfile::isFourBand(uiIndex) ? bandNames[0] : QStringLiteral("UV"),
                        summary.energy[0], energyUnits[1], summary.peakPower[0], powerUnits[1]}};
    QList<Channel> rows;
    // An out-of-range unit id is clamped, so 5 reads as 2 (W/m²) and -1 as 0.
    const int unit = qBound(0, unitId, 2);
    // Rows follow band order, not the order the bands were chosen; mask 0x05 gives UVA, then UVC.
    for (int band = 0; band < 4; ++band)
        if (bandMask & (1 << band))
            rows.append(Channel{bandNames[band], summary.energy[band], energyUnits[unit],
                                summary.peakPower[band], powerUnits[unit]});
    return rows;
}

QString DownloadResult::temperatureUnit()
{
    return QStringLiteral("\u2103");
}

QString DownloadResult::timeUnit()
{
    return QStringLiteral("s");
}

QList<Curve> DownloadResult::curves() const
{
    QList<Curve> list;
    // Walks the enum from Power up to the sentinel, so curves come out in enum order and empty
    // ones are left out.
    for (int curve = MeasurementRecord::Power; curve < MeasurementRecord::CurveCount; ++curve)
        if (!record.samples(Curve(curve)).isEmpty())
            list.append(Curve(curve));
    return list;
}

DownloadResult::CurveFormat DownloadResult::curveFormat(Curve curve) const
{
    CurveFormat format;
    format.name = CurveDownloader::curveName(curve);
    switch (curve) {
    case MeasurementRecord::Power:
        format.quantity = QStringLiteral("power");
        format.unit = powerUnits[1];
        // Power samples are scaled by 0.1 when the one-decimal flag is set, so 123 reads 12.3
        // mW/cm². Temperature is always in tenths of a degree, so 253 reads 25.3 ℃.
        format.scale = oneDecimal ? 0.1 : 1.0;
        break;
    case MeasurementRecord::Temperature:
    case MeasurementRecord::CurveCount:
        format.quantity = QStringLiteral("temperature");
        format.unit = temperatureUnit();
        format.scale = 0.1;
        break;
    // Band curves keep scale 1.0, in µW/cm².
    default:
        format.quantity = QStringLiteral("power");
        format.unit = powerUnits[0];
        break;
    }
    return format;
}

QList<qint64> DownloadResult::samples(Curve curve) const
{
    const QByteArray &bytes = record.samples(curve);
    QList<qint64> values;
    // Sample width depends on the curve: unsigned 16-bit for single-channel power, signed 16-bit
    // for temperature so negative readings survive, and unsigned 32-bit for the bands. Every width
    // widens into qint64 without loss.
    switch (curve) {
    case MeasurementRecord::Power:
        for (const quint16 v : decodeUInt16Samples(bytes))
            values.append(v);
        break;
    case MeasurementRecord::Temperature:
    case MeasurementRecord::CurveCount:
        for (const qint16 v : decodeInt16Samples(bytes))
            values.append(v);
        break;
    default:
        for (const quint32 v : decodeUInt32Samples(bytes))
            values.append(v);
        break;
    }
    return values;
}

MeasurementSnapshot DownloadResult::snapshot() const
{
    MeasurementSnapshot snap;
    snap.uiIndex = uiIndex;
    snap.temperatureShown = temperatureShown;
    snap.oneDecimal = oneDecimal;
    snap.unitId = unitId;
    snap.powerSamples = record.powerSamples;
    snap.uvaSamples = record.uvaSamples;
    snap.uvbSamples = record.uvbSamples;
    snap.uvcSamples = record.uvcSamples;
    snap.uvvSamples = record.uvvSamples;
    snap.temperatureSamples = record.temperatureSamples;
    return snap;
}
