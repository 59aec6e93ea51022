/*
 * Turns one request frame into the bytes the simulated instrument sends back. handleRequest checks
 * start byte, length and checksum, then dispatches by function code to shortRead, blockRead,
 * blockWrite or stream. Each of these matches address and count against the family's known
 * registers, takes the faults queued for that target from m_faults, and builds its reply through
 * commandReply or streamReply, which apply those faults. Writes change m_configuration or
 * m_language for later reads, and summaries and curves both come from m_measurement, so they
 * agree. Badly framed requests get an empty reply; unknown addresses get an error reply of their
 * kind.
 */
#include "instrumentmodel.h"

#include "calccrc16.h"

namespace {

using Kind = FaultPlan::Kind;
using Target = FaultPlan::Target;

constexpr quint8 startByte = 0xAB;
constexpr quint8 shortReadCode = 0x20;
constexpr quint8 blockReadCode = 0x41;
constexpr quint8 blockWriteCode = 0x71;
constexpr quint8 powerStreamCode = 0x42;
constexpr quint8 temperatureStreamCode = 0x43;

// Short-read registers.
constexpr quint16 keyInformationAddress = 0x0005;
constexpr quint16 keyInformationCount = 18;
constexpr quint16 versionAddress = 0x000C;
constexpr quint16 versionCount = 2;

// Blocks: address and count (data bytes plus their 2-byte checksum).
constexpr quint32 deviceInformationAddress = 0x0000;
constexpr quint16 deviceInformationCount = 20;
constexpr quint32 singleConfigurationAddress = 0x60;
constexpr quint16 singleConfigurationCount = 6;
constexpr quint32 singleSummaryAddress = 0x70;
constexpr quint16 singleSummaryCount = 12;
constexpr quint32 fourConfigurationAddress = 0x2000;
constexpr quint16 fourConfigurationCount = 10;
constexpr quint32 languageAddress = 0x2A;
constexpr quint16 languageCount = 4;
constexpr quint32 fourSummaryAddress = 0x4000;
constexpr quint16 fourSummaryCount = 38;

// Stream selectors.
constexpr quint32 singlePowerSelector = 0x00001F80;
constexpr quint32 singleTemperatureSelector = 0x00000100;
constexpr quint16 singleStreamCount = 0x40;
constexpr quint32 bandSelectors[Measurement::bandCount] = {0x00010000, 0x00060000, 0x000B0000,
                                                           0x00100000};
constexpr quint32 fourTemperatureSelector = 0x00160000;
constexpr quint16 fourStreamCount = 4;

constexpr quint16 invalid16 = 0x8000;
constexpr quint32 invalidEnergy = 0x80000000u;

const QByteArray shortReadError = QByteArray::fromHex("A004");
const QByteArray singleBlockError = QByteArray::fromHex("C708");
const QByteArray fourBlockReadError = QByteArray::fromHex("C102");
const QByteArray streamError = QByteArray::fromHex("C201");

// Low byte first, as every multi-byte field on the wire; only the low 16 bits of value are
// written, so 0x12345 goes out as 45 23.
void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Low half then high half, so 0x11223344 goes out as 44 33 22 11.
void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The caller must make sure at + 1 lies inside data; nothing here checks it.
quint32 get16(const QByteArray &data, int at)
{
    return quint8(data[at]) | (quint32(quint8(data[at + 1])) << 8);
}

quint32 get32(const QByteArray &data, int at)
{
    return get16(data, at) | (get16(data, at + 2) << 16);
}

QByteArray withChecksum(QByteArray data)
{
    appendCrc16(data);
    return data;
}

// True when the last two bytes are the CRC-16 of every byte before them, low byte first; fewer
// than two bytes never pass.
bool checksumHolds(const QByteArray &data)
{
    return data.size() >= 2 &&
           calcCrc16(data, int(data.size()) - 2) == get16(data, int(data.size()) - 2);
}

// One segment, with no pause or unplug after it.
DeviceReply single(const QByteArray &bytes)
{
    DeviceReply reply;
    reply.segments.append(ReplySegment{bytes});
    return reply;
}

} // namespace

