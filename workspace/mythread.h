#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <atomic>

class FrameExchange;

// The download reader: moved to its own thread, it polls the link for stream bytes and hands them
// to the page. It reads only while it holds the gate, which the page (GUI thread) keeps at all
// times except while a curve stream is being collected, so it never reads while the GUI thread
// runs a request/reply exchange. Owned by the page, which deletes it after its thread finished.
class MyThread : public QObject
{
    Q_OBJECT
public:
    // The exchange to read from; null means the process-wide exchange at each read.
    explicit MyThread(FrameExchange *exchange = nullptr);
    ~MyThread() override;

    // The gate. Any thread may lock it; whoever locks it unlocks it.
    QMutex &mutex() { return m_mutex; }

    // Asks the poll loop to leave at its next cycle. Any thread.
    void stop() { m_stop.store(true); }

signals:
    // Bytes just received, in arrival order; emitted on the reader thread.
    void senddata(const QByteArray &baData);

public slots:
    // The poll loop; runs on the reader thread until stop().
    void startThreadSlot();

private:
    FrameExchange *m_exchange;
    QMutex m_mutex;
    // Written by the GUI thread, read by the reader thread inside the gate.
    std::atomic<bool> m_stop{false};
    // Pause between two reads in milliseconds.
    static constexpr int PauseMs = 30;
};
