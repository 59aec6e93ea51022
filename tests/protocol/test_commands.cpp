/*
 * Tests the protocol commands against a ScriptedExchange, mostly through one table. Each
 * CommandCase row holds a command's exact request bytes, the read length and time-out it must ask
 * for, a valid reply, its two header tests, its error signature and its notices. The _data slots
 * add one row per table entry, and five table tests replay every row through request and reply,
 * header acceptance, damaged replies, short writes and the registered exchange. NoticeRecorder
 * swaps the ProtocolMessages sink for the length of each check so that raised notices can be
 * compared. The remaining tests decode concrete replies field by field and check the wide-argument
 * truncation and the no-value markers.
 */
#include "calccrc16.h"
#include "configurationcommands.h"
#include "identificationcommands.h"
#include "measurementcommands.h"
#include "protocolmessages.h"
#include "scriptedexchange.h"

#include <QTest>

#include <functional>

namespace {

// Records the notices raised while it lives.
class NoticeRecorder
{
public:
    // Installs a sink that appends each notice's title and text, and keeps the sink it replaced so
    // the destructor can put it back; recorders made one per loop pass therefore restore in order.
    NoticeRecorder()
    {
        m_previous = ProtocolMessages::setSink([this](const QString &title, const QString &text) {
            titles.append(title);
            texts.append(text);
        });
    }
    ~NoticeRecorder() { ProtocolMessages::setSink(m_previous); }

    QStringList titles;
    QStringList texts;

private:
    ProtocolMessages::Sink m_previous;
};

// Gives the same bytes as framed(); the separate name marks a checksum over the data block inside
// a reply rather than over the whole frame.
QByteArray withCrc(const QByteArray &bytes)
{
    return framed(bytes);
}

// A block reply: header echo, data, data checksum, frame checksum.
QByteArray blockReply(const QByteArray &header, const QByteArray &data)
{
    return framed(header + withCrc(data));
}

// The key-information example: marker A5, 2024-03-15, serial 12345, meter 42, aux words.
const char *const KeyData = "A5 00 E8 07 03 0F 39 30 00 00 2A 00 00 00 34 12 78 56";

// One row of the table that every command goes through.
struct CommandCase
{
    // Also serves as the data row name, so a failing row reports its command.
    const char *name;
    // Calls the command with a record prefilled with a sentinel and describes the record after
    // the call (empty for writes), so that a failure can be shown to leave it untouched.
    std::function<ReplyStatus(FrameExchange *, QString &output)> call;
    QString untouched;  // the description of the sentinel
    QByteArray wire;    // the request as it leaves, frame checksum included
    // In most rows this is the wire length less the two checksum bytes the exchange appends, e.g.
    // 8 of readDeviceInformation's 10; readKeyInformation's equals its full 8-byte wire.
    int writeThreshold; // the smallest write result that lets the command read
    // Passed to readFrame as the expected length; requestAndReply also checks that validReply has
    // exactly this size.
    int replyLength;
    // readKeyInformation alone uses 0; every other row reads with 6000 ms.
    int readTimeoutMs;
    QByteArray errorReply; // bytes 1 and 2 of the error reply; empty when there is none
    QByteArray validReply;
    // The two header tests: byte acceptIndex1 equal to acceptValue1, or byte acceptIndex2 equal to
    // acceptValue2. Either one alone admits an otherwise valid reply, as acceptance() shows.
    int acceptIndex1;
    quint8 acceptValue1;
    int acceptIndex2;
    quint8 acceptValue2;
    // Number of data bytes from offset 8 that carry their own checksum; 0 for replies without such
    // a block, which also keeps altered() and failures() away from offset 8.
    int dataCount;
    // Notices per failing result; commands absent here raise none.
    QHash<int, QString> notices;
};

// Each describe joins the fields with spaces, dates in ISO form, so a record can be compared with
// its sentinel's description as one string.
QString describe(const KeyInformation &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(r.markerByte)
        .arg(r.productionDate.toString(Qt::ISODate))
        .arg(r.serialNumber)
        .arg(r.meterNumber)
        .arg(r.auxWord1)
        .arg(r.auxWord2);
}

QString describe(const DeviceInformation &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(r.markerByte)
        .arg(r.productionDate.toString(Qt::ISODate))
        .arg(r.serialNumber)
        .arg(r.meterNumber)
        .arg(r.auxWord)
        .arg(r.auxByte1)
        .arg(r.auxByte2);
}

QString describe(const SingleBandConfiguration &r)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(r.triggerMode)
        .arg(r.triggerPower)
        .arg(r.smoothing)
        .arg(r.spareByte);
}

QString describe(const FourBandConfiguration &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(r.bandMask)
        .arg(r.triggerMode)
        .arg(r.triggerBand)
        .arg(r.triggerPower)
        .arg(r.smoothing)
        .arg(r.standard)
        .arg(r.powerUnit);
}

