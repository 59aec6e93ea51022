#pragma once

#include "hiddevicestate.h"
#include "hidplatform.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// The instrument as a HID device: finds it among the HID interfaces of its vendor and product
// id, opens the right interface, and turns byte streams into reports and back. A byte array
// leaves as output reports (id 0x3F, payload length, at most 62 payload bytes, padding); input
// reports are unpacked into a byte stream, bytes not asked for yet are carried over to the next
// read. Every wait is bounded by a per-report time-out.
//
// Threads: one thread at a time (the link's users take turns under the exchange gate), except
// isGone(), which may be asked on another thread while a read runs. Owns its state and, through
// it, the open interface; shares the platform.
class libHidDevice
{
public:
    // Status of a report read or write while it runs.
    enum Status
    {
        InProgress = 0,
        NotOpen = 2,
        TimedOut = 4,
        DeviceError = 5
    };
    // Results of opening the chosen interface and of closing.
    enum
    {
        NoInterface = 1,
        Busy = 3,
        CloseNotOpen = 2,
        CloseNoHandle = 6
    };

    static constexpr quint8 reportId = 0x3F;
    static constexpr int maxPayload = 62;
    // Interface indexes looked at, and the most serial numbers listed while opening.
    static constexpr int maxInterfaces = 128;
    static constexpr int maxSerialNumbers = 6;
    static constexpr int maxSerialBytes = 40;

    // On the platform the program uses (HidPlatform::create()).
    libHidDevice();
    explicit libHidDevice(std::shared_ptr<HidPlatform> platform);
    virtual ~libHidDevice();
    libHidDevice(const libHidDevice &) = delete;
    libHidDevice &operator=(const libHidDevice &) = delete;

    // Closes the current open; 0 when it closed, 2 when it was not open, 6 when it had no handle.
    virtual int closeDevice();
    // Up to len bytes of payload into dst: len when all arrived, the count delivered when the
    // device fell silent for a per-report time-out after some bytes, 0 when nothing came, the
    // device failed or it is not open.
    virtual int readReport(quint8 *dst, unsigned len, int timeoutMs);
    // Writes len bytes as reports; len when every report left in time, else 0.
    virtual int writeReport(const quint8 *src, unsigned len, int timeoutMs);
    // True when the open interface's device is no longer there (or nothing is open).
    virtual bool isGone();

    // Finds and opens the instrument; 0 on success, -1 on any failure (nothing stays open).
    int openDevice(quint16 vendorId, quint16 productId);

    bool isOpened() const { return opened != 0; }
    // The serial numbers listed by the last openDevice(), devices without one named
    // "SerNum <n>"; the last one is the device that was chosen.
    QStringList listedSerialNumbers() const { return m_listedSerials; }

private:
    struct PathOpen
    {
        HidPlatform::OpenStatus status = HidPlatform::OpenStatus::Failed;
        std::unique_ptr<HidPlatform::Handle> handle;
    };
    PathOpen openPath(const QString &path, bool exclusive, quint16 vendorId, quint16 productId);
    static bool readSerial(HidPlatform::Handle &handle, QByteArray &serial);
    int collectDevices(const std::vector<HidPlatform::InterfacePath> &paths, quint16 vendorId,
                       quint16 productId, QByteArray &chosenSerial, int &interfaces);
    int openChosenInterface(HidDeviceState &newState,
                            const std::vector<HidPlatform::InterfacePath> &paths, quint16 vendorId,
                            quint16 productId, int interfacesPerDevice,
                            const QByteArray &chosenSerial);
    int readFromDevice(quint8 *dst, unsigned len);
    int writeToDevice(const quint8 *src, unsigned len);

    std::shared_ptr<HidPlatform> m_platform;
    quint8 opened = 0;
    std::unique_ptr<HidDeviceState> state;
    QStringList m_listedSerials;
};
