/*
 * Holds one open instrument and what has been learned about it. open restricts the platform to the
 * device's paths through a SelectedPlatform and opens a CLinkerUSB link over it. The exchange is
 * built on the address of m_current, so it follows whichever link is current. identify reads the
 * identity and maps the meter number to a page profile through the device table;
 * readFirmwareVersion then formats the version for that profile. Both report failures using the
 * exchange's last-read details. close drops the link, and the destructor calls it.
 */
#include "instrumentsession.h"

#include "clinkerusb.h"
#include "devicefinder.h"
#include "devicetable.h"
#include "identificationcommands.h"
#include "measurementformat.h"
#include "pageprofile.h"
#include "producepage.h"
#include "selectedplatform.h"

#include <QCoreApplication>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("ProducePage", text);
}

} // namespace

InstrumentSession::InstrumentSession() : m_exchange(&m_current) {}

InstrumentSession::~InstrumentSession()
{
    close();
}

MaybeFailure InstrumentSession::open(std::shared_ptr<HidPlatform> platform,
                                     const DeviceFinder::Device &device)
{
    // Any earlier link is closed and its info forgotten first, so a failed open leaves no stale
    // link or identity behind.
    close();
    m_info = InstrumentInfo{};
    m_info.path = device.path();
    m_info.usbSerial = device.usbSerial;
    m_platform = std::make_shared<SelectedPlatform>(std::move(platform), device.paths);
    m_link = std::make_unique<CLinkerUSB>(m_platform);
    // Zero from open means success; only then does the link become current.
    if (m_link->open(DeviceFinder::vendorId, DeviceFinder::productId) == 0) {
        m_current = m_link.get();
        return std::nullopt;
    }
    // The platform is asked before the link is dropped. A sharing violation seen during the open
    // means busy; anything else means no instrument.
    const bool busy = m_platform->sawSharingViolation();
    m_link.reset();
    if (busy)
        return Failure{ExitStatus::Busy,
                       QStringLiteral("the instrument is busy: another program holds it (%1)")
                           .arg(m_info.path)};
    return Failure{ExitStatus::NoInstrument,
                   QStringLiteral("the instrument could not be opened (%1)").arg(m_info.path)};
}

void InstrumentSession::close()
{
    // Cleared before the link closes, so the exchange no longer points at a link that is being
    // torn down.
    m_current = nullptr;
    if (m_link) {
        m_link->close();
        m_link.reset();
    }
}

Failure InstrumentSession::failure(int status, const QString &what)
{
    // The last read's time-out and checksum flag let the message say whether the reply was
    // missing, late or damaged.
    const ObservingExchange::LastRead &read = m_exchange.lastRead();
    return Failure::fromReply(status, what, read.timeoutMs, read.checksumWrong,
                              m_exchange.instrumentGone());
}

MaybeFailure InstrumentSession::identify(const DeviceTable &table)
{
    const ProducePage::Identity identity = ProducePage::readIdentity(&m_exchange);
    // Status 1 is success here. On failure, the message depends on which of the two reads failed.
    if (identity.status != 1)
        return failure(identity.status, identity.fromDeviceInformation
                                            ? translated("Failed to read device information!")
                                            : translated("Read key infomation fail!"));
    m_info.identified = true;
    m_info.serialNumber = identity.serialNumber;
    m_info.meterNumber = identity.meterNumber;
    m_info.productionDate = identity.productionDate;

    int uiIndex = 0;
    // Without a table, every instrument gets profile 0 with a warning instead of failing.
    if (table.isEmpty()) {
        m_warnings.append(
            QStringLiteral("no device table \"meterno\" found; page profile 0 is used"));
    } else {
        const std::optional<DeviceTable::Entry> entry = table.find(identity.meterNumber);
        if (!entry)
            return Failure{ExitStatus::UnknownInstrument,
                           QStringLiteral("%1 (meter number %2 is not in the device table %3)")
                               .arg(translated("Read MeterNo Fail!"))
                               .arg(identity.meterNumber)
                               .arg(table.sourcePath())};
        m_info.model = entry->model.toString();
        uiIndex = entry->uiIndex.toInt();
    }
    // Even a listed meter number fails when its table profile is one PageProfile::forIndex does
    // not know.
    if (!PageProfile::forIndex(uiIndex))
        return Failure{ExitStatus::UnknownInstrument,
                       QStringLiteral("page profile %1 of meter number %2 is not known")
                           .arg(uiIndex)
                           .arg(identity.meterNumber)};
    m_info.uiIndex = uiIndex;
    return std::nullopt;
}

MaybeFailure InstrumentSession::readFirmwareVersion()
{
    int version = 0;
    const int status = readSoftwareVersion(version, &m_exchange);
    if (status != 1)
        return failure(status, QStringLiteral("the firmware version could not be read"));
    // -1 is passed when identify has not set a profile. The version text stays empty when
    // formatting yields nothing, yet the read still counts as success.
    if (const std::optional<QString> text =
            MeasurementFormat::firmwareVersion(version, m_info.uiIndex.value_or(-1)))
        m_info.firmwareVersion = *text;
    return std::nullopt;
}
