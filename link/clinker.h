#pragma once

#include <QByteArray>
#include <QObject>

// The abstract link the protocol talks to: open/close state, removal test, and byte-array
// reads and writes with time-outs. The base class is a link to nothing: never open, always
// removed, moves no bytes. Not thread-safe; callers take turns under the exchange gate.
class CLinker : public QObject
{
    Q_OBJECT
public:
    CLinker();
    ~CLinker() override;

    virtual void close();
    // Appends what arrives to reply; the result is described by each implementation.
    virtual int read(QByteArray &reply, int timeoutMs, int length);
    virtual int write(const QByteArray &frame, int timeoutMs);
    virtual bool isOpen();
    virtual bool isRemoved();
};
