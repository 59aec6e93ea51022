/*
 * Serves one fuzzed HID instrument at the path fuzz:0. interfacePaths and open answer only for the
 * ids the handle reports, and only while the instrument is present. open hands out a FuzzHandle
 * that sends reads and writes back to serveRead and takeWrite, which draw each outcome from the
 * shared FuzzedDataProvider, so the same input replays the same sequence. Served payloads, read
 * failures and written reports pile up in the platform until the take methods swap them out.
 */
#include "fuzzhidplatform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const QString devicePath = QStringLiteral("fuzz:0");

// Holds a reference to the platform, so it must not outlive it; presence, reads and writes all go
// through the platform's state, while the config is a copy taken at open.
class FuzzHandle : public HidPlatform::Handle
{
public:
    FuzzHandle(FuzzHidPlatform &platform, const FuzzHidPlatform::Config &config)
        : m_platform(platform), m_config(config)
    {
    }

    bool attributes(HidPlatform::Attributes &out) override
    {
        if (!m_platform.present())
            return false;
        out.vendorId = 0x2047;
        out.productId = 0x0301;
        return true;
    }

    bool serialNumber(QString &out) override
    {
        if (!m_platform.present())
            return false;
        out = m_config.serial;
        return true;
    }

    // Unlike attributes and serialNumber, this still answers after the instrument is gone.
    bool reportLengths(HidPlatform::ReportLengths &out) override
    {
        out.input = m_config.inputReportLength;
        out.output = m_config.outputReportLength;
        return true;
    }

    // The time-out is ignored because serveRead never waits.
    HidPlatform::IoStatus readReport(quint8 *dst, int capacity, int, int &received) override
    {
        return m_platform.serveRead(dst, capacity, received);
    }

    HidPlatform::IoStatus writeReport(const quint8 *report, int length, int) override
    {
        return m_platform.takeWrite(report, length);
    }

    void cancel() override {}

    bool isPresent() override { return m_platform.present(); }

private:
    FuzzHidPlatform &m_platform;
    const FuzzHidPlatform::Config m_config;
};

} // namespace

FuzzHidPlatform::FuzzHidPlatform(FuzzedDataProvider &input, const Config &config)
    : m_input(input), m_config(config)
{
}

QByteArray FuzzHidPlatform::takeServedPayload()
{
    // Swapping leaves m_served empty, so the next take sees only payloads served after this one.
    QByteArray served;
    served.swap(m_served);
    return served;
}

bool FuzzHidPlatform::takeReadFailed()
{
    // Returns the flag and clears it in one step.
    return std::exchange(m_readFailed, false);
}

QList<QByteArray> FuzzHidPlatform::takeWrittenReports()
{
    QList<QByteArray> written;
    written.swap(m_written);
    return written;
}

std::vector<HidPlatform::InterfacePath> FuzzHidPlatform::interfacePaths(quint16 vendorId,
                                                                        quint16 productId)
{
    // Once gone, the instrument is never listed again, because nothing clears m_gone.
    if (m_gone || vendorId != 0x2047 || productId != 0x0301)
        return {};
    return {{devicePath, -1}};
}

HidPlatform::OpenResult FuzzHidPlatform::open(const QString &path, bool)
{
    OpenResult result;
    if (m_gone || path != devicePath)
        return result;
    result.status = OpenStatus::Opened;
    result.handle = std::make_unique<FuzzHandle>(*this, m_config);
    return result;
}

bool FuzzHidPlatform::present() const
{
    return !m_gone;
}

HidPlatform::IoStatus FuzzHidPlatform::serveRead(quint8 *dst, int capacity, int &received)
{
    received = 0;
    // Running out of input unplugs the instrument for good, so every later read and write fails
    // without consuming anything.
    if (m_input.remaining_bytes() == 0)
        m_gone = true;
    if (m_gone) {
        m_readFailed = true;
        return IoStatus::Failed;
    }

    QByteArray report;
    // The selector 0..7 gives well-formed reports for 0 to 4 (five chances in eight), a time-out
    // for 5, a failure for 6 and raw bytes for 7.
    switch (m_input.ConsumeIntegralInRange<int>(0, 7)) {
    case 5:
        return IoStatus::TimedOut;
    case 6:
        m_readFailed = true;
        return IoStatus::Failed;
    case 7: {
        // Raw bytes: a foreign report id, a length byte beyond the report, a report longer
        // than the reader's buffer, or nothing at all.
        const int length = m_input.ConsumeIntegralInRange<int>(0, 9000);
        // The provider returns fewer bytes than asked when the input runs short, so the report may
        // be shorter than length, even empty.
        const std::string bytes = m_input.ConsumeBytesAsString(size_t(length));
        report = QByteArray(bytes.data(), int(bytes.size()));
        break;
    }
    default: {
        // A report as the instrument builds it, the length byte still fuzzed.
        const quint8 length = m_input.ConsumeIntegral<quint8>();
        // The length byte is written as drawn, even when the input runs short of payload. Example:
        // a length of 10 with only 4 bytes left gives a length byte of 10 followed by 4 payload
        // bytes.
        const std::string payload = m_input.ConsumeBytesAsString(length);
        report.append(char(0x3F));
        report.append(char(length));
        report.append(payload.data(), int(payload.size()));
        // With inputReportLength 64 and a length byte of 3, the 5-byte report gets 59 zero bytes.
        // A report already longer than the input report length is not cut.
        if (report.size() < m_config.inputReportLength)
            report.append(QByteArray(m_config.inputReportLength - report.size(), '\0'));
        break;
    }
    }

    // The copy is clamped to the caller's capacity, and a negative capacity copies nothing;
    // whatever lies past capacity is lost.
    received = std::min<int>(int(report.size()), std::max(0, capacity));
    std::memcpy(dst, report.constData(), size_t(received));
    // The accept rule is checked on the bytes the reader actually received. Example: 64 received
    // with a length byte of 62 records 62 bytes, but a length byte of 63 records nothing. When the
    // payload was short, the recorded bytes include padding zeros. A raw report that happens to
    // start with 0x3F is judged the same way.
    if (received >= 2 && dst[0] == 0x3F && dst[1] <= received - 2)
        m_served.append(reinterpret_cast<const char *>(dst) + 2, dst[1]);
    return IoStatus::Ok;
}

HidPlatform::IoStatus FuzzHidPlatform::takeWrite(const quint8 *report, int length)
{
    if (m_gone)
        return IoStatus::Failed;
    // Out of 16 draws, 14 take the report whole, one times out and one fails; neither of the last
    // two records anything.
    switch (m_input.ConsumeIntegralInRange<int>(0, 15)) {
    case 14:
        return IoStatus::TimedOut;
    case 15:
        return IoStatus::Failed;
    default:
        m_written.append(QByteArray(reinterpret_cast<const char *>(report), length));
        return IoStatus::Ok;
    }
}
