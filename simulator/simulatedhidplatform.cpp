/*
 * Keeps every simulated instrument in one map behind a single shared State, whose mutex also
 * guards each open Connection's reply schedule and report queue. No thread drives time. Every
 * platform call and handle operation first runs State::advance with the current clock, which
 * replugs instruments whose replug time has passed and lets each connection move its due reports
 * into its queue or drop them. Presence changes found along the way are collected under the lock
 * and given to the listener only after it is released. A Connection is tied to one plug-in of its
 * instrument by path and generation, so a removal or a later plug-in makes its lookup fail.
 */
#include "simulatedhidplatform.h"

#include "instrumentmodel.h"
#include "reportschedule.h"
#include "requestassembler.h"

#include <QVector>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

// Both input and output reports are this long; reportLengths() returns it and each connection's
// schedule is built with it.
constexpr int reportLength = 64;
const QString pathPrefix = QStringLiteral("sim:");

// A monotonic clock in microseconds, so schedule due times compare with it directly and it never
// goes backwards.
qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Connection;

// One simulated instrument as the map keeps it, also while unplugged; present and generation
// together decide whether a handle still works.
struct Instrument
{
    QString path;
    std::unique_ptr<InstrumentModel> model;
    QString usbSerial;
    bool present = true;
    // Bumped at every plug-in: handles of an earlier plug-in are dead.
    int generation = 0;
    // When a removed instrument comes back by itself; ReportSchedule::never keeps it out until
    // plug() is called.
    qint64 replugAtUs = ReportSchedule::never;
    // Open handles of the current plug-in only: open() checks them for sharing, and setPresent()
    // zeroes them on a replug.
    int exclusiveHolders = 0;
    int sharedHolders = 0;
    // Reports dropped by all connections of every plug-in because a queue was full; it only grows.
    int dropped = 0;
};

struct PresenceEvent
{
    QString path;
    bool present;
};

} // namespace

struct SimulatedHidPlatform::State
{
    std::mutex mutex; // guards everything below and every connection's queue and schedule
    std::condition_variable wake;
    std::map<QString, Instrument> instruments;
    std::vector<Connection *> connections;
    // Handed to a schedule when a request starts, so setTiming() affects later requests only; 0
    // means unpaced.
    qint64 intervalUs = 1000;
    // Per-connection queue size at which due reports are dropped (paced) or held back (unpaced); 0
    // means no limit.
    int queueLimit = 64;
    std::function<void(const QString &, bool)> listener;

    // Everything that became due up to now, for every connection; records what came or went.
    void advance(qint64 now, QVector<PresenceEvent> &events);
    void setPresent(Instrument &instrument, bool present, qint64 replugAtUs,
                    QVector<PresenceEvent> &events);
    void notify(const QVector<PresenceEvent> &events);

    // Runs body(events) under the lock once the clock has moved on to now, then tells the
    // listener what came or went, outside the lock (it may call back in). Returns body's result.
    template <typename Body> auto advanced(Body &&body)
    {
        QVector<PresenceEvent> events;
        const auto locked = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            advance(nowUs(), events);
            return body(events);
        };
        // A void body has no result to return, so the two cases are split at compile time.
        if constexpr (std::is_void_v<decltype(locked())>) {
            locked();
            notify(events);
        } else {
            auto result = locked();
            notify(events);
            return result;
        }
    }
};

namespace {

// A host's open handle on one plug-in of an instrument. It registers itself in the state's list so
// that any caller's advance() delivers its due reports, even while its own host is not reading.
class Connection : public HidPlatform::Handle
{
public:
    Connection(std::shared_ptr<SimulatedHidPlatform::State> state, Instrument &instrument,
               bool exclusive)
        : m_state(std::move(state)), m_path(instrument.path), m_generation(instrument.generation),
          m_exclusive(exclusive), m_schedule(reportLength)
    {
        // Constructed under the state's lock by open().
        (m_exclusive ? instrument.exclusiveHolders : instrument.sharedHolders)++;
        // Relies on open() holding the lock; the destructor removes this pointer again under the
        // lock.
        m_state->connections.push_back(this);
    }

    ~Connection() override
    {
        // The destructor takes the lock itself, so a handle must not be destroyed while the lock
        // is held.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto &list = m_state->connections;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Holders of an earlier plug-in are not decremented: setPresent() already zeroed the
        // counts when the instrument came back.
        if (Instrument *instrument = liveInstrument())
            (m_exclusive ? instrument->exclusiveHolders : instrument->sharedHolders)--;
    }

