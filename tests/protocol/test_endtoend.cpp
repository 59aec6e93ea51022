/*
 * End-to-end tests run the program's protocol commands against a simulated instrument in the same
 * process, reached through the real USB link class. Each test builds a SimulatedInstrument, which
 * owns a simulated HID platform holding an InstrumentModel of the chosen profile, a CLinkerUSB
 * opened on that platform, and a LinkFrameExchange wrapped in a CappedExchange; commands are
 * called with that outer exchange. Faults are injected into the model as FaultPlan text. The tests
 * then compare the command's ReplyStatus, its decoded values and any notices, which NoticeRecorder
 * catches through the ProtocolMessages sink, with what the model holds. Curve streams are
 * requested first and then collected by polling reads until extractCurveStream stops waiting.
 */
#include "clinkerusb.h"
#include "configurationcommands.h"
#include "curvestream.h"
#include "frameexchange.h"
#include "identificationcommands.h"
#include "instrumentmodel.h"
#include "measurementcommands.h"
#include "protocolmessages.h"
#include "simulatedhidplatform.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Reply time-outs capped for the cases where nothing complete ever arrives: the commands ask
// for 6000 ms, which would only make the failure cases slow. A complete reply ends a read
// early whatever the cap.
class CappedExchange : public FrameExchange
{
public:
    // The inner exchange is not owned and must outlive this wrapper; SimulatedInstrument keeps it
    // as a sibling member declared just before.
    CappedExchange(FrameExchange *inner, int capMs) : m_inner(inner), m_capMs(capMs) {}

    bool isLinkOpen() override { return m_inner->isLinkOpen(); }
    // Writes pass straight through, so write time-outs and write failures come from the inner
    // exchange unchanged.
    int writeFrame(QByteArray &frame, int timeoutMs) override
    {
        return m_inner->writeFrame(frame, timeoutMs);
    }
    int readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc) override
    {
        // Only the read wait is shortened: a command asking for 6000 ms with a cap of 1000 waits
        // at most 1000 ms, and the time-out of 0 that collectStream passes stays 0.
        return m_inner->readFrame(reply, qMin(timeoutMs, m_capMs), expectedLength, checkCrc);
    }

private:
    FrameExchange *m_inner;
    int m_capMs;
};

// One simulated instrument of a page profile, in process, behind the program's USB link.
struct SimulatedInstrument
{
    // All members are initialised before this body runs, so linkExchange and exchange already
    // exist and see the link only once current is set here.
    explicit SimulatedInstrument(int profile)
    {
        // Replies as fast as the host reads: these tests are about bytes, not timing.
        platform->setTiming(0);
        // The model is prepared and then moved into the platform; after that it is reached only
        // through withModel, as fault() and model() do.
        auto model = std::make_unique<InstrumentModel>(InstrumentProfile::forIndex(profile));
        model->newPass(800, 7);
        path = platform->addInstrument(QStringLiteral("meter"), std::move(model),
                                       QStringLiteral("SIM1"));
        // The link shares ownership of the platform, so the simulated device stays alive for as
        // long as the link does.
        link = std::make_unique<CLinkerUSB>(platform);
        // current stays null unless open returns 0, and then isOpen() is false and the exchange
        // has no link to use.
        if (link->open(0x2047, 0x0301) == 0)
            current = link.get();
    }

    // Both checks are needed: current is null when open failed, and a link that opened can later
    // report closed.
    bool isOpen() const { return current && current->isOpen(); }

    // Parses a FaultPlan fault and adds it to the model; on a parse error QVERIFY2 fails the test
    // and returns from this helper before anything is added.
    void fault(const QString &faultText)
    {
        FaultPlan::Fault fault;
        QString error;
        QVERIFY2(FaultPlan::parse(faultText, fault, error), qPrintable(error));
        platform->withModel(path, [&fault](InstrumentModel &model) { model.faults().add(fault); });
    }

