#pragma once

#include "hidplatform.h"

#include <QString>

#include <functional>
#include <memory>

class InstrumentModel;

// Simulated instruments behind the HidPlatform interface, in the same process, for fast
// end-to-end tests: install one with HidPlatform::setOverride() and the program's link talks
// to the model as it would to a real instrument.
//
// Timing is that of the bus: one input report per interval (1 ms by default) and at most
// queueLimit (64) unread reports per open handle; reports due while the queue is full are
// dropped. With an interval of 0 the instrument sends as fast as the host reads and nothing is
// lost (tests that are not about timing stay robust on a loaded machine that way). Time is
// evaluated when the host calls in: a read delivers what became due since the last call, in
// order, and drops what did not fit, exactly as if the instrument had been sending all along.
//
// Instruments: vendor 0x2047, product 0x0301, report lengths 64, the interface path
// "sim:<name>". Unplugging makes every open handle of the instrument fail (reports already
// queued can still be read) and takes it off the enumeration; plugging it back in makes a new
// device that must be opened again. Exclusive and shared opens follow the bus's rules.
//
// Threads: every operation, of the platform and of its handles, may be called from any thread;
// one mutex guards all instruments. Handles keep the instruments alive and stay usable (they
// just fail) after the platform is gone.
class SimulatedHidPlatform : public HidPlatform
{
public:
    static constexpr quint16 vendorId = 0x2047;
    static constexpr quint16 productId = 0x0301;

    SimulatedHidPlatform();
    ~SimulatedHidPlatform() override;

    // Adds an instrument, plugged in, and takes ownership of its model. usbSerial is the HID
    // serial-number string (may be empty). Returns the interface path.
    QString addInstrument(const QString &name, std::unique_ptr<InstrumentModel> model,
                          const QString &usbSerial);

    // Pacing of every instrument's replies (from the next request on).
    void setTiming(qint64 reportIntervalUs, int queueLimit = 64);

    void unplug(const QString &path);
    void plug(const QString &path);
    bool isPlugged(const QString &path);

    // Runs fn on the instrument's model under the platform's lock, e.g. to set faults or
    // change the measurement; false when there is no such instrument. fn must not call back
    // into the platform.
    bool withModel(const QString &path, const std::function<void(InstrumentModel &)> &fn);

    // Reports dropped so far because a host let its queue fill up (all handles).
    int droppedReports(const QString &path);

    // Called after an instrument came or went (also when a stream fault pulled it out), on the
    // thread whose call noticed it, with no lock held. Install before handles are opened.
    void setPresenceListener(std::function<void(const QString &path, bool present)> listener);

    std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) override;
    OpenResult open(const QString &path, bool exclusive) override;

    struct State;

private:
    void setPlugged(const QString &path, bool present);
    std::shared_ptr<State> m_state;
};
