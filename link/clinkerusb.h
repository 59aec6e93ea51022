#pragma once

#include "clinker.h"
#include "libhiddevice.h"

#include <memory>

class HidPlatform;

// The link over the instrument's USB HID interface. A reply starts with 0xAB: reads with a
// time-out drop whatever precedes that byte. Created closed; open() finds the instrument; there
// is no reopen (a new connection makes a new link). Owned by the main window; used from the
// GUI thread for commands and from the download worker for stream reads, taking turns under
// the exchange gate; isRemoved() may be asked on the GUI thread while the worker reads.
class CLinkerUSB : public CLinker
{
    Q_OBJECT
public:
    static constexpr int scratchSize = 12800;
    static constexpr int reportTimeoutMs = 50;

    // On the platform the program uses.
    CLinkerUSB();
    // On a given platform (tests, the simulator's in-process adapter).
    explicit CLinkerUSB(std::shared_ptr<HidPlatform> platform);
    ~CLinkerUSB() override;

    // 0 when the instrument was opened, 0xFF otherwise (a debug line says which).
    quint8 open(quint16 vendorId, quint16 productId);

    void close() override;
    // timeoutMs 0: one burst, whatever arrives before the device falls silent for 50 ms,
    // unaligned; returns the size of reply, or the device's result when nothing came.
    // timeoutMs > 0: collects until reply starts with 0xAB and holds length bytes, or the time
    // is up; returns the size of reply on success, else the last device result.
    int read(QByteArray &reply, int timeoutMs, int length) override;
    // The frame's length when every byte left, else -1.
    int write(const QByteArray &frame, int timeoutMs) override;
    bool isOpen() override;
    bool isRemoved() override;

private:
    libHidDevice m_device;
};
