/*
 * Keeps all scripted state in one Script shared by the platform and every FakeHandle, and each
 * operation takes its mutex. Handles find their device by index into Script::devices, which is
 * only appended to, and unplug clears presence rather than removing, so indices stay valid. Reads
 * consume each device's event queue against a virtual clock. Writes consult the per-index script
 * and record accepted reports. open applies sharing rules from both the scripted holder and the
 * live handle counters, and logs every call.
 */
#include "fakehidplatform.h"

#include <QMap>

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

struct FakeHidPlatform::Script
{
    struct Event
    {
        // The virtual time from which a read may take this event.
        qint64 atMs = 0;
        bool failure = false;
        QByteArray report;
    };
    struct State
    {
        Device device;
        bool present = true;
        std::deque<Event> events;
        QList<QByteArray> written;
        // Counts every write on a present device, whatever its outcome; it is the index looked up
        // in scriptedWrites.
        int writes = 0;
        // An index with no entry means the write is taken.
        QMap<int, IoStatus> scriptedWrites;
        int cancels = 0;
        int sharedHandles = 0;
        int exclusiveHandles = 0;
    };

    mutable std::mutex mutex; // guards everything below
    QList<State> devices;
    QList<OpenCall> openCalls;
    // Moves only forward: reads raise it to an event's time or add their wait, and timed-out
    // writes add their time-out.
    qint64 now = 0;

    static void sleepMs(int ms)
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

namespace {

class FakeHandle : public HidPlatform::Handle
{
public:
    FakeHandle(std::shared_ptr<FakeHidPlatform::Script> script, int index, bool exclusive)
        : m_script(std::move(script)), m_index(index), m_exclusive(exclusive)
    {
    }

    // Gives back the count taken in open, so openHandles and the sharing test see the handle
    // close. The shared script keeps the state alive even after the platform is destroyed.
    ~FakeHandle() override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        auto &state = m_script->devices[m_index];
        if (m_exclusive)
            --state.exclusiveHandles;
        else
            --state.sharedHandles;
    }

    bool attributes(HidPlatform::Attributes &out) override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        const auto &state = m_script->devices.at(m_index);
        if (!state.present)
            return false;
        out.vendorId = state.device.vendorId;
        out.productId = state.device.productId;
        return true;
    }

    bool serialNumber(QString &out) override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        const auto &state = m_script->devices.at(m_index);
        if (!state.present || !state.device.serialReadable)
            return false;
        out = state.device.serial;
        return true;
    }

    bool reportLengths(HidPlatform::ReportLengths &out) override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        const auto &state = m_script->devices.at(m_index);
        if (!state.present || !state.device.reportLengthsReadable)
            return false;
        out.input = state.device.inputReportLength;
        out.output = state.device.outputReportLength;
        return true;
    }

    HidPlatform::IoStatus readReport(quint8 *dst, int capacity, int timeoutMs,
                                     int &received) override
    {
        received = 0;
        // A negative time-out waits 0, so only events due by the current clock can be taken.
        const int wait = qMax(0, timeoutMs);
        {
            std::lock_guard<std::mutex> lock(m_script->mutex);
            auto &state = m_script->devices[m_index];
            if (!state.present)
                return HidPlatform::IoStatus::Failed;
            // Example: with now at 100 and a time-out of 50, an event at 140 is taken and now
            // becomes 140. An event at 160 is not taken; now becomes 150 and the read sleeps 50
            // ms. An event at 80 is taken and now stays 100.
            if (!state.events.empty() && state.events.front().atMs <= m_script->now + wait) {
                const FakeHidPlatform::Script::Event event = state.events.front();
                state.events.pop_front();
                m_script->now = qMax(m_script->now, event.atMs);
                if (event.failure)
                    return HidPlatform::IoStatus::Failed;
                // A report longer than capacity is cut, and its remaining bytes are lost.
                received = qMin(int(event.report.size()), qMax(0, capacity));
                std::memcpy(dst, event.report.constData(), size_t(received));
                return HidPlatform::IoStatus::Ok;
            }
            m_script->now += wait;
        }
        // Sleeps outside the lock so that other threads can queue reports or unplug during the
        // wait.
        FakeHidPlatform::Script::sleepMs(wait);
        return HidPlatform::IoStatus::TimedOut;
    }

    HidPlatform::IoStatus writeReport(const quint8 *report, int length, int timeoutMs) override
    {
        HidPlatform::IoStatus status = HidPlatform::IoStatus::Ok;
        {
            std::lock_guard<std::mutex> lock(m_script->mutex);
            auto &state = m_script->devices[m_index];
            if (!state.present)
                return HidPlatform::IoStatus::Failed;
            // The post-increment makes the first write index 0. A scripted Failed records nothing
            // and leaves the clock as it is.
            status = state.scriptedWrites.value(state.writes++, HidPlatform::IoStatus::Ok);
            if (status == HidPlatform::IoStatus::Ok)
                state.written.append(
                    QByteArray(reinterpret_cast<const char *>(report), qMax(0, length)));
            else if (status == HidPlatform::IoStatus::TimedOut)
                m_script->now += qMax(0, timeoutMs);
        }
        if (status == HidPlatform::IoStatus::TimedOut)
            FakeHidPlatform::Script::sleepMs(timeoutMs);
        return status;
    }

    void cancel() override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        // Only counted; it does not affect pending reads.
        ++m_script->devices[m_index].cancels;
    }

    bool isPresent() override
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        return m_script->devices.at(m_index).present;
    }