QString describe(const SingleBandSummary &r)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(r.maxTemperature)
        .arg(r.duration)
        .arg(r.peakPower)
        .arg(r.energy);
}

QString describe(const FourBandSummary &r)
{
    // Temperature and duration come first, then one peak/energy pair per band, e.g. "-100 10000
    // 1000000/100000 1/4 2/5 3/6" for row 10's reply.
    QString text = QStringLiteral("%1 %2").arg(r.maxTemperature).arg(r.duration);
    for (int band = 0; band < 4; ++band)
        text += QStringLiteral(" %1/%2").arg(r.peakPower[band]).arg(r.energy[band]);
    return text;
}

// A record type's sentinel: every field 77 (dates 1977-07-07).
template <typename Record> Record sentinel();

// 77 goes into every field so that any field a command writes differs from the sentinel, unless
// the reply itself carries 77.
template <> KeyInformation sentinel()
{
    return {77, QDate(1977, 7, 7), 77, 77, 77, 77};
}
template <> DeviceInformation sentinel()
{
    return {77, QDate(1977, 7, 7), 77, 77, 77, 77, 77};
}
template <> SingleBandConfiguration sentinel()
{
    return {77, 77, 77, 77};
}
template <> FourBandConfiguration sentinel()
{
    return {77, 77, 77, 77, 77, 77, 77};
}
template <> SingleBandSummary sentinel()
{
    return {77, 77, 77, 77};
}
template <> FourBandSummary sentinel()
{
    return {77, 77, {77, 77, 77, 77}, {77, 77, 77, 77}};
}

// Adapts a command that fills a Record: it prefills the sentinel, runs the command and describes
// the record whatever the status, so failure tests can compare the output with
// CommandCase::untouched.
template <typename Record>
std::function<ReplyStatus(FrameExchange *, QString &)>
reader(ReplyStatus (*command)(Record &, FrameExchange *))
{
    return [command](FrameExchange *exchange, QString &output) {
        Record record = sentinel<Record>();
        const ReplyStatus status = command(record, exchange);
        output = describe(record);
        return status;
    };
}

// Works the same way for commands that fill an int; 77 describes as "77", the untouched text of
// those rows.
std::function<ReplyStatus(FrameExchange *, QString &)>
intReader(ReplyStatus (*command)(int &, FrameExchange *))
{
    return [command](FrameExchange *exchange, QString &output) {
        int value = 77;
        const ReplyStatus status = command(value, exchange);
        output = QString::number(value);
        return status;
    };
}

