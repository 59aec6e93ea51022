#pragma once

#include "replystatus.h"

#include <QDate>
#include <QtGlobal>

class FrameExchange;

// Who the connected instrument is. The commands run on the GUI thread; each writes its request
// through exchange (the registered FrameExchange::current() when null) and reads one reply.
// An output record is written only when the result is ReplyOk.

// The 18-byte identity block of a short read at address 0x0005.
struct KeyInformation
{
    quint8 markerByte = 0;
    // Built from the stored year, month and day; an impossible combination stays invalid.
    QDate productionDate;
    quint32 serialNumber = 0;
    // Key of the device table that selects the page profile.
    quint32 meterNumber = 0;
    quint16 auxWord1 = 0;
    quint16 auxWord2 = 0;
};

// The same identity block read from the production-information block (block read at 0), for
// instruments that refuse the short read.
struct DeviceInformation
{
    int markerByte = 0;
    QDate productionDate;
    quint32 serialNumber = 0;
    quint32 meterNumber = 0;
    int auxWord = 0;
    int auxByte1 = 0;
    int auxByte2 = 0;
};

// Results 1, -1, -2, -3, -5 (the instrument answers A0 04 when it does not support the
// request; the caller then falls back to readDeviceInformation). Raises no notice.
ReplyStatus readKeyInformation(KeyInformation &info, FrameExchange *exchange = nullptr);

// Results 1, -1, -2, -3, -4, -5. Every failure except the error reply (C7 08) raises its
// notice through ProtocolMessages before returning.
ReplyStatus readDeviceInformation(DeviceInformation &info, FrameExchange *exchange = nullptr);

// Firmware version as stored (35 means 3.5 or 0.35 depending on the profile).
// Results 1, -1, -2, -3; every failure raises its notice through ProtocolMessages.
ReplyStatus readSoftwareVersion(int &version, FrameExchange *exchange = nullptr);
