// What a device says about itself before the program talks to it: the report descriptor and
// the uevent text a hidraw device offers, and the .dev file of a device on the virtual bus.
// Any device may be plugged in, so each is untrusted. A descriptor that is accepted gives
// report lengths that hold a report id and more; a .dev file that is accepted reads back the
// same after writing it out again.

#include "fuzzsupport.h"
#include "hidbusdevicefile.h"
#include "hidrawparse.h"

#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::check;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int what = input.ConsumeIntegralInRange<int>(0, 2);
    const quint8 reportId = input.ConsumeBool() ? 0x3F : input.ConsumeIntegral<quint8>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), int(rest.size()));

    switch (what) {
    case 0: {
        HidPlatform::ReportLengths lengths;
        if (HidrawParse::reportLengths(bytes, reportId, lengths))
            check(lengths.input > 0 || lengths.output > 0,
                  "an accepted descriptor declares a report");
        break;
    }
    case 1: {
        HidrawParse::HidUevent uevent;
        HidrawParse::parseHidUevent(bytes, uevent);
        const QList<QByteArray> halves = bytes.split('\n');
        HidrawParse::usbInterfaceNumber(halves.value(0), halves.value(1));
        break;
    }
    default: {
        HidBusDeviceFile file;
        if (HidBusDeviceFile::parse(bytes, file)) {
            HidBusDeviceFile again;
            check(HidBusDeviceFile::parse(file.toText(), again),
                  "a device file written out reads back");
            check(again.vendorId == file.vendorId && again.productId == file.productId &&
                      again.serial == file.serial &&
                      again.inputReportLength == file.inputReportLength &&
                      again.outputReportLength == file.outputReportLength,
                  "a device file reads back the same");
        }
        break;
    }
    }
    return 0;
}
