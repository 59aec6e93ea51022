#pragma once

#include "failure.h"
#include "measurementrecord.h"

#include <QList>
#include <QString>

#include <functional>

class ObservingExchange;

// Downloads the curves of a measurement the way the measurement page's chain does (the same
// streams in the same order, the same stream scan and extraction), on one thread and without a
// window: after each request it reads the instrument's bursts into a receive buffer and scans
// the buffer whenever a read brings nothing new. A stream fails when the instrument sends its
// failure bytes, when it is older than the stream time-out, when nothing has arrived for the
// stall time-out, or when the instrument goes away.
//
// Single-threaded; the exchange must outlive the downloader.
class CurveDownloader
{
public:
    struct Progress
    {
        MeasurementRecord::Curve curve = MeasurementRecord::Power;
        // Position of the stream in the chain (from 1) and the chain's length.
        int index = 0;
        int count = 0;
        // Bytes received for this stream so far.
        qint64 bytes = 0;
        bool complete = false;
    };
    using ProgressFunction = std::function<void(const Progress &)>;

    explicit CurveDownloader(ObservingExchange &exchange);

    // How long a stream may take, and how long it may send nothing, before it counts as failed.
    int streamTimeoutMs = 180000;
    int stallTimeoutMs = 15000;

    // The curves the page downloads after the summary, in order. bandMask holds the measured
    // bands (bit 0 UVA .. bit 3 UVV).
    static QList<MeasurementRecord::Curve> chain(int uiIndex, int bandMask, bool temperatureShown);
    // "UV" (single channel), "UVA" .. "UVV", "temperature".
    static QString curveName(MeasurementRecord::Curve curve);

    // Downloads every curve of the chain into record, reporting progress (optional) at every
    // burst. Stops at the first failure; the curves completed before it stay in record.
    MaybeFailure download(int uiIndex, int bandMask, bool temperatureShown,
                          MeasurementRecord &record, const ProgressFunction &progress = {});

private:
    MaybeFailure downloadStream(MeasurementRecord::Curve curve, int uiIndex,
                                MeasurementRecord &record, Progress &state,
                                const ProgressFunction &progress);

    ObservingExchange &m_exchange;
};
