#include "mythread.h"

#include "frameexchange.h"

#include <QDebug>

namespace {
// One link read returns at most one burst; this is the full scale of a power stream.
constexpr int kStreamLength = 142090;
} // namespace

MyThread::MyThread(FrameExchange *exchange) : m_exchange(exchange) {}

MyThread::~MyThread() = default;

void MyThread::startThreadSlot()
{
    for (;;) {
        m_mutex.lock();
        if (m_stop.load()) {
            m_mutex.unlock();
            break;
        }
        FrameExchange *exchange = m_exchange ? m_exchange : FrameExchange::current();
        QByteArray buffer;
        const int count = exchange ? exchange->readFrame(buffer, 0, kStreamLength, false) : -1;
        if (count > 0)
            emit senddata(buffer);
        m_mutex.unlock();
        // The pause runs outside the gate: the worker does not touch the link while it sleeps,
        // so the GUI thread taking the gate back waits for one link read at most.
        waitMs(PauseMs);
    }
}
