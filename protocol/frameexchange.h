#pragma once

#include <QByteArray>

class CLinker;

// How every command reaches the instrument: write a request with its checksum appended, read a
// reply of an expected length and optionally verify its checksum. The main window implements it
// over its current link and registers itself as the process-wide exchange; tests register their
// own. Not locked: the GUI thread and the download worker take turns under the worker's gate.
class FrameExchange
{
public:
    virtual ~FrameExchange();

    virtual bool isLinkOpen() = 0;
    // Appends the checksum to frame (the caller's array is changed) and writes it; returns the
    // bytes written or -1 (no open link, or the write failed).
    virtual int writeFrame(QByteArray &frame, int timeoutMs) = 0;
    // Appends what arrives to reply. Without checkCrc the link's result is returned untouched;
    // with it, a reply shorter than expectedLength or with a wrong checksum gives -1, and the
    // bytes stay in reply for the caller to inspect.
    virtual int readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc) = 0;

    // The registered exchange (null when none); set by the main window at construction.
    static FrameExchange *current();
    static void setCurrent(FrameExchange *exchange);
};

// The exchange over a link. The link pointer is read at every call, so the owner can replace
// or clear it as the instrument comes and goes.
class LinkFrameExchange : public FrameExchange
{
public:
    explicit LinkFrameExchange(CLinker *const *link) : m_link(link) {}

    bool isLinkOpen() override;
    int writeFrame(QByteArray &frame, int timeoutMs) override;
    int readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc) override;

private:
    CLinker *const *m_link;
};

// Busy wait of more than ms milliseconds that processes no events.
void waitMs(int ms);
