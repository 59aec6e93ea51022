#pragma once

#include "frameexchange.h"

// The frame exchange over a link, remembering how the last reply read ended: the protocol
// commands report a missing reply and a damaged one alike, and a logging tool has to tell a
// silent instrument from a noisy cable. Single-threaded like its user; does not own the link.
class ObservingExchange : public FrameExchange
{
public:
    // How the last readFrame() ended.
    struct LastRead
    {
        int timeoutMs = 0;
        int expectedLength = 0;
        // Bytes that arrived.
        int received = 0;
        // A reply of the expected length arrived, but its frame checksum is wrong.
        bool checksumWrong = false;
    };

    // link points at the link in use; it is read at every call (null: no link).
    explicit ObservingExchange(CLinker *const *link);

    bool isLinkOpen() override;
    int writeFrame(QByteArray &frame, int timeoutMs) override;
    int readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc) override;

    const LastRead &lastRead() const { return m_lastRead; }
    // No link, or its instrument has been unplugged.
    bool instrumentGone();

private:
    CLinker *const *m_link;
    LinkFrameExchange m_exchange;
    LastRead m_lastRead;
};
