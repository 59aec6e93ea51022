#pragma once

#include "clinker.h"
#include "frameexchange.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <array>

// A scripted instrument behind a link, answering the requests the page sends with replies built
// byte by byte from the wire tables, and serving curve streams in chunks to the reader thread.
// install() registers an exchange over it as the process-wide one. The state is set by the test
// (GUI thread) and read under a mutex by whichever thread reads the link.
class FakeInstrument : public CLinker
{
public:
    enum class Reply
    {
        Normal,
        ErrorReply,
        NoReply,
        BadDataChecksum
    };

    struct Stream
    {
        QByteArray curve;            // the payload bytes, split into frames of framePayload
        int framePayload = 200;      // payload bytes per frame
        QByteArray garbage;          // bytes sent before the first frame
        bool failAfterFirst = false; // AB C2 after the first frame, no end frame
        bool endless = false;        // no end frame: the stream stalls
        int chunk = 700;             // bytes handed out per link read
    };

    FakeInstrument();
    ~FakeInstrument() override;

    void install();
    void uninstall();

    // CLinker
    int read(QByteArray &reply, int timeoutMs, int length) override;
    int write(const QByteArray &frame, int timeoutMs) override;
    bool isOpen() override;
    bool isRemoved() override;
    void close() override;

    // What the instrument is and holds. Lock-free setters are for use before the reader runs
    // or between downloads; everything below is read under the mutex.
    void setOpen(bool open);
    Reply keyInformation = Reply::Normal;
    Reply deviceInformation = Reply::Normal;
    Reply softwareVersion = Reply::Normal;
    Reply singleConfigRead = Reply::Normal;
    Reply singleConfigWrite = Reply::Normal;
    Reply fourConfigRead = Reply::Normal;
    Reply fourConfigWrite = Reply::Normal;
    Reply languageRead = Reply::Normal;
    Reply languageWrite = Reply::Normal;
    Reply summaryRead = Reply::Normal;
    bool streamWriteFails = false;
    quint32 serialNumber = 12345;
    quint32 meterNumber = 42;
    int firmware = 105;
    std::array<int, 4> singleConfig{1, 20, 1, 1}; // mode, power, smoothing, spare
    // mask, mode, band, power (μW/cm²), smoothing, standard, unit
    std::array<int, 7> fourConfig{0x0F, 1, 0, 500, 1, 0, 1};
    int language = 0;
    std::array<qint64, 4> singleSummary{300, 350, 1000, 10000}; // temp, duration, peak, energy
    qint64 fourTemperature = 251;
    qint64 fourDuration = 123;
    std::array<qint64, 4> fourPeak{2000, 3000, 4000, 5000};
    std::array<qint64, 4> fourEnergy{1000, 1500, 2500, 3500};
    // Indexed like CurveStream: power, UVA, UVB, UVC, UVV, single temperature, four temperature.
    std::array<Stream, 7> streams;

    // Every frame written so far, checksums included, and the names of the requests.
    QList<QByteArray> writes() const;
    QStringList requests() const;
    void clearLog();
    // The data bytes of the last write request to a block (after the 8-byte header).
    QByteArray lastWriteData(quint8 function, quint8 addressByte) const;

    // Fixture builders.
    static QByteArray withCrc(QByteArray bytes);
    static QByteArray streamFrame(quint8 code, const QByteArray &payload);
    static QByteArray samples16(std::initializer_list<int> values);
    static QByteArray samples32(std::initializer_list<qint64> values);

private:
    QByteArray replyTo(const QByteArray &frame, QString &name);
    QByteArray blockReply(const QByteArray &header, const QByteArray &data, Reply mode,
                          quint8 error1, quint8 error2);
    QByteArray writeReply(const QByteArray &header, Reply mode, quint8 error1, quint8 error2);
    QByteArray streamBytes(int index) const;

    mutable QMutex m_mutex;
    bool m_open = true;
    QByteArray m_pendingReply;
    QList<QByteArray> m_pendingChunks;
    QList<QByteArray> m_writes;
    QStringList m_requests;
    CLinker *m_self = this;
    LinkFrameExchange m_exchange{&m_self};
};