// The serial number follows from the profile index, so profile 3 starts as 2401003; the setters
// may replace any identity value later.
InstrumentModel::InstrumentModel(const InstrumentProfile &profile)
    : m_profile(profile), m_serialNumber(2401000 + quint32(profile.index)),
      m_meterNumber(profile.meterNumber), m_productionDate(2024, 3, 15),
      m_firmwareVersion(profile.firmwareVersion),
      m_keyInformationSupported(!profile.keyInformationUnsupported)
{
    if (profile.isFourBand()) {
        // UVA trigger at 5 mW/cm² (5000 µW/cm²), automatic, no smoothing, enterprise standard,
        // shown in mW/cm².
        m_configuration = QByteArray(8, 0);
        // Byte 0 is the band mask newPass hands to the measurement, and validConfiguration keeps
        // it within 1 to 0x0F.
        m_configuration[0] = char(profile.defaultBandMask);
        m_configuration[1] = 1;
        m_configuration[2] = 0;
        m_configuration[3] = char(5000 & 0xFF);
        m_configuration[4] = char(5000 >> 8);
        m_configuration[5] = 0;
        m_configuration[6] = 0;
        m_configuration[7] = 1;
    } else {
        // Automatic trigger at 20 (2.0 mW/cm² or 20 mW/cm²), 50 Hz smoothing.
        m_configuration = QByteArray::fromHex("01140101");
    }
    // A first pass is recorded at once, seeded with the serial number, so summary and curve reads
    // have data from the start.
    newPass(defaultSamples, m_serialNumber);
}

bool InstrumentModel::setConfiguration(const QByteArray &data)
{
    // The size is fixed by the family at construction (4 or 8 bytes); a block of any other size is
    // refused and the old one kept.
    if (data.size() != m_configuration.size())
        return false;
    m_configuration = data;
    return true;
}

void InstrumentModel::newPass(int samples, quint32 seed)
{
    // Single-channel models always measure the first band. Four-band models use byte 0 of the
    // current configuration, so a configuration write only shapes the next pass.
    const quint8 mask = m_profile.isFourBand() ? quint8(m_configuration[0]) : quint8(0x01);
    m_measurement = Measurement::pass(m_profile, samples, seed, mask);
}

DeviceReply InstrumentModel::handleRequest(const QByteArray &frame)
{
    // The instrument drops whatever does not look like a whole, intact request.
    if (frame.size() < 8 || quint8(frame[0]) != startByte || !checksumHolds(frame))
        return {};
    // The shortest accepted request is 8 bytes (start, code, 16-bit address, 16-bit count, CRC); a
    // short read must be exactly that.
    const quint8 code = quint8(frame[1]);
    const int size = int(frame.size());
    switch (code) {
    case shortReadCode:
        if (size != 8)
            return {};
        // Only the first 6 bytes are echoed; the request's own checksum is not part of the reply
        // header.
        return shortRead(frame.left(6), quint16(get16(frame, 2)), quint16(get16(frame, 4)));
    case blockReadCode:
    case powerStreamCode:
    case temperatureStreamCode: {
        // 8 header bytes, optionally their own checksum, then the frame checksum.
        if (size == 12) {
            // A 12-byte request carries a header checksum in bytes 8 and 9, which must match bytes
            // 0 to 7, just as the frame checksum covers bytes 0 to 11.
            if (!checksumHolds(frame.left(10)))
                return {};
        } else if (size != 10) {
            return {};
        }
        // The address is 32 bits at offset 2 and the count 16 bits at offset 6; for streams the
        // address is the selector.
        const quint32 address = get32(frame, 2);
        const quint16 count = quint16(get16(frame, 6));
        if (code == blockReadCode)
            return blockRead(frame.left(8), address, count);
        return stream(code, address, count);
    }
    case blockWriteCode: {
        if (size < 10)
            return {};
        // For writes the count is the block length including its own checksum, so a single-channel
        // configuration write has count 6 and a 16-byte frame.
        const quint16 count = quint16(get16(frame, 6));
        if (size != 10 + count)
            return {};
        // The block (data plus its checksum) starts right after the 8-byte header.
        return blockWrite(frame.left(8), get32(frame, 2), frame.mid(8, count));
    }
    default:
        return {};
    }
}

