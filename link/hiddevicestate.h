#pragma once

#include "hidplatform.h"

#include <QtGlobal>

#include <array>
#include <memory>

// What libHidDevice keeps for one open of the instrument: the open interface, the per-report
// time-outs of the last read and write, the report lengths, and the input buffer whose start
// holds the payload bytes received but not yet asked for (the carry-over). Owned by its
// libHidDevice; used by one thread at a time, like the device.
struct HidDeviceState
{
    static constexpr int bufferSize = 8192;
    static constexpr int defaultTimeoutMs = 50;

    std::unique_ptr<HidPlatform::Handle> handle; // null when closed
    int isOpen = 0;
    int readTimeoutMs = defaultTimeoutMs;
    int writeTimeoutMs = defaultTimeoutMs;
    quint16 inputReportLength = 0;
    quint16 outputReportLength = 0;
    std::array<quint8, bufferSize> buffer{};
    quint16 carryCount = 0;
};