    bool attributes(HidPlatform::Attributes &out) override
    {
        // Goes through advanced(), so asking for attributes also moves the clock on.
        if (!isPresent())
            return false;
        out.vendorId = SimulatedHidPlatform::vendorId;
        out.productId = SimulatedHidPlatform::productId;
        return true;
    }

    bool serialNumber(QString &out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Unlike attributes(), this answers for a removed or replugged instrument as long as its
        // path is known, and does not advance time.
        auto it = m_state->instruments.find(m_path);
        if (it == m_state->instruments.end())
            return false;
        out = it->second.usbSerial;
        return true;
    }

    bool reportLengths(HidPlatform::ReportLengths &out) override
    {
        out.input = reportLength;
        out.output = reportLength;
        return true;
    }

    HidPlatform::IoStatus readReport(quint8 *dst, int capacity, int timeoutMs,
                                     int &received) override
    {
        received = 0;
        QVector<PresenceEvent> events;
        HidPlatform::IoStatus status = HidPlatform::IoStatus::TimedOut;
        {
            std::unique_lock<std::mutex> lock(m_state->mutex);
            // A negative time-out counts as 0: the loop still advances once and returns a queued
            // report if there is one.
            const qint64 deadline = nowUs() + qint64(qMax(0, timeoutMs)) * 1000;
            for (;;) {
                const qint64 now = nowUs();
                m_state->advance(now, events);
                // The queue is checked before presence, so reports queued before a removal can
                // still be read.
                if (!m_queue.empty()) {
                    const QByteArray report = m_queue.front();
                    m_queue.pop_front();
                    // Longer reports are cut to the buffer; e.g. a 64-byte report read with
                    // capacity 32 copies 32 bytes and received is 32.
                    received = qMin(qMax(0, capacity), int(report.size()));
                    std::copy_n(reinterpret_cast<const quint8 *>(report.constData()), received,
                                dst);
                    status = HidPlatform::IoStatus::Ok;
                    break;
                }
                if (!liveInstrument()) {
                    status = HidPlatform::IoStatus::Failed;
                    break;
                }
                if (now >= deadline)
                    break;
                // Sleeps until the deadline or the next due report, whichever comes first; writes
                // and presence changes also wake it, and each pass re-runs advance().
                qint64 until = deadline;
                if (!m_schedule.isEmpty())
                    until = qMin(until, qMax(now, m_schedule.nextDueUs()));
                m_state->wake.wait_for(lock, std::chrono::microseconds(until - now));
            }
        }
        // Called after the lock is released, because the listener may call back into the platform.
        m_state->notify(events);
        return status;
    }

    HidPlatform::IoStatus writeReport(const quint8 *report, int length, int timeoutMs) override
    {
        Q_UNUSED(timeoutMs); // the instrument always takes a report at once
        QVector<PresenceEvent> events;
        HidPlatform::IoStatus status = HidPlatform::IoStatus::Ok;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            const qint64 now = nowUs();
            m_state->advance(now, events);
            Instrument *instrument = liveInstrument();
            if (!instrument) {
                status = HidPlatform::IoStatus::Failed;
            } else {
                // One written report may complete zero or several requests; each one restarts the
                // schedule, replacing what was left of the previous reply.
                for (const QByteArray &frame : m_assembler.feed(report, length)) {
                    // The interval is read at each request, which is why setTiming() applies from
                    // the next request on.
                    m_schedule.setIntervalUs(m_state->intervalUs);
                    m_schedule.start(instrument->model->handleRequest(frame), now);
                }
            }
        }
        // Wakes readers blocked in readReport() so they wait for the new schedule's first due
        // time.
        m_state->wake.notify_all();
        m_state->notify(events);
        return status;
    }

    // Does nothing; a blocked readReport() returns at its time-out, when a report is queued or
    // when the instrument goes.
    void cancel() override {}

    bool isPresent() override
    {
        return m_state->advanced(
            [this](QVector<PresenceEvent> &) { return liveInstrument() != nullptr; });
    }

