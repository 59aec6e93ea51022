#pragma once

#include "hidplatform.h"

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The input report queue of one open hidraw node, held in the program instead of the kernel.
//
// The kernel keeps at most 63 unread input reports per open node (a ring of 64 slots) and
// drops the newer ones. The instrument streams one report per millisecond, so a reader that
// looks away for some 60 ms (the GUI thread sending a request and showing its progress, a busy
// machine) loses the rest of a curve. Other systems let the program ask for a queue of 512
// reports; this class gives hidraw the same: once started, a thread of its own takes every
// report off the node as it arrives and keeps up to capacity of them, dropping the newer ones
// beyond that as the kernel would.
//
// The node must be open non-blocking and stay open until the queue is destroyed; the queue
// does not own it. A node that fails (the device was unplugged) hands out the reports queued
// before the failure, then fails every take.
//
// Threads: start() and take() from the node's reader (one thread at a time), dropped() from
// any thread. The destructor stops and joins the draining thread.
class HidrawReportQueue
{
public:
    static constexpr int defaultCapacity = 512;

    explicit HidrawReportQueue(int fd, int capacity = defaultCapacity);
    ~HidrawReportQueue();
    HidrawReportQueue(const HidrawReportQueue &) = delete;
    HidrawReportQueue &operator=(const HidrawReportQueue &) = delete;

    // Starts draining the node (once; later calls do nothing). False when the thread could
    // not be set up: the caller then reads the node itself.
    bool start();

    // Waits at most timeoutMs (0: do not wait) for the oldest queued report and copies it to
    // dst, cut to capacity bytes, as HidPlatform::Handle::readReport.
    HidPlatform::IoStatus take(quint8 *dst, int capacity, int timeoutMs, int &received);

    // Reports dropped because the queue was full.
    int dropped() const;

private:
    void drain();
    // Takes every report the node holds now; false when the node failed.
    bool readAvailable(std::vector<quint8> &buffer);

    const int m_fd;
    const int m_capacity;
    int m_wake = -1;
    bool m_started = false;
    std::thread m_thread;

    mutable std::mutex m_mutex; // guards the members below
    std::condition_variable m_arrived;
    std::deque<QByteArray> m_reports;
    bool m_failed = false;
    int m_dropped = 0;
};