DeviceReply InstrumentModel::shortRead(const QByteArray &header, quint16 address, quint16 count)
{
    Target target;
    QByteArray data;
    // Only these exact address/count pairs are known; any other pair is refused before faults are
    // taken, so counted faults are not spent on it.
    if (address == keyInformationAddress && count == keyInformationCount) {
        target = Target::KeyInformation;
        if (m_keyInformationSupported)
            data = identityBlock(true);
    } else if (address == versionAddress && count == versionCount) {
        target = Target::SoftwareVersion;
        put16(data, m_firmwareVersion);
    } else {
        return single(errorReply(shortReadError));
    }
    // Taken before the support check, so an unsupported key-information read still uses up one
    // count of each counted fault.
    const QVector<FaultPlan::Fault> faults = m_faults.take(target);
    if (data.isEmpty()) {
        // Unsupported register: the error reply, whatever else was asked for.
        if (has(faults, Kind::NoReply))
            return {};
        return single(errorReply(shortReadError));
    }
    // 6 is the short-read header length; short reads have no data checksum, hence -1.
    return commandReply(faults, header + data, 6, -1, shortReadError);
}

DeviceReply InstrumentModel::blockRead(const QByteArray &header, quint32 address, quint16 count)
{
    const bool four = m_profile.isFourBand();
    QVector<FaultPlan::Fault> faults;
    QByteArray data;
    // Unknown block reads get the family's own signature: the four-band one on four-band models,
    // the single-block one otherwise.
    QByteArray signature = four ? fourBlockReadError : singleBlockError;
    if (address == deviceInformationAddress && count == deviceInformationCount) {
        // The production-information block answers errors in the single-channel manner on
        // both families.
        signature = singleBlockError;
        faults = m_faults.take(Target::DeviceInformation);
        data = identityBlock(false);
    } else if (!four && address == singleConfigurationAddress &&
               count == singleConfigurationCount) {
        faults = m_faults.take(Target::ConfigurationRead);
        data = m_configuration;
    } else if (four && address == fourConfigurationAddress && count == fourConfigurationCount) {
        faults = m_faults.take(Target::ConfigurationRead);
        data = m_configuration;
    } else if (four && address == languageAddress && count == languageCount) {
        faults = m_faults.take(Target::LanguageRead);
        put16(data, m_language);
    } else if ((!four && address == singleSummaryAddress && count == singleSummaryCount) ||
               (four && address == fourSummaryAddress && count == fourSummaryCount)) {
        faults = m_faults.take(Target::Summary);
        // The faults go in so that invalid-summary faults can blank fields before the data
        // checksum is computed over them.
        data = summaryBlock(faults);
    } else {
        return single(errorReply(signature));
    }
    // The data checksum sits right after the data, at 8 + 4 = 12 for a single-channel
    // configuration read.
    const int dataChecksumAt = int(header.size() + data.size());
    return commandReply(faults, header + withChecksum(data), 8, dataChecksumAt, signature);
}

DeviceReply InstrumentModel::blockWrite(const QByteArray &header, quint32 address,
                                        const QByteArray &block)
{
    const bool four = m_profile.isFourBand();
    // On four-band models the write error signature is 0x71 followed by the low address byte, for
    // example 71 2A for the language write.
    const QByteArray signature =
        four ? QByteArray::fromHex("71") + char(address & 0xFF) : singleBlockError;
    Target target;
    int dataSize = 0;
    if ((!four && address == singleConfigurationAddress &&
         block.size() == singleConfigurationCount) ||
        (four && address == fourConfigurationAddress && block.size() == fourConfigurationCount)) {
        target = Target::ConfigurationWrite;
        // Only the data part of the block is kept: 4 of the 6 bytes on single-channel models, 8 of
        // the 10 on four-band ones.
        dataSize = int(m_configuration.size());
    } else if (four && address == languageAddress && block.size() == languageCount) {
        target = Target::LanguageWrite;
        dataSize = 2;
    } else {
        return single(errorReply(signature));
    }
    const QVector<FaultPlan::Fault> faults = m_faults.take(target);
    // NoReply and ErrorReply are checked before the block is, so under either fault the stored
    // state stays as it was.
    if (has(faults, Kind::NoReply))
        return {};
    if (has(faults, Kind::ErrorReply))
        return single(errorReply(signature));

    // The instrument refuses a block whose checksum or values are wrong, and keeps the old one.
    const QByteArray data = block.left(dataSize);
    // The block's last two bytes must be the CRC of its data bytes.
    if (!checksumHolds(block))
        return single(errorReply(signature));
    if (target == Target::LanguageWrite) {
        const quint16 language = quint16(get16(data, 0));
        // Only 0 and 1 are accepted.
        if (language > 1)
            return single(errorReply(signature));
        m_language = language;
    } else {
        if (!validConfiguration(data))
            return single(errorReply(signature));
        m_configuration = data;
    }
    // The reply is the echoed 8-byte header with no data checksum; garbage, header and
    // frame-checksum faults still apply after the write has taken effect.
    return commandReply(faults, header, 8, -1, signature);
}

