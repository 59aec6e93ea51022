#pragma once

#include "hidbusdevicefile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A device on the virtual HID bus for tests, following the bus rules: it listens on
// <stem>.sock before it publishes <stem>.dev, leaves by deleting the .dev file, then closing its
// connections and the socket, and answers on the connection that sent the request. Its
// connections are served by a thread of its own; every method may be called from any thread.
class BusTestDevice
{
public:
    using Responder = std::function<QList<QByteArray>(const QByteArray &report)>;

    BusTestDevice(const QString &busDirectory, const QString &stem, const HidBusDeviceFile &info);
    ~BusTestDevice();
    BusTestDevice(const BusTestDevice &) = delete;
    BusTestDevice &operator=(const BusTestDevice &) = delete;

    // A description of the instrument with the given serial number.
    static HidBusDeviceFile instrument(const QString &serial);

    bool plug();
    void unplug();
    // Hangs up every connection but stays plugged in.
    void dropConnections();

    // Reports for every request, sent back on the requesting connection.
    void setResponder(Responder responder);
    // Sends a report on every open connection.
    void sendToAll(const QByteArray &report);

    QList<QByteArray> received() const;
    int openConnections() const;
    int acceptedConnections() const;
    QString devPath() const { return m_devPath; }
    QString socketPath() const { return HidBusDeviceFile::socketPathFor(m_devPath); }

private:
    void serve();
    void closeConnections();

    const QString m_devPath;
    const HidBusDeviceFile m_info;
    int m_listener = -1;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex; // guards the members below
    std::vector<int> m_connections;
    QList<QByteArray> m_received;
    int m_accepted = 0;
    Responder m_responder;
};
