#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// Small, independent helpers of the simulator tests: the checksum written out here rather
// than taken from the code under test, and a reader for stream frames.
namespace simtest {

inline quint16 crc16(const QByteArray &data, int count)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

inline QByteArray withCrc(QByteArray bytes)
{
    const quint16 crc = crc16(bytes, int(bytes.size()));
    bytes.append(char(crc & 0xFF));
    bytes.append(char(crc >> 8));
    return bytes;
}

// A request as the program sends it: the bytes given, then the frame checksum.
inline QByteArray request(const char *hex)
{
    return withCrc(QByteArray::fromHex(hex));
}

// The last two bytes are the checksum of the bytes before them.
inline bool crcHolds(const QByteArray &frame)
{
    return frame.size() >= 2 && crc16(frame, int(frame.size())) == 0;
}

inline quint32 le16(const QByteArray &b, int at)
{
    return quint8(b[at]) | (quint32(quint8(b[at + 1])) << 8);
}

inline quint32 le32(const QByteArray &b, int at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

// One output report carrying a request, padded to 64 bytes.
inline QByteArray outputReport(const QByteArray &frame)
{
    QByteArray report(64, '\0');
    report[0] = char(0x3F);
    report[1] = char(frame.size());
    for (int i = 0; i < frame.size(); ++i)
        report[2 + i] = frame[i];
    return report;
}

struct StreamFrames
{
    bool complete = false;  // ended with a zero-length frame
    bool wellFormed = true; // frames back to back from the first byte, checksums right
    QVector<int> lengths;   // payload length of every frame, the end frame included
    QByteArray payload;     // the curve
};

// Reads frames back to back from the first byte, as the instrument must send them.
inline StreamFrames readStream(const QByteArray &bytes, quint8 code)
{
    StreamFrames out;
    int at = 0;
    while (at + 8 <= bytes.size()) {
        if (quint8(bytes[at]) != 0xAB || quint8(bytes[at + 1]) != code) {
            out.wellFormed = false;
            return out;
        }
        const int length = int(le16(bytes, at + 6));
        if (at + 10 + length > bytes.size())
            break;
        if (!crcHolds(bytes.mid(at, 10 + length)))
            out.wellFormed = false;
        out.lengths.append(length);
        out.payload += bytes.mid(at + 8, length);
        at += 10 + length;
        if (length == 0) {
            out.complete = true;
            if (at != bytes.size())
                out.wellFormed = false; // nothing may follow the end frame
            return out;
        }
    }
    return out;
}

} // namespace simtest
