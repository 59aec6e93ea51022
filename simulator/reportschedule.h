#pragma once

#include "devicereply.h"

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <limits>

// Turns the instrument's reply into the input reports a full-speed USB instrument sends, and
// says when each is due: report id 0x3F, payload length, up to 62 payload bytes, zero padding
// to the report length; one report per interval (1 ms by default, the USB frame), the first an
// interval after the request. Pauses and removal of the reply keep their place in the
// schedule. A new reply replaces whatever of the previous one is still pending (the
// instrument drops a stream it is sending when a new request comes in).
//
// The transport asks for the next step, delivers it when it is due and pops it. Popping with
// the time the step was really delivered lets a transport that ran late catch up by at most
// maxBurst reports, so its own hiccups do not bury the host in reports; only a host that stops
// reading sees its queue fill up.
//
// Times are microseconds on the caller's monotonic clock. Not thread-safe; one per connection.
class ReportSchedule
{
public:
    static constexpr qint64 never = std::numeric_limits<qint64>::max();
    static constexpr int maxBurst = 8;

    enum class StepKind
    {
        Report,
        // The instrument leaves the bus now (after its last report).
        Remove,
    };

    struct Step
    {
        StepKind kind = StepKind::Report;
        QByteArray report;
        // For Remove: milliseconds until it comes back, -1: it stays out.
        int replugAfterMs = -1;
    };

    explicit ReportSchedule(int reportLength = 64);

    int reportLength() const { return m_reportLength; }
    // 0: unpaced, every step is due at once (the transport then waits for the host instead of
    // dropping reports).
    void setIntervalUs(qint64 intervalUs) { m_intervalUs = qMax<qint64>(0, intervalUs); }
    qint64 intervalUs() const { return m_intervalUs; }

    void start(const DeviceReply &reply, qint64 nowUs);
    void clear();
    bool isEmpty() const { return m_items.empty(); }

    // Only when not empty. never: the instrument stalled for good.
    qint64 nextDueUs() const { return m_nextDueUs; }
    const Step &next() const { return m_items.front().step; }
    void pop(qint64 deliveredAtUs);

    // The input reports that carry bytes, in order.
    static QByteArray packReport(const QByteArray &bytes, int from, int count, int reportLength);

private:
    struct Item
    {
        Step step;
        // Before this step: 0 for the next report slot, else a pause in microseconds or never.
        qint64 pauseBeforeUs = 0;
    };

    qint64 dueAfter(qint64 baseUs, const Item &item) const;

    int m_reportLength;
    qint64 m_intervalUs = 1000;
    std::deque<Item> m_items;
    qint64 m_nextDueUs = never;
};
