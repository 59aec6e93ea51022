#pragma once

#include "hidplatform.h"

#include <QByteArray>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

// A HID platform whose single instrument answers from a fuzzer's input: each report read takes
// its outcome (a well-formed report with a fuzzed length byte, raw bytes of any length, a
// time-out or a device failure) from the input, each report write its outcome too. Once the
// input is used up the instrument is gone: reads fail and isPresent() is false, so no caller
// can wait on it for longer than its input lasts. Nothing sleeps; time-outs return at once.
//
// The platform also records what a sound reader must make of the reports it served: the
// payload bytes of every report a reader has to accept (id 0x3F, a length byte within the
// received bytes), so a harness can compare what came out of the device logic with what went
// in.
//
// Threads: one thread, the fuzzer's. The provider is borrowed and must outlive the platform
// and its handles.
class FuzzHidPlatform : public HidPlatform
{
public:
    struct Config
    {
        quint16 inputReportLength = 64;
        quint16 outputReportLength = 64;
        QString serial;
    };

    FuzzHidPlatform(FuzzedDataProvider &input, const Config &config);

    // Payload bytes of the accepted reports served since the last take, and whether a read
    // failed in that time.
    QByteArray takeServedPayload();
    bool takeReadFailed();
    // Every output report the device took since the last take, whole.
    QList<QByteArray> takeWrittenReports();

    // The instrument goes away now, whatever input is left.
    void unplug() { m_gone = true; }

    std::vector<InterfacePath> interfacePaths(quint16 vendorId, quint16 productId) override;
    OpenResult open(const QString &path, bool exclusive) override;

    // Used by the handle.
    IoStatus serveRead(quint8 *dst, int capacity, int &received);
    IoStatus takeWrite(const quint8 *report, int length);
    bool present() const;

private:
    FuzzedDataProvider &m_input;
    Config m_config;
    bool m_gone = false;
    QByteArray m_served;
    bool m_readFailed = false;
    QList<QByteArray> m_written;
};