// Built once on first use. Row order is relied on: lowBytesOfWideArguments reads rows 4, 6 and 8
// (the three writes) and fourBandSummary reuses row 10's reply, so inserting or moving rows
// changes what they check.
const QList<CommandCase> &commandCases()
{
    static const QList<CommandCase> cases = [] {
        // In read replies the 6-byte headers are followed directly by data with no data checksum,
        // while the 8-byte ones are followed by a data block with its own checksum at offset 8.
        const QByteArray keyHeader = hex("AB 20 05 00 12 00");
        const QByteArray deviceHeader = hex("AB 41 00 00 00 00 14 00");
        const QByteArray versionHeader = hex("AB 20 0C 00 02 00");
        const QByteArray singleHeader = hex("AB 41 60 00 00 00 06 00");
        const QByteArray singleWriteHeader = hex("AB 71 60 00 00 00 06 00");
        const QByteArray fourHeader = hex("AB 41 00 20 00 00 0A 00");
        const QByteArray fourWriteHeader = hex("AB 71 00 20 00 00 0A 00");
        const QByteArray languageHeader = hex("AB 41 2A 00 00 00 04 00");
        const QByteArray languageWriteHeader = hex("AB 71 2A 00 00 00 04 00");
        const QByteArray summaryHeader = hex("AB 41 70 00 00 00 0C 00");
        const QByteArray fourSummaryHeader = hex("AB 41 00 40 00 00 26 00");

        QList<CommandCase> list;
        // The wire is the 6-byte header plus the checksum the exchange appends, so the threshold
        // equals its full 8 bytes. The read time-out is 0, and dataCount is 0 because KeyData
        // follows the header with no data checksum. The second header test looks at offset 6,
        // KeyData's first byte 0xA5.
        list.append({"readKeyInformation",
                     reader(&readKeyInformation),
                     describe(sentinel<KeyInformation>()),
                     hex("AB 20 05 00 12 00 94 6B"),
                     8,
                     26,
                     0,
                     hex("A0 04"),
                     framed(keyHeader + hex(KeyData)),
                     2,
                     0x05,
                     6,
                     0xA5,
                     0,
                     {}});
        // Its 18 data bytes are KeyData again, this time inside a checksummed block: 8 + 18 + 2 +
        // 2 = 30. Only this row and readSoftwareVersion raise notices, keyed by the int value of
        // the failing ReplyStatus.
        list.append({"readDeviceInformation",
                     reader(&readDeviceInformation),
                     describe(sentinel<DeviceInformation>()),
                     framed(deviceHeader),
                     8,
                     30,
                     6000,
                     hex("C7 08"),
                     blockReply(deviceHeader, hex(KeyData)),
                     2,
                     0x00,
                     6,
                     0x14,
                     18,
                     {{-1, QStringLiteral("读取生产信息写端口失败！")},
                      {-2, QStringLiteral("读取生产信息接收端口报文失败！")},
                      {-3, QStringLiteral("读取生产信息接收的报文格式错误！")},
                      {-4, QStringLiteral("读取生产信息checksum错误！")}}});
        // Has no error signature, so failures() instead checks that the other rows' signatures do
        // not count here; the reply's two bytes 23 00 read as version 35.
        list.append({"readSoftwareVersion",
                     intReader(&readSoftwareVersion),
                     QStringLiteral("77"),
                     framed(versionHeader),
                     6,
                     10,
                     6000,
                     {},
                     framed(versionHeader + hex("23 00")),
                     1,
                     0x20,
                     4,
                     0x02,
                     0,
                     {{-1, QStringLiteral("读取软件版本写端口失败！")},
                      {-2, QStringLiteral("读取软件版本接收端口报文失败！")},
                      {-3, QStringLiteral("读取软件版本接收的报文格式错误！")}}});
        list.append({"readSingleBandConfiguration",
                     reader(&readSingleBandConfiguration),
                     describe(sentinel<SingleBandConfiguration>()),
                     framed(singleHeader),
                     8,
                     16,
                     6000,
                     hex("C7 08"),
                     blockReply(singleHeader, hex("01 14 02 01")),
                     2,
                     0x60,
                     6,
                     0x06,
                     4,
                     {}});
        // Arguments (1, 20, 1, 1) become data bytes 01 14 01 01, since 20 is 0x14. The request
        // already holds 14 bytes and framed adds the frame checksum for 16; the threshold is the
        // 14. Its error signature C7 08 differs from its echo 71 60.
        list.append({"writeSingleBandConfiguration",
                     [](FrameExchange *exchange, QString &) {
                         return writeSingleBandConfiguration(1, 20, 1, 1, exchange);
                     },
                     QString(),
                     framed(hex("AB 71 60 00 00 00 06 00 01 14 01 01 81 8C")),
                     14,
                     10,
                     6000,
                     hex("C7 08"),
                     framed(singleWriteHeader),
                     2,
                     0x60,
                     6,
                     0x06,
                     0,
                     {}});
        // Data bytes 05 01 02 DC 05 00 01 01 carry trigger power 1500 as DC 05, low byte first;
        // the same bytes are what writeFourBandConfiguration sends in the next row.
        list.append({"readFourBandConfiguration",
                     reader(&readFourBandConfiguration),
                     describe(sentinel<FourBandConfiguration>()),
                     framed(hex("AB 41 00 20 00 00 0A 00 DD A3")),
                     10,
                     20,
                     6000,
                     hex("C1 02"),
                     blockReply(fourHeader, hex("05 01 02 DC 05 00 01 01")),
                     1,
                     0x41,
                     6,
                     0x09,
                     8,
                     {}});
        // Here the error signature 71 00 equals bytes 1 and 2 of the normal echo AB 71 00, so
        // failures() expects a damaged echo to read as ReplyInstrumentError rather than
        // ReplyNoReply; writeLanguage's 71 2A works the same way.
        list.append({"writeFourBandConfiguration",
                     [](FrameExchange *exchange, QString &) {
                         return writeFourBandConfiguration(0x05, 1, 2, 1500, 0, 1, 1, exchange);
                     },
                     QString(),
                     framed(fourWriteHeader + withCrc(hex("05 01 02 DC 05 00 01 01"))),
                     18,
                     10,
                     6000,
                     hex("71 00"),
                     framed(fourWriteHeader),
                     2,
                     0x00,
                     6,
                     0x16,
                     0,
                     {}});
        // Data 01 00 is language 1.
        list.append({"readLanguage",
                     intReader(&readLanguage),
                     QStringLiteral("77"),
                     framed(hex("AB 41 2A 00 00 00 04 00 5F CE")),
                     10,
                     14,
                     6000,
                     hex("C1 02"),
                     blockReply(languageHeader, hex("01 00")),
                     1,
                     0x41,
                     6,
                     0x04,
                     2,
                     {}});
        list.append({"writeLanguage",
                     [](FrameExchange *exchange, QString &) { return writeLanguage(1, exchange); },
                     QString(),
                     framed(languageWriteHeader + withCrc(hex("01 00"))),
                     12,
                     10,
                     6000,
                     hex("71 2A"),
                     framed(languageWriteHeader),
                     2,
                     0x2A,
                     6,
                     0x04,
                     0,
                     {}});
        // Data decodes as 300, 350, 1000 and 10000: 2C 01, 5E 01, E8 03 and the 32-bit 10 27 00
        // 00, all low byte first.
        list.append({"readSingleBandSummary",
                     reader(&readSingleBandSummary),
                     describe(sentinel<SingleBandSummary>()),
                     framed(summaryHeader),
                     8,
                     22,
                     6000,
                     {},
                     blockReply(summaryHeader, hex("2C 01 5E 01 E8 03 10 27 00 00")),
                     2,
                     0x70,
                     6,
                     0x0C,
                     10,
                     {}});
        // Holds 36 data bytes: signed temperature 9C FF (-100), duration 10 27 (10000), then four
        // 32-bit peak powers (1000000, 1, 2, 3) and four energies (100000, 4, 5, 6).
        list.append(
            {"readFourBandSummary",
             reader(&readFourBandSummary),
             describe(sentinel<FourBandSummary>()),
             framed(hex("AB 41 00 40 00 00 26 00 41 6B")),
             10,
             48,
             6000,
             {},
             blockReply(fourSummaryHeader, hex("9C FF 10 27"
                                               " 40 42 0F 00 01 00 00 00 02 00 00 00 03 00 00 00"
                                               " A0 86 01 00 04 00 00 00 05 00 00 00 06 00 00 00")),
             2,
             0x41,
             6,
             0x26,
             36,
             {}});
        return list;
    }();
    return cases;
}

