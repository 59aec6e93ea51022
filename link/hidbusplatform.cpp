/*
 * Implements HidPlatform over a bus directory. interfacePaths reads every .dev file in byte order
 * of the names and keeps those whose ids match. open locks the .dev file with flock, parses the
 * description again from the locked descriptor, and connects a non-blocking SOCK_SEQPACKET socket
 * to the sibling .sock. BusHandle then owns both descriptors: the socket carries one report per
 * message, and the .dev descriptor holds the lock and supplies the device and inode numbers that
 * isPresent compares to notice the file being deleted or replaced.
 */
#include "hidbusplatform.h"

#include "hidbusdevicefile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0 so a deadline that has passed gives poll a non-waiting time-out; a negative value
// would make poll wait without limit.
int msLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool readWholeFd(int fd, QByteArray &out)
{
    out.clear();
    char chunk[512];
    for (;;) {
        // Reading at offset out.size() with pread makes the loop independent of the descriptor's
        // file offset; it stops when pread returns 0 at end of file.
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, off_t(out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(chunk, int(n));
        if (out.size() > 64 * 1024) // a description is a few lines; anything larger is not one
            return false;
    }
}

class BusHandle : public HidPlatform::Handle
{
public:
    BusHandle(QString devPath, int devFd, int socketFd, const HidBusDeviceFile &info)
        : m_devPath(std::move(devPath)), m_devFd(devFd), m_socketFd(socketFd), m_info(info)
    {
        struct stat st
        {
        };
        // When fstat fails, m_dev and m_ino stay 0 and isPresent compares against those zeros.
        if (::fstat(m_devFd, &st) == 0) {
            m_dev = st.st_dev;
            m_ino = st.st_ino;
        }
    }

    ~BusHandle() override
    {
        // Disconnect first, then let the device be opened by others again.
        ::close(m_socketFd);
        ::close(m_devFd);
    }

    bool attributes(HidPlatform::Attributes &out) override
    {
        // Only attributes checks presence; serialNumber and reportLengths answer from the
        // description read at open, even after the device has gone.
        if (!isPresent())
            return false;
        out.vendorId = m_info.vendorId;
        out.productId = m_info.productId;
        return true;
    }

    bool serialNumber(QString &out) override
    {
        out = m_info.serial;
        return true;
    }

    bool reportLengths(HidPlatform::ReportLengths &out) override
    {
        out.input = m_info.inputReportLength;
        out.output = m_info.outputReportLength;
        return true;
    }

    HidPlatform::IoStatus readReport(quint8 *dst, int capacity, int timeoutMs,
                                     int &received) override
    {
        received = 0;
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
        for (;;) {
            pollfd pfd{m_socketFd, POLLIN, 0};
            // The remaining time is recomputed on every pass, so retries after EINTR or a spurious
            // wake-up never extend the total wait past the deadline.
            const int ready = ::poll(&pfd, 1, msLeft(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return HidPlatform::IoStatus::Failed;
            if (ready == 0)
                return HidPlatform::IoStatus::TimedOut;
            if (pfd.revents & POLLIN) {
                // One message is one report; a longer one is cut to capacity.
                const ssize_t n = ::recv(m_socketFd, dst, size_t(qMax(0, capacity)), MSG_DONTWAIT);
                if (n > 0) {
                    received = int(n);
                    return HidPlatform::IoStatus::Ok;
                }
                if (n == 0)
                    return HidPlatform::IoStatus::Failed; // the device closed the connection
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return HidPlatform::IoStatus::Failed;
            } else if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                return HidPlatform::IoStatus::Failed;
            }
            // Reached after readiness that yielded no data (EAGAIN or EINTR from recv): poll again
            // until the deadline passes.
            if (msLeft(deadline) == 0)
                return HidPlatform::IoStatus::TimedOut;
        }
    }

    HidPlatform::IoStatus writeReport(const quint8 *report, int length, int timeoutMs) override
    {
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
        for (;;) {
            const ssize_t n =
                ::send(m_socketFd, report, size_t(qMax(0, length)), MSG_DONTWAIT | MSG_NOSIGNAL);
            // The whole report must go in one send; for example, length 64 succeeds only when send
            // returns 64.
            if (n == length)
                return HidPlatform::IoStatus::Ok;
            if (n >= 0)
                return HidPlatform::IoStatus::Failed; // a datagram leaves whole or not at all
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return HidPlatform::IoStatus::Failed;
            // On EAGAIN the socket buffer is full. Checking the deadline before polling means a 0
            // time-out gives exactly one send attempt.
            const int left = msLeft(deadline);
            if (left == 0)
                return HidPlatform::IoStatus::TimedOut;
            pollfd pfd{m_socketFd, POLLOUT, 0};
            // A poll that times out is not returned from here; the loop retries send once more and
            // then reports TimedOut through msLeft.
            if (::poll(&pfd, 1, left) < 0 && errno != EINTR)
                return HidPlatform::IoStatus::Failed;
        }
    }

    // Nothing stays in flight here: a send leaves whole or not at all, and unread messages simply
    // wait in the socket.
    void cancel() override {}

    bool isPresent() override
    {
        // Gone when the .dev file was deleted (or replaced by a new device of the same name),
        // or when the device hung up our connection.
        struct stat st
        {
        };
        // stat follows the path, so a new file published under the same name has a different inode
        // and makes this handle report absent.
        if (::stat(QFile::encodeName(m_devPath).constData(), &st) != 0 || st.st_dev != m_dev ||
            st.st_ino != m_ino)
            return false;
        // With no events requested, poll still reports POLLHUP, POLLERR and POLLNVAL, and the 0
        // time-out keeps the check non-blocking.
        pollfd pfd{m_socketFd, 0, 0};
        if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return false;
        return true;
    }

private:
    const QString m_devPath;
    const int m_devFd;
    const int m_socketFd;
    const HidBusDeviceFile m_info;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

} // namespace

HidBusPlatform::HidBusPlatform(const QString &busDirectory) : m_dir(busDirectory) {}

std::vector<HidPlatform::InterfacePath> HidBusPlatform::interfacePaths(quint16 vendorId,
                                                                       quint16 productId)
{
    const QDir dir(m_dir);
    // Hidden and System entries are listed as well; only names ending in .dev survive the filter
    // below.
    QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::NoSort);
    // Name order is byte order of the names, independent of the locale.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    std::vector<InterfacePath> paths;
    for (const QString &name : std::as_const(names)) {
        if (!name.endsWith(QLatin1String(HidBusDeviceFile::deviceSuffix)))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        HidBusDeviceFile info;
        // Reads at most 64 KiB, the same bound readWholeFd applies. A file that fails to parse is
        // skipped, not reported.
        if (!HidBusDeviceFile::parse(file.read(64 * 1024), info))
            continue;
        if (info.vendorId == vendorId && info.productId == productId)
            paths.push_back({dir.filePath(name), -1});
    }
    return paths;
}

HidPlatform::OpenResult HidBusPlatform::open(const QString &path, bool exclusive)
{
    OpenResult result;
    const QByteArray devName = QFile::encodeName(path);
    // Read-only is enough: the .dev file is only read and locked, and reports travel over the
    // socket.
    const int devFd = ::open(devName.constData(), O_RDONLY | O_CLOEXEC);
    if (devFd < 0)
        return result;
    // The lock belongs to devFd and lasts until BusHandle closes it. LOCK_NB makes a conflict fail
    // at once; only EWOULDBLOCK becomes SharingViolation, and every other error stays Failed.
    if (::flock(devFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            result.status = OpenStatus::SharingViolation;
        ::close(devFd);
        return result;
    }
    QByteArray text;
    HidBusDeviceFile info;
    // Parsing again from the locked descriptor ties the reported lengths to the very file that was
    // locked, even if the path was replaced after enumeration.
    if (!readWholeFd(devFd, text) || !HidBusDeviceFile::parse(text, info)) {
        ::close(devFd);
        return result;
    }

    const QByteArray socketName = QFile::encodeName(HidBusDeviceFile::socketPathFor(path));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Using >= keeps room for the terminating NUL, which the zero-initialized address supplies
    // after memcpy; a path that is too long fails the open.
    if (size_t(socketName.size()) >= sizeof address.sun_path) {
        ::close(devFd);
        return result;
    }
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    // Non-blocking: a device whose backlog is full refuses at once instead of hanging us.
    const int socketFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socketFd < 0) {
        ::close(devFd);
        return result;
    }
    int rc;
    do {
        // Only EINTR is retried; any other failure, including EAGAIN from a device whose backlog
        // is full, fails the open and closes both descriptors.
        rc = ::connect(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(socketFd);
        ::close(devFd);
        return result;
    }
    // status is set to Opened only together with a handle, which is the rule OpenResult states.
    result.status = OpenStatus::Opened;
    result.handle = std::make_unique<BusHandle>(path, devFd, socketFd, info);
    return result;
}
