/*
 * Runs the simulated instrument's side of the bus. A listening socket accepts host connections,
 * and each connection reassembles requests from the messages it receives, hands them to the model
 * and schedules the reply's reports. A single-shot pacer timer then delivers the due reports on
 * every connection. plug must succeed before anything is accepted, and unplug, whether called
 * directly or reached through a Remove step, closes every connection and stops the pacer. Drops
 * are counted per reply and signalled when that reply ends or a new request replaces it, and they
 * are also added to a running total.
 */
#include "busdevice.h"

#include "hidbusdevicefile.h"
#include "instrumentmodel.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What the kernel charges a socket for one queued report: the queued-bytes count of a
// connection is a multiple of it. Measured once on a socket pair of the bus's kind.
int reportCharge()
{
    // Zero when the measurement fails, which makes unreadReports report an empty queue, so the
    // queue limit then never holds a report back.
    static const int charge = [] {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
            return 0;
        char report[BusDevice::reportLength] = {};
        int queued = 0;
        if (::send(fds[0], report, sizeof report, MSG_DONTWAIT | MSG_NOSIGNAL) !=
                ssize_t(sizeof report) ||
            ::ioctl(fds[0], SIOCOUTQ, &queued) != 0)
            queued = 0;
        ::close(fds[0]);
        ::close(fds[1]);
        return queued;
    }();
    return charge;
}

} // namespace

BusDevice::BusDevice(InstrumentModel &model, const QString &busDirectory, const QString &stem,
                     QObject *parent)
    : SimDevice(parent), m_model(model), m_busDirectory(busDirectory), m_stem(stem)
{
    m_pacer.setSingleShot(true);
    m_pacer.setTimerType(Qt::PreciseTimer);
    connect(&m_pacer, &QTimer::timeout, this, &BusDevice::pump);
    m_replug.setSingleShot(true);
    // Plugs in again with the error ignored, and does nothing if the device was plugged in
    // meanwhile.
    connect(&m_replug, &QTimer::timeout, this, [this] {
        QString error;
        if (!isPlugged())
            plug(error);
    });
    m_clock.start();
}

BusDevice::~BusDevice()
{
    unplug();
}

void BusDevice::setTiming(qint64 reportIntervalUs, int queueLimit)
{
    // Negative values clamp to 0: an interval of 0 makes delivery unpaced, and a queue limit of 0
    // turns off the unread-report check in deliver.
    m_intervalUs = qMax<qint64>(0, reportIntervalUs);
    m_queueLimit = qMax(0, queueLimit);
}

QString BusDevice::devicePath() const
{
    return QDir(m_busDirectory).filePath(m_stem + QLatin1String(HidBusDeviceFile::deviceSuffix));
}

QString BusDevice::socketPath() const
{
    return HidBusDeviceFile::socketPathFor(devicePath());
}

qint64 BusDevice::nowUs() const
{
    // Microseconds since construction, the time base that every schedule is started and compared
    // with.
    return m_clock.nsecsElapsed() / 1000;
}

