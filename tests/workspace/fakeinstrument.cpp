/*
 * Plays an instrument for the link layer. write() logs each frame, hands it to replyTo() for a
 * request name and a reply, and keeps that reply for the next read(). A stream request instead
 * leaves the scripted stream split into chunks that later reads hand out one at a time. replyTo()
 * also stores the data of acknowledged configuration writes in the public fields, so a later read
 * request returns what was written. The open flag, the pending reply, the chunks and the log are
 * guarded by m_mutex and shared by the test thread and whichever thread reads the link.
 */
#include "fakeinstrument.h"

#include "calccrc16.h"

#include <QMutexLocker>

namespace {

// Keeps only the low 8 bits of each value, so -1 becomes 0xFF and 0x1FF also becomes 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(quint8(v)));
    return out;
}

// Low byte first: 2024 (0x07E8) is appended as E8 07; bits above the sixteenth are dropped.
void put16(QByteArray &out, qint64 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Four bytes, low first: 12345 (0x3039) gives 39 30 00 00.
void put32(QByteArray &out, qint64 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// This checksum covers only the data; the frame checksum added afterwards covers header and data
// block together.
QByteArray withDataCrc(const QByteArray &data)
{
    QByteArray out = data;
    appendCrc16(out);
    return out;
}

// The error reply of a command: start byte, its two signature bytes, two more bytes; too short
// to pass the reply's length test, so only the signature tells what it is.
QByteArray errorReply(quint8 first, quint8 second)
{
    return bytes({0xAB, first, second, 0x00, 0x00});
}

// Indexed like the stream requests in replyTo() and like streams, so entry i names request i in
// the log.
const char *const streamNames[7] = {"power", "UVA",          "UVB",          "UVC",
                                    "UVV",   "temperature8", "temperature10"};

} // namespace

FakeInstrument::FakeInstrument() = default;

FakeInstrument::~FakeInstrument()
{
    // Without this the process-wide exchange would keep pointing at a destroyed member.
    uninstall();
}

void FakeInstrument::install()
{
    // From here on FrameExchange::current() is the exchange built over this instrument through
    // m_self.
    FrameExchange::setCurrent(&m_exchange);
}

void FakeInstrument::uninstall()
{
    // Only clears the registration while it is still ours, so an exchange installed meanwhile by
    // someone else is left alone.
    if (FrameExchange::current() == &m_exchange)
        FrameExchange::setCurrent(nullptr);
}

void FakeInstrument::setOpen(bool open)
{
    QMutexLocker lock(&m_mutex);
    m_open = open;
    // Closing drops undelivered stream chunks, so a link opened again later does not hand out the
    // rest of an old stream.
    if (!open)
        m_pendingChunks.clear();
}

bool FakeInstrument::isOpen()
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

bool FakeInstrument::isRemoved()
{
    // The fake has no separate removal state: a closed link counts as removed.
    return !isOpen();
}

void FakeInstrument::close()
{
    setOpen(false);
}

QByteArray FakeInstrument::withCrc(QByteArray frame)
{
    appendCrc16(frame);
    return frame;
}

// Start byte, the stream code, four zero bytes, the payload length as 16 bits, the payload, then
// the frame checksum. An empty payload gives the end frame that streamBytes() appends.
QByteArray FakeInstrument::streamFrame(quint8 code, const QByteArray &payload)
{
    QByteArray frame = bytes({0xAB, code, 0x00, 0x00, 0x00, 0x00});
    put16(frame, payload.size());
    frame.append(payload);
    return withCrc(frame);
}

// samples16({1, 256}) gives 01 00 00 01.
QByteArray FakeInstrument::samples16(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        put16(out, v);
    return out;
}

QByteArray FakeInstrument::samples32(std::initializer_list<qint64> values)
{
    QByteArray out;
    for (qint64 v : values)
        put32(out, v);
    return out;
}

QList<QByteArray> FakeInstrument::writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

QStringList FakeInstrument::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void FakeInstrument::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_writes.clear();
    m_requests.clear();
}

