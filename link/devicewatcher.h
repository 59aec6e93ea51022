#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
struct udev;
struct udev_monitor;

// Tells when HID devices arrive and leave, so that the owner can open the instrument when it
// is plugged in and test the open link when something is pulled out. The events name no
// device: any arrival is worth an open attempt, any removal a presence test.
//
// Sources: the system's hidraw devices through a libudev monitor, or, when UVMETER_HIDBUS
// names a virtual HID bus, the .dev files appearing in and leaving the bus directory.
// Lives on the thread that created it (the GUI thread) and signals there.
class DeviceWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DeviceWatcher(QObject *parent = nullptr);
    ~DeviceWatcher() override;

    // Starts watching the source the environment selects; true when watching (also when
    // already started). False when the source could not be set up: no events will come.
    bool start();
    bool isActive() const { return m_active; }

signals:
    void deviceArrived();
    void deviceRemoved();

private:
    bool startUdev();
    bool startBus(const QString &directory);
    void readUdevEvents();
    void rescanBus();
    // Name to file identity: a device that left and came back under the same name between
    // two looks is a new file.
    QHash<QString, quint64> busDeviceFiles() const;

    bool m_active = false;
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QFileSystemWatcher *m_busWatcher = nullptr;
    QString m_busDirectory;
    QHash<QString, quint64> m_busDevices;
};
