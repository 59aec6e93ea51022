#include "hidrawplatform.h"

#include "hidrawparse.h"
#include "hidrawreportqueue.h"

#include <QFile>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

struct UdevDeleter
{
    void operator()(udev *u) const { udev_unref(u); }
    void operator()(udev_enumerate *e) const { udev_enumerate_unref(e); }
    void operator()(udev_device *d) const { udev_device_unref(d); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

QByteArray sysattr(udev_device *device, const char *name)
{
    const char *value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value ? QByteArray(value) : QByteArray();
}

// The parent HID device's identity; false when the node has no readable HID parent.
bool hidIdentity(udev_device *hidraw, HidrawParse::HidUevent &out)
{
    // The parent is owned by its child; it must not be unreferenced.
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    return hid && HidrawParse::parseHidUevent(sysattr(hid, "uevent"), out);
}

class HidrawHandle : public HidPlatform::Handle
{
public:
    HidrawHandle(QString path, int fd, bool haveSerial, QString serial)
        : m_path(std::move(path)), m_fd(fd), m_haveSerial(haveSerial), m_serial(std::move(serial)),
          m_queue(std::make_unique<HidrawReportQueue>(fd))
    {
    }

    ~HidrawHandle() override
    {
        // The queue's thread reads the node: it stops before the node closes.
        m_queue.reset();
        ::close(m_fd);
    }

    bool attributes(HidPlatform::Attributes &out) override
    {
        hidraw_devinfo info{};
        if (::ioctl(m_fd, HIDIOCGRAWINFO, &info) != 0)
            return false;
        out.vendorId = quint16(info.vendor);
        out.productId = quint16(info.product);
        return true;
    }

    bool serialNumber(QString &out) override
    {
        out = m_serial;
        return m_haveSerial;
    }

    bool reportLengths(HidPlatform::ReportLengths &out) override
    {
        int size = 0;
        if (::ioctl(m_fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0 ||
            size > HID_MAX_DESCRIPTOR_SIZE)
            return false;
        hidraw_report_descriptor descriptor{};
        descriptor.size = quint32(size);
        if (::ioctl(m_fd, HIDIOCGRDESC, &descriptor) != 0)
            return false;
        return HidrawParse::reportLengths(
            QByteArray(reinterpret_cast<const char *>(descriptor.value), size),
            HidrawPlatform::reportId, out);
    }

    HidPlatform::IoStatus readReport(quint8 *dst, int capacity, int timeoutMs,
                                     int &received) override
    {
        // Reports are queued here from the first read or write on (the kernel's own queue is
        // too short for a stream, see HidrawReportQueue); opens that only look at the device
        // never start a thread.
        if (m_queue->start())
            return m_queue->take(dst, capacity, timeoutMs, received);
        received = 0;
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
        for (;;) {
            // The node is non-blocking, so a read either takes one queued report or says so.
            const ssize_t n = ::read(m_fd, dst, size_t(qMax(0, capacity)));
            if (n > 0) {
                received = int(n);
                return HidPlatform::IoStatus::Ok;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                return HidPlatform::IoStatus::Failed;
            const int left = msLeft(deadline);
            if (left == 0)
                return HidPlatform::IoStatus::TimedOut;
            pollfd pfd{m_fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, left);
            if (ready < 0 && errno != EINTR)
                return HidPlatform::IoStatus::Failed;
            if (ready > 0 && !(pfd.revents & POLLIN) &&
                (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
                return HidPlatform::IoStatus::Failed;
        }
    }

    HidPlatform::IoStatus writeReport(const quint8 *report, int length, int timeoutMs) override
    {
        // The reply may start at once: it must find the queue draining.
        m_queue->start();
        // hidraw hands an output report to the driver synchronously; the driver bounds the
        // transfer with its own time-out, so poll only guards against a node that is gone.
        pollfd pfd{m_fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&pfd, 1, qMax(0, timeoutMs));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0 || (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))))
            return HidPlatform::IoStatus::Failed;
        if (ready == 0)
            return HidPlatform::IoStatus::TimedOut;
        ssize_t n;
        do {
            n = ::write(m_fd, report, size_t(qMax(0, length)));
        } while (n < 0 && errno == EINTR);
        if (n == length)
            return HidPlatform::IoStatus::Ok;
        if (n < 0 && (errno == ETIMEDOUT || errno == EAGAIN))
            return HidPlatform::IoStatus::TimedOut;
        return HidPlatform::IoStatus::Failed;
    }

    void cancel() override {}

    bool isPresent() override
    {
        hidraw_devinfo info{};
        if (::ioctl(m_fd, HIDIOCGRAWINFO, &info) != 0 && errno == ENODEV)
            return false;
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    }

private:
    const QString m_path;
    const int m_fd;
    const bool m_haveSerial;
    const QString m_serial;
    // Used by the thread that reads or writes (one at a time); destroyed before the node closes.
    std::unique_ptr<HidrawReportQueue> m_queue;
};

} // namespace

std::vector<HidPlatform::InterfacePath> HidrawPlatform::interfacePaths(quint16 vendorId,
                                                                       quint16 productId)
{
    std::vector<InterfacePath> paths;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return paths;
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate)
        return paths;
    udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw");
    udev_enumerate_scan_devices(enumerate.get());
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        UdevPtr<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        const char *node = udev_device_get_devnode(device.get());
        HidrawParse::HidUevent identity;
        if (!node || !hidIdentity(device.get(), identity) || identity.vendorId != vendorId ||
            identity.productId != productId)
            continue;
        udev_device *usbInterface =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface");
        udev_device *usbDevice =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
        paths.push_back({QFile::decodeName(node),
                         HidrawParse::usbInterfaceNumber(sysattr(usbInterface, "bInterfaceNumber"),
                                                         sysattr(usbDevice, "bNumInterfaces"))});
    }
    return paths;
}

HidPlatform::OpenResult HidrawPlatform::open(const QString &path, bool exclusive)
{
    OpenResult result;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return result;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            result.status = OpenStatus::SharingViolation;
        ::close(fd);
        return result;
    }
    // The serial number is the HID device's, found from the node that was opened.
    bool haveSerial = false;
    QString serial;
    struct stat st
    {
    };
    UdevPtr<udev> context(udev_new());
    if (context && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', st.st_rdev));
        HidrawParse::HidUevent identity;
        if (device && hidIdentity(device.get(), identity)) {
            haveSerial = true;
            serial = identity.serial;
        }
    }
    result.status = OpenStatus::Opened;
    result.handle = std::make_unique<HidrawHandle>(path, fd, haveSerial, serial);
    return result;
}
