#pragma once

#include <QCoreApplication>

#include "measurementrecord.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

enum class CurveStream;

class MyThread;
class ProducePage;
class ProducePageForm;
class QThread;

// The download of a measurement: the summary, then the chain of curve streams collected by the
// reader thread (MyThread) while one 100 ms timer per stream shows progress, finds the end of the
// stream and starts the next one. Holds the gate of the reader whenever no stream is being
// collected. Owned by the page, which forwards its slots here; GUI thread only.
class DownloadController
{
    // Texts are translated in the page's context.
    Q_DECLARE_TR_FUNCTIONS(ProducePage)

public:
    DownloadController(ProducePage *page, ProducePageForm *form, MeasurementRecord *record);
    ~DownloadController();
    DownloadController(const DownloadController &) = delete;
    DownloadController &operator=(const DownloadController &) = delete;

    // Set while a stream chain runs (from the first request to the end of the finish pause).
    bool gettingData = false;
    // The current stream's end frame was found.
    bool streamComplete = false;
    // Receive buffer size seen at the previous tick.
    int lastBufferSize = 0;
    // A stream older than this has timed out.
    int streamTimeoutMs = 180000;
    // The pause before a finished or failed download puts its progress widgets away.
    int finishPauseMs = 1000;

    // The 100 ms timer of each stream; the page connects their timeouts to its progress slots.
    QTimer *timer(MeasurementRecord::Curve curve) { return &m_timers[curve]; }

    // Starts the reader thread for a newly opened link, holding its gate.
    void openThread();
    // Ends a running download at once and stops the reader thread (the link is about to close).
    void closeThread();

    // "Get Data" after the page's guards: clears the record, reads and shows the summary, then
    // requests the first stream of the chain.
    void getData();
    // Requests one curve stream and lets the reader collect it.
    void requestStream(MeasurementRecord::Curve curve);
    // One progress tick of a stream.
    void tick(MeasurementRecord::Curve curve);

    // The chain of streams as pure rules (any thread), for the page and for tools that download
    // without it; bandMask holds the checked measure bands (bit 0 UVA .. bit 3 UVV).

    // The stream request that fills curve on a page of this profile.
    static CurveStream streamFor(MeasurementRecord::Curve curve, int uiIndex);
    // The first stream after the summary; nothing when there is none to download.
    static std::optional<MeasurementRecord::Curve> firstCurve(int uiIndex, int bandMask,
                                                              bool temperatureShown);
    // The stream that follows a completed one; nothing when the download is finished.
    static std::optional<MeasurementRecord::Curve>
    nextCurve(MeasurementRecord::Curve completed, int uiIndex, int bandMask, bool temperatureShown);

    MyThread *worker() const { return m_worker; }
    QThread *readerThread() const { return m_thread; }
    bool holdsGate() const { return m_gateHeld; }

private:
    void readSingleBandPath();
    void readFourBandPath();
    void showProgressWidgets();
    void hideProgressWidgets();
    void takeGate();
    // Runs then with the gate held: at once when it is free, else as soon as the reader lets
    // go of it, without blocking the GUI thread in between.
    void whenGateTaken(std::function<void()> then);
    void retryGate();
    void releaseGate();
    void requestNextAfter(MeasurementRecord::Curve completed);
    // Requests curve, or finishes the download when there is none.
    void requestOrFinish(std::optional<MeasurementRecord::Curve> curve);
    void streamFailed(MeasurementRecord::Curve curve);
    void finish();
    void endPause();
    void abort();
    QString runningText() const;
    QString timedOutText() const;
    QString completeText() const;

    ProducePage *m_page;
    ProducePageForm *m_form;
    MeasurementRecord *m_record;
    QTimer m_timers[MeasurementRecord::CurveCount];
    QElapsedTimer m_clocks[MeasurementRecord::CurveCount];
    // The non-blocking pause at the end of a download.
    QTimer m_pause;
    // Retries the gate while the reader holds it; m_afterGate is what runs once it is taken.
    QTimer m_gateRetry;
    std::function<void()> m_afterGate;
    QThread *m_thread = nullptr;
    MyThread *m_worker = nullptr;
    // Whether the GUI thread holds the worker's gate (a mutex has no owner query).
    bool m_gateHeld = false;
    // Bumped whenever a download ends early, so work resumed after a modal box can tell that the
    // download it belonged to is gone.
    quint64 m_generation = 0;
};