// The valid reply with bytes changed and every checksum recomputed, so that only the change
// itself can make the command refuse it.
QByteArray altered(const CommandCase &c, const QList<QPair<int, quint8>> &changes)
{
    // Strips the frame checksum before editing; the changes index the unframed reply, which for
    // block replies is header, data and data checksum.
    QByteArray content = c.validReply.chopped(2);
    for (const auto &change : changes)
        content[change.first] = char(change.second);
    // Recomputes the data checksum so that a change inside the data does not also fail it; at the
    // header offsets acceptance() uses, the data is unchanged and the checksum comes out the same.
    if (c.dataCount > 0) {
        const QByteArray data = content.mid(8, c.dataCount);
        // mid(8 + dataCount + 2) keeps anything after the old data checksum; in every block row
        // that part is empty.
        content = content.left(8) + withCrc(data) + content.mid(8 + c.dataCount + 2);
    }
    return framed(content);
}

} // namespace

// Declared ahead of the class because the inline _data slots call it.
static void addCommandRows();

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the registered exchange around each test keeps registeredExchange's local exchange
    // from staying registered, and makes that test's first nullptr call find none.
    void init() { FrameExchange::setCurrent(nullptr); }
    void cleanup() { FrameExchange::setCurrent(nullptr); }

    void requestAndReply_data() { addCommandRows(); }
    void requestAndReply();
    void acceptance_data() { addCommandRows(); }
    void acceptance();
    void failures_data() { addCommandRows(); }
    void failures();
    void writeThreshold_data() { addCommandRows(); }
    void writeThreshold();
    void registeredExchange_data() { addCommandRows(); }
    void registeredExchange();

    void keyInformationExample();
    void keyInformationImpossibleDate();
    void deviceInformationFields();
    void softwareVersion();
    void configurationFields();
    void lowBytesOfWideArguments();
    void singleBandSummary();
    void fourBandSummary();
    void noValueMarkers();
};

static void addCommandRows()
{
    // Rows carry only an index; each test looks its CommandCase up in commandCases().
    QTest::addColumn<int>("row");
    for (int row = 0; row < commandCases().size(); ++row)
        QTest::newRow(commandCases().at(row).name) << row;
}

// The request leaves as tabled, the reply is read with the tabled length and time-out and the
// frame checksum tested, and a valid reply succeeds without a notice.
void TestCommands::requestAndReply()
{
    QFETCH(int, row);
    const CommandCase &c = commandCases().at(row);
    NoticeRecorder notices;
    ScriptedExchange exchange;
    exchange.replies.enqueue(c.validReply);

    QString output;
    QCOMPARE(int(c.call(&exchange, output)), int(ReplyOk));
    QCOMPARE(exchange.written, QList<QByteArray>{c.wire});
    // Every command writes with a 1000 ms time-out.
    QCOMPARE(exchange.writeTimeouts, QList<int>{1000});
    QCOMPARE(exchange.reads.size(), 1);
    QCOMPARE(exchange.reads.at(0).expectedLength, c.replyLength);
    QCOMPARE(exchange.reads.at(0).timeoutMs, c.readTimeoutMs);
    QVERIFY(exchange.reads.at(0).checkCrc);
    // Checks the table itself: a validReply of another length would not meet the command's
    // expected length.
    QCOMPARE(c.validReply.size(), c.replyLength);
    QVERIFY(notices.texts.isEmpty());
}

