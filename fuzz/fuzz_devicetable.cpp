// The device table "meterno" from the fuzzer: read as the program reads it, then every entry
// looked up and turned into a page profile, a model name and a firmware text as the start-up
// does. The file is the administrator's, so anything may be in it: garbage, typed values
// ("@Variant(...)", which must stay text), missing keys, gaps.

#include "devicetable.h"
#include "fuzzsupport.h"
#include "measurementformat.h"
#include "pageprofile.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    // The text as the file holds it; reading the file itself adds nothing but a size check.
    const DeviceTable table =
        DeviceTable::fromText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const DeviceTable::Entry &entry : table.entries()) {
        check(!entry.meterNo.toString().isEmpty(), "every entry has a meter number");
        (void)entry.model.toString();
        const int uiIndex = entry.uiIndex.toInt();
        (void)entry.isBrightwell.toInt();
        const std::optional<PageProfile> profile = PageProfile::forIndex(uiIndex);
        check(profile.has_value() == (uiIndex >= 0 && uiIndex <= 6),
              "a profile exactly for the indexes 0 to 6");
        (void)MeasurementFormat::firmwareVersion(35, uiIndex);

        bool ok = false;
        const qlonglong number = entry.meterNo.toString().trimmed().toLongLong(&ok);
        if (ok && number >= 0 && number <= qlonglong(0xFFFFFFFFu)) {
            const std::optional<DeviceTable::Entry> found = table.find(quint32(number));
            check(found.has_value(), "an entry with a meter number is found by it");
            check(found->meterNo.toString().trimmed().toLongLong() == number,
                  "the entry found carries the number looked for");
        }
    }
    return 0;
}