    // Returns a snapshot copied under withModel, so later commands do not change it; tests call
    // model() again after a write to see the new state.
    InstrumentModel model()
    {
        std::unique_ptr<InstrumentModel> copy;
        platform->withModel(path, [&copy](InstrumentModel &model) {
            copy = std::make_unique<InstrumentModel>(model);
        });
        return *copy;
    }

    // Declaration order matters: current must exist before linkExchange takes its address, and
    // linkExchange before exchange wraps it.
    std::shared_ptr<SimulatedHidPlatform> platform = std::make_shared<SimulatedHidPlatform>();
    QString path;
    std::unique_ptr<CLinkerUSB> link;
    CLinker *current = nullptr;
    // Holds the address of current rather than its value, so it uses whatever link the constructor
    // body sets.
    LinkFrameExchange linkExchange{&current};
    // The 1000 ms cap keeps failure cases short; a complete reply still ends a read early.
    CappedExchange exchange{&linkExchange, 1000};
};

// Sends protocol notices into texts while alive and puts the previous sink back on destruction;
// the sink lambda captures this, so the recorder must stay where it was built.
class NoticeRecorder
{
public:
    NoticeRecorder()
    {
        // setSink returns the sink it replaces, which the destructor restores.
        m_previous = ProtocolMessages::setSink(
            [this](const QString &, const QString &text) { texts.append(text); });
    }
    ~NoticeRecorder() { ProtocolMessages::setSink(m_previous); }
    QStringList texts;

private:
    ProtocolMessages::Sink m_previous;
};

// Reads the stream as the download worker does (one burst per read, no checksum test) until
// the scan completes or fails, or until waitMs passed without either.
CurveStreamState collectStream(FrameExchange &exchange, quint8 code, QByteArray &curve, int waitMs)
{
    // The buffer holds every byte read so far, because extractCurveStream scans a whole buffer
    // from its start rather than resuming.
    QByteArray buffer;
    QElapsedTimer clock;
    clock.start();
    CurveStreamState state = CurveStreamState::Waiting;
    // With waitMs of 0 the loop never runs and the result is Waiting; otherwise it stops at the
    // first state other than Waiting or when the time runs out.
    while (state == CurveStreamState::Waiting && clock.elapsed() < waitMs) {
        QByteArray chunk;
        // A time-out of 0 polls without waiting; 142090 equals the largest expected stream size in
        // the curve stream tests, and only a positive count adds bytes.
        if (exchange.readFrame(chunk, 0, 142090, false) > 0)
            buffer += chunk;
        // curve is written only when the scan completes, so a Waiting or Failed result leaves it
        // as it was.
        state = extractCurveStream(buffer, code, curve);
    }
    return state;
}

using Call = std::function<ReplyStatus(FrameExchange *)>;

struct NamedCall
{
    const char *name;
    Call call;
    // unplugged uses this flag to build profile 6 for four-band commands and profile 1 for the
    // others.
    bool fourBand; // the command belongs to the four-band model
};

// Built once on first use; each lambda keeps its outputs in locals and returns only the status,
// since the callers check nothing else.
const QList<NamedCall> &everyCommand()
{
    static const QList<NamedCall> calls = {
        {"readKeyInformation",
         [](FrameExchange *e) {
             KeyInformation r;
             return readKeyInformation(r, e);
         },
         false},
        {"readDeviceInformation",
         [](FrameExchange *e) {
             DeviceInformation r;
             return readDeviceInformation(r, e);
         },
         false},
        {"readSoftwareVersion",
         [](FrameExchange *e) {
             int v;
             return readSoftwareVersion(v, e);
         },
         false},
        {"readSingleBandConfiguration",
         [](FrameExchange *e) {
             SingleBandConfiguration r;
             return readSingleBandConfiguration(r, e);
         },
         false},
        {"writeSingleBandConfiguration",
         [](FrameExchange *e) { return writeSingleBandConfiguration(1, 20, 1, 1, e); }, false},
        {"readSingleBandSummary",
         [](FrameExchange *e) {
             SingleBandSummary r;
             return readSingleBandSummary(r, e);
         },
         false},
        {"readFourBandConfiguration",
         [](FrameExchange *e) {
             FourBandConfiguration r;
             return readFourBandConfiguration(r, e);
         },
         true},
        {"writeFourBandConfiguration",
         [](FrameExchange *e) { return writeFourBandConfiguration(0x05, 1, 2, 1500, 0, 1, 1, e); },
         true},
        {"readLanguage",
         [](FrameExchange *e) {
             int language;
             return readLanguage(language, e);
         },
         true},
        {"writeLanguage", [](FrameExchange *e) { return writeLanguage(1, e); }, true},
        {"readFourBandSummary",
         [](FrameExchange *e) {
             FourBandSummary r;
             return readFourBandSummary(r, e);
         },
         true},
    };
    return calls;
}

