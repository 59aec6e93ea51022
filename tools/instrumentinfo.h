#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Who an attached instrument is, as far as it has been found out: where it sits, what it says
// about itself, and what the device table makes of it. Plain value; any thread.
struct InstrumentInfo
{
    // The interface path that names it (the hidraw node or the bus's .dev file).
    QString path;
    QString usbSerial;
    // Set once the identification read succeeded.
    bool identified = false;
    quint32 serialNumber = 0;
    quint32 meterNumber = 0;
    QDate productionDate;
    // From the device table; empty when the meter number is not listed.
    QString model;
    // The page profile; unset when the meter number is not listed or the profile unknown.
    std::optional<int> uiIndex;
    // The firmware version as the page shows it; empty until read.
    QString firmwareVersion;
};