// Either of the two header tests admits a reply; failing both gives -3 and leaves the output.
void TestCommands::acceptance()
{
    QFETCH(int, row);
    const CommandCase &c = commandCases().at(row);
    // XOR with 0x5A always changes a byte, e.g. 0x05 becomes 0x5F. This gives a value the header
    // test rejects, while altered() keeps every checksum right.
    const quint8 other1 = c.acceptValue1 ^ 0x5A;
    const quint8 other2 = c.acceptValue2 ^ 0x5A;

    const struct
    {
        quint8 first;
        quint8 second;
        ReplyStatus expected;
    } variants[] = {{c.acceptValue1, other2, ReplyOk},
                    {other1, c.acceptValue2, ReplyOk},
                    {other1, other2, ReplyBadHeader}};
    for (const auto &variant : variants) {
        NoticeRecorder notices;
        ScriptedExchange exchange;
        exchange.replies.enqueue(
            altered(c, {{c.acceptIndex1, variant.first}, {c.acceptIndex2, variant.second}}));
        QString output;
        QCOMPARE(int(c.call(&exchange, output)), int(variant.expected));
        // On rejection the record stays at its sentinel and only a tabled -3 notice appears; in
        // this table those belong to readDeviceInformation and readSoftwareVersion.
        if (variant.expected != ReplyOk) {
            QCOMPARE(output, c.untouched);
            QCOMPARE(notices.texts,
                     c.notices.contains(-3) ? QStringList{c.notices.value(-3)} : QStringList());
        }
    }
}

// Every way a reply can go wrong, with its result, its notice and the output left alone.
void TestCommands::failures()
{
    QFETCH(int, row);
    const CommandCase &c = commandCases().at(row);

    // Flipping the lowest bit of the last byte breaks only the frame checksum.
    QByteArray badFrameChecksum = c.validReply;
    badFrameChecksum[badFrameChecksum.size() - 1] = char(badFrameChecksum.back() ^ 0x01);
    // Only block replies carry data at offset 8; the short replies end before it.
    QByteArray badData = c.validReply.chopped(2);
    // The frame checksum is dropped here and recomputed by framed() below, so only the data
    // checksum fails.
    if (c.dataCount > 0)
        badData[8] = char(badData.at(8) ^ 0x01);

    struct Case
    {
        const char *what;
        QByteArray reply;
        int expected;
    };
    // The write commands' error signature is their normal header echo, so a damaged normal
    // reply reads as the instrument's error reply.
    const bool echoIsSignature = !c.errorReply.isEmpty() && c.validReply.mid(1, 2) == c.errorReply;
    const int damaged = echoIsSignature ? ReplyInstrumentError : ReplyNoReply;
    // A reply cut one byte short fails the exchange's length test and returns -1. Two bytes are
    // too few even for a signature, so every command reports no reply for them.
    QList<Case> cases = {
        {"nothing", QByteArray(), ReplyNoReply},
        {"frame checksum", badFrameChecksum, damaged},
        {"cut short", c.validReply.left(c.replyLength - 1), damaged},
        {"two bytes", c.validReply.left(2), ReplyNoReply},
    };
    if (c.errorReply.isEmpty()) {
        // Commands without an error reply do not mistake another command's for theirs.
        cases.append({"foreign error reply", framed(hex("AB A0 04")), ReplyNoReply});
        cases.append({"foreign error reply", framed(hex("AB C7 08")), ReplyNoReply});
    } else {
        // The read returns -1 for these five bytes, so ReplyInstrumentError here shows the
        // signature is taken from the received bytes rather than from the read result.
        cases.append({"error reply", framed("\xAB" + c.errorReply), ReplyInstrumentError});
        // The signature counts even when the error reply's own checksum is damaged.
        cases.append(
            {"error reply", "\xAB" + c.errorReply + QByteArray(2, '\0'), ReplyInstrumentError});
        // Two bytes cannot carry a signature.
        cases.append({"error reply cut", "\xAB" + c.errorReply.left(1), ReplyNoReply});
    }
    // Only rows with a data block get this case; badData has its frame checksum rebuilt, so
    // ReplyDataChecksum is the sole failure.
    if (c.dataCount > 0)
        cases.append({"data checksum", framed(badData), ReplyDataChecksum});

    // A fresh recorder and exchange per case keep notices and queued replies from carrying over.
    for (const Case &failure : cases) {
        NoticeRecorder notices;
        ScriptedExchange exchange;
        exchange.replies.enqueue(failure.reply);
        QString output;
        const int status = c.call(&exchange, output);
        QVERIFY2(status == failure.expected,
                 qPrintable(QStringLiteral("%1: %2").arg(failure.what).arg(status)));
        QCOMPARE(output, c.untouched);
        // Expects at most one notice, the one tabled for this result; rows without a notice table
        // expect none.
        const QStringList expectedNotices = c.notices.contains(failure.expected)
                                                ? QStringList{c.notices.value(failure.expected)}
                                                : QStringList();
        QCOMPARE(notices.texts, expectedNotices);
        // Every notice raised uses the same title.
        for (const QString &title : notices.titles)
            QCOMPARE(title, QStringLiteral("提示"));
    }
}

