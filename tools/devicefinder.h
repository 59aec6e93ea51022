#pragma once

#include "hidplatform.h"

#include <QString>
#include <QStringList>

#include <vector>

// The instruments attached to a platform, each with the HID interfaces it exposes, told apart
// by their USB serial-number strings. Nothing is kept open. Any thread (one at a time).
namespace DeviceFinder {

constexpr quint16 vendorId = 0x2047;
constexpr quint16 productId = 0x0301;

struct Device
{
    // The device's interface paths in enumeration order; the first names the device.
    QStringList paths;
    QString usbSerial;
    // Another program holds it exclusively: it cannot even be asked its serial number.
    bool busy = false;
    // It could not be opened at all (typically no access rights to its node).
    bool inaccessible = false;

    QString path() const { return paths.value(0); }
    bool usable() const { return !busy && !inaccessible; }
};

// Every instrument with the meter's vendor and product id, in enumeration order. Interfaces
// with the same non-empty serial number belong to one device; an interface without a serial
// number starts a new device unless it is a further interface (number above 0) following one
// without a serial number.
std::vector<Device> find(HidPlatform &platform);

} // namespace DeviceFinder