bool InstrumentModel::validConfiguration(const QByteArray &data) const
{
    // Bytes are read without bounds checks; callers pass a block of the family's size (4 or 8).
    const auto at = [&data](int i) { return quint8(data[i]); };
    if (m_profile.isFourBand()) {
        return at(0) >= 1 && at(0) <= 0x0F && at(1) <= 1 && at(2) <= 3 && at(5) <= 2 &&
               at(6) <= 1 && at(7) <= 2;
    }
    // Single-channel models bound only bytes 0 and 2; bytes 1 and 3 may take any value.
    return at(0) <= 1 && at(2) <= 2;
}

DeviceReply InstrumentModel::commandReply(const QVector<FaultPlan::Fault> &faults, QByteArray reply,
                                          int headerLength, int dataChecksumAt,
                                          const QByteArray &errorSignature) const
{
    // The order matters: NoReply suppresses everything, garbage also comes before an error reply,
    // and ErrorReply replaces the normal reply. Header and data-checksum faults are applied before
    // the frame checksum is appended, so only the checksum meant to be wrong ends up wrong.
    if (has(faults, Kind::NoReply))
        return {};
    QByteArray prefix;
    FaultPlan::Fault fault;
    if (has(faults, Kind::Garbage, &fault))
        prefix = garbage(fault.argument < 0 ? 3 : fault.argument);
    if (has(faults, Kind::ErrorReply))
        return single(prefix + errorReply(errorSignature));

    if (has(faults, Kind::Header)) {
        // Every echoed byte after the start byte is off; the key-information reply is also
        // accepted by its marker, so the marker goes too.
        for (int i = 1; i < headerLength; ++i)
            reply[i] = char(quint8(reply[i]) ^ 0x5A);
        // A 24-byte short-read reply is the key-information one; zeroing its marker at offset 6
        // keeps the host from recognising it by the marker.
        if (headerLength == 6 && reply.size() == 6 + keyInformationCount)
            reply[6] = 0;
    }
    // Only the low byte of the data checksum is flipped, and the frame checksum computed next
    // covers the flipped byte, so it still fits.
    if (dataChecksumAt >= 0 && has(faults, Kind::DataChecksum))
        reply[dataChecksumAt] = char(quint8(reply[dataChecksumAt]) ^ 0xFF);
    appendCrc16(reply);
    // The last byte is the CRC's high byte; flipping it spoils only the frame checksum.
    if (has(faults, Kind::FrameChecksum))
        reply[reply.size() - 1] = char(quint8(reply[reply.size() - 1]) ^ 0xFF);
    return single(prefix + reply);
}

QByteArray InstrumentModel::identityBlock(bool keyInformation) const
{
    // Marker, spare byte, date, serial number, meter number, four trailing bytes: the same
    // 18 bytes in the key-information registers and the production-information block.
    QByteArray data;
    data.append(char(0xA5));
    data.append(char(0));
    // An invalid date set through setProductionDate falls back to a fixed one, so the block always
    // carries a real date.
    const QDate date = m_productionDate.isValid() ? m_productionDate : QDate(2000, 1, 1);
    put16(data, quint32(date.year()));
    data.append(char(date.month()));
    data.append(char(date.day()));
    put32(data, m_serialNumber);
    put32(data, m_meterNumber);
    // Hardware revision and calibration count.
    put16(data, keyInformation ? 0x0003 : 0x0103);
    put16(data, 0x0001);
    return data;
}

