/*
 * Forwards each call to a LinkFrameExchange over the same link pointer. After each read it records
 * how the read ended: the timeout, the expected length, how many bytes were appended and whether a
 * full-length reply failed its frame checksum. instrumentGone() reads the link pointer anew at
 * every call, so it follows the session opening or closing its link.
 */
#include "observingexchange.h"

#include "calccrc16.h"
#include "clinker.h"

ObservingExchange::ObservingExchange(CLinker *const *link) : m_link(link), m_exchange(link) {}

bool ObservingExchange::isLinkOpen()
{
    return m_exchange.isLinkOpen();
}

int ObservingExchange::writeFrame(QByteArray &frame, int timeoutMs)
{
    return m_exchange.writeFrame(frame, timeoutMs);
}

int ObservingExchange::readFrame(QByteArray &reply, int timeoutMs, int expectedLength,
                                 bool checkCrc)
{
    const qsizetype before = reply.size();
    const int result = m_exchange.readFrame(reply, timeoutMs, expectedLength, checkCrc);
    // The record is reset first, so no field from an earlier read survives.
    m_lastRead = LastRead{};
    m_lastRead.timeoutMs = timeoutMs;
    m_lastRead.expectedLength = expectedLength;
    m_lastRead.received = int(reply.size() - before);
    // The checksum is recomputed only for a CRC-checked read with a non-positive result that still
    // got the expected bytes. The stored CRC has its low byte first, so the bytes 0x34, 0x12 read
    // as 0x1234.
    if (checkCrc && result <= 0 && expectedLength >= 2 && reply.size() >= expectedLength) {
        const quint16 stored = quint16(quint8(reply.at(expectedLength - 2))) |
                               quint16(quint8(reply.at(expectedLength - 1)) << 8);
        m_lastRead.checksumWrong = stored != calcCrc16(reply, expectedLength - 2);
    }
    return result;
}

bool ObservingExchange::instrumentGone()
{
    CLinker *link = *m_link;
    return !link || !link->isOpen() || link->isRemoved();
}