// Linear search by exact name; an unknown name gives an empty std::function, which commandFailures
// rejects with QVERIFY(call).
Call commandNamed(const char *name)
{
    for (const NamedCall &c : everyCommand()) {
        if (qstrcmp(c.name, name) == 0)
            return c.call;
    }
    return {};
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void identification_data();
    void identification();
    void singleBandConfiguration();
    void fourBandConfiguration();
    void summaries_data();
    void summaries();
    void curveStreams_data();
    void curveStreams();
    void streamFailures();
    void commandFailures_data();
    void commandFailures();
    void unplugged();
};

void TestEndToEnd::identification_data()
{
    QTest::addColumn<int>("profile");
    // One row per profile, from 0 up to InstrumentProfile::count minus one.
    for (int profile = 0; profile < InstrumentProfile::count; ++profile)
        QTest::addRow("profile %d", profile) << profile;
}

// Who the instrument is, through whichever identity read it supports, and its firmware.
void TestEndToEnd::identification()
{
    QFETCH(int, profile);
    SimulatedInstrument sim(profile);
    QVERIFY(sim.isOpen());
    const InstrumentModel model = sim.model();
    NoticeRecorder notices;

    KeyInformation key;
    const ReplyStatus keyStatus = readKeyInformation(key, &sim.exchange);
    // Profiles differ in key-information support; an instrument without it answers with its error
    // reply, which the command reports as ReplyInstrumentError.
    if (model.keyInformationSupported()) {
        QCOMPARE(int(keyStatus), int(ReplyOk));
        QCOMPARE(key.serialNumber, model.serialNumber());
        QCOMPARE(key.meterNumber, model.meterNumber());
        QCOMPARE(key.productionDate, model.productionDate());
    } else {
        QCOMPARE(int(keyStatus), int(ReplyInstrumentError));
    }

    DeviceInformation device;
    QCOMPARE(int(readDeviceInformation(device, &sim.exchange)), int(ReplyOk));
    QCOMPARE(device.serialNumber, model.serialNumber());
    QCOMPARE(device.meterNumber, model.meterNumber());
    QCOMPARE(device.productionDate, model.productionDate());

    int version = 0;
    QCOMPARE(int(readSoftwareVersion(version, &sim.exchange)), int(ReplyOk));
    QCOMPARE(version, int(model.firmwareVersion()));
    // No notice is expected for any profile, not even when the key information is refused.
    QVERIFY(notices.texts.isEmpty());
}