// A write result below the threshold fails with -1 before anything is read; the threshold
// itself passes. No open link fails the same way.
void TestCommands::writeThreshold()
{
    QFETCH(int, row);
    const CommandCase &c = commandCases().at(row);
    const QStringList expectedNotices =
        c.notices.contains(-1) ? QStringList{c.notices.value(-1)} : QStringList();

    // Results -1, 0 and one below the threshold (e.g. 7 for readKeyInformation) all fail before
    // any read, although a valid reply is queued.
    for (int result : {-1, 0, c.writeThreshold - 1}) {
        NoticeRecorder notices;
        ScriptedExchange exchange;
        exchange.writeResults.enqueue(result);
        exchange.replies.enqueue(c.validReply);
        QString output;
        QCOMPARE(int(c.call(&exchange, output)), int(ReplyWriteFailed));
        QVERIFY(exchange.reads.isEmpty());
        QCOMPARE(notices.texts, expectedNotices);
    }
    {
        NoticeRecorder notices;
        ScriptedExchange exchange;
        // A closed exchange returns -1 from writeFrame without recording the frame, the same path
        // as a failed write.
        exchange.open = false;
        QString output;
        QCOMPARE(int(c.call(&exchange, output)), int(ReplyWriteFailed));
        QVERIFY(exchange.reads.isEmpty());
        QCOMPARE(notices.texts, expectedNotices);
    }
    {
        ScriptedExchange exchange;
        // The threshold itself succeeds, even though in most rows it is below the wire length,
        // e.g. 8 of readDeviceInformation's 10.
        exchange.writeResults.enqueue(c.writeThreshold);
        exchange.replies.enqueue(c.validReply);
        QString output;
        QCOMPARE(int(c.call(&exchange, output)), int(ReplyOk));
    }
}

// Without an exchange passed the command uses the registered one, and fails cleanly when none
// is registered.
void TestCommands::registeredExchange()
{
    QFETCH(int, row);
    const CommandCase &c = commandCases().at(row);
    NoticeRecorder notices;
    QString output;
    // init() has cleared the registration, so with no exchange at all the command fails as a write
    // failure.
    QCOMPARE(int(c.call(nullptr, output)), int(ReplyWriteFailed));

    ScriptedExchange exchange;
    exchange.replies.enqueue(c.validReply);
    // The command then writes through the registered exchange; cleanup() clears the registration
    // after this local is gone.
    FrameExchange::setCurrent(&exchange);
    QCOMPARE(int(c.call(nullptr, output)), int(ReplyOk));
    QCOMPARE(exchange.written, QList<QByteArray>{c.wire});
}

void TestCommands::keyInformationExample()
{
    ScriptedExchange exchange;
    // Makes 26 bytes: the 6-byte header, KeyData's 18 bytes and the frame checksum. KeyData's date
    // E8 07 03 0F is 2024-03-15 and its serial 39 30 00 00 is 12345.
    exchange.replies.enqueue(framed(hex("AB 20 05 00 12 00") + hex(KeyData)));
    KeyInformation info;
    QCOMPARE(int(readKeyInformation(info, &exchange)), int(ReplyOk));
    QCOMPARE(info.markerByte, quint8(0xA5));
    QCOMPARE(info.productionDate, QDate(2024, 3, 15));
    QCOMPARE(info.serialNumber, 12345u);
    QCOMPARE(info.meterNumber, 42u);
    QCOMPARE(info.auxWord1, quint16(0x1234));
    QCOMPARE(info.auxWord2, quint16(0x5678));

    // High bytes of the 32-bit fields count.
    ScriptedExchange wide;
    // Serial 01 02 03 84 gives 0x84030201 with the top bit set, and meter FF FF FF FF gives
    // 0xFFFFFFFF, so both are read as unsigned 32-bit values, low byte first.
    wide.replies.enqueue(framed(hex("AB 20 05 00 12 00 A5 00 E8 07 03 0F 01 02 03 84 FF FF FF FF"
                                    " 00 00 00 00")));
    QCOMPARE(int(readKeyInformation(info, &wide)), int(ReplyOk));
    QCOMPARE(info.serialNumber, 0x84030201u);
    QCOMPARE(info.meterNumber, 0xFFFFFFFFu);
}