private:
    std::shared_ptr<FakeHidPlatform::Script> m_script;
    const int m_index;
    const bool m_exclusive;
};

} // namespace

FakeHidPlatform::FakeHidPlatform() : m_script(std::make_shared<Script>()) {}

FakeHidPlatform::~FakeHidPlatform() = default;

// Indices start at 0 in order of addition.
int FakeHidPlatform::addDevice(const Device &device)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    Script::State state;
    state.device = device;
    m_script->devices.append(state);
    return int(m_script->devices.size()) - 1;
}

void FakeHidPlatform::unplug(int device)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    m_script->devices[device].present = false;
}

void FakeHidPlatform::setHeldElsewhere(int device, Holder holder)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    m_script->devices[device].device.heldElsewhere = holder;
}

void FakeHidPlatform::queueReport(int device, qint64 atMs, const QByteArray &report)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    m_script->devices[device].events.push_back({atMs, false, report});
}

void FakeHidPlatform::queuePayload(int device, qint64 atMs, const QByteArray &payload)
{
    QByteArray report;
    report.append(char(0x3F));
    // Example: a 3-byte payload on a 64-byte device becomes 5 bytes plus 59 zeros.
    report.append(char(payload.size()));
    report.append(payload);
    {
        std::lock_guard<std::mutex> lock(m_script->mutex);
        // The lock is released before queueReport, which takes the same mutex, and std::mutex
        // cannot be locked twice.
        const int length = m_script->devices.at(device).device.inputReportLength;
        if (report.size() < length)
            report.append(QByteArray(length - report.size(), '\0'));
    }
    queueReport(device, atMs, report);
}

void FakeHidPlatform::queueReadFailure(int device, qint64 atMs)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    m_script->devices[device].events.push_back({atMs, true, QByteArray()});
}

void FakeHidPlatform::scriptWrite(int device, int writeIndex, IoStatus status)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    m_script->devices[device].scriptedWrites.insert(writeIndex, status);
}

QList<QByteArray> FakeHidPlatform::writtenReports(int device) const
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    return m_script->devices.at(device).written;
}

int FakeHidPlatform::pendingReports(int device) const
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    return int(m_script->devices.at(device).events.size());
}

int FakeHidPlatform::cancelCount(int device) const
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    return m_script->devices.at(device).cancels;
}

QList<FakeHidPlatform::OpenCall> FakeHidPlatform::openCalls() const
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    return m_script->openCalls;
}

void FakeHidPlatform::clearOpenCalls()
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    m_script->openCalls.clear();
}

int FakeHidPlatform::openHandles(int device) const
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    const auto &state = m_script->devices.at(device);
    return state.sharedHandles + state.exclusiveHandles;
}

qint64 FakeHidPlatform::nowMs() const
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    return m_script->now;
}

std::vector<HidPlatform::InterfacePath> FakeHidPlatform::interfacePaths(quint16 vendorId,
                                                                        quint16 productId)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    std::vector<InterfacePath> paths;
    // Unplugged devices are skipped, and paths come in order of addition.
    for (const Script::State &state : std::as_const(m_script->devices)) {
        if (state.present && state.device.vendorId == vendorId &&
            state.device.productId == productId)
            paths.push_back({state.device.path, state.device.usbInterface});
    }
    return paths;
}

HidPlatform::OpenResult FakeHidPlatform::open(const QString &path, bool exclusive)
{
    std::lock_guard<std::mutex> lock(m_script->mutex);
    OpenResult result;
    int index = -1;
    // With duplicate paths, the last present match wins, which is the most recently added one.
    for (int i = 0; i < m_script->devices.size(); ++i) {
        if (m_script->devices.at(i).present && m_script->devices.at(i).device.path == path)
            index = i;
    }
    // With no present match, or with openFails set, the result keeps its default status and gets
    // no handle.
    if (index >= 0 && !m_script->devices.at(index).device.openFails) {
        Script::State &state = m_script->devices[index];
        const Holder holder = state.device.heldElsewhere;
        const bool heldExclusively = holder == Holder::Exclusive || state.exclusiveHandles > 0;
        const bool heldShared = holder == Holder::Shared || state.sharedHandles > 0;
        // Example: with the device held Shared elsewhere, an exclusive open meets a sharing
        // violation while a shared open succeeds. One open exclusive handle blocks every later
        // open.
        if (heldExclusively || (exclusive && heldShared)) {
            result.status = OpenStatus::SharingViolation;
        } else {
            result.status = OpenStatus::Opened;
            if (exclusive)
                ++state.exclusiveHandles;
            else
                ++state.sharedHandles;
            result.handle = std::make_unique<FakeHandle>(m_script, index, exclusive);
        }
    }
    // Every call is logged, including failed ones and sharing violations.
    m_script->openCalls.append({path, exclusive, result.status});
    return result;
}
