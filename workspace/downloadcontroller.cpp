/*
 * Downloads a measurement from the instrument: it reads the summary for the page's profile, fills
 * the summary fields, then requests the curve streams one at a time and polls the record's receive
 * buffer with one timer per curve until each stream completes, fails or times out. firstCurve and
 * nextCurve pick the order of curves from the profile index, the measured-band mask and whether
 * temperature is shown. The reader thread's worker owns a mutex used as a gate. The GUI thread
 * holds it while it talks to the instrument, releases it once a stream request is out, and takes
 * it back before using the received bytes. finish ends a download after a short pause. abort stops
 * every timer and bumps a generation counter, so a callback resumed after a modal box can tell
 * that its download is gone.
 */
#include "downloadcontroller.h"

#include "curvestream.h"
#include "frameexchange.h"
#include "measurementcommands.h"
#include "measurementformat.h"
#include "messagehelper.h"
#include "mythread.h"
#include "pageprofile.h"
#include "producepage.h"
#include "producepageform.h"
#include "summarytexts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>

using Curve = MeasurementRecord::Curve;

// Picks the stream requested for a curve. The temperature stream depends on whether the profile is
// four-band. Power, and the CurveCount value that is not a curve, fall through to the single-band
// power stream.
CurveStream DownloadController::streamFor(Curve curve, int uiIndex)
{
    switch (curve) {
    case MeasurementRecord::UVA:
        return CurveStream::UvaPower;
    case MeasurementRecord::UVB:
        return CurveStream::UvbPower;
    case MeasurementRecord::UVC:
        return CurveStream::UvcPower;
    case MeasurementRecord::UVV:
        return CurveStream::UvvPower;
    case MeasurementRecord::Temperature:
        return PageProfile::isFourBand(uiIndex) ? CurveStream::FourBandTemperature
                                                : CurveStream::SingleBandTemperature;
    case MeasurementRecord::Power:
    case MeasurementRecord::CurveCount:
        break;
    }
    return CurveStream::SingleBandPower;
}

namespace {

std::optional<Curve> temperatureIfShown(bool temperatureShown)
{
    if (temperatureShown)
        return MeasurementRecord::Temperature;
    return std::nullopt;
}

// The first measured band from band on, in the order UVA, UVB, UVC, UVV.
std::optional<Curve> measuredBandFrom(int band, int bandMask)
{
    // Example: band 1 with mask 0b1010 finds bit 1 set and returns UVA + 1, which is UVB. Band 2
    // with mask 0b0011 finds nothing and returns nullopt.
    for (; band < 4; ++band)
        if (bandMask & (1 << band))
            return Curve(MeasurementRecord::UVA + band);
    return std::nullopt;
}

} // namespace

// A single-band profile starts with Power and four-band profiles other than 6 start with UVA.
// Profile 6 starts with the first measured band. When nothing is left to download the result is
// nullopt, and the caller then finishes at once.
std::optional<Curve> DownloadController::firstCurve(int uiIndex, int bandMask,
                                                    bool temperatureShown)
{
    if (!PageProfile::isFourBand(uiIndex))
        return MeasurementRecord::Power;
    if (uiIndex != 6)
        return MeasurementRecord::UVA;
    // The panel keeps at least one band measured; without one only the temperature is left.
    if (const std::optional<Curve> band = measuredBandFrom(0, bandMask))
        return band;
    return temperatureIfShown(temperatureShown);
}

// Example for profile 6 with mask 0b1001 (UVA and UVV): after UVA, measuredBandFrom(1) returns
// UVV; after UVV comes Temperature if it is shown. A completed Temperature always ends the chain
// with nullopt.
std::optional<Curve> DownloadController::nextCurve(Curve completed, int uiIndex, int bandMask,
                                                   bool temperatureShown)
{
    switch (completed) {
    case MeasurementRecord::UVA:
    case MeasurementRecord::UVB:
    case MeasurementRecord::UVC:
        // Profile 6 goes on with the next measured band; 4 and 5 download UVA alone.
        if (uiIndex == 6) {
            if (const std::optional<Curve> band =
                    measuredBandFrom(completed - MeasurementRecord::UVA + 1, bandMask))
                return band;
        }
        return temperatureIfShown(temperatureShown);
    case MeasurementRecord::Power:
    case MeasurementRecord::UVV:
        return temperatureIfShown(temperatureShown);
    case MeasurementRecord::Temperature:
    case MeasurementRecord::CurveCount:
        break;
    }
    return std::nullopt;
}

