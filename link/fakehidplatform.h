#pragma once

#include "hidplatform.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A scripted HID platform for unit tests: devices with chosen ids, serial numbers, interface
// numbers and report lengths; other programs holding interfaces (sharing violations); input
// reports that arrive at given times; reads and writes that fail or time out on request; and a
// record of what was opened, written and cancelled.
//
// Time: the fake keeps its own clock in milliseconds, starting at 0. A read that waits for a
// report scheduled within its time-out takes it at once and moves the clock to the report's
// time, so schedules are exact however loaded the machine is. A read or write that times out
// moves the clock by its time-out and also sleeps that long in real time, so that callers that
// watch a real stopwatch see time pass.
//
// Threads: every operation may be called from any thread (one mutex guards the script).
// Handles share the script with the platform and stay usable after it is gone.
class FakeHidPlatform : public HidPlatform
{
public:
    enum class Holder
    {
        Nobody,
        // Another program has it open shared: exclusive opens meet a sharing violation.
        Shared,
        // Another program has it open exclusively: every open meets a sharing violation.
        Exclusive,
    };

    struct Device
    {
        QString path;
        quint16 vendorId = 0x2047;
        quint16 productId = 0x0301;
        QString serial;
        bool serialReadable = true;
        int usbInterface = -1;
        quint16 inputReportLength = 64;
        quint16 outputReportLength = 64;
        bool reportLengthsReadable = true;
        Holder heldElsewhere = Holder::Nobody;
        bool openFails = false;
    };

    struct OpenCall
    {
        QString path;
        bool exclusive = false;
        OpenStatus result = OpenStatus::Failed;
    };

    FakeHidPlatform();
    ~FakeHidPlatform() override;

    // Returns the device's index for the calls below.
    int addDevice(const Device &device);
    // Makes the device vanish: enumeration skips it, its handles report it gone and fail.
    void unplug(int device);
    void setHeldElsewhere(int device, Holder holder);

    // An input report exactly as given (byte 0 the report id) arriving at atMs.
    void queueReport(int device, qint64 atMs, const QByteArray &report);
    // A well-formed report: 0x3F, the payload's length, the payload, zero padding up to the
    // device's input report length.
    void queuePayload(int device, qint64 atMs, const QByteArray &payload);
    // A read that reaches this point of the schedule fails as a device error.
    void queueReadFailure(int device, qint64 atMs);
    // The write with this index (0 for the device's first) ends with the given status instead
    // of being taken.
    void scriptWrite(int device, int writeIndex, IoStatus status);

    // Output reports the device took, in order.
    QList<QByteArray> writtenReports(int device) const;
    // Input reports still scheduled.
    int pendingReports(int device) const;
    int cancelCount(int device) const;
    QList<OpenCall> openCalls() const;
    void clearOpenCalls();
    // Handles of the device that are open now.
    int openHandles(int device) const;
    qint64 nowMs() const;

    std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) override;
    OpenResult open(const QString &path, bool exclusive) override;

    struct Script; // shared with the handles

private:
    std::shared_ptr<Script> m_script;
};