bool BusDevice::plug(QString &error)
{
    // Calling plug while already listening succeeds and changes nothing.
    if (isPlugged())
        return true;
    m_replug.stop();
    if (!QDir().mkpath(m_busDirectory)) {
        error = QStringLiteral("cannot create the bus directory %1").arg(m_busDirectory);
        return false;
    }
    const QByteArray name = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path also needs room for the terminating zero, hence the >= test.
    if (size_t(name.size()) >= sizeof address.sun_path) {
        error = QStringLiteral("socket path too long: %1").arg(socketPath());
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::unlink(name.constData()); // a socket left behind by a device that died
    // On failure the socket file is removed as well, so a later plug starts clean.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        error = QStringLiteral("cannot listen on %1: %2")
                    .arg(socketPath(), QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        ::unlink(name.constData());
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &BusDevice::acceptConnections);

    // Only now that connections are taken may hosts see the device.
    HidBusDeviceFile info;
    info.vendorId = vendorId;
    info.productId = productId;
    info.serial = m_usbSerial;
    info.inputReportLength = reportLength;
    info.outputReportLength = reportLength;
    if (!info.publish(devicePath())) {
        error = QStringLiteral("cannot write %1").arg(devicePath());
        // isPlugged is already true here, so unplug tears down the listening socket that was just
        // set up.
        unplug();
        return false;
    }
    emit plugged();
    return true;
}

void BusDevice::unplug()
{
    m_replug.stop();
    if (!isPlugged())
        return;
    // Hosts must see the device gone before its connections drop.
    QFile::remove(devicePath());
    // closeConnection erases its entry, so taking the back each time empties the vector.
    while (!m_connections.empty())
        closeConnection(m_connections.back().get());
    m_listenNotifier->setEnabled(false);
    m_listenNotifier->deleteLater();
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(QFile::encodeName(socketPath()).constData());
    m_pacer.stop();
    emit unplugged();
}

void BusDevice::acceptConnections()
{
    for (;;) {
        // The listening socket is non-blocking, so the loop takes every pending connection and
        // stops when none is left.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // EAGAIN: all taken; anything else: the host gave up connecting
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The raw pointer in the lambda stays valid while its unique_ptr sits in m_connections,
        // even when the vector reallocates.
        Connection *raw = connection.get();
        connect(connection->notifier, &QSocketNotifier::activated, this,
                [this, raw] { readRequests(raw); });
        m_connections.push_back(std::move(connection));
    }
}

void BusDevice::readRequests(Connection *connection)
{
    quint8 report[4096];
    for (;;) {
        // Each recv takes one message, since SEQPACKET keeps the boundaries; the assembler joins
        // these reports into whole request frames.
        const ssize_t n = ::recv(connection->fd, report, sizeof report, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means the peer shut down; any other error also ends the connection.
        if (n <= 0) {
            closeConnection(connection); // the host hung up
            return;
        }
        for (const QByteArray &frame : connection->assembler.feed(report, int(n))) {
            // A new request ends the previous reply: its drops are signalled, then the schedule
            // restarts with the model's answer at the current time, using the interval in force
            // now.
            finishReply(*connection);
            connection->schedule.setIntervalUs(m_intervalUs);
            connection->schedule.start(m_model.handleRequest(frame), nowUs());
        }
    }
    // Sends whatever is already due and re-arms the pacer.
    pump();
}

void BusDevice::closeConnection(Connection *connection)
{
    // A pointer that is not found is ignored.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() != connection)
            continue;
        // The notifier may be the one whose signal brought us here.
        connection->notifier->setEnabled(false);
        connection->notifier->deleteLater();
        ::close(connection->fd);
        m_connections.erase(it);
        return;
    }
}

int BusDevice::unreadReports(int fd) const
{
    const int charge = reportCharge();
    int queued = 0;
    if (charge <= 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0)
        return 0;
    // Rounds to the nearest whole report: queued bytes worth 2.6 charges count as 3 unread
    // reports.
    return (queued + charge / 2) / charge;
}

void BusDevice::finishReply(Connection &connection)
{
    // Only a non-zero count is signalled, and the count restarts for the next reply.
    if (connection.droppedInReply > 0)
        emit reportsDropped(connection.droppedInReply);
    connection.droppedInReply = 0;
}

bool BusDevice::deliver(Connection &connection, qint64 now, bool &blocked, bool &removed)
{
    ReportSchedule &schedule = connection.schedule;
    // Pacing follows the interval the schedule was started with, not any later setTiming value.
    const bool paced = schedule.intervalUs() > 0;
    while (!schedule.isEmpty() && schedule.nextDueUs() <= now) {
        const ReportSchedule::Step &step = schedule.next();
        if (step.kind == ReportSchedule::StepKind::Remove) {
            // Copied first because clear and unplug destroy this schedule and connection, and the
            // step with them, so nothing of the connection may be touched afterwards.
            const int replug = step.replugAfterMs;
            schedule.clear();
            removed = true;
            unplug();
            if (replug >= 0)
                m_replug.start(replug);
            return true;
        }
        // With the limit at 0 or the charge unknown, every report is sent.
        bool full = m_queueLimit > 0 && unreadReports(connection.fd) >= m_queueLimit;
        if (!full) {
            const ssize_t n = ::send(connection.fd, step.report.constData(),
                                     size_t(step.report.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            // Only a hang-up means the host is gone; a kernel short of buffers under load is a
            // full queue for the moment, as a busy USB host would be.
            if (n < 0 && (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN))
                return false;
            if (n < 0)
                full = true;
        }
        // When the queue is full, an unpaced device leaves the step in place and retries, while a
        // paced one counts it as dropped and moves on.
        if (full) {
            if (!paced) {
                blocked = true; // an unpaced device waits for the host
                return true;
            }
            ++connection.droppedInReply;
            ++m_dropped;
        }
        // The step is popped whether its report was sent or dropped.
        schedule.pop(now);
        if (schedule.isEmpty())
            finishReply(connection);
    }
    return true;
}

void BusDevice::pump()
{
    const qint64 now = nowUs();
    bool blocked = false;
    for (std::size_t i = 0; i < m_connections.size();) {
        bool removed = false;
        Connection *connection = m_connections[i].get();
        // Closing erases entry i, so i is not advanced.
        if (!deliver(*connection, now, blocked, removed)) {
            closeConnection(connection);
            continue;
        }
        // unplug has already emptied m_connections, so the loop must stop here.
        if (removed)
            return; // every connection is gone with the device
        ++i;
    }

    qint64 next = ReportSchedule::never;
    for (const auto &connection : m_connections) {
        if (!connection->schedule.isEmpty())
            next = qMin(next, connection->schedule.nextDueUs());
    }
    // A blocked connection is retried after 1 ms.
    if (blocked)
        next = qMin(next, now + 1000);
    if (next == ReportSchedule::never) {
        m_pacer.stop();
        return;
    }
    // Rounds the wait up to whole milliseconds within 0 to 60000. A due time 1500 µs away gives 2
    // ms; one already passed gives 0.
    m_pacer.start(int(qBound(qint64(0), (next - now + 999) / 1000, qint64(60000))));
}
