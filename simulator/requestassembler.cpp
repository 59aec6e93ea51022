/*
 * Collects output-report payloads into request frames. The first payload of a request is trimmed
 * to its start byte, and later payloads are appended to it. A frame is emitted when a report comes
 * short or when a block write reaches its announced length. m_pending carries a partial frame from
 * one call to the next.
 */
#include "requestassembler.h"

namespace {

constexpr quint8 startByte = 0xAB;
constexpr quint8 blockWriteCode = 0x71;
constexpr int fullPayload = 62;

} // namespace

QVector<QByteArray> RequestAssembler::feed(const quint8 *report, int length)
{
    QVector<QByteArray> frames;
    if (length < 2 || report[0] != 0x3F)
        return frames;
    // The length byte is clamped to the bytes the report really holds.
    const int n = qMin(int(report[1]), length - 2);
    const QByteArray payload(reinterpret_cast<const char *>(report + 2), qMax(0, n));

    if (m_pending.isEmpty()) {
        const int start = int(payload.indexOf(char(startByte)));
        if (start < 0)
            return frames;
        m_pending = payload.mid(start);
    } else {
        m_pending += payload;
    }

    // A block write announces its length; wait for the rest while the reports come full.
    if (m_pending.size() >= 8 && quint8(m_pending[1]) == blockWriteCode) {
        // The length is little-endian in bytes 6 and 7, and the frame is 10 bytes plus that count.
        // A count of 100 needs 110 bytes: one full report of 62 bytes, then the rest in a second
        // report.
        const int count = quint8(m_pending[6]) | (quint8(m_pending[7]) << 8);
        const int need = 10 + count;
        if (m_pending.size() < need && n == fullPayload)
            return frames;
        if (m_pending.size() >= need) {
            frames.append(m_pending.left(need));
            m_pending.clear();
            return frames;
        }
    } else if (m_pending.size() < 8 && n == fullPayload) {
        return frames;
    }
    frames.append(m_pending);
    m_pending.clear();
    return frames;
}
