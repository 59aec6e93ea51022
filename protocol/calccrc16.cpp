/*
 * Computes a bitwise CRC-16 with a reflected polynomial and appends it to frames.
 */
#include "calccrc16.h"

quint16 calcCrc16(const quint8 *data, int count)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

quint16 calcCrc16(const QByteArray &data, int count)
{
    // count is clamped to the array, so a negative count checksums nothing and an oversized one
    // checksums the whole array.
    const int n = qBound(0, count, int(data.size()));
    return calcCrc16(reinterpret_cast<const quint8 *>(data.constData()), n);
}

void appendCrc16(QByteArray &frame)
{
    const quint16 crc = calcCrc16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}
