#pragma once

#include "instrumentinfo.h"
#include "measurementrecord.h"
#include "measurementsnapshot.h"
#include "summarytexts.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct FourBandSummary;
struct SingleBandSummary;

// One downloaded measurement as uvmeter hands it out: the instrument, the summary texts as the
// measurement page shows them for the profile and unit, and the curves the page downloads.
// Plain value; any thread.
struct DownloadResult
{
    // A row of the page's result fields: one channel's energy and peak power with their units.
    struct Channel
    {
        QString name; // "UV" for the single channel, else the band
        QString energy;
        QString energyUnit;
        QString peakPower;
        QString peakPowerUnit;
    };

    // How a curve's raw samples read: sample × scale in unit.
    struct CurveFormat
    {
        QString name;
        QString quantity; // "power" or "temperature"
        QString unit;
        double scale = 1.0;
    };

    InstrumentInfo instrument;
    QDateTime downloadedAt;
    int uiIndex = 0;
    bool oneDecimal = false;
    bool temperatureShown = true;
    // The four-band page's unit id and measured bands (profile 6; the others ignore them).
    int unitId = 1;
    int bandMask = 0x0F;

    // The summary as read: valid when no value the profile uses carries its no-value marker
    // (else every text is "----").
    bool summaryValid = true;
    SummaryTexts summary;
    MeasurementRecord record;

    // Formats a summary as the page does for this result's profile, flags and unit.
    void setSummary(const SingleBandSummary &summary);
    void setSummary(const FourBandSummary &summary);

    // The result rows the page shows: the single channel, UVA (profiles 4 and 5) or each
    // measured band (profile 6).
    QList<Channel> channels() const;
    static QString temperatureUnit();
    static QString timeUnit();

    // The curves that hold samples, in download order.
    QList<MeasurementRecord::Curve> curves() const;
    CurveFormat curveFormat(MeasurementRecord::Curve curve) const;
    // The raw samples of a curve, decoded from the stream bytes.
    QList<qint64> samples(MeasurementRecord::Curve curve) const;

    // The page state the sheet layout reads.
    MeasurementSnapshot snapshot() const;
};