DownloadController::DownloadController(ProducePage *page, ProducePageForm *form,
                                       MeasurementRecord *record)
    : m_page(page), m_form(form), m_record(record)
{
    // Each curve's poll runs every 100 ms. The pause is one-shot, and the gate is retried every 2
    // ms while the reader holds it.
    for (QTimer &timer : m_timers)
        timer.setInterval(100);
    m_pause.setSingleShot(true);
    QObject::connect(&m_pause, &QTimer::timeout, [this] { endPause(); });
    m_gateRetry.setInterval(2);
    QObject::connect(&m_gateRetry, &QTimer::timeout, [this] { retryGate(); });
}

DownloadController::~DownloadController()
{
    // Closing the thread also aborts any running download and releases the gate, so nothing refers
    // to the worker after it is deleted.
    closeThread();
}

QString DownloadController::runningText() const
{
    // The page's chineseUi flag picks the language of these status texts. They are shown in
    // label_readTime.
    return m_page->chineseUi ? QStringLiteral("正在获取数据，请等待……")
                             : QStringLiteral("Getting data, please wait\u2026\u2026");
}

QString DownloadController::timedOutText() const
{
    return m_page->chineseUi ? QStringLiteral("获取数据超时，请重新获取！")
                             : QStringLiteral("Get data timeout, please get again.");
}

QString DownloadController::completeText() const
{
    return m_page->chineseUi ? QStringLiteral("获取数据成功！")
                             : QStringLiteral("Get data success.");
}

// --- reader thread -----------------------------------------------------------------------------

void DownloadController::openThread()
{
    qDebug() << "openThreadSlot";
    // A second open replaces the running reader. The old thread is stopped and deleted first.
    if (m_thread)
        closeThread();
    m_thread = new QThread;
    m_worker = new MyThread;
    // The worker lives in another thread, so senddata reaches SaveData as a queued call on the GUI
    // thread.
    QObject::connect(m_worker, &MyThread::senddata, m_page, &ProducePage::SaveData);
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::started, m_worker, &MyThread::startThreadSlot);
    // The gate is taken before the reader starts, so it never reads before a stream request.
    takeGate();
    m_thread->start(QThread::InheritPriority);
    qDebug() << "mainWidget QThread::currentThreadId()==" << QThread::currentThreadId();
}

void DownloadController::closeThread()
{
    // The instrument is leaving: a download in progress cannot go on.
    abort();
    releaseGate();
    qDebug() << "closeThreadSlot";
    if (!m_thread && !m_worker)
        return;
    // The worker's stop and the thread's quit come before wait, so wait returns once the loop has
    // ended and the deletes below cannot race the reader.
    if (m_thread && m_thread->isRunning()) {
        m_worker->stop();
        m_thread->quit();
        m_thread->wait();
    }
    // Both are done with: the thread has finished (its pending deleteLater goes with it) and no
    // download refers to the worker's gate any more.
    delete m_thread;
    m_thread = nullptr;
    delete m_worker;
    m_worker = nullptr;
}

void DownloadController::takeGate()
{
    // Locking only when not already held keeps the GUI thread from locking the non-recursive mutex
    // twice.
    if (!m_worker || m_gateHeld)
        return;
    m_worker->mutex().lock();
    m_gateHeld = true;
}

void DownloadController::whenGateTaken(std::function<void()> then)
{
    // then runs at once when there is no worker (the gate is then marked not held), when the gate
    // is already held, or when tryLock succeeds. Only one callback can wait: a later one replaces
    // the one stored before it.
    if (!m_worker || m_gateHeld || m_worker->mutex().tryLock()) {
        m_gateHeld = m_worker != nullptr;
        then();
        return;
    }
    // The reader is inside a link read, which can wait for the instrument for a while; the GUI
    // thread keeps running and tries again shortly (the reader sleeps outside the gate).
    m_afterGate = std::move(then);
    m_gateRetry.start();
}

void DownloadController::retryGate()
{
    // Nothing pending or no worker left: the retries stop. While the lock is busy the timer keeps
    // running.
    if (!m_worker || !m_afterGate) {
        m_gateRetry.stop();
        return;
    }
    if (!m_worker->mutex().tryLock())
        return;
    m_gateHeld = true;
    m_gateRetry.stop();
    // The callback is moved out before it runs, so it can itself store a new pending callback
    // without that one being cleared.
    std::function<void()> then = std::move(m_afterGate);
    m_afterGate = nullptr;
    then();
}

void DownloadController::releaseGate()
{
    if (!m_worker || !m_gateHeld)
        return;
    m_gateHeld = false;
    m_worker->mutex().unlock();
}

// --- summary -----------------------------------------------------------------------------------

void DownloadController::getData()
{
    if (PageProfile::isFourBand(m_page->uiIndex))
        readFourBandPath();
    else
        readSingleBandPath();
}

