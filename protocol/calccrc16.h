#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-16/MODBUS (polynomial 0xA001 reflected, initial 0xFFFF, no final XOR) over the first
// count bytes of data. Frames carry it low byte first; a whole frame including its checksum
// gives 0. Pure function, any thread.
quint16 calcCrc16(const quint8 *data, int count);
quint16 calcCrc16(const QByteArray &data, int count);
inline quint16 calcCrc16(const QByteArray &data) { return calcCrc16(data, int(data.size())); }

// Appends the checksum of the whole array, low byte first.
void appendCrc16(QByteArray &frame);
