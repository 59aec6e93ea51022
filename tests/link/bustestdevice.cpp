/*
 * Emulates one instrument on the virtual HID bus for tests: plug binds a Unix sequenced-packet
 * socket, starts serve on its own thread and only then publishes the description file, and unplug
 * undoes these steps in reverse order. The serve thread polls an eventfd, the listener and every
 * connection, accepts new connections, records each received report and sends the responder's
 * answers back on the same connection. The connection list, received reports, accept count and
 * responder are shared with callers under m_mutex, while m_stop and the eventfd end the loop.
 * Destroying the device unplugs it.
 */
#include "bustestdevice.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

BusTestDevice::BusTestDevice(const QString &busDirectory, const QString &stem,
                             const HidBusDeviceFile &info)
    : m_devPath(QDir(busDirectory).filePath(stem + QLatin1String(HidBusDeviceFile::deviceSuffix))),
      m_info(info)
{
}

BusTestDevice::~BusTestDevice()
{
    unplug();
}

HidBusDeviceFile BusTestDevice::instrument(const QString &serial)
{
    HidBusDeviceFile info;
    info.vendorId = 0x2047;
    info.productId = 0x0301;
    info.serial = serial;
    info.inputReportLength = 64;
    info.outputReportLength = 64;
    return info;
}

bool BusTestDevice::plug()
{
    // Already plugged: a second call keeps the running thread and socket.
    if (m_listener >= 0)
        return true;
    const QByteArray name = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled, so requiring the name to be strictly shorter than sun_path
    // leaves room for the terminating zero.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ::unlink(name.constData());
    // Sequenced packets keep message boundaries, so each recv in serve returns exactly one report.
    m_listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_listener < 0 || m_wake < 0 ||
        ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0) {
        // unplug closes whichever descriptors were opened, so a partial setup leaves nothing
        // behind.
        unplug();
        return false;
    }
    m_stop = false;
    m_thread = std::thread(&BusTestDevice::serve, this);
    // Listening first, then announced.
    if (!m_info.publish(m_devPath)) {
        unplug();
        return false;
    }
    return true;
}

void BusTestDevice::unplug()
{
    // Removing the description first means clients see the device gone before its connections
    // close.
    QFile::remove(m_devPath);
    if (m_thread.joinable()) {
        m_stop = true;
        const quint64 one = 1;
        // The write wakes the poll in serve at once instead of after its time-out; its result is
        // not needed, since m_stop also ends the loop.
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    // Closed after the join, so serve no longer polls these descriptors.
    closeConnections();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
}

void BusTestDevice::closeConnections()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_connections)
        ::close(fd);
    m_connections.clear();
}

void BusTestDevice::dropConnections()
{
    closeConnections();
}

void BusTestDevice::setResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responder = std::move(responder);
}

// MSG_DONTWAIT keeps a full peer from blocking the caller and MSG_NOSIGNAL avoids SIGPIPE on a
// closed peer; failed sends are ignored.
void BusTestDevice::sendToAll(const QByteArray &report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_connections)
        ::send(fd, report.constData(), size_t(report.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
}

QList<QByteArray> BusTestDevice::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int BusTestDevice::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_connections.size());
}

int BusTestDevice::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

void BusTestDevice::serve()
{
    while (!m_stop) {
        // Index 0 is the wake eventfd, index 1 the listener, and indexes from 2 are the
        // connections copied under the lock for this pass.
        std::vector<pollfd> fds{{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int fd : m_connections)
                fds.push_back({fd, POLLIN, 0});
        }
        // A short time-out picks up connections dropped by another thread.
        if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_connections.push_back(fd);
                ++m_accepted;
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            // Hang-ups and errors are read too, so a zero return or an error lets the connection
            // be closed here.
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            std::lock_guard<std::mutex> lock(m_mutex);
            // Another thread may have closed the descriptor since poll, so it is looked up again
            // under the lock before use.
            auto it = std::find(m_connections.begin(), m_connections.end(), fds[i].fd);
            if (it == m_connections.end())
                continue; // dropped meanwhile
            if (n <= 0) {
                if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(*it);
                    m_connections.erase(it);
                }
                continue;
            }
            const QByteArray report(buffer, int(n));
            m_received.append(report);
            // The responder runs while m_mutex is held, so it must not call this device's locking
            // methods, which would deadlock on the non-recursive mutex.
            if (m_responder) {
                for (const QByteArray &answer : m_responder(report))
                    ::send(fds[i].fd, answer.constData(), size_t(answer.size()),
                           MSG_DONTWAIT | MSG_NOSIGNAL);
            }
        }
    }
}