// Writes change what later reads return; a value the instrument refuses is its error reply.
void TestEndToEnd::singleBandConfiguration()
{
    // Profile 1 starts with trigger mode 1, trigger power 20 and smoothing 1, as the first read
    // checks.
    SimulatedInstrument sim(1);
    SingleBandConfiguration config;
    QCOMPARE(int(readSingleBandConfiguration(config, &sim.exchange)), int(ReplyOk));
    QCOMPARE(config.triggerMode, 1);
    QCOMPARE(config.triggerPower, 20);
    QCOMPARE(config.smoothing, 1);

    QCOMPARE(int(writeSingleBandConfiguration(0, 35, 2, 1, &sim.exchange)), int(ReplyOk));
    QCOMPARE(int(readSingleBandConfiguration(config, &sim.exchange)), int(ReplyOk));
    QCOMPARE(config.triggerMode, 0);
    QCOMPARE(config.triggerPower, 35);
    QCOMPARE(config.smoothing, 2);
    // The stored block follows the write's argument order: 00 is the mode, 23 is 35, 02 the
    // smoothing and 01 the last argument.
    QCOMPARE(sim.model().configuration(), QByteArray::fromHex("00230201"));

    // Smoothing 7 is refused, and the stored block still holds the previous write's bytes.
    QCOMPARE(int(writeSingleBandConfiguration(0, 35, 7, 1, &sim.exchange)),
             int(ReplyInstrumentError));
    QCOMPARE(sim.model().configuration(), QByteArray::fromHex("00230201"));
}

void TestEndToEnd::fourBandConfiguration()
{
    SimulatedInstrument sim(6);
    FourBandConfiguration config;
    QCOMPARE(int(readFourBandConfiguration(config, &sim.exchange)), int(ReplyOk));
    QCOMPARE(config.bandMask, 0x0F);
    QCOMPARE(config.triggerPower, 5000);
    QCOMPARE(config.powerUnit, 1);
    int language = -1;
    QCOMPARE(int(readLanguage(language, &sim.exchange)), int(ReplyOk));
    QCOMPARE(language, 0);

    // The workspace's order: the language first, then the block.
    QCOMPARE(int(writeLanguage(1, &sim.exchange)), int(ReplyOk));
    QCOMPARE(int(writeFourBandConfiguration(0x05, 1, 2, 1500, 0, 1, 1, &sim.exchange)),
             int(ReplyOk));
    // The block follows the argument order, with the trigger power little-endian: 1500 is 0x05DC,
    // stored as DC 05 between the trigger band and the smoothing byte.
    QCOMPARE(sim.model().configuration(), QByteArray::fromHex("05 01 02 DC 05 00 01 01"));
    QCOMPARE(int(readFourBandConfiguration(config, &sim.exchange)), int(ReplyOk));
    QCOMPARE(config.bandMask, 0x05);
    QCOMPARE(config.triggerMode, 1);
    QCOMPARE(config.triggerBand, 2);
    QCOMPARE(config.triggerPower, 1500);
    QCOMPARE(config.smoothing, 0);
    QCOMPARE(config.standard, 1);
    QCOMPARE(config.powerUnit, 1);
    QCOMPARE(int(readLanguage(language, &sim.exchange)), int(ReplyOk));
    QCOMPARE(language, 1);

    // No band measured: refused, the block stays.
    QCOMPARE(int(writeFourBandConfiguration(0, 1, 2, 1500, 0, 1, 1, &sim.exchange)),
             int(ReplyInstrumentError));
    // The refused language write gives the same error status as the refused block; the read that
    // follows confirms the mask is still 0x05.
    QCOMPARE(int(writeLanguage(2, &sim.exchange)), int(ReplyInstrumentError));
    QCOMPARE(int(readFourBandConfiguration(config, &sim.exchange)), int(ReplyOk));
    QCOMPARE(config.bandMask, 0x05);
}

void TestEndToEnd::summaries_data()
{
    QTest::addColumn<int>("profile");
    // Rows use profiles 0, 1 and 6; summaries() treats any profile below 4 as single-band.
    QTest::newRow("single-channel, tenths") << 0;
    QTest::newRow("single-channel") << 1;
    QTest::newRow("four-band") << 6;
}