    // Under the state's lock: moves what became due into the host's queue.
    void advance(qint64 now, QVector<PresenceEvent> &events)
    {
        // Once this handle's plug-in is gone, the rest of its reply is discarded so it never
        // delivers again; its queue stays readable.
        Instrument *instrument = liveInstrument();
        if (!instrument) {
            m_schedule.clear();
            return;
        }
        const bool paced = m_schedule.intervalUs() > 0;
        const int limit = m_state->queueLimit;
        // Several steps may have become due since the last call, and they are handled in due
        // order. With a limit of 64 and a full queue, a paced step is counted as dropped and
        // popped, while an unpaced one stays in the schedule until the host reads.
        while (!m_schedule.isEmpty() && m_schedule.nextDueUs() <= now) {
            const qint64 due = m_schedule.nextDueUs();
            const ReportSchedule::Step &step = m_schedule.next();
            // A Remove step pulls the instrument out at the step's due time; e.g. due at 5000 µs
            // with replugAfterMs 20 gives a replug at 25000 µs, and a negative value means no
            // replug.
            if (step.kind == ReportSchedule::StepKind::Remove) {
                const int replug = step.replugAfterMs;
                m_schedule.clear();
                m_state->setPresent(
                    *instrument, false,
                    replug >= 0 ? due + qint64(replug) * 1000 : ReportSchedule::never, events);
                // Nothing more can be queued: liveInstrument() now fails for this handle.
                return;
            }
            if (limit > 0 && int(m_queue.size()) >= limit) {
                if (!paced)
                    return; // an unpaced instrument waits for the host
                ++instrument->dropped;
            } else {
                m_queue.push_back(step.report);
            }
            // Popped at its due time: the simulated instrument never runs late.
            m_schedule.pop(due);
        }
    }

private:
    Instrument *liveInstrument()
    {
        auto it = m_state->instruments.find(m_path);
        if (it == m_state->instruments.end() || !it->second.present ||
            it->second.generation != m_generation)
            return nullptr;
        return &it->second;
    }

    std::shared_ptr<SimulatedHidPlatform::State> m_state;
    const QString m_path;
    const int m_generation;
    const bool m_exclusive;
    RequestAssembler m_assembler;
    ReportSchedule m_schedule;
    std::deque<QByteArray> m_queue;
};

} // namespace

// Replugs that are due come first, then every connection advances; a Remove in one connection's
// schedule may unplug an instrument that connections visited later in the loop then find gone.
void SimulatedHidPlatform::State::advance(qint64 now, QVector<PresenceEvent> &events)
{
    for (auto &entry : instruments) {
        Instrument &instrument = entry.second;
        if (!instrument.present && instrument.replugAtUs <= now)
            setPresent(instrument, true, ReportSchedule::never, events);
    }
    // A connection may pull its instrument out, which does not change the list.
    for (Connection *connection : connections)
        connection->advance(now, events);
}

void SimulatedHidPlatform::State::setPresent(Instrument &instrument, bool present,
                                             qint64 replugAtUs, QVector<PresenceEvent> &events)
{
    // replugAtUs is reset even when presence does not change, so a manual plug() or unplug()
    // cancels a pending automatic replug.
    instrument.replugAtUs = present ? ReportSchedule::never : replugAtUs;
    // A repeated plug or unplug causes no event and no new generation.
    if (instrument.present == present)
        return;
    instrument.present = present;
    if (present) {
        // A new generation makes every handle of the earlier plug-in fail and frees the sharing
        // counts for new opens.
        ++instrument.generation;
        instrument.exclusiveHolders = 0;
        instrument.sharedHolders = 0;
    }
    events.append({instrument.path, present});
    // Wakes blocked readers so they notice the removal and fail, or retry after a replug.
    wake.notify_all();
}

void SimulatedHidPlatform::State::notify(const QVector<PresenceEvent> &events)
{
    if (events.isEmpty())
        return;
    // The listener is copied under the lock and called without it, so it may be replaced meanwhile
    // or call back in.
    std::function<void(const QString &, bool)> callback;
    {
        std::lock_guard<std::mutex> lock(mutex);
        callback = listener;
    }
    if (!callback)
        return;
    for (const PresenceEvent &event : events)
        callback(event.path, event.present);
}

SimulatedHidPlatform::SimulatedHidPlatform() : m_state(std::make_shared<State>()) {}

SimulatedHidPlatform::~SimulatedHidPlatform()
{
    // Handles that outlive the platform must fail, not talk to instruments nobody controls.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (auto &entry : m_state->instruments)
        entry.second.present = false;
    m_state->wake.notify_all();
}

