#pragma once

#include "devicereply.h"
#include "faultplan.h"
#include "instrumentprofile.h"
#include "measurement.h"

#include <QByteArray>
#include <QDate>
#include <QVector>
#include <QtGlobal>

// The simulated instrument behind the transport: it takes one request frame at a time and
// says what the instrument sends back. It holds what a real instrument holds: identity
// (production date, serial and meter number, firmware version), the configuration blocks and
// the language word, and one measurement whose summary agrees with its curves.
//
// Wire behaviour, as the instrument implements it:
// - Every frame starts with 0xAB and ends with the CRC-16 of the bytes before it, low byte
//   first. A request whose checksum is wrong is ignored (no reply). Block and stream requests
//   may carry the CRC-16 of their 8-byte header before the frame checksum; a wrong one is
//   ignored too.
// - 0x20 short read (address 16 bits, count 16 bits): header echoed, count data bytes.
//   0x41 block read (address 32 bits, count 16 bits): header echoed, count-2 data bytes and
//   their CRC-16. 0x71 block write: the same header followed by count bytes (data and their
//   CRC-16); the reply is the echoed header alone. 0x42 / 0x43: power / temperature curve
//   streams.
// - An error reply is five bytes: 0xAB, two signature bytes, the frame checksum. Requests the
//   model does not know get the error reply of their kind.
// - A stream is a run of frames AB, code, four zero bytes, payload length L (16 bits), L
//   payload bytes, CRC-16; it ends with a frame of length 0. A failed stream sends AB C2 01
//   and its checksum instead.
//
// Not thread-safe: the transport that owns it serialises every call.
class InstrumentModel
{
public:
    // Default payload bytes per stream frame: a full-length curve then fills exactly the
    // stream sizes the program scales its progress to.
    static constexpr int defaultFramePayload = 1100;
    static constexpr int defaultSamples = 3000;

    explicit InstrumentModel(const InstrumentProfile &profile);

    const InstrumentProfile &profile() const { return m_profile; }

    quint32 serialNumber() const { return m_serialNumber; }
    void setSerialNumber(quint32 serial) { m_serialNumber = serial; }
    quint32 meterNumber() const { return m_meterNumber; }
    void setMeterNumber(quint32 meter) { m_meterNumber = meter; }
    QDate productionDate() const { return m_productionDate; }
    void setProductionDate(const QDate &date) { m_productionDate = date; }
    quint16 firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(quint16 version) { m_firmwareVersion = version; }
    // False: the key-information read gets its error reply, so hosts must fall back to the
    // production-information block. Defaults to the profile's choice.
    bool keyInformationSupported() const { return m_keyInformationSupported; }
    void setKeyInformationSupported(bool supported) { m_keyInformationSupported = supported; }

    // The data bytes of the configuration block (4 single-channel, 8 four-band), without
    // their checksum.
    QByteArray configuration() const { return m_configuration; }
    // Replaces the block's data bytes (size must match the family's block).
    bool setConfiguration(const QByteArray &data);
    // Four-band models only: 0 Chinese, 1 English.
    quint16 language() const { return m_language; }
    void setLanguage(quint16 language) { m_language = language; }

    const Measurement &measurement() const { return m_measurement; }
    void setMeasurement(const Measurement &measurement) { m_measurement = measurement; }
    // Records a new pass of samples power samples shaped by seed; four-band models measure the
    // bands their configuration selects.
    void newPass(int samples, quint32 seed);

    int framePayload() const { return m_framePayload; }
    void setFramePayload(int bytes) { m_framePayload = qBound(1, bytes, 0xFFFF); }

    FaultPlan &faults() { return m_faults; }

    // One request frame (start byte to frame checksum) in, the instrument's answer out. Writes
    // change the state for later reads; faults set for the request's target are committed.
    DeviceReply handleRequest(const QByteArray &frame);

    // The stream frames that carry payload, ending with the zero-length frame, as this
    // instrument sends them (code 0x42 or 0x43).
    QByteArray streamFrames(quint8 code, const QByteArray &payload) const;

private:
    // The stream frames one by one, so that faults can reach into each.
    QVector<QByteArray> streamFrameList(quint8 code, const QByteArray &payload) const;

    enum class Stream
    {
        Power,
        Uva,
        Uvb,
        Uvc,
        Uvv,
        Temperature,
    };

    DeviceReply shortRead(const QByteArray &header, quint16 address, quint16 count);
    DeviceReply blockRead(const QByteArray &header, quint32 address, quint16 count);
    DeviceReply blockWrite(const QByteArray &header, quint32 address, const QByteArray &block);
    DeviceReply stream(quint8 code, quint32 selector, quint16 count);
    DeviceReply streamReply(FaultPlan::Target target, quint8 code, const QByteArray &payload);

    // A command's reply with its faults committed. reply holds the echoed header (headerLength
    // bytes) and the data, without the frame checksum; dataChecksumAt is the offset of the data
    // checksum, or -1.
    DeviceReply commandReply(const QVector<FaultPlan::Fault> &faults, QByteArray reply,
                             int headerLength, int dataChecksumAt,
                             const QByteArray &errorSignature) const;
    QByteArray identityBlock(bool keyInformation) const;
    QByteArray summaryBlock(const QVector<FaultPlan::Fault> &faults) const;
    QByteArray curveBytes(Stream stream) const;
    bool validConfiguration(const QByteArray &data) const;
    QByteArray blockErrorSignature(bool write, quint32 address) const;

    static QByteArray errorReply(const QByteArray &signature);
    static bool has(const QVector<FaultPlan::Fault> &faults, FaultPlan::Kind kind,
                    FaultPlan::Fault *found = nullptr);
    static QByteArray garbage(int count);

    InstrumentProfile m_profile;
    quint32 m_serialNumber = 0;
    quint32 m_meterNumber = 0;
    QDate m_productionDate;
    quint16 m_firmwareVersion = 0;
    bool m_keyInformationSupported = true;
    QByteArray m_configuration;
    quint16 m_language = 0;
    Measurement m_measurement;
    int m_framePayload = defaultFramePayload;
    FaultPlan m_faults;
};