// The summary agrees with the instrument's measurement; the no-value markers arrive as such.
void TestEndToEnd::summaries()
{
    QFETCH(int, profile);
    SimulatedInstrument sim(profile);
    const Measurement measurement = sim.model().measurement();
    if (profile < 4) {
        SingleBandSummary summary;
        QCOMPARE(int(readSingleBandSummary(summary, &sim.exchange)), int(ReplyOk));
        QCOMPARE(summary.maxTemperature, int(measurement.maxTemperature()));
        QCOMPARE(summary.duration, int(measurement.durationTenths()));
        // The model's peak is 32-bit while the single-band field is compared after a cast to
        // quint32.
        QCOMPARE(quint32(summary.peakPower), measurement.peak(0));
        QCOMPARE(summary.energy, measurement.energy(0));
        QVERIFY(summary.peakPower > 0);
        QVERIFY(!summary.hasNoValueMarker());
        // The count after the asterisk limits the fault to one request, so the next read gets a
        // normal reply again.
        sim.fault(QStringLiteral("summary=invalid:energy*1"));
        QCOMPARE(int(readSingleBandSummary(summary, &sim.exchange)), int(ReplyOk));
        QCOMPARE(summary.energy, NoValueEnergy);
        QVERIFY(summary.hasNoValueMarker());
    } else {
        FourBandSummary summary;
        QCOMPARE(int(readFourBandSummary(summary, &sim.exchange)), int(ReplyOk));
        QCOMPARE(summary.maxTemperature, int(measurement.maxTemperature()));
        QCOMPARE(summary.duration, int(measurement.durationTenths()));
        for (int band = 0; band < 4; ++band) {
            QCOMPARE(summary.peakPower[band], measurement.peak(band));
            QCOMPARE(summary.energy[band], measurement.energy(band));
        }
        QVERIFY(!summary.hasNoValueMarker());
        sim.fault(QStringLiteral("summary=invalid:temperature*1"));
        QCOMPARE(int(readFourBandSummary(summary, &sim.exchange)), int(ReplyOk));
        QCOMPARE(summary.maxTemperature, NoValueTemperature);
        QVERIFY(summary.hasNoValueMarker());
    }
}

void TestEndToEnd::curveStreams_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("band"); // -1 for the temperature curve
    QTest::newRow("single-channel power") << 1 << int(CurveStream::SingleBandPower) << 0;
    QTest::newRow("single-channel temperature")
        << 1 << int(CurveStream::SingleBandTemperature) << -1;
    QTest::newRow("UVA") << 6 << int(CurveStream::UvaPower) << 0;
    QTest::newRow("UVB") << 6 << int(CurveStream::UvbPower) << 1;
    QTest::newRow("UVC") << 6 << int(CurveStream::UvcPower) << 2;
    QTest::newRow("UVV") << 6 << int(CurveStream::UvvPower) << 3;
    QTest::newRow("four-band temperature") << 6 << int(CurveStream::FourBandTemperature) << -1;
}

// Each stream request brings the curve the instrument holds, decoded sample for sample.
void TestEndToEnd::curveStreams()
{
    QFETCH(int, profile);
    QFETCH(int, stream);
    QFETCH(int, band);
    SimulatedInstrument sim(profile);
    const Measurement measurement = sim.model().measurement();
    const auto curveStream = CurveStream(stream);

    QCOMPARE(int(requestCurveStream(curveStream, &sim.exchange)), int(ReplyOk));
    QByteArray curve;
    // 30000 ms is only an upper bound; the loop ends as soon as the scan completes.
    QCOMPARE(collectStream(sim.exchange, curveStreamCode(curveStream), curve, 30000),
             CurveStreamState::Complete);

    // Temperature curves decode as signed 16-bit samples, single-channel power as unsigned 16-bit,
    // and four-band power as unsigned 32-bit per band.
    if (band < 0) {
        const QList<qint16> samples = decodeInt16Samples(curve);
        QCOMPARE(samples,
                 QList<qint16>(measurement.temperature.begin(), measurement.temperature.end()));
    } else if (profile < 4) {
        QList<quint16> expected;
        // The model keeps power as 32-bit values, and the single-channel stream is compared
        // against their low 16 bits.
        for (quint32 sample : measurement.power[0])
            expected.append(quint16(sample));
        QCOMPARE(decodeUInt16Samples(curve), expected);
    } else {
        QCOMPARE(decodeUInt32Samples(curve),
                 QList<quint32>(measurement.power[band].begin(), measurement.power[band].end()));
    }
    // Guards against both sides being empty, which would make the sample comparison pass
    // trivially.
    QVERIFY(!curve.isEmpty());
}