void TestCommands::keyInformationImpossibleDate()
{
    ScriptedExchange exchange;
    // Month 0x0D (13) and day 0x20 (32) make no date, yet the status is still ReplyOk and later
    // fields such as meter number 42 are still decoded.
    exchange.replies.enqueue(framed(hex("AB 20 05 00 12 00 A5 00 E8 07 0D 20 39 30 00 00 2A 00"
                                        " 00 00 00 00 00 00")));
    KeyInformation info;
    // A valid prefill shows that the invalid date overwrites the old value rather than leaving it.
    info.productionDate = QDate(2000, 1, 1);
    QCOMPARE(int(readKeyInformation(info, &exchange)), int(ReplyOk));
    QVERIFY(!info.productionDate.isValid());
    QCOMPARE(info.meterNumber, 42u);
}

void TestCommands::deviceInformationFields()
{
    ScriptedExchange exchange;
    // Uses the same field layout as KeyData, with the last word split: E7 07 0C 1F is 2023-12-31,
    // 40 E2 01 00 is 123456, FE FF is 0xFFFE, then 0x80 and 0x81.
    exchange.replies.enqueue(
        blockReply(hex("AB 41 00 00 00 00 14 00"),
                   hex("7E 00 E7 07 0C 1F 40 E2 01 00 07 00 00 00 FE FF 80 81")));
    DeviceInformation info;
    QCOMPARE(int(readDeviceInformation(info, &exchange)), int(ReplyOk));
    QCOMPARE(info.markerByte, 0x7E);
    QCOMPARE(info.productionDate, QDate(2023, 12, 31));
    QCOMPARE(info.serialNumber, 123456u);
    QCOMPARE(info.meterNumber, 7u);
    QCOMPARE(info.auxWord, 0xFFFE);
    QCOMPARE(info.auxByte1, 0x80);
    QCOMPARE(info.auxByte2, 0x81);
}

void TestCommands::softwareVersion()
{
    const struct
    {
        const char *bytes;
        int version;
    } cases[] = {{"23 00", 35}, {"5E 01", 350}, {"FF FF", 65535}};
    for (const auto &c : cases) {
        ScriptedExchange exchange;
        exchange.replies.enqueue(framed(hex("AB 20 0C 00 02 00") + hex(c.bytes)));
        int version = -1;
        QCOMPARE(int(readSoftwareVersion(version, &exchange)), int(ReplyOk));
        QCOMPARE(version, c.version);
    }
}

void TestCommands::configurationFields()
{
    // The three replies queued on one exchange are consumed in order by the three reads below.
    ScriptedExchange exchange;
    // Bytes 01 32 02 09 give mode 1, power 50 (0x32), smoothing 2 and spare byte 9.
    exchange.replies.enqueue(blockReply(hex("AB 41 60 00 00 00 06 00"), hex("01 32 02 09")));
    exchange.replies.enqueue(
        blockReply(hex("AB 41 00 20 00 00 0A 00"), hex("0F 01 03 DC 05 02 01 02")));
    // Only the low byte of the language word is read.
    exchange.replies.enqueue(blockReply(hex("AB 41 2A 00 00 00 04 00"), hex("01 FF")));

    SingleBandConfiguration single;
    QCOMPARE(int(readSingleBandConfiguration(single, &exchange)), int(ReplyOk));
    QCOMPARE(describe(single), QStringLiteral("1 50 2 9"));

    FourBandConfiguration four;
    QCOMPARE(int(readFourBandConfiguration(four, &exchange)), int(ReplyOk));
    QCOMPARE(four.bandMask, 0x0F);
    QCOMPARE(four.triggerMode, 1);
    QCOMPARE(four.triggerBand, 3);
    QCOMPARE(four.triggerPower, 1500);
    QCOMPARE(four.smoothing, 2);
    QCOMPARE(four.standard, 1);
    QCOMPARE(four.powerUnit, 2);

    int language = -1;
    QCOMPARE(int(readLanguage(language, &exchange)), int(ReplyOk));
    QCOMPARE(language, 1);
}