void DownloadController::readSingleBandPath()
{
    ProducePageForm *f = m_form;
    for (QLineEdit *field : {f->lineEdit_UVEnergy, f->lineEdit_maxUVPower,
                             f->lineEdit_data1MaxTemperature, f->lineEdit_data1Time})
        field->clear();
    m_record->clear();

    SingleBandSummary summary;
    const int status = readSingleBandSummary(summary);
    // Statuses -1 to -4 are reported as a read error. Any other negative status ends the download
    // silently, with no stream requested.
    if (status >= -4 && status <= -1) {
        MessageHelper::information(m_page, tr("Warn"), tr("Read instrument Error!"));
        return;
    }
    if (status < 0)
        return;
    const SummaryTexts texts = SummaryTexts::singleBand(summary, m_page->oneDecimal);
    f->lineEdit_UVEnergy->setText(texts.energy[0]);
    f->lineEdit_maxUVPower->setText(texts.peakPower[0]);
    f->lineEdit_data1MaxTemperature->setText(texts.maxTemperature);
    f->lineEdit_data1Time->setText(texts.time);

    showProgressWidgets();
    // A single-band download asks for the Power stream. After it, nextCurve adds Temperature only
    // when the page shows it.
    requestStream(MeasurementRecord::Power);
}

void DownloadController::readFourBandPath()
{
    ProducePageForm *f = m_form;
    const int uiIndex = m_page->uiIndex;
    // Profile 6 fills a field per band. The other four-band profiles reuse the single-channel
    // fields and show UVA only.
    const bool allBands = uiIndex == 6;
    if (allBands) {
        for (QLineEdit *field :
             {f->lineEdit_UVAEnergy, f->lineEdit_UVAMaxPower, f->lineEdit_UVBEnergy,
              f->lineEdit_UVBMaxPower, f->lineEdit_UVCEnergy, f->lineEdit_UVCMaxPower,
              f->lineEdit_UVVEnergy, f->lineEdit_UVVMaxPower, f->lineEdit_data2MaxTemperature,
              f->lineEdit_data2Time})
            field->clear();
    } else {
        for (QLineEdit *field : {f->lineEdit_UVEnergy, f->lineEdit_maxUVPower,
                                 f->lineEdit_data1MaxTemperature, f->lineEdit_data1Time})
            field->clear();
    }
    m_record->clear();

    FourBandSummary summary;
    const int status = readFourBandSummary(summary);
    if (status >= -4 && status <= -1) {
        MessageHelper::information(m_page, tr("Warn"), tr("Read instrument Error!"));
        return;
    }
    if (status < 0)
        return;

    if (allBands) {
        const SummaryTexts texts = SummaryTexts::allBands(summary, m_page->unitId());
        QLineEdit *const energy[4] = {f->lineEdit_UVAEnergy, f->lineEdit_UVBEnergy,
                                      f->lineEdit_UVCEnergy, f->lineEdit_UVVEnergy};
        QLineEdit *const power[4] = {f->lineEdit_UVAMaxPower, f->lineEdit_UVBMaxPower,
                                     f->lineEdit_UVCMaxPower, f->lineEdit_UVVMaxPower};
        // With no unit chosen the band fields stay as they were cleared above.
        if (texts.bandsShown) {
            for (int band = 0; band < 4; ++band) {
                energy[band]->setText(texts.energy[band]);
                power[band]->setText(texts.peakPower[band]);
            }
        }
        f->lineEdit_data2MaxTemperature->setText(texts.maxTemperature);
        f->lineEdit_data2Time->setText(texts.time);
    } else {
        const SummaryTexts texts = SummaryTexts::uvaBand(summary, uiIndex);
        f->lineEdit_UVEnergy->setText(texts.energy[0]);
        f->lineEdit_maxUVPower->setText(texts.peakPower[0]);
        f->lineEdit_data1MaxTemperature->setText(texts.maxTemperature);
        f->lineEdit_data1Time->setText(texts.time);
    }

    showProgressWidgets();
    // This may finish at once when firstCurve finds nothing to download.
    requestOrFinish(firstCurve(uiIndex, m_form->measureBandMask(), m_page->temperatureShown));
}

void DownloadController::showProgressWidgets()
{
    m_form->label_readTime->show();
    m_form->progressBar->show();
}

void DownloadController::hideProgressWidgets()
{
    m_form->label_readTime->setText(QString());
    m_form->label_readTime->hide();
    m_form->progressBar->hide();
}

// --- streams -----------------------------------------------------------------------------------