void TestEndToEnd::streamFailures()
{
    const struct
    {
        const char *fault;
        CurveStreamState expected;
    } cases[] = {
        {"uva=error", CurveStreamState::Failed},       {"uva=fail", CurveStreamState::Failed},
        {"uva=garbage:5", CurveStreamState::Complete}, {"uva=noreply", CurveStreamState::Waiting},
        {"uva=stall", CurveStreamState::Waiting},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh profile 6 instrument, so faults never carry over between cases.
        SimulatedInstrument sim(6);
        sim.fault(QString::fromLatin1(c.fault));
        // The request leaves normally in every case; the fault shows only in the stream that
        // follows.
        QCOMPARE(int(requestCurveStream(CurveStream::UvaPower, &sim.exchange)), int(ReplyOk));
        QByteArray curve;
        const CurveStreamState state = collectStream(
            sim.exchange, 0x42, curve, c.expected == CurveStreamState::Waiting ? 1500 : 30000);
        QVERIFY2(state == c.expected, c.fault);
        // garbage:5 still completes, and the decoded curve must then hold exactly as many samples
        // as the model's measurement.
        if (state == CurveStreamState::Complete)
            QCOMPARE(decodeUInt32Samples(curve).size(), sim.model().measurement().sampleCount());
    }
}

void TestEndToEnd::commandFailures_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("notice");

    // A null string stands for no notice expected.
    const QString none;
    const struct
    {
        int profile;
        const char *target;
        const char *command;
        int errorResult; // what the command makes of its target's error reply
        const char *noReplyNotice;
        const char *errorNotice;
    } commands[] = {
        {1, "keyinfo", "readKeyInformation", ReplyInstrumentError, "", ""},
        {1, "devinfo", "readDeviceInformation", ReplyInstrumentError,
         "读取生产信息接收端口报文失败！", ""},
        // A short read of the version has no error reply of its own: nothing valid came.
        {1, "version", "readSoftwareVersion", ReplyNoReply, "读取软件版本接收端口报文失败！",
         "读取软件版本接收端口报文失败！"},
        {1, "config-read", "readSingleBandConfiguration", ReplyInstrumentError, "", ""},
        {1, "config-write", "writeSingleBandConfiguration", ReplyInstrumentError, "", ""},
        {1, "summary", "readSingleBandSummary", ReplyNoReply, "", ""},
        {6, "config-read", "readFourBandConfiguration", ReplyInstrumentError, "", ""},
        {6, "config-write", "writeFourBandConfiguration", ReplyInstrumentError, "", ""},
        {6, "language-read", "readLanguage", ReplyInstrumentError, "", ""},
        {6, "language-write", "writeLanguage", ReplyInstrumentError, "", ""},
        {6, "summary", "readFourBandSummary", ReplyNoReply, "", ""},
    };
    // Each command gives two rows: its target's error reply and silence, each limited to one
    // request by the count suffix.
    for (const auto &c : commands) {
        QTest::addRow("%s error reply", c.command)
            << c.profile << QStringLiteral("%1=error*1").arg(QLatin1String(c.target))
            << QString::fromLatin1(c.command) << c.errorResult << QString::fromUtf8(c.errorNotice);
        QTest::addRow("%s no reply", c.command)
            << c.profile << QStringLiteral("%1=noreply*1").arg(QLatin1String(c.target))
            << QString::fromLatin1(c.command) << int(ReplyNoReply)
            << QString::fromUtf8(c.noReplyNotice);
    }
    QTest::newRow("readDeviceInformation data checksum")
        << 6 << QStringLiteral("devinfo=datacrc") << QStringLiteral("readDeviceInformation")
        << int(ReplyDataChecksum) << QStringLiteral("读取生产信息checksum错误！");
    QTest::newRow("readSoftwareVersion header")
        << 1 << QStringLiteral("version=header") << QStringLiteral("readSoftwareVersion")
        << int(ReplyBadHeader) << QStringLiteral("读取软件版本接收的报文格式错误！");
    QTest::newRow("readFourBandConfiguration header")
        << 6 << QStringLiteral("config-read=header") << QStringLiteral("readFourBandConfiguration")
        << int(ReplyBadHeader) << none;
    QTest::newRow("readFourBandSummary data checksum")
        << 6 << QStringLiteral("summary=datacrc") << QStringLiteral("readFourBandSummary")
        << int(ReplyDataChecksum) << none;
    // A reply with a bad frame checksum ends as ReplyNoReply rather than as a checksum status.
    QTest::newRow("readLanguage frame checksum")
        << 6 << QStringLiteral("language-read=framecrc") << QStringLiteral("readLanguage")
        << int(ReplyNoReply) << none;
    // The link drops what precedes the start byte of a reply it waits for...
    QTest::newRow("readSingleBandSummary garbage first")
        << 1 << QStringLiteral("summary=garbage:4") << QStringLiteral("readSingleBandSummary")
        << int(ReplyOk) << none;
    // ...but the key information is read as one raw burst, so stray bytes spoil it.
    QTest::newRow("readKeyInformation garbage first")
        << 1 << QStringLiteral("keyinfo=garbage:4") << QStringLiteral("readKeyInformation")
        << int(ReplyNoReply) << none;
}

