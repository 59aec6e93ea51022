#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// The operating-system side of HID access: exactly the operations the HID device logic
// (libHidDevice) needs, and nothing of the instrument's report format. The logic above it
// decides which interface to open, frames bytes into reports and keeps the time-out rules; a
// backend only finds interfaces, opens them and moves single reports.
//
// Backends: hidraw (real instruments on Linux), the virtual HID bus (UVMETER_HIDBUS), the
// scripted fake of the unit tests, and the simulator's in-process adapter.
//
// Threads: interfacePaths() and open() may be called from any thread at any time; a backend
// guards its own shared state. An open Handle is used by one thread at a time (its owner takes
// turns with the download worker under the exchange gate), with one exception: isPresent() may
// run on another thread while a read or write of the same handle is in progress (the GUI thread
// asks whether the instrument is gone while the worker reads).
//
// Ownership: the caller owns each Handle it gets from open(); destroying the Handle closes the
// interface and releases its lock. The platform must outlive every Handle it opened (the
// device logic keeps a shared_ptr to its platform for that reason).
class HidPlatform
{
public:
    // One HID interface of a matching device, as enumeration found it.
    struct InterfacePath
    {
        // What open() takes. Stable while the device stays plugged in.
        QString path;
        // The USB interface number when the device exposes several interfaces, else -1 (a
        // single-interface device carries no interface marker).
        int usbInterface = -1;
    };

    struct Attributes
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
    };

    // Report lengths in bytes, each including the report id byte; 0 when the device has no
    // report in that direction.
    struct ReportLengths
    {
        quint16 input = 0;
        quint16 output = 0;
    };

    enum class OpenStatus
    {
        Opened,
        // The interface is held in a way that forbids this open: an exclusive open while anyone
        // holds it, or any open while someone holds it exclusively.
        SharingViolation,
        // Anything else: the path is gone, access denied, not a HID interface.
        Failed,
    };

    enum class IoStatus
    {
        Ok,
        // Nothing moved within the time-out; nothing of the report is left pending.
        TimedOut,
        // The device failed or went away.
        Failed,
    };

    // One open interface. Destroying it closes the interface.
    class Handle
    {
    public:
        virtual ~Handle();

        // Vendor and product id of the device; false when they cannot be read.
        virtual bool attributes(Attributes &out) = 0;
        // The device's serial number; false when it cannot be read. A device may have an empty
        // serial number, which is readable (true) and empty.
        virtual bool serialNumber(QString &out) = 0;
        // False when the device's report layout cannot be obtained.
        virtual bool reportLengths(ReportLengths &out) = 0;

        // Waits at most timeoutMs (0: do not wait) for one input report and copies it to dst,
        // byte 0 being the report id. A report longer than capacity is cut to capacity bytes.
        // On Ok, received holds the number of bytes copied; otherwise it is 0.
        virtual IoStatus readReport(quint8 *dst, int capacity, int timeoutMs, int &received) = 0;
        // Sends one output report of exactly length bytes (byte 0 the report id), waiting at
        // most timeoutMs for the device to take it.
        virtual IoStatus writeReport(const quint8 *report, int length, int timeoutMs) = 0;
        // Abandons whatever this handle still has in flight after a read or write timed out or
        // failed. Called by the thread that ran the operation; a no-op for backends whose
        // timed-out operations leave nothing behind.
        virtual void cancel() = 0;
        // False once the device has been unplugged (or otherwise gone for good). Cheap, never
        // blocks; may be called on another thread than the one reading (see above).
        virtual bool isPresent() = 0;
    };

    struct OpenResult
    {
        OpenStatus status = OpenStatus::Failed;
        // Set exactly when status is Opened.
        std::unique_ptr<Handle> handle;
    };

    virtual ~HidPlatform();

    // The HID interfaces of every present device with these ids, in a stable order (the same
    // order on every call while nothing is plugged in or out).
    virtual std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) = 0;

    // Opens an interface for reading and writing. exclusive: nobody else may hold it while we
    // do; otherwise it is shared with other shared holders.
    virtual OpenResult open(const QString &path, bool exclusive) = 0;

    // The platform the program uses: the virtual HID bus when the environment variable
    // UVMETER_HIDBUS names a bus directory, the system's hidraw devices otherwise, unless an
    // override is installed. Any thread; each call returns a fresh platform unless overridden.
    static std::shared_ptr<HidPlatform> create();

    // Makes create() return this platform (null restores the default choice). For in-process
    // tests that run the whole program over a simulated instrument. Install it before the
    // first link opens; any thread.
    static void setOverride(std::shared_ptr<HidPlatform> platform);
};
