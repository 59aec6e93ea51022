/*
 * Chooses one event source at start. With no bus directory from HidBusDeviceFile it listens to
 * libudev hidraw events; otherwise it watches the bus directory and diffs its device files on each
 * change. Both sources end in the same two signals, one emission per added or removed device,
 * naming none. The udev context, monitor and notifier are owned by raw pointers and freed in the
 * destructor, while the file watcher is a Qt child.
 */
#include "devicewatcher.h"

#include "hidbusdevicefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

#include <sys/stat.h>

DeviceWatcher::DeviceWatcher(QObject *parent) : QObject(parent) {}

DeviceWatcher::~DeviceWatcher()
{
    // The notifier goes first because it watches the socket that the monitor owns.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool DeviceWatcher::start()
{
    // A second call after a success sets nothing up twice.
    if (m_active)
        return true;
    const QString bus = HidBusDeviceFile::busDirectory();
    m_active = bus.isEmpty() ? startUdev() : startBus(bus);
    return m_active;
}

bool DeviceWatcher::startUdev()
{
    m_udev = udev_new();
    if (!m_udev)
        return false;
    // "udev" events come after the rules ran, so the node already has its permissions. Without
    // a udev daemon (containers, minimal systems) only the kernel's own events exist.
    const bool udevRunning = QFileInfo::exists(QStringLiteral("/run/udev/control"));
    m_monitor = udev_monitor_new_from_netlink(m_udev, udevRunning ? "udev" : "kernel");
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0)
        return false;
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return false;
    // The notifier has no parent; the destructor deletes it.
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceWatcher::readUdevEvents);
    return true;
}

void DeviceWatcher::readUdevEvents()
{
    // The monitor's socket is non-blocking: take every queued event.
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const char *action = udev_device_get_action(device);
        // Actions other than add and remove produce no signal. Only the two flags are used after
        // the device is released.
        const bool added = action && std::strcmp(action, "add") == 0;
        const bool removed = action && std::strcmp(action, "remove") == 0;
        udev_device_unref(device);
        if (added)
            emit deviceArrived();
        else if (removed)
            emit deviceRemoved();
    }
}

bool DeviceWatcher::startBus(const QString &directory)
{
    // The bus may be empty and not made yet; devices plugged in later still need a place.
    if (!QDir().mkpath(directory))
        return false;
    m_busDirectory = directory;
    m_busWatcher = new QFileSystemWatcher(this);
    if (!m_busWatcher->addPath(directory))
        return false;
    connect(m_busWatcher, &QFileSystemWatcher::directoryChanged, this, &DeviceWatcher::rescanBus);
    // The baseline is taken at start, so the first change is compared with the files present then,
    // not with an empty set.
    m_busDevices = busDeviceFiles();
    return true;
}

QHash<QString, quint64> DeviceWatcher::busDeviceFiles() const
{
    const QDir dir(m_busDirectory);
    const QStringList names =
        dir.entryList({QLatin1String("*") + QLatin1String(HidBusDeviceFile::deviceSuffix)},
                      QDir::Files | QDir::System | QDir::Hidden);
    QHash<QString, quint64> files;
    for (const QString &name : names) {
        struct stat st
        {
        };
        // A file that vanishes between the listing and stat is left out, as if it had already
        // gone.
        if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0)
            files.insert(name, quint64(st.st_ino));
    }
    return files;
}

void DeviceWatcher::rescanBus()
{
    const QHash<QString, quint64> now = busDeviceFiles();
    int gone = 0;
    int arrived = 0;
    for (auto it = m_busDevices.cbegin(); it != m_busDevices.cend(); ++it) {
        const auto found = now.constFind(it.key());
        // Matching is by name and inode. Example: a.dev removed and made again between two scans,
        // with a new inode, counts as one removal and one arrival.
        if (found == now.cend() || found.value() != it.value())
            ++gone;
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto known = m_busDevices.constFind(it.key());
        if (known == m_busDevices.cend() || known.value() != it.value())
            ++arrived;
    }
    // The snapshot is replaced before emitting. Removals go out before arrivals, so a replaced
    // file yields deviceRemoved and then deviceArrived.
    m_busDevices = now;
    for (int i = 0; i < gone; ++i)
        emit deviceRemoved();
    for (int i = 0; i < arrived; ++i)
        emit deviceArrived();
}