// Each argument contributes its low byte (the four-band trigger power and the language their
// low 16 bits); the record overloads send the same bytes.
void TestCommands::lowBytesOfWideArguments()
{
    // No reply is queued, so every write is followed by an empty read and ReplyNoReply; only the
    // written frames matter here.
    ScriptedExchange exchange;
    QCOMPARE(int(writeSingleBandConfiguration(0x101, 0x214, 0x301, 0x401, &exchange)),
             int(ReplyNoReply));
    QCOMPARE(int(writeSingleBandConfiguration(SingleBandConfiguration{1, 20, 1, 1}, &exchange)),
             int(ReplyNoReply));
    // 0x105 keeps 0x05, 0x105DC keeps its low 16 bits 0x05DC = 1500 and 0x201 keeps 0x01, matching
    // row 6's request; below, 0x30001 gives language 1.
    QCOMPARE(int(writeFourBandConfiguration(0x105, 1, 2, 0x105DC, 0, 1, 0x201, &exchange)),
             int(ReplyNoReply));
    QCOMPARE(
        int(writeFourBandConfiguration(FourBandConfiguration{5, 1, 2, 1500, 0, 1, 1}, &exchange)),
        int(ReplyNoReply));
    QCOMPARE(int(writeLanguage(0x30001, &exchange)), int(ReplyNoReply));

    // Rows 4, 6 and 8 are the table's three write commands.
    const QByteArray single = commandCases().at(4).wire;
    const QByteArray four = commandCases().at(6).wire;
    const QByteArray language = commandCases().at(8).wire;
    QCOMPARE(exchange.written, (QList<QByteArray>{single, single, four, four, language}));
    // That is 14 request bytes plus the frame checksum appended by the exchange.
    QCOMPARE(single.size(), 16);
}

void TestCommands::singleBandSummary()
{
    // 9C FF reads as -100 and FF 7F as 32767, so temperature is signed 16-bit. FF FF for duration
    // and peak gives 65535 and the 32-bit energy gives 4294967295, all unsigned.
    const struct
    {
        const char *data;
        const char *expected;
    } cases[] = {
        {"2C 01 5E 01 E8 03 10 27 00 00", "300 350 1000 10000"},
        {"9C FF 5E 01 E8 03 10 27 00 00", "-100 350 1000 10000"},
        {"FF 7F FF FF FF FF FF FF FF FF", "32767 65535 65535 4294967295"},
    };
    for (const auto &c : cases) {
        ScriptedExchange exchange;
        exchange.replies.enqueue(blockReply(hex("AB 41 70 00 00 00 0C 00"), hex(c.data)));
        SingleBandSummary summary;
        QCOMPARE(int(readSingleBandSummary(summary, &exchange)), int(ReplyOk));
        QCOMPARE(describe(summary), QString::fromLatin1(c.expected));
    }
}

void TestCommands::fourBandSummary()
{
    ScriptedExchange exchange;
    // Reuses row 10's valid reply, so its table bytes and these decoded values must change
    // together.
    exchange.replies.enqueue(commandCases().at(10).validReply);
    FourBandSummary summary;
    QCOMPARE(int(readFourBandSummary(summary, &exchange)), int(ReplyOk));
    QCOMPARE(summary.maxTemperature, -100);
    QCOMPARE(summary.duration, 10000);
    QCOMPARE(summary.peakPower, (std::array<quint32, 4>{1000000, 1, 2, 3}));
    QCOMPARE(summary.energy, (std::array<quint32, 4>{100000, 4, 5, 6}));
}

void TestCommands::noValueMarkers()
{
    // Starts from a baseline without markers, then sets one field at a time to its marker to show
    // that field alone triggers it: -32768 for temperature, 0x8000 for duration and peak power,
    // 0x80000000 for energy.
    const SingleBandSummary single{300, 350, 1000, 10000};
    QVERIFY(!single.hasNoValueMarker());
    SingleBandSummary s = single;
    s.maxTemperature = -32768;
    QVERIFY(s.hasNoValueMarker());
    s = single;
    s.duration = 0x8000;
    QVERIFY(s.hasNoValueMarker());
    s = single;
    s.peakPower = 0x8000;
    QVERIFY(s.hasNoValueMarker());
    s = single;
    s.energy = 0x80000000u;
    QVERIFY(s.hasNoValueMarker());

    const FourBandSummary four{250, 100, {1, 2, 3, 4}, {5, 6, 7, 8}};
    QVERIFY(!four.hasNoValueMarker());
    // Each band's peak power and energy are checked separately, then the temperature.
    for (int band = 0; band < 4; ++band) {
        FourBandSummary f = four;
        f.peakPower[band] = 0x8000;
        QVERIFY(f.hasNoValueMarker());
        f = four;
        f.energy[band] = 0x80000000u;
        QVERIFY(f.hasNoValueMarker());
    }
    FourBandSummary f = four;
    f.maxTemperature = -32768;
    QVERIFY(f.hasNoValueMarker());
}

// Returns a new, parentless TestCommands for a test runner to execute.
QObject *createCommandTests()
{
    return new TestCommands;
}

#include "test_commands.moc"