QString SimulatedHidPlatform::addInstrument(const QString &name,
                                            std::unique_ptr<InstrumentModel> model,
                                            const QString &usbSerial)
{
    const QString path = pathPrefix + name;
    QVector<PresenceEvent> events;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // operator[] creates the entry or reuses one of the same name; then the new model and the
        // bumped generation make the old handles fail.
        Instrument &instrument = m_state->instruments[path];
        instrument.path = path;
        instrument.model = std::move(model);
        instrument.usbSerial = usbSerial;
        instrument.present = true;
        ++instrument.generation;
        // Announced without advancing the clock, unlike most calls.
        events.append({path, true});
    }
    m_state->notify(events);
    return path;
}

void SimulatedHidPlatform::setTiming(qint64 reportIntervalUs, int queueLimit)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Negative values clamp to 0; an interval of 0 makes replies unpaced, and a limit of 0 removes
    // the limit.
    m_state->intervalUs = qMax<qint64>(0, reportIntervalUs);
    m_state->queueLimit = qMax(0, queueLimit);
}

void SimulatedHidPlatform::unplug(const QString &path)
{
    setPlugged(path, false);
}

void SimulatedHidPlatform::plug(const QString &path)
{
    setPlugged(path, true);
}

void SimulatedHidPlatform::setPlugged(const QString &path, bool present)
{
    // Unknown paths are ignored.
    m_state->advanced([&](QVector<PresenceEvent> &events) {
        auto it = m_state->instruments.find(path);
        if (it != m_state->instruments.end())
            m_state->setPresent(it->second, present, ReportSchedule::never, events);
    });
}

bool SimulatedHidPlatform::isPlugged(const QString &path)
{
    return m_state->advanced([&](QVector<PresenceEvent> &) {
        auto it = m_state->instruments.find(path);
        return it != m_state->instruments.end() && it->second.present;
    });
}

bool SimulatedHidPlatform::withModel(const QString &path,
                                     const std::function<void(InstrumentModel &)> &fn)
{
    // Does not advance the clock, and the model is reachable while the instrument is unplugged.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->instruments.find(path);
    if (it == m_state->instruments.end() || !it->second.model)
        return false;
    fn(*it->second.model);
    return true;
}

int SimulatedHidPlatform::droppedReports(const QString &path)
{
    return m_state->advanced([&](QVector<PresenceEvent> &) {
        auto it = m_state->instruments.find(path);
        // Unknown paths count 0.
        return it != m_state->instruments.end() ? it->second.dropped : 0;
    });
}

void SimulatedHidPlatform::setPresenceListener(std::function<void(const QString &, bool)> listener)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->listener = std::move(listener);
}

std::vector<HidPlatform::InterfacePath> SimulatedHidPlatform::interfacePaths(quint16 vendor,
                                                                             quint16 product)
{
    return m_state->advanced([&](QVector<PresenceEvent> &) {
        std::vector<InterfacePath> paths;
        // Any other vendor or product finds nothing.
        if (vendor == vendorId && product == productId) {
            // The map keeps the paths in name order.
            for (const auto &entry : m_state->instruments) {
                if (entry.second.present)
                    paths.push_back({entry.first, -1});
            }
        }
        return paths;
    });
}

HidPlatform::OpenResult SimulatedHidPlatform::open(const QString &path, bool exclusive)
{
    return m_state->advanced([&](QVector<PresenceEvent> &) {
        OpenResult result;
        auto it = m_state->instruments.find(path);
        if (it != m_state->instruments.end() && it->second.present) {
            Instrument &instrument = it->second;
            // An exclusive open needs no holders at all, and a shared open only needs no exclusive
            // holder. E.g. with one shared handle open, a second shared open succeeds and an
            // exclusive one gets SharingViolation.
            const bool busy = exclusive ? instrument.exclusiveHolders + instrument.sharedHolders > 0
                                        : instrument.exclusiveHolders > 0;
            if (busy) {
                result.status = OpenStatus::SharingViolation;
            } else {
                result.status = OpenStatus::Opened;
                result.handle = std::make_unique<Connection>(m_state, instrument, exclusive);
            }
        }
        // An unknown or unplugged path leaves the result as default-constructed, with no handle.
        return result;
    });
}
