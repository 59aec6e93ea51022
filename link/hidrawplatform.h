#pragma once

#include "hidplatform.h"

// Real instruments on Linux: the hidraw nodes (/dev/hidrawN) found through libudev by the
// vendor and product ids of their parent HID device. Exclusive opens are flock(LOCK_EX) on the
// node, the serial number is the HID device's uevent HID_UNIQ, the report lengths come from
// the report descriptor (HIDIOCGRDESC), and a device is gone when HIDIOCGRAWINFO fails with
// ENODEV or its node disappears. An open node's input reports are queued in the program
// (HidrawReportQueue, 512 reports) from its first read or write on, as the kernel keeps only
// 63. Thread rules as HidPlatform; every call makes its own udev context, so the platform
// holds no shared state.
class HidrawPlatform : public HidPlatform
{
public:
    std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) override;
    OpenResult open(const QString &path, bool exclusive) override;

    // The report id whose lengths are taken from the descriptor (the instrument's only one).
    static constexpr quint8 reportId = 0x3F;
};
