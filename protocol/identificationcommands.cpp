/*
 * Reads the instrument's identity record and its firmware version, each as one round through
 * CommandExchange::run. The two identity reads decode the same fields from two places: the short
 * read's record starts at byte 6 and the block read's at byte 8. readDeviceInformation and
 * readSoftwareVersion turn each failure into a notice through ProtocolMessages, with one
 * exception: readDeviceInformation returns the instrument's error reply without a notice.
 * readKeyInformation returns every status without a notice.
 */
#include "identificationcommands.h"

#include "commandexchange.h"
#include "protocolmessages.h"

using namespace CommandExchange;

namespace {

QDate dateAt(const QByteArray &reply, int offset)
{
    // The year is a little-endian word, followed by one byte for the month and one for the day.
    // QDate is built from them unchecked, so an impossible combination yields an invalid date.
    return QDate(uint16At(reply, offset), byteAt(reply, offset + 2), byteAt(reply, offset + 3));
}

} // namespace

ReplyStatus readKeyInformation(KeyInformation &info, FrameExchange *exchange)
{
    // A short read of 18 bytes at 0x0005. The reply is read in one burst: instruments that do
    // not know the request answer at once with A0 04, and the caller falls back.
    const Command command{bytesOf({0xAB, 0x20, 0x05, 0x00, 0x12, 0x00}),
                          8,
                          26,
                          0,
                          true,
                          0xA0,
                          0x04,
                          {2, 0x05, 6, 0xA5},
                          0};
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    if (status != ReplyOk)
        return status;

    // The reply is 26 bytes: fields from offset 6 to 23, then the frame checksum, with no data
    // checksum. The threshold of 8 counts the frame checksum appended to the six request bytes.
    info.markerByte = byteAt(reply, 6);
    info.productionDate = dateAt(reply, 8);
    info.serialNumber = uint32At(reply, 12);
    info.meterNumber = uint32At(reply, 16);
    info.auxWord1 = uint16At(reply, 20);
    info.auxWord2 = uint16At(reply, 22);
    return ReplyOk;
}

ReplyStatus readDeviceInformation(DeviceInformation &info, FrameExchange *exchange)
{
    const Command command{bytesOf({0xAB, 0x41, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00}),
                          8,
                          30,
                          ReadTimeoutMs,
                          true,
                          0xC7,
                          0x08,
                          {2, 0x00, 6, 0x14},
                          18};
    QByteArray reply;
    // The 30-byte reply holds 8 header bytes, 18 data bytes, their CRC-16 and the frame checksum.
    // A switch without a default leaves only ReplyOk to reach the decoding below.
    const ReplyStatus status = run(command, exchange, reply);
    switch (status) {
    case ReplyOk:
        break;
    case ReplyWriteFailed:
        ProtocolMessages::notify(QStringLiteral("读取生产信息写端口失败！"));
        return status;
    case ReplyNoReply:
        ProtocolMessages::notify(QStringLiteral("读取生产信息接收端口报文失败！"));
        return status;
    case ReplyBadHeader:
        ProtocolMessages::notify(QStringLiteral("读取生产信息接收的报文格式错误！"));
        return status;
    case ReplyDataChecksum:
        ProtocolMessages::notify(QStringLiteral("读取生产信息checksum错误！"));
        return status;
    case ReplyInstrumentError:
        // The instrument said it has no such block: the caller reports that in its own words.
        return status;
    }

    // The fields sit at the same offsets as in readKeyInformation, each shifted by two. For
    // example, the serial number is at 14 here and at 12 there.
    info.markerByte = byteAt(reply, 8);
    info.productionDate = dateAt(reply, 10);
    info.serialNumber = uint32At(reply, 14);
    info.meterNumber = uint32At(reply, 18);
    info.auxWord = uint16At(reply, 22);
    info.auxByte1 = byteAt(reply, 24);
    info.auxByte2 = byteAt(reply, 25);
    return ReplyOk;
}

ReplyStatus readSoftwareVersion(int &version, FrameExchange *exchange)
{
    // The 10-byte reply holds six header bytes, the version word at offset 6 and the frame
    // checksum. It is accepted when byte 1 is 0x20 or byte 4 is 0x02.
    const Command command{bytesOf({0xAB, 0x20, 0x0C, 0x00, 0x02, 0x00}),
                          6,
                          10,
                          ReadTimeoutMs,
                          false,
                          0,
                          0,
                          {1, 0x20, 4, 0x02},
                          0};
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    switch (status) {
    case ReplyOk:
        version = uint16At(reply, 6);
        return ReplyOk;
    case ReplyWriteFailed:
        ProtocolMessages::notify(QStringLiteral("读取软件版本写端口失败！"));
        break;
    case ReplyBadHeader:
        ProtocolMessages::notify(QStringLiteral("读取软件版本接收的报文格式错误！"));
        break;
    case ReplyNoReply:
    case ReplyDataChecksum:
    case ReplyInstrumentError:
        // Only "no reply" can come back here: a short read has neither data checksum nor
        // error reply.
        ProtocolMessages::notify(QStringLiteral("读取软件版本接收端口报文失败！"));
        break;
    }
    return status;
}
