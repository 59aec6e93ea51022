#pragma once

#include "reportschedule.h"
#include "requestassembler.h"
#include "simdevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class InstrumentModel;
class QSocketNotifier;

// The simulated instrument as a kernel HID device, made through /dev/uhid (Linux; needs the
// uhid module and write access to /dev/uhid, so in practice root). The kernel then shows it to
// every program exactly as a USB instrument: a /dev/hidrawN node, the HID device's sysfs
// attributes (HID_ID=0003:00002047:00000301, the serial number as HID_UNIQ) and hot-plug
// events. The report descriptor is the instrument's: report 0x3F, 63 bytes each way.
//
// Output reports from hosts arrive as the kernel's output events and are cut into requests;
// replies and streams leave as input reports of 64 bytes (report id first), one per interval
// (1 ms unless told otherwise). Every reader of the hidraw node gets each report; the kernel
// keeps at most 64 unread ones per reader and drops the rest, unseen by the device. There is
// one request stream: the kernel merges what all hosts write.
//
// unplug() destroys the kernel device, plug() makes it again (a new hidraw node).
//
// Lives on the thread that created it and needs its event loop; the model must outlive it and
// is used from that thread only.
class UhidDevice : public SimDevice
{
    Q_OBJECT
public:
    static constexpr quint16 vendorId = 0x2047;
    static constexpr quint16 productId = 0x0301;
    static constexpr int reportLength = 64;
    static constexpr const char *nodePath = "/dev/uhid";

    explicit UhidDevice(InstrumentModel &model, QObject *parent = nullptr);
    ~UhidDevice() override;

    // The HID serial-number string (HID_UNIQ; may be empty). From the next plug on.
    void setUsbSerial(const QString &serial) { m_usbSerial = serial; }
    // Microseconds between input reports, from the next request on. 0 sends a reply at once,
    // as fast as the kernel takes it: a host that does not keep up loses reports.
    void setTiming(qint64 reportIntervalUs);

    // The instrument's report descriptor, as the kernel gets it.
    static QByteArray reportDescriptor();

    bool plug(QString &error) override;
    void unplug() override;
    bool isPlugged() const override { return m_fd >= 0; }
    QString location() const override;
    int droppedReports() const override { return -1; }

private:
    void readEvents();
    void handleOutput(const quint8 *data, int size);
    void pump();
    // False when /dev/uhid refused the event.
    bool send(const void *event);
    void fail(const QString &what);
    qint64 nowUs() const;

    InstrumentModel &m_model;
    QString m_usbSerial;
    qint64 m_intervalUs = 1000;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    RequestAssembler m_assembler;
    ReportSchedule m_schedule{reportLength};
    QTimer m_pacer;
    QTimer m_replug;
    QElapsedTimer m_clock;
};