// Each command meets its instrument's error reply, silence and damaged replies; a fault that
// hits one request leaves the next one answered normally.
void TestEndToEnd::commandFailures()
{
    QFETCH(int, profile);
    QFETCH(QString, fault);
    QFETCH(QString, command);
    QFETCH(int, expected);
    QFETCH(QString, notice);

    SimulatedInstrument sim(profile);
    QVERIFY(sim.isOpen());
    // The temporary from toLatin1 lives until the end of the full expression, which is long enough
    // because commandNamed returns a copy of the function.
    const Call call = commandNamed(command.toLatin1().constData());
    QVERIFY(call);
    // Bare faults such as devinfo=datacrc get *1 added, so every row affects only one request.
    sim.fault(fault.contains(QLatin1Char('*')) ? fault : fault + QStringLiteral("*1"));

    NoticeRecorder notices;
    QCOMPARE(int(call(&sim.exchange)), expected);
    // The notices must match exactly: none when the row's notice is empty, otherwise that single
    // text.
    QCOMPARE(notices.texts, notice.isEmpty() ? QStringList() : QStringList{notice});

    // A reply that never came may still be on its way; what the next command reads is its own
    // reply once the link dropped the leftovers.
    if (expected != ReplyOk && !command.startsWith(QLatin1String("readKey"))) {
        notices.texts.clear();
        // The repeat must succeed with no notice, showing the fault hit only one request and any
        // late leftovers were dropped.
        QCOMPARE(int(call(&sim.exchange)), int(ReplyOk));
        QVERIFY(notices.texts.isEmpty());
    }
}

// Pulled out: every request fails to leave.
void TestEndToEnd::unplugged()
{
    // Each command gets its own freshly opened instrument, which is unplugged before the call; the
    // recorder takes any notices so they do not reach the previous sink.
    for (const NamedCall &c : everyCommand()) {
        SimulatedInstrument sim(c.fourBand ? 6 : 1);
        QVERIFY(sim.isOpen());
        sim.platform->unplug(sim.path);
        NoticeRecorder notices;
        QVERIFY2(c.call(&sim.exchange) == ReplyWriteFailed, c.name);
    }
    // The stream request also has to report the failed write once the instrument is gone.
    SimulatedInstrument sim(6);
    sim.platform->unplug(sim.path);
    QCOMPARE(int(requestCurveStream(CurveStream::UvaPower, &sim.exchange)), int(ReplyWriteFailed));
}

// Returns a new test object; the caller owns it and deletes it.
QObject *createEndToEndTests()
{
    return new TestEndToEnd;
}

#include "test_endtoend.moc"
