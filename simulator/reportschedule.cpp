/*
 * Cuts a reply's segments into padded input reports and queues them, each with the pause that
 * comes before it. start fills the queue and sets when the first step is due. The transport reads
 * next and nextDueUs, delivers the step and calls pop, which works out the next due time from the
 * later of the planned time and the real delivery time. A removal step ends the queue, and any
 * segments after it are never scheduled.
 */
#include "reportschedule.h"

// At least 3 bytes, so the id, the length byte and one payload byte always fit.
ReportSchedule::ReportSchedule(int reportLength) : m_reportLength(qMax(3, reportLength)) {}

QByteArray ReportSchedule::packReport(const QByteArray &bytes, int from, int count,
                                      int reportLength)
{
    QByteArray report(reportLength, '\0');
    report[0] = char(0x3F);
    report[1] = char(count);
    for (int i = 0; i < count; ++i)
        report[2 + i] = bytes[from + i];
    return report;
}

void ReportSchedule::start(const DeviceReply &reply, qint64 nowUs)
{
    m_items.clear();
    // For 64-byte reports this is 62 bytes a report, so a 130-byte segment goes out as reports of
    // 62, 62 and 6 bytes.
    const int perReport = qMin(62, m_reportLength - 2);
    qint64 pause = 0;
    for (const ReplySegment &segment : reply.segments) {
        const int size = int(segment.bytes.size());
        for (int at = 0; at < size; at += perReport) {
            Item item;
            item.step.report =
                packReport(segment.bytes, at, qMin(perReport, size - at), m_reportLength);
            // A pause set by the previous segment applies only to this segment's first report. The
            // reports after it get 0, which means the next interval slot.
            item.pauseBeforeUs = pause;
            pause = 0;
            m_items.push_back(item);
        }
        if (segment.removeAfter) {
            Item item;
            item.step.kind = StepKind::Remove;
            item.step.replugAfterMs = segment.replugAfterMs;
            item.pauseBeforeUs = pause;
            m_items.push_back(item);
            // Segments after a removal are dropped, because the instrument has left the bus.
            break;
        }
        if (segment.pauseAfterMs == ReplySegment::pauseForever)
            pause = never;
        else if (segment.pauseAfterMs > 0)
            pause = segment.pauseAfterMs * 1000;
    }
    m_nextDueUs = m_items.empty() ? never : dueAfter(nowUs, m_items.front());
}

void ReportSchedule::clear()
{
    m_items.clear();
    m_nextDueUs = never;
}

qint64 ReportSchedule::dueAfter(qint64 baseUs, const Item &item) const
{
    if (item.pauseBeforeUs == never)
        return never;
    // A zero pause means one interval later. With an interval of 0, every such step is due at the
    // base time.
    return baseUs + (item.pauseBeforeUs > 0 ? item.pauseBeforeUs : m_intervalUs);
}

void ReportSchedule::pop(qint64 deliveredAtUs)
{
    if (m_items.empty())
        return;
    m_items.pop_front();
    if (m_items.empty()) {
        m_nextDueUs = never;
        return;
    }
    // Lateness beyond a few report slots is the transport's, not the instrument's: forgive it.
    const qint64 base = qMax(m_nextDueUs, deliveredAtUs - maxBurst * m_intervalUs);
    m_nextDueUs = dueAfter(base, m_items.front());
}
