/*
 * Adapts libHidDevice to CLinker. open and close go straight to the device, and write checks that
 * the whole frame left. read either takes one burst or loops over short device reads until a frame
 * starting with 0xAB is complete.
 */
#include "clinkerusb.h"

#include <QDebug>
#include <QElapsedTimer>

#include <vector>

CLinkerUSB::CLinkerUSB() = default;

CLinkerUSB::CLinkerUSB(std::shared_ptr<HidPlatform> platform) : m_device(std::move(platform)) {}

CLinkerUSB::~CLinkerUSB() = default;

quint8 CLinkerUSB::open(quint16 vendorId, quint16 productId)
{
    if (m_device.openDevice(vendorId, productId) != 0) {
        qDebug("hidDevice Open error!\n");
        return 0xFF;
    }
    qDebug("hidDevice Open success!\n");
    return 0;
}

void CLinkerUSB::close()
{
    m_device.closeDevice();
}

int CLinkerUSB::read(QByteArray &reply, int timeoutMs, int length)
{
    // A fresh zeroed buffer is made on every call, so no bytes carry over from an earlier read.
    std::vector<quint8> scratch(scratchSize, 0);
    if (timeoutMs <= 0) {
        const int n = m_device.readReport(scratch.data(), scratchSize, reportTimeoutMs);
        if (n > 0) {
            reply.append(reinterpret_cast<const char *>(scratch.data()), n);
            return int(reply.size());
        }
        return n;
    }

    // Asking for nothing would return at once and spin; a pass asks for at least one byte.
    const int wanted = qBound(1, length, scratchSize);
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        std::fill(scratch.begin(), scratch.end(), quint8(0));
        const int n = m_device.readReport(scratch.data(), unsigned(wanted), reportTimeoutMs);
        if (n <= 0) {
            qDebug("hidDevice ReadMessage error!\n");
        } else {
            reply.append(reinterpret_cast<const char *>(scratch.data()), n);
            // Drops everything before the first 0xAB, or all of reply when there is none: 01 02 AB
            // 05 becomes AB 05.
            int skip = 0;
            while (skip < reply.size() && quint8(reply.at(skip)) != 0xAB)
                ++skip;
            reply.remove(0, skip);
        }
        // Success needs both the byte count and a leading 0xAB. Even a length of 0 needs a reply
        // that is not empty.
        if (reply.size() >= length && !reply.isEmpty() && quint8(reply.at(0)) == 0xAB)
            return int(reply.size());
        // An unplugged instrument fails every pass at once: stop instead of spinning until
        // the time-out with the same result.
        if (stopwatch.elapsed() > timeoutMs || (n <= 0 && m_device.isGone()))
            return n;
    }
}

int CLinkerUSB::write(const QByteArray &frame, int timeoutMs)
{
    const int ret = m_device.writeReport(reinterpret_cast<const quint8 *>(frame.constData()),
                                         unsigned(frame.size()), timeoutMs);
    // A short write and a device error both come back as -1.
    if (ret == frame.size())
        return ret;
    qDebug("hidDevice WriteMessage error! ret = %d\n", ret);
    return -1;
}

bool CLinkerUSB::isOpen()
{
    return m_device.isOpened();
}

bool CLinkerUSB::isRemoved()
{
    return m_device.isGone();
}
