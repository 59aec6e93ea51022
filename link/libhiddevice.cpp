#include "libhiddevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

libHidDevice::libHidDevice() : libHidDevice(HidPlatform::create()) {}

libHidDevice::libHidDevice(std::shared_ptr<HidPlatform> platform) : m_platform(std::move(platform))
{
}

libHidDevice::~libHidDevice()
{
    closeDevice();
}

int libHidDevice::openDevice(quint16 vendorId, quint16 productId)
{
    auto newState = std::make_unique<HidDeviceState>();
    if (!m_platform)
        return -1;
    std::vector<HidPlatform::InterfacePath> paths = m_platform->interfacePaths(vendorId, productId);
    if (paths.size() > size_t(maxInterfaces))
        paths.resize(size_t(maxInterfaces));

    QByteArray chosenSerial;
    int interfaces = 0;
    const int devices = collectDevices(paths, vendorId, productId, chosenSerial, interfaces);
    if (devices <= 0)
        return -1;
    const int interfacesPerDevice = interfaces / devices;
    if (interfacesPerDevice <= 0)
        return -1;
    if (openChosenInterface(*newState, paths, vendorId, productId, interfacesPerDevice,
                            chosenSerial) != 0)
        return -1;
    state = std::move(newState);
    opened = 1;
    return 0;
}

libHidDevice::PathOpen libHidDevice::openPath(const QString &path, bool exclusive, quint16 vendorId,
                                              quint16 productId)
{
    HidPlatform::OpenResult result = m_platform->open(path, exclusive);
    // Someone else holds it: one more try, shared whatever was asked.
    if (result.status == HidPlatform::OpenStatus::SharingViolation)
        result = m_platform->open(path, false);
    PathOpen open;
    open.status = result.status;
    if (!result.handle)
        return open;
    HidPlatform::Attributes attributes;
    if (!result.handle->attributes(attributes) || attributes.vendorId != vendorId ||
        attributes.productId != productId) {
        open.status = HidPlatform::OpenStatus::Failed;
        return open;
    }
    open.handle = std::move(result.handle);
    return open;
}

bool libHidDevice::readSerial(HidPlatform::Handle &handle, QByteArray &serial)
{
    QString text;
    if (!handle.serialNumber(text))
        return false;
    serial = text.toUtf8().left(maxSerialBytes);
    return true;
}

// Lists the serial numbers of the attached instruments and works out how many there are.
// Instruments without a serial number cannot be told apart by it; their count comes from the
// number of such interfaces and the highest interface number. Returns the device count and
// the serial number of the device to open (the one listed last), and in interfaces the number
// of interfaces that belong to a device, including those another program holds.
int libHidDevice::collectDevices(const std::vector<HidPlatform::InterfacePath> &paths,
                                 quint16 vendorId, quint16 productId, QByteArray &chosenSerial,
                                 int &interfaces)
{
    QList<QByteArray> entries;
    int j = 1;
    int h = 0;
    bool added = false;
    QByteArray lastRead;
    for (const HidPlatform::InterfacePath &path : paths) {
        // An interface held exclusively elsewhere gives no handle and so no serial number.
        PathOpen open = openPath(path.path, false, vendorId, productId);
        if (open.handle || open.status == HidPlatform::OpenStatus::SharingViolation)
            ++interfaces;
        QByteArray serial;
        if (!open.handle || !readSerial(*open.handle, serial))
            continue;
        lastRead = serial;
        if (serial.isEmpty() && added && entries.contains(QByteArray())) {
            ++j;
            h = qMax(h, path.usbInterface);
        } else if (!entries.contains(serial) && j == 1) {
            added = true;
            if (entries.size() < maxSerialNumbers)
                entries.append(serial);
        }
    }

    int devices;
    if (j > 2)
        devices = j / (h + 1);
    else if (j == 2)
        devices = entries.size() == 2 ? 2 : 2 / (h + 1);
    else
        devices = int(entries.size());
    while (devices > entries.size() && entries.size() < maxSerialNumbers)
        entries.append(lastRead);

    m_listedSerials.clear();
    int unnamed = 0;
    for (const QByteArray &entry : std::as_const(entries))
        m_listedSerials.append(entry.isEmpty() ? QStringLiteral("SerNum %1").arg(unnamed++, 0, 16)
                                               : QString::fromUtf8(entry));
    if (devices <= 0 || entries.isEmpty())
        return 0;
    // A device without a serial number is matched by its empty serial number, not by the
    // name it is listed under: its interfaces report no name to compare with.
    chosenSerial = entries.last();
    return devices;
}

// Walks the interfaces and keeps the last interface (w) of the chosen device; exclusively when
// devices have one interface each. 0 on success, NoInterface, or Busy when the wanted
// interface is held elsewhere.
int libHidDevice::openChosenInterface(HidDeviceState &newState,
                                      const std::vector<HidPlatform::InterfacePath> &paths,
                                      quint16 vendorId, quint16 productId, int interfacesPerDevice,
                                      const QByteArray &chosenSerial)
{
    if (newState.isOpen)
        return Busy;
    const int w = interfacesPerDevice - 1;
    const bool exclusive = interfacesPerDevice == 1;
    int c = 0;
    for (const HidPlatform::InterfacePath &path : paths) {
        PathOpen open = openPath(path.path, exclusive, vendorId, productId);
        if (open.status == HidPlatform::OpenStatus::SharingViolation && !open.handle) {
            if (c == w)
                return Busy;
            ++c;
            continue;
        }
        if (!open.handle)
            continue;
        QByteArray serial;
        const bool match = readSerial(*open.handle, serial) && serial == chosenSerial;
        if (c != w) {
            if (match)
                ++c;
            continue; // the handle closes here
        }
        if (!match)
            continue;

        HidPlatform::ReportLengths lengths;
        if (!open.handle->reportLengths(lengths))
            return NoInterface;
        // A zero length means the device has no report that way; keep what was known.
        if (lengths.input != 0)
            newState.inputReportLength = lengths.input;
        if (lengths.output != 0)
            newState.outputReportLength = lengths.output;
        newState.handle = std::move(open.handle);
        newState.isOpen = 1;
        return 0;
    }
    return NoInterface;
}

