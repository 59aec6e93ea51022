#pragma once

#include "hidplatform.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The pure parsing behind the hidraw backend, apart so that it is tested on fixtures: the
// uevent text of a HID device and its report descriptor. Any thread.
namespace HidrawParse {

// The HID device's identity from its uevent text (HID_ID=0003:00002047:00000301, HID_UNIQ=
// the serial number, HID_NAME=the product name).
struct HidUevent
{
    quint32 bus = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString name;
    QString serial;
};

// False when the text has no well-formed HID_ID line.
bool parseHidUevent(const QByteArray &text, HidUevent &out);

// The USB interface number to report for an interface: the number from bInterfaceNumber
// (two hexadecimal digits) when the device's bNumInterfaces (decimal) says it has more than
// one, else -1. Unreadable values give -1.
int usbInterfaceNumber(const QByteArray &bInterfaceNumber, const QByteArray &bNumInterfaces);

// The input and output report lengths of a report descriptor, each including the report id
// byte: those of report reportId when the descriptor has it, else the longest report in each
// direction (as the system's capabilities would give). False for a malformed descriptor
// (an item running past its end) or one that declares no input and no output report.
bool reportLengths(const QByteArray &descriptor, quint8 reportId, HidPlatform::ReportLengths &out);

} // namespace HidrawParse
