#pragma once

#include "reportschedule.h"
#include "requestassembler.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class InstrumentModel;
class QSocketNotifier;

// The simulated instrument as a device on the virtual HID bus: it listens on
// <bus>/<stem>.sock (SOCK_SEQPACKET), publishes <bus>/<stem>.dev once it listens (written to a
// temporary name, then renamed), takes one output report per message and answers every
// request on the connection that sent it, one input report per message.
//
// Timing as on USB: at most one input report per interval (1 ms unless told otherwise), and at
// most queueLimit (64) unread reports per connection, like the kernel's hidraw queue: a report
// that falls due while the host has not read the previous 64 is dropped. The unread count is
// the socket's queued bytes (SIOCOUTQ) over the kernel's charge for one report. With an
// interval of 0 the device sends as fast as the host reads and never drops.
//
// Removal deletes the .dev file first, then closes every connection and deletes the socket.
//
// Lives on the thread that created it and needs its event loop; the model must outlive it and
// is used from that thread only.
class BusDevice : public SimDevice
{
    Q_OBJECT
public:
    static constexpr quint16 vendorId = 0x2047;
    static constexpr quint16 productId = 0x0301;
    static constexpr int reportLength = 64;

    BusDevice(InstrumentModel &model, const QString &busDirectory, const QString &stem,
              QObject *parent = nullptr);
    ~BusDevice() override;

    // The HID serial-number string the .dev file announces (may be empty).
    void setUsbSerial(const QString &serial) { m_usbSerial = serial; }
    // From the next request on.
    void setTiming(qint64 reportIntervalUs, int queueLimit);

    // Listens and publishes the .dev file; false with a reason when it cannot.
    bool plug(QString &error) override;
    void unplug() override;
    bool isPlugged() const override { return m_listenFd >= 0; }
    QString location() const override { return devicePath(); }

    QString devicePath() const;
    QString socketPath() const;
    int droppedReports() const override { return m_dropped; }

private:
    struct Connection
    {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        RequestAssembler assembler;
        ReportSchedule schedule{reportLength};
        int droppedInReply = 0;
    };

    void acceptConnections();
    void readRequests(Connection *connection);
    void closeConnection(Connection *connection);
    void pump();
    // Returns false when the connection must be closed.
    bool deliver(Connection &connection, qint64 now, bool &blocked, bool &removed);
    void finishReply(Connection &connection);
    int unreadReports(int fd) const;
    qint64 nowUs() const;

    InstrumentModel &m_model;
    QString m_busDirectory;
    QString m_stem;
    QString m_usbSerial;
    qint64 m_intervalUs = 1000;
    int m_queueLimit = 64;
    int m_listenFd = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QTimer m_pacer;
    QTimer m_replug;
    QElapsedTimer m_clock;
    int m_dropped = 0;
};