int libHidDevice::closeDevice()
{
    if (!state) {
        opened = 0;
        return CloseNotOpen;
    }
    if (!state->isOpen)
        return CloseNotOpen;
    if (!state->handle)
        return CloseNoHandle;
    state->handle.reset();
    state->isOpen = 0;
    opened = 0;
    return 0;
}

int libHidDevice::readReport(quint8 *dst, unsigned len, int timeoutMs)
{
    if (!opened || !state)
        return 0;
    state->readTimeoutMs = timeoutMs;
    return readFromDevice(dst, len);
}

int libHidDevice::writeReport(const quint8 *src, unsigned len, int timeoutMs)
{
    if (!opened || !state)
        return 0;
    state->writeTimeoutMs = timeoutMs;
    return writeToDevice(src, len);
}

bool libHidDevice::isGone()
{
    if (!state || !state->handle)
        return true;
    return !state->handle->isPresent();
}

int libHidDevice::readFromDevice(quint8 *dst, unsigned len)
{
    HidDeviceState &s = *state;
    quint8 *const buffer = s.buffer.data();
    if (s.carryCount > len) {
        std::memcpy(dst, buffer, len);
        std::memmove(buffer, buffer + len, s.carryCount - len);
        s.carryCount = quint16(s.carryCount - len);
        return int(len);
    }
    std::memcpy(dst, buffer, s.carryCount);
    unsigned delivered = s.carryCount;
    s.carryCount = 0;
    if (delivered == len)
        return int(len);

    // Never read a report longer than the buffer, whatever the device claims.
    const int capacity =
        s.inputReportLength > 0 && s.inputReportLength <= HidDeviceState::bufferSize
            ? s.inputReportLength
            : HidDeviceState::bufferSize;
    int status = InProgress;
    while (delivered < len) {
        if (status != InProgress)
            return 0;
        if (!s.isOpen || !s.handle) {
            status = NotOpen;
            continue;
        }
        int received = 0;
        const HidPlatform::IoStatus io =
            s.handle->readReport(buffer, capacity, s.readTimeoutMs, received);
        if (io == HidPlatform::IoStatus::TimedOut) {
            s.handle->cancel();
            // What arrived (carry-over included) is handed over rather than lost.
            if (delivered > 0)
                return int(delivered);
            status = TimedOut;
            continue;
        }
        if (io != HidPlatform::IoStatus::Ok) {
            s.handle->cancel();
            status = DeviceError;
            continue;
        }
        if (received < 2 || buffer[0] != reportId)
            continue;
        const unsigned n = buffer[1];
        // A length byte claiming more than the report holds marks a damaged report: it is
        // skipped like a foreign one, so no byte from beyond the report is ever delivered.
        if (n > unsigned(received - 2))
            continue;
        const unsigned remaining = len - delivered;
        if (n > remaining) {
            std::memcpy(dst + delivered, buffer + 2, remaining);
            std::memmove(buffer, buffer + 2 + remaining, n - remaining);
            s.carryCount = quint16(n - remaining);
            return int(len);
        }
        std::memcpy(dst + delivered, buffer + 2, n);
        delivered += n;
    }
    return status != InProgress ? 0 : int(len);
}

int libHidDevice::writeToDevice(const quint8 *src, unsigned len)
{
    if (len == 0)
        return 0;
    HidDeviceState &s = *state;
    const int reportLength = s.outputReportLength;
    // A report carries at most 62 payload bytes, and never more than the device's report
    // length leaves room for: nothing may be cut off.
    const unsigned chunkLimit = unsigned(qMin(maxPayload, reportLength - 2));
    std::vector<quint8> report(size_t(qMax(reportLength, 0)));
    int status = InProgress;
    unsigned sent = 0;
    while (sent < len && status == InProgress) {
        if (!s.isOpen || !s.handle) {
            status = NotOpen;
            break;
        }
        if (reportLength < 3) {
            status = DeviceError;
            break;
        }
        const unsigned chunk = qMin(len - sent, chunkLimit);
        std::fill(report.begin(), report.end(), quint8(0));
        report[0] = reportId;
        report[1] = quint8(chunk);
        std::memcpy(report.data() + 2, src + sent, chunk);
        const HidPlatform::IoStatus io =
            s.handle->writeReport(report.data(), reportLength, s.writeTimeoutMs);
        if (io == HidPlatform::IoStatus::Ok) {
            sent += chunk;
        } else {
            s.handle->cancel();
            status = io == HidPlatform::IoStatus::TimedOut ? TimedOut : DeviceError;
        }
    }
    return status == InProgress ? int(len) : 0;
}
