/*
 * Reads and writes the instrument's configuration blocks and its language word, each as one
 * request-reply round through CommandExchange::run. A read builds a block-read Command, runs it
 * and copies fields from the data bytes that start at offset 8, but only when run returns ReplyOk.
 * A write packs its fields into a data array and places that array, followed by its CRC-16, after
 * a fixed header. It then runs the round and keeps only the status of the 10-byte acknowledgement.
 * The struct overloads of the writes pass their fields to the int overloads, where all packing
 * happens.
 */
#include "configurationcommands.h"

#include "commandexchange.h"

using namespace CommandExchange;

namespace {

// The block reads and writes differ only in their bytes; the replies are tested alike.
Command blockRead(const QByteArray &request, int replyLength, quint8 error1, quint8 error2,
                  Acceptance acceptance, int dataCount)
{
    // The write threshold is the full request length without the frame checksum, so a write that
    // reports fewer bytes fails the command. Every block read here also uses ReadTimeoutMs and
    // tests for an error reply.
    return Command{request, int(request.size()), replyLength, ReadTimeoutMs, true, error1,
                   error2,  acceptance,          dataCount};
}

ReplyStatus blockWrite(const QByteArray &header, const QByteArray &data, quint8 error1,
                       quint8 error2, Acceptance acceptance, FrameExchange *exchange)
{
    // The data CRC-16 covers only the data bytes and not the header. The frame checksum over the
    // whole request is appended later, when run writes it.
    const QByteArray request = header + withDataChecksum(data);
    // The acknowledgement is 10 bytes with dataCount 0, so only the acceptance bytes, the frame
    // checksum and the error reply are tested. The reply array is dropped once its status is
    // known.
    const Command command{request, int(request.size()), 10, ReadTimeoutMs, true, error1,
                          error2,  acceptance,          0};
    QByteArray reply;
    return run(command, exchange, reply);
}

// Only bits 0 to 7 survive, so an out-of-range field is cut down and not rejected. For example,
// 300 (0x12C) goes out as 0x2C.
char lowByte(int value)
{
    return char(value & 0xFF);
}

} // namespace

ReplyStatus readSingleBandConfiguration(SingleBandConfiguration &config, FrameExchange *exchange)
{
    // The 16-byte reply holds 8 header bytes, 4 data bytes at offset 8, their CRC-16 and the
    // 2-byte frame checksum. It is accepted when byte 2 is 0x60 or byte 6 is 0x06.
    const Command command = blockRead(bytesOf({0xAB, 0x41, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00}), 16,
                                      0xC7, 0x08, {2, 0x60, 6, 0x06}, 4);
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    if (status != ReplyOk)
        return status;
    // Offsets 8 to 11 follow the same order in which writeSingleBandConfiguration packs the four
    // bytes.
    config.triggerMode = byteAt(reply, 8);
    config.triggerPower = byteAt(reply, 9);
    config.smoothing = byteAt(reply, 10);
    config.spareByte = byteAt(reply, 11);
    return ReplyOk;
}

ReplyStatus writeSingleBandConfiguration(const SingleBandConfiguration &config,
                                         FrameExchange *exchange)
{
    return writeSingleBandConfiguration(config.triggerMode, config.triggerPower, config.smoothing,
                                        config.spareByte, exchange);
}

ReplyStatus writeSingleBandConfiguration(int triggerMode, int triggerPower, int smoothing,
                                         int spareByte, FrameExchange *exchange)
{
    QByteArray data;
    data.append(lowByte(triggerMode));
    data.append(lowByte(triggerPower));
    data.append(lowByte(smoothing));
    data.append(lowByte(spareByte));
    return blockWrite(bytesOf({0xAB, 0x71, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00}), data, 0xC7, 0x08,
                      {2, 0x60, 6, 0x06}, exchange);
}

ReplyStatus readFourBandConfiguration(FourBandConfiguration &config, FrameExchange *exchange)
{
    // The request carries its own header checksum (DD A3); the frame checksum goes on top. The
    // instrument echoes 0x09 in byte 6, not the count 0x0A.
    const Command command =
        blockRead(bytesOf({0xAB, 0x41, 0x00, 0x20, 0x00, 0x00, 0x0A, 0x00, 0xDD, 0xA3}), 20, 0xC1,
                  0x02, {1, 0x41, 6, 0x09}, 8);
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    if (status != ReplyOk)
        return status;
    // The 20-byte reply holds 8 header bytes, 8 data bytes, the data CRC-16 and the frame
    // checksum. triggerPower is the word at offsets 11 and 12, so the one-byte fields after it
    // start at 13.
    config.bandMask = byteAt(reply, 8);
    config.triggerMode = byteAt(reply, 9);
    config.triggerBand = byteAt(reply, 10);
    config.triggerPower = uint16At(reply, 11);
    config.smoothing = byteAt(reply, 13);
    config.standard = byteAt(reply, 14);
    config.powerUnit = byteAt(reply, 15);
    return ReplyOk;
}

ReplyStatus writeFourBandConfiguration(const FourBandConfiguration &config, FrameExchange *exchange)
{
    return writeFourBandConfiguration(config.bandMask, config.triggerMode, config.triggerBand,
                                      config.triggerPower, config.smoothing, config.standard,
                                      config.powerUnit, exchange);
}

ReplyStatus writeFourBandConfiguration(int bandMask, int triggerMode, int triggerBand,
                                       int triggerPower, int smoothing, int standard, int powerUnit,
                                       FrameExchange *exchange)
{
    QByteArray data;
    data.append(lowByte(bandMask));
    data.append(lowByte(triggerMode));
    data.append(lowByte(triggerBand));
    // triggerPower becomes data bytes 3 and 4, low byte first, which matches uint16At at offset 11
    // in the read. For example, 1000 (0x03E8) goes out as E8 03, and bits above 16 are lost.
    data.append(lowByte(triggerPower));
    data.append(lowByte(triggerPower >> 8));
    data.append(lowByte(smoothing));
    data.append(lowByte(standard));
    data.append(lowByte(powerUnit));
    // The instrument echoes 0x16 in byte 6, not the count 0x0A.
    return blockWrite(bytesOf({0xAB, 0x71, 0x00, 0x20, 0x00, 0x00, 0x0A, 0x00}), data, 0x71, 0x00,
                      {2, 0x00, 6, 0x16}, exchange);
}

ReplyStatus readLanguage(int &language, FrameExchange *exchange)
{
    // The 14-byte reply holds 8 header bytes, the 2-byte language word at offset 8, its CRC-16 and
    // the frame checksum.
    const Command command =
        blockRead(bytesOf({0xAB, 0x41, 0x2A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x5F, 0xCE}), 14, 0xC1,
                  0x02, {1, 0x41, 6, 0x04}, 2);
    QByteArray reply;
    const ReplyStatus status = run(command, exchange, reply);
    if (status != ReplyOk)
        return status;
    // Only the low byte carries the language; the high byte is not defined.
    language = byteAt(reply, 8);
    return ReplyOk;
}

ReplyStatus writeLanguage(int language, FrameExchange *exchange)
{
    QByteArray data;
    // Both bytes of the word go out even though the read keeps only the low one. For example, 1 is
    // sent as 01 00.
    data.append(lowByte(language));
    data.append(lowByte(language >> 8));
    return blockWrite(bytesOf({0xAB, 0x71, 0x2A, 0x00, 0x00, 0x00, 0x04, 0x00}), data, 0x71, 0x2A,
                      {2, 0x2A, 6, 0x04}, exchange);
}