QByteArray InstrumentModel::summaryBlock(const QVector<FaultPlan::Fault> &faults) const
{
    QVector<int> fields;
    // Every InvalidSummary fault adds its field; a single InvalidAll blanks every field.
    for (const FaultPlan::Fault &fault : faults) {
        if (fault.kind == Kind::InvalidSummary)
            fields.append(fault.argument);
    }
    const auto invalid = [&fields](int field) {
        return fields.contains(FaultPlan::InvalidAll) || fields.contains(field);
    };
    const Measurement &m = m_measurement;
    QByteArray data;
    // Fields in order: maximum temperature, duration in tenths, then peak and energy (per band on
    // four-band models). Single-channel gives 2+2+2+4 = 10 bytes and four-band 2+2+16+16 = 36,
    // each 2 short of the block count, which includes the checksum.
    put16(data, invalid(FaultPlan::InvalidTemperature) ? invalid16 : quint16(m.maxTemperature()));
    put16(data, invalid(FaultPlan::InvalidDuration) ? invalid16 : m.durationTenths());
    if (m_profile.isFourBand()) {
        for (int b = 0; b < Measurement::bandCount; ++b)
            put32(data, invalid(FaultPlan::InvalidPeak) ? invalid16 : m.peak(b));
        for (int b = 0; b < Measurement::bandCount; ++b)
            put32(data, invalid(FaultPlan::InvalidEnergy) ? invalidEnergy : m.energy(b));
    } else {
        // The single-channel peak field is 16 bits, so larger peaks are clamped to 65535.
        put16(data, invalid(FaultPlan::InvalidPeak) ? invalid16 : qMin<quint32>(m.peak(0), 0xFFFF));
        put32(data, invalid(FaultPlan::InvalidEnergy) ? invalidEnergy : m.energy(0));
    }
    return data;
}

DeviceReply InstrumentModel::stream(quint8 code, quint32 selector, quint16 count)
{
    const bool four = m_profile.isFourBand();
    // Temperature streams use code 0x43 on both families, each with its own selector and count.
    if (code == temperatureStreamCode) {
        const bool known =
            four ? (selector == fourTemperatureSelector && count == fourStreamCount)
                 : (selector == singleTemperatureSelector && count == singleStreamCount);
        if (!known)
            return single(errorReply(streamError));
        return streamReply(Target::TemperatureStream, code, curveBytes(Stream::Temperature));
    }
    if (!four) {
        if (selector != singlePowerSelector || count != singleStreamCount)
            return single(errorReply(streamError));
        return streamReply(Target::PowerStream, code, curveBytes(Stream::Power));
    }
    // Four-band power comes one band per request. The selector's index b picks both the target
    // (UvaStream + b) and the curve (Uva + b), so both enums must keep the same band order.
    for (int b = 0; b < Measurement::bandCount; ++b) {
        if (selector == bandSelectors[b] && count == fourStreamCount) {
            return streamReply(Target(int(Target::UvaStream) + b), code,
                               curveBytes(Stream(int(Stream::Uva) + b)));
        }
    }
    return single(errorReply(streamError));
}

QByteArray InstrumentModel::curveBytes(Stream stream) const
{
    QByteArray bytes;
    if (stream == Stream::Temperature) {
        // Samples are signed; the cast keeps their two's-complement bits.
        for (qint16 sample : m_measurement.temperature)
            put16(bytes, quint16(sample));
    } else if (stream == Stream::Power) {
        // Single-channel power samples go out as 16 bits, clamped; four-band band samples go out
        // as 32 bits.
        for (quint32 sample : m_measurement.power[0])
            put16(bytes, qMin<quint32>(sample, 0xFFFF));
    } else {
        for (quint32 sample : m_measurement.power[int(stream) - int(Stream::Uva)])
            put32(bytes, sample);
    }
    return bytes;
}

QVector<QByteArray> InstrumentModel::streamFrameList(quint8 code, const QByteArray &payload) const
{
    QVector<QByteArray> frames;
    const int total = int(payload.size());
    // Full frames, the rest, then the zero-length frame that ends the stream.
    for (int at = 0;;) {
        // m_framePayload is at least 1, so each turn moves forward until the remainder is 0 and
        // the empty frame ends the loop. For example, 3000 samples of 2 bytes (6000 bytes) at 1100
        // per frame give five frames of 1100, one of 500, then the empty one.
        const int length = qMin(m_framePayload, total - at);
        QByteArray frame;
        frame.append(char(startByte));
        frame.append(char(code));
        // Four zero bytes where requests carry their address.
        put32(frame, 0);
        put16(frame, quint32(length));
        frame.append(payload.mid(at, length));
        appendCrc16(frame);
        frames.append(frame);
        if (length == 0)
            return frames;
        at += length;
    }
}

