/*
 * Enumerates the meter's HID interfaces and groups them into devices by serial number. Interfaces
 * that cannot be opened become separate devices, marked busy or inaccessible.
 */
#include "devicefinder.h"

namespace DeviceFinder {

std::vector<Device> find(HidPlatform &platform)
{
    std::vector<Device> devices;
    for (const HidPlatform::InterfacePath &path : platform.interfacePaths(vendorId, productId)) {
        HidPlatform::OpenResult open = platform.open(path.path, false);
        // A sharing violation marks the interface busy. Any other failed open, including an Opened
        // status without a handle, counts as inaccessible.
        if (open.status != HidPlatform::OpenStatus::Opened || !open.handle) {
            Device device;
            device.paths = QStringList{path.path};
            device.busy = open.status == HidPlatform::OpenStatus::SharingViolation;
            device.inaccessible = !device.busy;
            devices.push_back(device);
            continue;
        }
        HidPlatform::Attributes attributes;
        // Interfaces whose reported ids differ from the ones enumerated are skipped without a
        // trace.
        if (!open.handle->attributes(attributes) || attributes.vendorId != vendorId ||
            attributes.productId != productId)
            continue;
        QString serial;
        if (!open.handle->serialNumber(serial))
            serial.clear();

        // A serial joins only usable devices, so interfaces 0 and 1 that both report serial "X"
        // form one device. A serial-less interface 1 joins the device just before it only when
        // that device is usable and also serial-less.
        Device *owner = nullptr;
        if (!serial.isEmpty()) {
            for (Device &device : devices)
                if (device.usable() && device.usbSerial == serial)
                    owner = &device;
        } else if (path.usbInterface > 0 && !devices.empty() && devices.back().usable() &&
                   devices.back().usbSerial.isEmpty()) {
            owner = &devices.back();
        }
        if (owner) {
            owner->paths.append(path.path);
        } else {
            Device device;
            device.paths = QStringList{path.path};
            device.usbSerial = serial;
            devices.push_back(device);
        }
    }
    return devices;
}

} // namespace DeviceFinder