// Searches newest first, so the most recent matching write wins, and the address byte may sit at
// either of two header positions. A 16-byte write with four data bytes gives mid(8, 4): the 8-byte
// header and the two trailing checksums are cut off. Returns an empty array when nothing matches.
QByteArray FakeInstrument::lastWriteData(quint8 function, quint8 addressByte) const
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_writes.crbegin(); it != m_writes.crend(); ++it) {
        const QByteArray &w = *it;
        if (w.size() > 10 && quint8(w.at(1)) == function &&
            (quint8(w.at(2)) == addressByte || quint8(w.at(3)) == addressByte))
            return w.mid(8, w.size() - 8 - 4); // data only: no data or frame checksum
    }
    return QByteArray();
}

// A closed link fails with -1 and logs nothing. Otherwise the frame and its request name are
// logged before anything can fail, so a failed stream write still shows in writes() and
// requests().
int FakeInstrument::write(const QByteArray &frame, int timeoutMs)
{
    Q_UNUSED(timeoutMs)
    QMutexLocker lock(&m_mutex);
    if (!m_open)
        return -1;
    m_writes.append(frame);
    QString name;
    const QByteArray reply = replyTo(frame, name);
    m_requests.append(name);
    // With streamWriteFails set, replyTo() has also skipped queuing chunks, so nothing arrives
    // afterwards either.
    if (name.startsWith(QLatin1String("stream ")) && streamWriteFails)
        return -1;
    // Every request that reaches this point replaces the pending reply; stream and unknown
    // requests leave it empty, so read() moves on to the chunks.
    m_pendingReply = reply;
    return int(frame.size());
}

// Each call delivers at most one piece: first the whole pending command reply, else the next
// stream chunk, else 0 meaning nothing is available. Bytes are appended to reply rather than
// replacing it, and length is ignored, so the full piece arrives even when fewer bytes were asked
// for.
int FakeInstrument::read(QByteArray &reply, int timeoutMs, int length)
{
    Q_UNUSED(timeoutMs)
    Q_UNUSED(length)
    QMutexLocker lock(&m_mutex);
    if (!m_open)
        return -1;
    if (!m_pendingReply.isEmpty()) {
        reply.append(m_pendingReply);
        const int n = int(m_pendingReply.size());
        m_pendingReply.clear();
        return n;
    }
    if (!m_pendingChunks.isEmpty()) {
        const QByteArray chunk = m_pendingChunks.takeFirst();
        reply.append(chunk);
        return int(chunk.size());
    }
    return 0;
}

// Echoes the request's 8-byte header, then the data with its own checksum, then the frame
// checksum; error1 and error2 only matter for ErrorReply.
QByteArray FakeInstrument::blockReply(const QByteArray &header, const QByteArray &data, Reply mode,
                                      quint8 error1, quint8 error2)
{
    switch (mode) {
    case Reply::NoReply:
        return QByteArray();
    case Reply::ErrorReply:
        return errorReply(error1, error2);
    case Reply::BadDataChecksum: {
        QByteArray block = withDataCrc(data);
        // Bits are flipped in the last data-checksum byte before the frame checksum is computed,
        // so the frame still checks out and only the inner data checksum is wrong.
        block[block.size() - 1] = char(block.at(block.size() - 1) ^ 0x5A);
        return withCrc(header + block);
    }
    case Reply::Normal:
        break;
    }
    return withCrc(header + withDataCrc(data));
}

QByteArray FakeInstrument::writeReply(const QByteArray &header, Reply mode, quint8 error1,
                                      quint8 error2)
{
    // A write reply carries no data block, so BadDataChecksum falls through to the normal echo of
    // the header.
    switch (mode) {
    case Reply::NoReply:
        return QByteArray();
    case Reply::ErrorReply:
        return errorReply(error1, error2);
    case Reply::BadDataChecksum:
    case Reply::Normal:
        break;
    }
    return withCrc(header);
}

