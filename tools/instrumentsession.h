#pragma once

#include "failure.h"
#include "instrumentinfo.h"
#include "observingexchange.h"

#include <QStringList>

#include <memory>

class CLinker;
class CLinkerUSB;
class DeviceTable;
class HidPlatform;
class SelectedPlatform;
namespace DeviceFinder {
struct Device;
}

// One instrument opened for uvmeter: its link (the program's USB link, opened on a view of the
// platform that shows only this instrument), the exchange the commands go through, and the
// start-up steps of the measurement page (identification, device table, firmware version)
// without the page. The link closes with the session.
//
// Single-threaded; not copyable (the exchange points at the session's link).
class InstrumentSession
{
public:
    InstrumentSession();
    ~InstrumentSession();
    InstrumentSession(const InstrumentSession &) = delete;
    InstrumentSession &operator=(const InstrumentSession &) = delete;

    // Opens the device exclusively, as the program does.
    MaybeFailure open(std::shared_ptr<HidPlatform> platform, const DeviceFinder::Device &device);
    void close();

    // Reads who the instrument is and looks its meter number up in table. The serial and meter
    // numbers are filled in even when the table does not know them. An empty table makes page
    // profile 0 (as the page does), with a warning.
    MaybeFailure identify(const DeviceTable &table);
    // Reads the firmware version and formats it for the profile.
    MaybeFailure readFirmwareVersion();

    const InstrumentInfo &info() const { return m_info; }
    ObservingExchange &exchange() { return m_exchange; }
    // Notes for standard error that are no failure.
    QStringList warnings() const { return m_warnings; }

    // What a failed command means, from its status, how its reply read ended and whether the
    // instrument is still there; what is the page's text for the failure.
    Failure failure(int status, const QString &what);

private:
    std::shared_ptr<SelectedPlatform> m_platform;
    std::unique_ptr<CLinkerUSB> m_link;
    // What the exchange reads at every call: the open link or null.
    CLinker *m_current = nullptr;
    ObservingExchange m_exchange;
    InstrumentInfo m_info;
    QStringList m_warnings;
};