void DownloadController::requestStream(Curve curve)
{
    // The buffer and that curve's samples are emptied, so a repeated request never appends to old
    // bytes.
    m_record->receiveBuffer.clear();
    m_record->samples(curve).clear();

    const int uiIndex = m_page->uiIndex;
    if (curve == MeasurementRecord::Temperature && !PageProfile::forIndex(uiIndex)) {
        // No temperature request is known for this profile; waiting for a stream that was never
        // asked for would only end in a time-out, so the chain ends here.
        finish();
        return;
    }
    const CurveStream stream = streamFor(curve, uiIndex);
    // When the request is refused the chain ends here, without the pause, and the progress widgets
    // are hidden at once.
    if (requestCurveStream(stream) != ReplyOk) {
        gettingData = false;
        hideProgressWidgets();
        return;
    }
    streamComplete = false;
    gettingData = true;
    lastBufferSize = 0;
    m_form->progressBar->setRange(0, curveStreamExpectedSize(stream));
    m_form->progressBar->setValue(0);
    // The curve's clock times the request against streamTimeoutMs. The timer's ticks watch the
    // buffer grow.
    m_timers[curve].start(100);
    m_clocks[curve].restart();
    // Releasing the gate only after the request is sent lets the reader fill the receive buffer
    // from then on.
    releaseGate();
}

void DownloadController::tick(Curve curve)
{
    QTimer &timer = m_timers[curve];
    // A tick queued before its timer stopped has nothing left to do.
    if (!timer.isActive())
        return;
    const qint64 remaining = streamTimeoutMs - m_clocks[curve].elapsed();
    m_form->label_readTime->setText(runningText());
    if (remaining <= 0) {
        m_form->label_readTime->setText(timedOutText());
        timer.stop();
        // On a time-out the widgets stay up with the time-out text. gettingData is cleared only
        // once the gate is back with the GUI thread.
        whenGateTaken([this] { gettingData = false; });
        return;
    }

    const int count = int(m_record->receiveBuffer.size());
    m_form->progressBar->setValue(count);
    qDebug("readdata setVal = %d\n", count);
    // Example: 300 bytes, then 512 on the next tick, only records 512. A later tick that still
    // sees 512 scans the stream.
    if (count > lastBufferSize) {
        // Still arriving: the stream is examined only once the buffer stopped growing.
        lastBufferSize = count;
        return;
    }

    const quint8 code = curveStreamCode(streamFor(curve, m_page->uiIndex));
    const CurveStreamState state = scanCurveStream(m_record->receiveBuffer, code).state;
    if (state == CurveStreamState::Failed) {
        streamFailed(curve);
        return;
    }
    // A stream neither failed nor complete keeps being polled until it completes or times out.
    if (state != CurveStreamState::Complete)
        return;
    streamComplete = true;

    timer.stop();
    // The complete stream is extracted and stored under the gate. The next request, or the finish,
    // follows from there.
    whenGateTaken([this, curve, code, count] {
        m_form->progressBar->setValue(m_form->progressBar->maximum());
        m_form->label_readTime->setText(completeText());
        qDebug("readdata setVal =========OK============ %d\n", count);
        QByteArray curveBytes;
        extractCurveStream(m_record->receiveBuffer, code, curveBytes);
        m_record->samples(curve).append(curveBytes);
        m_record->receiveBuffer.clear();
        requestNextAfter(curve);
    });
}

void DownloadController::requestNextAfter(Curve completed)
{
    requestOrFinish(
        nextCurve(completed, m_page->uiIndex, m_form->measureBandMask(), m_page->temperatureShown));
}

void DownloadController::requestOrFinish(std::optional<Curve> curve)
{
    if (curve)
        requestStream(*curve);
    else
        finish();
}

void DownloadController::streamFailed(Curve curve)
{
    // Stopped before the box: its modal loop keeps the timers running.
    m_timers[curve].stop();
    // The buffer is cleared and the failure is reported only once the GUI thread holds the gate
    // again.
    whenGateTaken([this] {
        m_record->receiveBuffer.clear();
        // The box's modal loop can let abort run (for example from closeThread), and abort bumps
        // the generation. A changed generation means the download is gone, so the pause must not
        // start.
        const quint64 generation = m_generation;
        MessageHelper::information(m_page, tr("information"), tr("Read curve data fail!"));
        if (generation != m_generation)
            return;
        finish();
    });
}

void DownloadController::finish()
{
    // The widgets stay up a moment so the last progress can be seen; the GUI keeps running.
    m_pause.start(finishPauseMs);
}

void DownloadController::endPause()
{
    hideProgressWidgets();
    gettingData = false;
}

void DownloadController::abort()
{
    // The timers, the pause and any pending gate callback are always cleared. The generation, the
    // buffer and the widgets are touched only when a download or its pause was running. The gate
    // itself is left held; closeThread releases it afterwards.
    const bool running = gettingData || m_pause.isActive();
    for (QTimer &timer : m_timers)
        timer.stop();
    m_pause.stop();
    m_gateRetry.stop();
    m_afterGate = nullptr;
    if (!running)
        return;
    ++m_generation;
    m_record->receiveBuffer.clear();
    hideProgressWidgets();
    gettingData = false;
}
