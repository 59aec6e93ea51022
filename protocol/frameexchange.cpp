/*
 * Keeps the process-wide registered exchange in an atomic pointer and implements the exchange over
 * a CLinker, which is reached through a pointer the owner may change. A write appends the frame
 * CRC-16 before sending. A read can test the last two bytes of the expected length against the
 * CRC-16 of the bytes before them.
 */
#include "frameexchange.h"

#include "calccrc16.h"
#include "clinker.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {
std::atomic<FrameExchange *> registered{nullptr};
}

FrameExchange::~FrameExchange()
{
    FrameExchange *self = this;
    // Clears the registration only while it still points at this object, so destroying an exchange
    // that has been replaced leaves the new one registered.
    registered.compare_exchange_strong(self, nullptr);
}

FrameExchange *FrameExchange::current() { return registered.load(); }

void FrameExchange::setCurrent(FrameExchange *exchange) { registered.store(exchange); }

bool LinkFrameExchange::isLinkOpen()
{
    CLinker *link = *m_link;
    return link && link->isOpen();
}

int LinkFrameExchange::writeFrame(QByteArray &frame, int timeoutMs)
{
    CLinker *link = *m_link;
    if (!link || !link->isOpen())
        return -1;
    appendCrc16(frame);
    return link->write(frame, timeoutMs);
}

int LinkFrameExchange::readFrame(QByteArray &reply, int timeoutMs, int expectedLength,
                                 bool checkCrc)
{
    CLinker *link = *m_link;
    if (!link)
        return -1;
    const int n = link->read(reply, timeoutMs, expectedLength);
    if (n <= 0 || !checkCrc)
        return n;
    if (expectedLength < 2 || reply.size() < expectedLength)
        return -1;
    // The stored checksum sits low byte first in the last two bytes of the expected length. Extra
    // bytes beyond expectedLength are not tested, but they still count in the returned size.
    const quint16 stored = quint16(quint8(reply.at(expectedLength - 2)))
                           | quint16(quint8(reply.at(expectedLength - 1)) << 8);
    if (stored != calcCrc16(reply, expectedLength - 2))
        return -1;
    return int(reply.size());
}

void waitMs(int ms)
{
    // The pause is a plain sleep: the same wait, no events processed, no core burnt spinning.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() <= ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