QByteArray FakeInstrument::streamBytes(int index) const
{
    const Stream &s = streams[size_t(index)];
    // The code equals the second byte of the matching request: 0x43 for indices 5 and 6, 0x42 for
    // the rest.
    const quint8 code = index >= 5 ? 0x43 : 0x42;
    QByteArray out = s.garbage;
    // The curve is cut into frames of framePayload bytes, with the last one possibly shorter: an
    // 800-byte curve with the default 200 gives four data frames. An empty curve gives none, so
    // failAfterFirst never fires and only the end frame is sent. framePayload must be positive for
    // the loop to advance.
    for (int at = 0; at < s.curve.size(); at += s.framePayload) {
        out.append(streamFrame(code, s.curve.mid(at, s.framePayload)));
        // Failure bytes follow the first data frame, and the stream stops there without an end
        // frame.
        if (s.failAfterFirst)
            return out + bytes({0xAB, 0xC2, 0x00, 0x00});
    }
    // Without the end frame the reader never sees the stream finish, so only its time-out can end
    // it.
    if (!s.endless)
        out.append(streamFrame(code, QByteArray()));
    return out;
}

QByteArray FakeInstrument::replyTo(const QByteArray &frame, QString &name)
{
    // Block and write replies echo these 8 bytes as their header.
    const QByteArray header = frame.left(8);
    const auto is = [&](std::initializer_list<int> prefix) {
        return frame.startsWith(bytes(prefix));
    };

    // Requests are matched by prefix in this order, and the first match answers; bytes after the
    // prefix, including data and checksum, are not checked.
    if (is({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00})) {
        name = QStringLiteral("key");
        // Only NoReply and ErrorReply are handled here; BadDataChecksum gets the normal reply.
        if (keyInformation == Reply::NoReply)
            return QByteArray();
        if (keyInformation == Reply::ErrorReply)
            return errorReply(0xA0, 0x04);
        QByteArray reply = bytes({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00, 0xA5, 0x00});
        put16(reply, 2024);
        reply.append(char(3)).append(char(15));
        put32(reply, serialNumber);
        put32(reply, meterNumber);
        put32(reply, 0);
        return withCrc(reply);
    }
    if (is({0xAB, 0x41, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00})) {
        name = QStringLiteral("device");
        QByteArray data = bytes({0x01, 0x00});
        put16(data, 2023);
        data.append(char(6)).append(char(1));
        put32(data, serialNumber);
        put32(data, meterNumber);
        put32(data, 0);
        return blockReply(header, data, deviceInformation, 0xC7, 0x08);
    }
    if (is({0xAB, 0x20, 0x0C, 0x00, 0x02, 0x00})) {
        name = QStringLiteral("version");
        // Both ErrorReply and NoReply leave this request unanswered.
        if (softwareVersion != Reply::Normal)
            return QByteArray();
        // The reply reuses the request's first six bytes, followed by the firmware number as 16
        // bits.
        QByteArray reply = frame.left(6);
        put16(reply, firmware);
        return withCrc(reply);
    }
    if (is({0xAB, 0x41, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00})) {
        name = QStringLiteral("read single config");
        QByteArray data;
        for (int v : singleConfig)
            data.append(char(v));
        return blockReply(header, data, singleConfigRead, 0xC7, 0x08);
    }
    if (is({0xAB, 0x71, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00})) {
        name = QStringLiteral("write single config");
        // Only a write that will be acknowledged normally changes the stored values, and only when
        // the frame holds the header plus four data bytes.
        if (singleConfigWrite == Reply::Normal && frame.size() >= 12)
            for (int i = 0; i < 4; ++i)
                singleConfig[size_t(i)] = quint8(frame.at(8 + i));
        return writeReply(header, singleConfigWrite, 0xC7, 0x08);
    }
    if (is({0xAB, 0x41, 0x00, 0x20, 0x00, 0x00, 0x0A, 0x00})) {
        name = QStringLiteral("read four config");
        QByteArray data;
        data.append(char(fourConfig[0])).append(char(fourConfig[1])).append(char(fourConfig[2]));
        put16(data, fourConfig[3]);
        data.append(char(fourConfig[4])).append(char(fourConfig[5])).append(char(fourConfig[6]));
        return blockReply(header, data, fourConfigRead, 0xC1, 0x02);
    }
    if (is({0xAB, 0x71, 0x00, 0x20, 0x00, 0x00, 0x0A, 0x00})) {
        name = QStringLiteral("write four config");
        if (fourConfigWrite == Reply::Normal && frame.size() >= 16) {
            const auto at = [&](int i) { return int(quint8(frame.at(8 + i))); };
            // The power field spans two data bytes, low first: F4 01 becomes 500. Seven fields
            // from eight data bytes explain the 16-byte minimum.
            fourConfig = {at(0), at(1), at(2), at(3) | (at(4) << 8), at(5), at(6), at(7)};
        }
        return writeReply(header, fourConfigWrite, 0x71, 0x00);
    }
    if (is({0xAB, 0x41, 0x2A, 0x00, 0x00, 0x00, 0x04, 0x00})) {
        name = QStringLiteral("read language");
        QByteArray data;
        put16(data, language);
        return blockReply(header, data, languageRead, 0xC1, 0x02);
    }
    if (is({0xAB, 0x71, 0x2A, 0x00, 0x00, 0x00, 0x04, 0x00})) {
        name = QStringLiteral("write language");
        // Only the low byte of the 16-bit value is kept.
        if (languageWrite == Reply::Normal && frame.size() >= 10)
            language = quint8(frame.at(8));
        return writeReply(header, languageWrite, 0x71, 0x2A);
    }
    if (is({0xAB, 0x41, 0x70, 0x00, 0x00, 0x00, 0x0C, 0x00})) {
        name = QStringLiteral("single summary");
        QByteArray data;
        put16(data, singleSummary[0]);
        put16(data, singleSummary[1]);
        put16(data, singleSummary[2]);
        put32(data, singleSummary[3]);
        // Summaries use 00 00 as the signature of their error reply.
        return blockReply(header, data, summaryRead, 0, 0);
    }
    if (is({0xAB, 0x41, 0x00, 0x40, 0x00, 0x00, 0x26, 0x00})) {
        name = QStringLiteral("four summary");
        QByteArray data;
        put16(data, fourTemperature);
        put16(data, fourDuration);
        for (qint64 v : fourPeak)
            put32(data, v);
        for (qint64 v : fourEnergy)
            put32(data, v);
        return blockReply(header, data, summaryRead, 0, 0);
    }
    // Curve streams: the reply is the stream itself, handed out in chunks by later reads.
    const QList<QByteArray> streamRequests = {
        bytes({0xAB, 0x42, 0x80, 0x1F, 0x00, 0x00, 0x40, 0x00}),
        bytes({0xAB, 0x42, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00}),
        bytes({0xAB, 0x42, 0x00, 0x00, 0x06, 0x00, 0x04, 0x00}),
        bytes({0xAB, 0x42, 0x00, 0x00, 0x0B, 0x00, 0x04, 0x00}),
        bytes({0xAB, 0x42, 0x00, 0x00, 0x10, 0x00, 0x04, 0x00}),
        bytes({0xAB, 0x43, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00}),
        bytes({0xAB, 0x43, 0x00, 0x00, 0x16, 0x00, 0x04, 0x00}),
    };
    for (int i = 0; i < streamRequests.size(); ++i) {
        if (!frame.startsWith(streamRequests.at(i)))
            continue;
        // write() logs this name even when it then fails the stream.
        name = QStringLiteral("stream ") + QLatin1String(streamNames[i]);
        if (!streamWriteFails) {
            const QByteArray all = streamBytes(i);
            // Chunks left over from an earlier stream are dropped so that they never precede this
            // stream's bytes.
            m_pendingChunks.clear();
            // qMax stops a zero or negative chunk size from stalling the loop. For example, 850
            // bytes with a chunk size of 700 give pieces of 700 and 150.
            const int chunk = qMax(1, streams[size_t(i)].chunk);
            for (int at = 0; at < all.size(); at += chunk)
                m_pendingChunks.append(all.mid(at, chunk));
        }
        // There is no command reply, so read() goes straight to the chunks.
        return QByteArray();
    }
    // Unrecognised frames are logged as "unknown" and left unanswered.
    name = QStringLiteral("unknown");
    return QByteArray();
}
