/*
 * Keeps the input reports of one open hidraw node in memory. start() makes an eventfd and a thread
 * running drain(), which polls the node and the eventfd; readAvailable() then moves each report
 * into m_reports under m_mutex. take() pops the oldest report under the same mutex, waiting on
 * m_arrived. The destructor signals the eventfd and joins the thread.
 */
#include "hidrawreportqueue.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The largest report the kernel hands out (HID_MAX_BUFFER_SIZE).
constexpr size_t maxReportSize = 16384;

} // namespace

// A capacity below 1 becomes 1, so capacity 0 still keeps one report.
HidrawReportQueue::HidrawReportQueue(int fd, int capacity) : m_fd(fd), m_capacity(qMax(1, capacity))
{
}

HidrawReportQueue::~HidrawReportQueue()
{
    // Only a started queue has a thread. Writing 1 to the eventfd gives drain()'s poll a POLLIN on
    // it, so the loop ends and the join returns.
    if (m_thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0)
        ::close(m_wake);
}

bool HidrawReportQueue::start()
{
    if (m_started)
        return true;
    // If the eventfd or the thread cannot be made, m_started stays false and start() may be called
    // again.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return false;
    try {
        m_thread = std::thread(&HidrawReportQueue::drain, this);
    } catch (const std::system_error &) {
        ::close(m_wake);
        m_wake = -1;
        return false;
    }
    m_started = true;
    return true;
}

int HidrawReportQueue::dropped() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

HidPlatform::IoStatus HidrawReportQueue::take(quint8 *dst, int capacity, int timeoutMs,
                                              int &received)
{
    received = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    // With timeoutMs 0 or below nothing waits: a queued report, the failed state or TimedOut is
    // answered at once.
    if (timeoutMs > 0) {
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !m_reports.empty() || m_failed; });
    }
    if (!m_reports.empty()) {
        const QByteArray report = std::move(m_reports.front());
        m_reports.pop_front();
        // A longer report is cut and its rest is lost; for example, a 64-byte report taken with
        // capacity 32 gives received 32.
        received = qMin(int(report.size()), qMax(0, capacity));
        std::memcpy(dst, report.constData(), size_t(received));
        return HidPlatform::IoStatus::Ok;
    }
    // Reports queued before a failure are handed out first, so Failed comes only once the deque is
    // empty.
    return m_failed ? HidPlatform::IoStatus::Failed : HidPlatform::IoStatus::TimedOut;
}

void HidrawReportQueue::drain()
{
    std::vector<quint8> buffer(maxReportSize);
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            break;
        // A node whose device left says POLLIN with POLLHUP; the read tells which it is.
        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) && !readAvailable(buffer))
            break;
    }
    // Stopping or failed: whoever waits learns at once that nothing more comes.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_failed = true;
    m_arrived.notify_all();
}

bool HidrawReportQueue::readAvailable(std::vector<quint8> &buffer)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n > 0) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // When the queue is full, the new report is counted and discarded and the older ones
            // are kept.
            if (int(m_reports.size()) >= m_capacity) {
                ++m_dropped;
            } else {
                m_reports.emplace_back(reinterpret_cast<const char *>(buffer.data()), int(n));
                m_arrived.notify_one();
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing more for now; anything else (EIO, ENODEV, end of file) is the node failing.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}
