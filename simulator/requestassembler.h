#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// The instrument's side of output reports: unpacks the payload of each report (report id 0x3F,
// payload length, payload) and cuts request frames from it. A request is sent starting a new
// report; a block write longer than one report continues in the following full reports. Bytes
// before a start byte 0xAB are line noise and dropped. Reports with another id are ignored.
//
// Not thread-safe; one per connection.
class RequestAssembler
{
public:
    // The request frames this report completes (usually one).
    QVector<QByteArray> feed(const quint8 *report, int length);

private:
    QByteArray m_pending;
};