QByteArray InstrumentModel::streamFrames(quint8 code, const QByteArray &payload) const
{
    QByteArray out;
    for (const QByteArray &frame : streamFrameList(code, payload))
        out += frame;
    return out;
}

DeviceReply InstrumentModel::streamReply(Target target, quint8 code, const QByteArray &payload)
{
    // Same order as commandReply: no reply first, then the garbage prefix, then an error reply
    // that replaces the whole stream.
    const QVector<FaultPlan::Fault> faults = m_faults.take(target);
    if (has(faults, Kind::NoReply))
        return {};
    FaultPlan::Fault fault;
    QByteArray prefix;
    if (has(faults, Kind::Garbage, &fault))
        prefix = garbage(fault.argument < 0 ? 3 : fault.argument);
    if (has(faults, Kind::ErrorReply))
        return single(prefix + errorReply(streamError));

    // Frame by frame, so that faults can reach into each one.
    QVector<QByteArray> frames = streamFrameList(code, payload);
    const bool wrongHeader = has(faults, Kind::Header);
    const bool wrongChecksum = has(faults, Kind::FrameChecksum);
    for (QByteArray &frame : frames) {
        if (wrongHeader) {
            // A wrong code under a checksum that fits it.
            frame.chop(2);
            // The CRC is recomputed after the code changes, so only the code is wrong; the
            // terminating frame gets the wrong code too.
            frame[1] = char(code ^ 0x06);
            appendCrc16(frame);
        }
        // This comes after the header fault so that it spoils the recomputed checksum.
        if (wrongChecksum)
            frame[frame.size() - 1] = char(quint8(frame[frame.size() - 1]) ^ 0xFF);
    }

    if (has(faults, Kind::StreamFailure)) {
        // The instrument gives up after half of its data frames.
        const int dataFrames = int(frames.size()) - 1;
        const int kept = (dataFrames + 1) / 2;
        QByteArray bytes = prefix;
        for (int i = 0; i < kept; ++i)
            bytes += frames[i];
        return single(bytes + errorReply(streamError));
    }

    QByteArray bytes = prefix;
    for (const QByteArray &frame : std::as_const(frames))
        bytes += frame;
    const bool stall = has(faults, Kind::Stall, &fault);
    // A stall argument of -1 or 0 both end up as pauseForever below.
    const int stallMs = stall ? fault.argument : -1;
    FaultPlan::Fault unplug;
    const bool remove = has(faults, Kind::Unplug, &unplug);
    if (!stall && !remove)
        return single(bytes);

    // Halfway through the bytes, wherever that falls in a frame.
    const int half = int(bytes.size()) / 2;
    DeviceReply reply;
    ReplySegment first{bytes.left(half)};
    // Unplug wins over stall, and the second half is never sent; the fault's argument is passed on
    // as the re-plug delay.
    if (remove) {
        first.removeAfter = true;
        first.replugAfterMs = unplug.argument;
        reply.segments.append(first);
        return reply;
    }
    first.pauseAfterMs = stallMs > 0 ? stallMs : ReplySegment::pauseForever;
    reply.segments.append(first);
    reply.segments.append(ReplySegment{bytes.mid(half)});
    return reply;
}

QByteArray InstrumentModel::errorReply(const QByteArray &signature)
{
    QByteArray reply;
    reply.append(char(startByte));
    reply += signature;
    return withChecksum(reply);
}

// Only the first fault of a kind is reported, so with two faults of one kind, only the first one's
// argument counts; summaryBlock collects InvalidSummary faults itself.
bool InstrumentModel::has(const QVector<FaultPlan::Fault> &faults, FaultPlan::Kind kind,
                          FaultPlan::Fault *found)
{
    for (const FaultPlan::Fault &fault : faults) {
        if (fault.kind == kind) {
            if (found)
                *found = fault;
            return true;
        }
    }
    return false;
}

QByteArray InstrumentModel::garbage(int count)
{
    // Stale bytes of the kind a confused instrument leaves on the line; never the start byte,
    // which would be taken for the start of a reply.
    static const char pattern[] = {'\x00', '\xFF', '\x13', '\x5A', '\x7E', '\x01', '\xC0'};
    QByteArray bytes;
    // The pattern repeats every 7 bytes, so 10 bytes end in 00 FF 13; a count of 0 or less gives
    // no bytes.
    for (int i = 0; i < count; ++i)
        bytes.append(pattern[i % int(sizeof pattern)]);
    return bytes;
}
