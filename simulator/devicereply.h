#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// What the instrument sends back for one request, as the transport must deliver it: runs of
// bytes, each optionally followed by a pause or by the instrument being pulled out. The
// transport packs the bytes of each run into input reports.
//
// Plain value type. Any thread.
struct ReplySegment
{
    static constexpr qint64 pauseForever = -1;

    QByteArray bytes;
    // Milliseconds before the next run starts; pauseForever: it never does.
    qint64 pauseAfterMs = 0;
    // After these bytes the instrument leaves the bus (and nothing more is sent).
    bool removeAfter = false;
    // With removeAfter: back after this many milliseconds; -1: stays out.
    int replugAfterMs = -1;
};

struct DeviceReply
{
    QVector<ReplySegment> segments;

    bool isEmpty() const { return segments.isEmpty(); }
    // Every byte of the reply, pauses and removal ignored.
    QByteArray bytes() const
    {
        QByteArray all;
        for (const ReplySegment &segment : segments)
            all += segment.bytes;
        return all;
    }
};
