/*
 * Downloads a measurement's curves one stream at a time over an ObservingExchange. download asks
 * DownloadController for the chain of curves and calls downloadStream for each, sharing one
 * Progress value; each stream resets its bytes count and complete flag. downloadStream clears the
 * record's receive buffer and the curve's samples, sends the stream request, then loops reading
 * bursts into the buffer. It scans the buffer for the stream's end only when a read brings
 * nothing, and checks the overall and stall time-outs after every read. Because each stream starts
 * by clearing the shared receiveBuffer, streams run strictly one after another.
 */
#include "curvedownloader.h"

#include "curvestream.h"
#include "downloadcontroller.h"
#include "observingexchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using Curve = MeasurementRecord::Curve;

namespace {

// Messages reuse the measurement page's translation context, so they read like the page's own
// texts.
QString translated(const char *text)
{
    return QCoreApplication::translate("ProducePage", text);
}

// Milliseconds as seconds with up to four significant digits; for example, 180000 gives "180" and
// 15000 gives "15".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 4);
}

} // namespace

CurveDownloader::CurveDownloader(ObservingExchange &exchange) : m_exchange(exchange) {}

// Follows DownloadController's successor chain from the first curve. The CurveCount cap ends the
// loop even if the controller never returns nothing, so the list never holds more entries than
// there are curve kinds.
QList<Curve> CurveDownloader::chain(int uiIndex, int bandMask, bool temperatureShown)
{
    QList<Curve> curves;
    std::optional<Curve> curve =
        DownloadController::firstCurve(uiIndex, bandMask, temperatureShown);
    while (curve && curves.size() < MeasurementRecord::CurveCount) {
        curves.append(*curve);
        curve = DownloadController::nextCurve(*curve, uiIndex, bandMask, temperatureShown);
    }
    return curves;
}

// Temperature and the CurveCount sentinel both fall through to "temperature", so every enum value
// gets a name.
QString CurveDownloader::curveName(Curve curve)
{
    switch (curve) {
    case MeasurementRecord::Power:
        return QStringLiteral("UV");
    case MeasurementRecord::UVA:
        return QStringLiteral("UVA");
    case MeasurementRecord::UVB:
        return QStringLiteral("UVB");
    case MeasurementRecord::UVC:
        return QStringLiteral("UVC");
    case MeasurementRecord::UVV:
        return QStringLiteral("UVV");
    case MeasurementRecord::Temperature:
    case MeasurementRecord::CurveCount:
        break;
    }
    return QStringLiteral("temperature");
}

// index counts from 1 up to count across the chain. The first failing stream is returned at once,
// and the samples of earlier curves stay in record.
MaybeFailure CurveDownloader::download(int uiIndex, int bandMask, bool temperatureShown,
                                       MeasurementRecord &record, const ProgressFunction &progress)
{
    const QList<Curve> curves = chain(uiIndex, bandMask, temperatureShown);
    Progress state;
    state.count = int(curves.size());
    for (const Curve curve : curves) {
        ++state.index;
        state.curve = curve;
        state.bytes = 0;
        state.complete = false;
        if (MaybeFailure failure = downloadStream(curve, uiIndex, record, state, progress))
            return failure;
    }
    return std::nullopt;
}

MaybeFailure CurveDownloader::downloadStream(Curve curve, int uiIndex, MeasurementRecord &record,
                                             Progress &state, const ProgressFunction &progress)
{
    const QString name = curveName(curve);
    // Both buffers are cleared first so that bytes from an earlier stream can neither confuse the
    // scan nor mix into this curve's samples.
    record.receiveBuffer.clear();
    record.samples(curve).clear();
    const CurveStream stream = DownloadController::streamFor(curve, uiIndex);
    // A failed request is blamed on unplugging only when the exchange reports the instrument gone;
    // otherwise it counts as a communication failure.
    if (requestCurveStream(stream, &m_exchange) != ReplyOk) {
        if (m_exchange.instrumentGone())
            return Failure{
                ExitStatus::NoInstrument,
                QStringLiteral("the instrument was unplugged before the %1 curve").arg(name)};
        return Failure{
            ExitStatus::Communication,
            QStringLiteral("the %1 curve request could not be sent to the instrument").arg(name)};
    }
    // This first report, with zero bytes, tells the caller that the stream has been requested.
    if (progress)
        progress(state);

    const quint8 code = curveStreamCode(stream);
    const int expected = curveStreamExpectedSize(stream);
    QElapsedTimer age;
    age.start();
    qint64 lastArrival = 0;
    // -1 matches no buffer size, so the first silent read always scans, even while the buffer is
    // still empty.
    qsizetype scannedSize = -1;
    for (;;) {
        QByteArray chunk;
        // One burst: whatever arrives until the instrument falls silent for a moment.
        const int received = m_exchange.readFrame(chunk, 0, expected, false);
        if (received > 0) {
            record.receiveBuffer.append(chunk);
            // The time of the latest chunk, kept for the stall check below.
            lastArrival = age.elapsed();
            state.bytes = record.receiveBuffer.size();
            if (progress)
                progress(state);
        } else {
            if (m_exchange.instrumentGone())
                return Failure{
                    ExitStatus::NoInstrument,
                    QStringLiteral("the instrument was unplugged during the %1 curve").arg(name)};
            // The buffer stopped growing: now it is worth looking for the end of the stream.
            if (record.receiveBuffer.size() != scannedSize) {
                scannedSize = record.receiveBuffer.size();
                QByteArray samples;
                const CurveStreamState scan =
                    extractCurveStream(record.receiveBuffer, code, samples);
                // On failure the partial buffer is dropped, and the page's own failure text is
                // reported with the curve's name.
                if (scan == CurveStreamState::Failed) {
                    record.receiveBuffer.clear();
                    return Failure{ExitStatus::InstrumentError,
                                   QStringLiteral("%1 (the instrument could not send the %2 "
                                                  "curve)")
                                       .arg(translated("Read curve data fail!"), name)};
                }
                // Only a complete scan moves the extracted samples into the curve; an incomplete
                // scan keeps waiting for more bursts.
                if (scan == CurveStreamState::Complete) {
                    record.samples(curve).append(samples);
                    record.receiveBuffer.clear();
                    state.complete = true;
                    if (progress)
                        progress(state);
                    return std::nullopt;
                }
            }
        }
        // Both limits count from just after the request. With the defaults, a stream that keeps
        // trickling data fails after 180 s. One that is silent for 15 s after its last chunk, or
        // after the request when nothing came, fails sooner.
        const qint64 elapsed = age.elapsed();
        if (elapsed >= streamTimeoutMs)
            return Failure{ExitStatus::TimedOut,
                           QStringLiteral("%1 (the %2 curve took longer than %3 s)")
                               .arg(translated("Get data timeout, please get again."), name,
                                    seconds(streamTimeoutMs))};
        if (elapsed - lastArrival >= stallTimeoutMs)
            return Failure{ExitStatus::TimedOut,
                           QStringLiteral("%1 (the %2 curve stalled: nothing arrived for %3 s)")
                               .arg(translated("Get data timeout, please get again."), name,
                                    seconds(stallTimeoutMs))};
    }
}
