/*
 * Unit tests of InstrumentModel, the simulated meter, driven through its wire protocol. Requests
 * are built from hex headers with the independent CRC-16 helpers. Replies are taken apart by byte
 * offset, and streams are read with readStream. Most tests build a fresh model from an
 * InstrumentProfile index, optionally load a Measurement or call newPass, then compare
 * handleRequest(...).bytes(). Fault tests parse FaultPlan text, add the fault to model.faults()
 * and compare against a faultless model's reply. The last tests check ReportSchedule pacing,
 * RequestAssembler reassembly and the shipped meterno device table.
 */
#include "faultplan.h"
#include "instrumentmodel.h"
#include "reportschedule.h"
#include "requestassembler.h"
#include "simtesthelpers.h"

#include <QSettings>
#include <QTest>

#include <algorithm>

using namespace simtest;

namespace {

// The program's requests, before their frame checksum.
const char keyInformationRequest[] = "AB2005001200";
const char versionRequest[] = "AB200C000200";
const char deviceInformationRequest[] = "AB41000000001400";
const char singleConfigurationRequest[] = "AB41600000000600";
const char singleSummaryRequest[] = "AB41700000000C00";
// Four-band requests carry two extra bytes after the 8-byte header.
// requestsAreCheckedBeforeTheyAreAnswered checks that these bytes are the header's own CRC.
const char fourConfigurationRequest[] = "AB41002000000A00DDA3";
const char languageRequest[] = "AB412A00000004005FCE";
const char fourSummaryRequest[] = "AB41004000002600416B";
const char powerRequest[] = "AB42801F00004000";
// One stream request per band, indexed 0 to 3 in the order the summary lays out its per-band
// fields.
const char bandRequests[4][21] = {"AB420000010004006AF8", "AB420000060004006B8C",
                                  "AB4200000B0004006920", "AB420000100004006FC4"};
const char singleTemperatureRequest[] = "AB43000100004000";
const char fourTemperatureRequest[] = "AB430000160004007F8C";

// Sends one framed request and flattens the reply's segments into a single byte array, discarding
// any pauses or removal.
QByteArray ask(InstrumentModel &model, const char *hex)
{
    return model.handleRequest(request(hex)).bytes();
}

// Block write layout: the header, then the data followed by its own CRC, then a CRC over the whole
// frame.
QByteArray blockWrite(const char *header, const QByteArray &data)
{
    return withCrc(QByteArray::fromHex(header) + withCrc(data));
}

// An error reply is 0xAB, a two-byte signature and the frame CRC, five bytes in all.
QByteArray errorReply(const char *signature)
{
    return withCrc(QByteArray::fromHex("AB") + QByteArray::fromHex(signature));
}

} // namespace

// Each private slot is a QtTest function; slots ending in _data supply rows to the slot of the
// same name.
class TestInstrumentModel : public QObject
{
    Q_OBJECT
private slots:
    void keyInformationReplyForGivenValues();
    void fallbackModelAnswersKeyInformationWithErrorReply();
    void singleBandSummaryForGivenValues();
    void streamForGivenCurve();
    void requestsAreCheckedBeforeTheyAreAnswered();
    void summaryAgreesWithCurves_data();
    void summaryAgreesWithCurves();
    void passLooksLikeARowOfLamps_data();
    void passLooksLikeARowOfLamps();
    void curveLengthStopsAtWhatAStreamCarries();
    void configurationWritesChangeLaterReads();
    void badConfigurationWritesAreRefused_data();
    void badConfigurationWritesAreRefused();
    void commandFaults_data();
    void commandFaults();
    void invalidSummaryMarkers_data();
    void invalidSummaryMarkers();
    void streamFaults();
    void countedFaultsWearOff();
    void faultSpecs_data();
    void faultSpecs();
    void meterTableAgreesWithShippedDeviceTable();
    void scheduleSplitsRepliesIntoPacedReports();
    void assemblerCutsRequestsFromReports();
};

void TestInstrumentModel::keyInformationReplyForGivenValues()
{
    InstrumentModel model(InstrumentProfile::forIndex(1));
    model.setProductionDate(QDate(2024, 3, 15));
    model.setSerialNumber(12345);
    model.setMeterNumber(42);
    const QByteArray reply = ask(model, keyInformationRequest);
    QCOMPARE(reply.size(), 26);
    // Only the first 20 bytes are fixed by the given values; the rest of the 26-byte reply is left
    // to the CRC check.
    QCOMPARE(reply.left(20).toHex(), QByteArray("ab2005001200a500e807030f393000002a000000"));
    QVERIFY(crcHolds(reply));
}

void TestInstrumentModel::fallbackModelAnswersKeyInformationWithErrorReply()
{
    // Profile 4 has no key-information command, so the same fields must be reachable through the
    // device-information block instead.
    InstrumentModel model(InstrumentProfile::forIndex(4));
    QVERIFY(!model.keyInformationSupported());
    model.setProductionDate(QDate(2024, 3, 15));
    model.setSerialNumber(12345);
    model.setMeterNumber(2104);
    QCOMPARE(ask(model, keyInformationRequest), errorReply("A004"));

    // The same record from the production-information block, with its data checksum.
    const QByteArray reply = ask(model, deviceInformationRequest);
    // 30 bytes: an 8-byte header, 18 data bytes, their data CRC at offset 26 and the frame CRC.
    QCOMPARE(reply.size(), 30);
    QCOMPARE(reply.left(22).toHex(), QByteArray("ab41000000001400a500e807030f3930000038080000"));
    QCOMPARE(le16(reply, 26), quint32(crc16(reply.mid(8, 18), 18)));
    QVERIFY(crcHolds(reply));

    const QByteArray version = ask(model, versionRequest);
    // 10 bytes: the 6-byte header echoed, the 16-bit firmware version and the frame CRC.
    QCOMPARE(version.size(), 10);
    QCOMPARE(version.left(6), QByteArray::fromHex("AB200C000200"));
    QCOMPARE(le16(version, 6), quint32(model.firmwareVersion()));
    QVERIFY(crcHolds(version));
}

void TestInstrumentModel::singleBandSummaryForGivenValues()
{
    // 35.0 s of samples (3500 × 10 ms), 1000 of them at 1000 mW/cm²: peak 1000, energy 10000.
    Measurement m;
    m.power[0] = QVector<quint32>(3500, 0);
    for (int i = 1000; i < 2000; ++i)
        m.power[0][i] = 1000;
    // One temperature reading stands out at 300 against a base of 250, so the summary's maximum
    // temperature should be 300.
    m.temperature = QVector<qint16>(Measurement::temperatureSamplesFor(3500), 250);
    m.temperature[100] = 300;
    InstrumentModel model(InstrumentProfile::forIndex(1));
    model.setMeasurement(m);

    // Expected values follow the formulas checked in summaryAgreesWithCurves. Duration is
    // (3500·10+50)/100 = 350. Energy is (1000·1000·10+500)/1000 = 10000.
    const QByteArray reply = ask(model, singleSummaryRequest);
    QCOMPARE(reply.size(), 22);
    QCOMPARE(reply.left(8), QByteArray::fromHex("AB41700000000C00"));
    QCOMPARE(reply.mid(8, 10), QByteArray::fromHex("2C015E01E80310270000"));
    QCOMPARE(le16(reply, 18), quint32(crc16(reply.mid(8, 10), 10)));
    QVERIFY(crcHolds(reply));
}

void TestInstrumentModel::streamForGivenCurve()
{
    Measurement m;
    // Two 16-bit samples go out little-endian as 01 02 03 04 in one frame. A zero-length end frame
    // follows.
    m.power[0] = {0x0201, 0x0403};
    InstrumentModel model(InstrumentProfile::forIndex(1));
    model.setMeasurement(m);
    const QByteArray expected = withCrc(QByteArray::fromHex("AB4200000000040001020304")) +
                                withCrc(QByteArray::fromHex("AB42000000000000"));
    QCOMPARE(ask(model, powerRequest).toHex(), expected.toHex());
}

void TestInstrumentModel::requestsAreCheckedBeforeTheyAreAnswered()
{
    InstrumentModel model(InstrumentProfile::forIndex(6));
    // The stored header checksums of the four-band requests are the CRC-16 of their headers.
    QCOMPARE(QByteArray(fourConfigurationRequest).right(4),
             withCrc(QByteArray::fromHex("AB41002000000A00")).right(2).toHex().toUpper());
    QCOMPARE(ask(model, fourConfigurationRequest).size(), 20);
    // The same request without its header checksum is a request too.
    QCOMPARE(ask(model, "AB41002000000A00").size(), 20);

    QByteArray corrupt = request(fourConfigurationRequest);
    // Changing a byte after the CRC was computed makes the frame CRC fail, and such a request gets
    // no reply at all.
    corrupt[3] = char(0x21);
    QVERIFY(model.handleRequest(corrupt).isEmpty());       // frame checksum wrong
    QVERIFY(ask(model, "AB41002000000A000000").isEmpty()); // header checksum wrong
    QVERIFY(ask(model, "AB2005").isEmpty());               // too short

    // Requests for what the model does not have get the error reply of their kind.
    QCOMPARE(ask(model, "AB41123400000600"), errorReply("C102"));
    QCOMPARE(ask(model, powerRequest), errorReply("C201"));
    QCOMPARE(ask(model, singleTemperatureRequest), errorReply("C201"));
    // Profile 0 is single-channel, so four-band requests such as the language read and the band
    // streams must be refused.
    InstrumentModel single(InstrumentProfile::forIndex(0));
    QCOMPARE(ask(single, languageRequest), errorReply("C708"));
    QCOMPARE(ask(single, bandRequests[0]), errorReply("C201"));
}

void TestInstrumentModel::summaryAgreesWithCurves_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("samples");
    for (int profile = 0; profile < InstrumentProfile::count; ++profile) {
        // Sample counts differ per profile so each row exercises a different stream length and
        // frame split.
        QTest::addRow("profile %d", profile) << profile << 2500 + 37 * profile;
    }
    // With zero samples the streams carry only end frames and every summary value is checked
    // against zero.
    QTest::newRow("empty curve") << 6 << 0;
}

void TestInstrumentModel::summaryAgreesWithCurves()
{
    QFETCH(int, profile);
    QFETCH(int, samples);
    const InstrumentProfile &p = InstrumentProfile::forIndex(profile);
    InstrumentModel model(p);
    model.newPass(samples, 77 + quint32(profile));

    // Read everything back over the wire, as the program would.
    const bool four = p.isFourBand();
    // Single summaries have 10 data bytes; four-band ones have 36. The data CRC sits right after
    // the data at 8 + dataSize.
    const QByteArray summary = ask(model, four ? fourSummaryRequest : singleSummaryRequest);
    QVERIFY(crcHolds(summary));
    const int dataSize = four ? 36 : 10;
    QCOMPARE(le16(summary, 8 + dataSize), quint32(crc16(summary.mid(8, dataSize), dataSize)));

    const StreamFrames temperature =
        readStream(ask(model, four ? fourTemperatureRequest : singleTemperatureRequest), 0x43);
    QVERIFY(temperature.complete && temperature.wellFormed);
    QCOMPARE(temperature.payload.size(), 2 * qint64(Measurement::temperatureSamplesFor(samples)));
    // Starting at the lowest qint16 makes any real reading the maximum. With no readings the
    // summary is expected to report 0.
    qint16 maxTemperature = samples > 0 ? qint16(-32768) : qint16(0);
    for (int i = 0; i + 1 < temperature.payload.size(); i += 2)
        maxTemperature = qMax(maxTemperature, qint16(le16(temperature.payload, i)));
    QCOMPARE(qint16(le16(summary, 8)), maxTemperature);
    // Samples are 10 ms apart, so duration is in tenths of a second, rounded. 2537 samples give
    // (25370+50)/100 = 254.
    QCOMPARE(le16(summary, 10), quint32((samples * 10 + 50) / 100));

    const int bands = four ? 4 : 1;
    // Four-band samples are 32-bit; single-channel samples are 16-bit.
    const int width = four ? 4 : 2;
    for (int b = 0; b < bands; ++b) {
        const StreamFrames curve =
            readStream(ask(model, four ? bandRequests[b] : powerRequest), 0x42);
        QVERIFY(curve.complete && curve.wellFormed);
        QCOMPARE(curve.payload.size(), qint64(samples) * width);
        // The last length is the end frame's zero, so only the frames before it are checked
        // against the payload limit.
        for (int i = 0; i + 1 < curve.lengths.size(); ++i)
            QVERIFY(curve.lengths[i] > 0 &&
                    curve.lengths[i] <= InstrumentModel::defaultFramePayload);
        quint64 sum = 0;
        quint32 peak = 0;
        for (int i = 0; i < samples; ++i) {
            const quint32 v = four ? le32(curve.payload, 4 * i) : le16(curve.payload, 2 * i);
            sum += v;
            peak = qMax(peak, v);
        }
        // Energy is the sum times 10 ms over 1000, rounded. For example, a sum of 1,234,567 gives
        // (12,345,670+500)/1000 = 12346.
        const quint32 energy = quint32((sum * 10 + 500) / 1000); // 10 ms a sample
        if (four) {
            QCOMPARE(le32(summary, 12 + 4 * b), peak);
            QCOMPARE(le32(summary, 28 + 4 * b), energy);
        } else {
            QCOMPARE(le16(summary, 12), peak);
            QCOMPARE(le32(summary, 14), energy);
        }
        // Only bands in the profile's default mask are measured by a fresh pass. Unmeasured bands
        // must stay at zero peak.
        const bool measured = !four || (p.defaultBandMask & (1 << b));
        if (samples > 0)
            QCOMPARE(peak > 0, measured);
    }
}

void TestInstrumentModel::passLooksLikeARowOfLamps_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 2401006u}) {
        QTest::addRow("single channel, seed %u", seed) << 0 << seed;
        QTest::addRow("four-band, seed %u", seed) << 6 << seed;
    }
}

void TestInstrumentModel::passLooksLikeARowOfLamps()
{
    QFETCH(int, profile);
    QFETCH(quint32, seed);
    const InstrumentProfile &p = InstrumentProfile::forIndex(profile);
    const Measurement m = Measurement::pass(p, 3000, seed, 0x0F);
    const int bands = p.isFourBand() ? 4 : 1;
    for (int b = 0; b < bands; ++b) {
        // Peaks: the highest sample of each run that rises above half the curve's maximum
        // and ends when it falls below a quarter (noise must not split a peak).
        const QVector<quint32> &curve = m.power[b];
        // Hysteresis between half and a quarter of the peak keeps noise around one threshold from
        // counting one lamp twice.
        const quint32 high = m.peak(b) / 2, low = m.peak(b) / 4;
        QVector<quint32> peaks;
        quint32 runMax = 0;
        // Running one step past the end with a 0 sample closes a run still open at the last
        // sample.
        for (int i = 0; i <= curve.size(); ++i) {
            const quint32 v = i < curve.size() ? curve[i] : 0;
            if (runMax > 0 || v > high)
                runMax = qMax(runMax, v);
            if (runMax > 0 && v < low) {
                peaks.append(runMax);
                runMax = 0;
            }
        }
        QVERIFY2(peaks.size() >= 3 && peaks.size() <= 4, qPrintable(QString::number(peaks.size())));
        const auto [weakest, strongest] = std::minmax_element(peaks.cbegin(), peaks.cend());
        QVERIFY(*strongest > *weakest * 1.1);               // lamps of different strength
        QVERIFY(curve.first() < low && curve.last() < low); // dark before and after the row
    }
    // Warmer at the end than at the start, and never a sudden jump.
    const QVector<qint16> &t = m.temperature;
    // Temperature units are not given here; the checks require an overall rise of more than 100
    // and steps of under 30.
    QVERIFY(t.last() > t.first() + 100);
    for (int i = 1; i < t.size(); ++i)
        QVERIFY(qAbs(t[i] - t[i - 1]) < 30);
}

void TestInstrumentModel::curveLengthStopsAtWhatAStreamCarries()
{
    // At the longest curve a stream is exactly as long as the download's progress scale.
    InstrumentModel single(InstrumentProfile::forIndex(1));
    // A million samples is far above the limit, so newPass clips to the longest curve one stream
    // can carry.
    single.newPass(1000000, 5);
    QCOMPARE(single.measurement().sampleCount(), 70400);
    // 70400 16-bit samples give 140800 payload bytes. The remaining 1290 bytes are 10 bytes of
    // framing for each of 129 frames.
    QCOMPARE(ask(single, powerRequest).size(), 142090);
    QCOMPARE(ask(single, singleTemperatureRequest).size(), 8890);

    InstrumentModel four(InstrumentProfile::forIndex(6));
    four.newPass(1000000, 5);
    // Four-band samples are twice as wide, so half as many samples, 35200 × 4 bytes, fill the same
    // 142090-byte stream.
    QCOMPARE(four.measurement().sampleCount(), 35200);
    QCOMPARE(ask(four, bandRequests[3]).size(), 142090);
}

void TestInstrumentModel::configurationWritesChangeLaterReads()
{
    InstrumentModel single(InstrumentProfile::forIndex(0));
    // Writing trigger auto, 20, 50 Hz, spare 1: data checksum 81 8C.
    const QByteArray write = blockWrite("AB71600000000600", QByteArray::fromHex("01140101"));
    // The data CRC follows the 8-byte header and the 4 data bytes, so it sits at offset 12.
    QCOMPARE(write.mid(12, 2), QByteArray::fromHex("818C"));
    // A successful write is acknowledged by echoing its header with a frame CRC, ten bytes.
    QCOMPARE(single.handleRequest(write).bytes(), withCrc(QByteArray::fromHex("AB71600000000600")));
    QVERIFY(single.handleRequest(blockWrite("AB71600000000600", QByteArray::fromHex("00320201")))
                .bytes()
                .size() == 10);
    QByteArray reply = ask(single, singleConfigurationRequest);
    // 16 bytes: the 8-byte header, the last written 4 data bytes, their data CRC and the frame
    // CRC, so the second write replaced the first.
    QCOMPARE(reply.size(), 16);
    QCOMPARE(reply.mid(8, 6), withCrc(QByteArray::fromHex("00320201")));
    QVERIFY(crcHolds(reply));

    InstrumentModel four(InstrumentProfile::forIndex(6));
    QCOMPARE(
        four.handleRequest(blockWrite("AB71002000000A00", QByteArray::fromHex("050102DC05000101")))
            .bytes(),
        withCrc(QByteArray::fromHex("AB71002000000A00")));
    reply = ask(four, fourConfigurationRequest);
    QCOMPARE(reply.size(), 20);
    QCOMPARE(reply.left(8), QByteArray::fromHex("AB41002000000A00"));
    QCOMPARE(reply.mid(8, 10), withCrc(QByteArray::fromHex("050102DC05000101")));
    QVERIFY(crcHolds(reply));

    // A fresh four-band model reads language 0 before the write changes it to 1.
    QCOMPARE(ask(four, languageRequest).mid(8, 2), QByteArray::fromHex("0000"));
    QCOMPARE(
        four.handleRequest(blockWrite("AB712A0000000400", QByteArray::fromHex("0100"))).bytes(),
        withCrc(QByteArray::fromHex("AB712A0000000400")));
    reply = ask(four, languageRequest);
    QCOMPARE(reply.size(), 14);
    QCOMPARE(reply.mid(8, 4), withCrc(QByteArray::fromHex("0100")));
    QVERIFY(crcHolds(reply));

    // A new pass measures the bands the configuration now selects (UVA and UVC).
    four.newPass(500, 9);
    QVERIFY(four.measurement().peak(0) > 0 && four.measurement().peak(2) > 0);
    QCOMPARE(four.measurement().peak(1), 0u);
    QCOMPARE(four.measurement().peak(3), 0u);
}

void TestInstrumentModel::badConfigurationWritesAreRefused_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("expectedReply");

    QByteArray badChecksum = blockWrite("AB71600000000600", QByteArray::fromHex("01140101"));
    // The data CRC is broken, then the frame CRC is recomputed so only the inner check fails.
    badChecksum[12] = char(0x00);
    badChecksum = withCrc(badChecksum.left(14));
    QTest::newRow("single, data checksum wrong") << 0 << badChecksum << errorReply("C708");
    QTest::newRow("single, smoothing 3")
        << 1 << blockWrite("AB71600000000600", QByteArray::fromHex("01140301"))
        << errorReply("C708");
    QTest::newRow("four-band, no band")
        << 6 << blockWrite("AB71002000000A00", QByteArray::fromHex("000102DC05000101"))
        << errorReply("7100");
    QTest::newRow("four-band, unit 3")
        << 5 << blockWrite("AB71002000000A00", QByteArray::fromHex("010102DC05000103"))
        << errorReply("7100");
    QTest::newRow("language 2") << 6 << blockWrite("AB712A0000000400", QByteArray::fromHex("0200"))
                                << errorReply("712A");
    // The header's length field does not match what a language write holds, so the write is
    // refused.
    QTest::newRow("wrong count") << 6
                                 << blockWrite("AB712A0000000600", QByteArray::fromHex("01000000"))
                                 << errorReply("712A");
}

void TestInstrumentModel::badConfigurationWritesAreRefused()
{
    QFETCH(int, profile);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, expectedReply);
    InstrumentModel model(InstrumentProfile::forIndex(profile));
    // Snapshots taken before the write; a refused write must leave both unchanged.
    const QByteArray configuration = model.configuration();
    const quint16 language = model.language();
    QCOMPARE(model.handleRequest(write).bytes().toHex(), expectedReply.toHex());
    QCOMPARE(model.configuration(), configuration);
    QCOMPARE(model.language(), language);
}

void TestInstrumentModel::commandFaults_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("request");
    // The command's error reply; the header length of its reply; where its data checksum sits.
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("headerLength");
    QTest::addColumn<int>("dataChecksumAt");

    const QByteArray fourConfig = QByteArray::fromHex("010102DC05000101");
    QTest::newRow("keyinfo") << 0 << "keyinfo" << request(keyInformationRequest)
                             << errorReply("A004") << 6 << -1;
    QTest::newRow("version") << 4 << "version" << request(versionRequest) << errorReply("A004") << 6
                             << -1;
    QTest::newRow("devinfo") << 4 << "devinfo" << request(deviceInformationRequest)
                             << errorReply("C708") << 8 << 26;
    QTest::newRow("single config read") << 1 << "config-read" << request(singleConfigurationRequest)
                                        << errorReply("C708") << 8 << 12;
    QTest::newRow("single config write")
        << 1 << "config-write" << blockWrite("AB71600000000600", QByteArray::fromHex("01140101"))
        << errorReply("C708") << 8 << -1;
    QTest::newRow("four-band config read")
        << 6 << "config-read" << request(fourConfigurationRequest) << errorReply("C102") << 8 << 16;
    QTest::newRow("four-band config write")
        << 6 << "config-write" << blockWrite("AB71002000000A00", fourConfig) << errorReply("7100")
        << 8 << -1;
    QTest::newRow("language read")
        << 6 << "language-read" << request(languageRequest) << errorReply("C102") << 8 << 10;
    QTest::newRow("language write")
        << 6 << "language-write" << blockWrite("AB712A0000000400", QByteArray::fromHex("0100"))
        << errorReply("712A") << 8 << -1;
    QTest::newRow("single summary")
        << 2 << "summary" << request(singleSummaryRequest) << errorReply("C708") << 8 << 18;
    QTest::newRow("four-band summary")
        << 6 << "summary" << request(fourSummaryRequest) << errorReply("C102") << 8 << 44;
}

void TestInstrumentModel::commandFaults()
{
    QFETCH(int, profile);
    QFETCH(QString, target);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, error);
    QFETCH(int, headerLength);
    QFETCH(int, dataChecksumAt);
    const InstrumentProfile &p = InstrumentProfile::forIndex(profile);
    // The reply of a faultless model of the same profile is the reference every fault is compared
    // with.
    const QByteArray clean = InstrumentModel(p).handleRequest(request).bytes();
    QVERIFY(crcHolds(clean));

    // Builds a new model for each fault so no fault or state carries over between kinds;
    // target=kind is the FaultPlan text syntax.
    const auto faulty = [&](const QString &kind) {
        InstrumentModel model(p);
        FaultPlan::Fault fault;
        QString why;
        if (!FaultPlan::parse(target + QLatin1Char('=') + kind, fault, why))
            qFatal("%s", qPrintable(why));
        model.faults().add(fault);
        return model.handleRequest(request).bytes();
    };

    QCOMPARE(faulty(QStringLiteral("error")).toHex(), error.toHex());
    QVERIFY(faulty(QStringLiteral("noreply")).isEmpty());

    const QByteArray garbage = faulty(QStringLiteral("garbage:5"));
    // garbage:5 puts five stray bytes before an otherwise unchanged reply. They must not contain
    // the start byte 0xAB, which would fake a frame start.
    QCOMPARE(garbage.mid(5), clean);
    QVERIFY(!garbage.left(5).contains(char(0xAB)));

    const QByteArray frameCrc = faulty(QStringLiteral("framecrc"));
    QCOMPARE(frameCrc.size(), clean.size());
    // framecrc keeps every byte but the last two, which no longer hold the CRC.
    QCOMPARE(frameCrc.left(clean.size() - 2), clean.left(clean.size() - 2));
    QVERIFY(!crcHolds(frameCrc));

    // The host accepts a reply by its header; a wrong header must fail every such test.
    const QByteArray header = faulty(QStringLiteral("header"));
    QVERIFY(crcHolds(header));
    QCOMPARE(header.size(), clean.size());
    QCOMPARE(quint8(header[0]), quint8(0xAB));
    for (int i = 1; i < headerLength; ++i)
        QVERIFY2(header[i] != clean[i], qPrintable(QStringLiteral("byte %1").arg(i)));
    // Byte 6 of a key-information reply must also change under the header fault.
    if (target == QLatin1String("keyinfo"))
        QVERIFY(quint8(header[6]) != 0xA5);

    if (dataChecksumAt >= 0) {
        const QByteArray dataCrc = faulty(QStringLiteral("datacrc"));
        QVERIFY(crcHolds(dataCrc));
        // datacrc leaves all bytes before the data CRC alone and keeps the frame CRC right, so
        // only the data check fails.
        QCOMPARE(dataCrc.left(dataChecksumAt), clean.left(dataChecksumAt));
        QVERIFY(le16(dataCrc, dataChecksumAt) !=
                crc16(dataCrc.mid(8, dataChecksumAt - 8), dataChecksumAt - 8));
    }
}

void TestInstrumentModel::invalidSummaryMarkers_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("field");
    // Offsets and widths of the fields that must carry their marker.
    QTest::addColumn<QVector<int>>("offsets");
    // Field offsets: single summary temperature 8, duration 10, peak 12, energy 14. Four-band:
    // peaks at 12 to 24, energies at 28 to 40.
    QTest::newRow("single, all") << 1 << "all" << QVector<int>{8, 10, 12, 14};
    QTest::newRow("single, duration") << 3 << "duration" << QVector<int>{10};
    QTest::newRow("single, temperature") << 0 << "temperature" << QVector<int>{8};
    QTest::newRow("four-band, peak") << 6 << "peak" << QVector<int>{12, 16, 20, 24};
    QTest::newRow("four-band, energy") << 4 << "energy" << QVector<int>{28, 32, 36, 40};
}

void TestInstrumentModel::invalidSummaryMarkers()
{
    QFETCH(int, profile);
    QFETCH(QString, field);
    QFETCH(QVector<int>, offsets);
    const InstrumentProfile &p = InstrumentProfile::forIndex(profile);
    InstrumentModel model(p);
    FaultPlan::Fault fault;
    QString why;
    QVERIFY(FaultPlan::parse(QStringLiteral("summary=invalid:") + field, fault, why));
    model.faults().add(fault);
    InstrumentModel faultless(p);
    const QByteArray reply = ask(model, p.isFourBand() ? fourSummaryRequest : singleSummaryRequest);
    const QByteArray clean =
        ask(faultless, p.isFourBand() ? fourSummaryRequest : singleSummaryRequest);
    QVERIFY(crcHolds(reply));
    const int dataSize = p.isFourBand() ? 36 : 10;
    QCOMPARE(le16(reply, 8 + dataSize), quint32(crc16(reply.mid(8, dataSize), dataSize)));
    // Walks the summary field by field. Four-band peaks and all energies are 4 bytes wide, the
    // rest 2. Energy fields take the 32-bit marker and the others the 16-bit one, even where they
    // are 4 bytes wide.
    for (int at = 8; at < 8 + dataSize;) {
        const bool energy = p.isFourBand() ? at >= 28 : at == 14;
        const int width = (p.isFourBand() && at >= 12) || energy ? 4 : 2;
        const quint32 value = width == 4 ? le32(reply, at) : le16(reply, at);
        const quint32 marker = energy ? 0x80000000u : 0x8000u;
        if (offsets.contains(at))
            QCOMPARE(value, marker);
        else
            QCOMPARE(value, width == 4 ? le32(clean, at) : le16(clean, at));
        at += width;
    }
}

void TestInstrumentModel::streamFaults()
{
    InstrumentModel model(InstrumentProfile::forIndex(6));
    // 3000 samples of 4 bytes are 12000 bytes of UVA.
    model.newPass(3000, 3); // 12000 bytes of UVA: 11 frames and the end frame
    const QByteArray clean = ask(model, bandRequests[0]);
    // Clears earlier faults first so each call sees exactly one, then asks for band 0.
    const auto with = [&model](const char *faultText) {
        FaultPlan::Fault fault;
        QString why;
        if (!FaultPlan::parse(QString::fromLatin1(faultText), fault, why))
            qFatal("%s", qPrintable(why));
        model.faults().clear();
        model.faults().add(fault);
        return model.handleRequest(request(bandRequests[0]));
    };

    // AB C2 after half of the frames, at a frame boundary, and nothing after it.
    QByteArray bytes = with("uva=fail").bytes();
    QVERIFY(bytes.endsWith(errorReply("C201")));
    // The error reply is five bytes, so what precedes it must be a prefix of the clean stream
    // ending on a frame boundary.
    const QByteArray before = bytes.left(bytes.size() - 5);
    QVERIFY(clean.startsWith(before));
    const StreamFrames partial = readStream(before, 0x42);
    QVERIFY(partial.wellFormed && !partial.complete);
    QCOMPARE(partial.lengths.size(), 6);
    QCOMPARE(with("uva=error").bytes(), errorReply("C201"));

    // A stall splits the stream in two with a pause; removal ends it halfway.
    DeviceReply reply = with("uva=stall:1500");
    QCOMPARE(reply.segments.size(), 2);
    QCOMPARE(reply.segments[0].pauseAfterMs, 1500);
    QCOMPARE(reply.bytes(), clean);
    QCOMPARE(with("uva=stall").segments[0].pauseAfterMs, ReplySegment::pauseForever);
    // unplug sends the first half, then removes the device. The argument is the replug delay, and
    // -1 means it stays unplugged.
    reply = with("uva=unplug:200");
    QCOMPARE(reply.segments.size(), 1);
    QVERIFY(reply.segments[0].removeAfter);
    QCOMPARE(reply.segments[0].replugAfterMs, 200);
    QCOMPARE(reply.segments[0].bytes, clean.left(clean.size() / 2));
    QCOMPARE(with("uva=unplug").segments[0].replugAfterMs, -1);

    // Stray bytes before the first frame; wrong checksums or function bytes in every frame.
    bytes = with("uva=garbage").bytes();
    // Without an argument, garbage prepends three stray bytes.
    QCOMPARE(bytes.mid(3), clean);
    const StreamFrames frameCrc = readStream(with("uva=framecrc").bytes(), 0x42);
    QVERIFY(frameCrc.complete && !frameCrc.wellFormed);
    QCOMPARE(frameCrc.payload, readStream(clean, 0x42).payload);
    bytes = with("uva=header").bytes();
    QCOMPARE(bytes.size(), clean.size());
    // The header fault changes the function byte in every frame, so no 0xAB 0x42 pair is left.
    QVERIFY(!bytes.contains(QByteArray::fromHex("AB42")));
    QVERIFY(with("uva=noreply").isEmpty());
    // A fault on one stream leaves the others alone.
    QCOMPARE(readStream(model.handleRequest(request(bandRequests[1])).bytes(), 0x42).complete,
             true);
}

void TestInstrumentModel::countedFaultsWearOff()
{
    InstrumentModel model(InstrumentProfile::forIndex(1));
    FaultPlan::Fault fault;
    QString why;
    QVERIFY(FaultPlan::parse(QStringLiteral("version=noreply*2"), fault, why));
    model.faults().add(fault);
    // noreply*2 drops two version requests; the keyinfo request between them must not use up the
    // count.
    QVERIFY(ask(model, versionRequest).isEmpty());
    QVERIFY(ask(model, keyInformationRequest).size() == 26); // other targets untouched
    QVERIFY(ask(model, versionRequest).isEmpty());
    QCOMPARE(ask(model, versionRequest).size(), 10);
    // A counted fault is removed once its count reaches zero.
    QVERIFY(model.faults().isEmpty());
}

void TestInstrumentModel::faultSpecs_data()
{
    QTest::addColumn<QString>("faultText");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("times");
    // argument is -1 when none is given, and times is 0 when no count is given.
    QTest::newRow("plain") << "keyinfo=error" << true << -1 << 0;
    QTest::newRow("argument and times") << "temperature=stall:2500*3" << true << 2500 << 3;
    QTest::newRow("summary field")
        << "summary=invalid:duration" << true << int(FaultPlan::InvalidDuration) << 0;
    QTest::newRow("summary default field")
        << "summary=invalid" << true << int(FaultPlan::InvalidAll) << 0;
    QTest::newRow("no kind") << "keyinfo" << false << 0 << 0;
    QTest::newRow("unknown target") << "frobnicate=error" << false << 0 << 0;
    QTest::newRow("unknown kind") << "uva=explode" << false << 0 << 0;
    QTest::newRow("stream kind on a command") << "version=stall" << false << 0 << 0;
    QTest::newRow("data checksum on a short read") << "keyinfo=datacrc" << false << 0 << 0;
    QTest::newRow("invalid on a stream") << "uva=invalid" << false << 0 << 0;
    QTest::newRow("argument not taken") << "uva=fail:3" << false << 0 << 0;
    QTest::newRow("bad times") << "uva=fail*0" << false << 0 << 0;
    QTest::newRow("bad field") << "summary=invalid:colour" << false << 0 << 0;
}

void TestInstrumentModel::faultSpecs()
{
    QFETCH(QString, faultText);
    QFETCH(bool, valid);
    QFETCH(int, argument);
    QFETCH(int, times);
    FaultPlan::Fault fault;
    QString error;
    QCOMPARE(FaultPlan::parse(faultText, fault, error), valid);
    if (valid) {
        QCOMPARE(fault.argument, argument);
        QCOMPARE(fault.remaining, times);
    } else {
        // Each parse error message must quote the text that was refused.
        QVERIFY(error.contains(faultText));
    }
}

void TestInstrumentModel::meterTableAgreesWithShippedDeviceTable()
{
    // The device table is read from the source tree, so UVM_SOURCE_DIR must be set for this test.
    const QString path =
        qEnvironmentVariable("UVM_SOURCE_DIR") + QStringLiteral("/packaging/meterno");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QSettings table(path, QSettings::IniFormat);
    QVector<bool> seen(InstrumentProfile::count, false);
    // Groups Device1, Device2 and so on are read until one has no MeterNo.
    for (int n = 1;; ++n) {
        const QString group = QStringLiteral("Device%1").arg(n);
        const QString meter = table.value(group + QStringLiteral("/MeterNo")).toString();
        if (meter.isEmpty())
            break;
        const int index = table.value(group + QStringLiteral("/UIIndex")).toInt();
        QVERIFY(index >= 0 && index < InstrumentProfile::count);
        const InstrumentProfile &p = InstrumentProfile::forIndex(index);
        QCOMPARE(meter.toUInt(), p.meterNumber);
        QCOMPARE(table.value(group + QStringLiteral("/Model")).toString(), p.model);
        // The table's indexes 4 and up must be exactly the four-band profiles.
        QCOMPARE(p.isFourBand(), index >= 4);
        seen[index] = true;
    }
    QVERIFY(!seen.contains(false)); // one device per profile
}

void TestInstrumentModel::scheduleSplitsRepliesIntoPacedReports()
{
    DeviceReply reply;
    reply.segments.append(ReplySegment{QByteArray(130, 'a'), 50});
    reply.segments.append(ReplySegment{QByteArray(10, 'b'), 0, true, 300});
    ReportSchedule schedule;
    // 130 bytes at 62 payload bytes a report give 62, 62 and 6. The 10-byte segment then fits in
    // one report.
    schedule.start(reply, 1'000'000);

    QVector<int> lengths;
    QVector<qint64> due;
    // The loop stops at the first step that is not a report, leaving the removal step in the
    // schedule.
    while (!schedule.isEmpty() && schedule.next().kind == ReportSchedule::StepKind::Report) {
        const QByteArray report = schedule.next().report;
        QCOMPARE(report.size(), 64);
        QCOMPARE(quint8(report[0]), quint8(0x3F));
        lengths.append(quint8(report[1]));
        due.append(schedule.nextDueUs());
        schedule.pop(schedule.nextDueUs());
    }
    QCOMPARE(lengths, (QVector<int>{62, 62, 6, 10}));
    // One report a millisecond, the first a millisecond after the request; the pause between.
    QCOMPARE(due, (QVector<qint64>{1'001'000, 1'002'000, 1'003'000, 1'053'000}));
    QVERIFY(!schedule.isEmpty());
    QCOMPARE(schedule.next().kind, ReportSchedule::StepKind::Remove);
    QCOMPARE(schedule.next().replugAfterMs, 300);

    // A transport that ran late catches up by a few reports only.
    DeviceReply stream;
    stream.segments.append(ReplySegment{QByteArray(62 * 100, 'c')});
    schedule.start(stream, 0);
    // After one late pop at 500,000 µs, the reports already overdue may only be sent maxBurst at a
    // time.
    schedule.pop(500'000); // delivered half a second late
    int burst = 0;
    while (schedule.nextDueUs() <= 500'000) {
        schedule.pop(500'000);
        ++burst;
    }
    QCOMPARE(burst, ReportSchedule::maxBurst);

    // With a zero interval the first report is due at the start time itself.
    schedule.setIntervalUs(0);
    schedule.start(stream, 7);
    QCOMPARE(schedule.nextDueUs(), 7);
}

void TestInstrumentModel::assemblerCutsRequestsFromReports()
{
    RequestAssembler assembler;
    const auto feed = [&assembler](const QByteArray &report) {
        return assembler.feed(reinterpret_cast<const quint8 *>(report.constData()),
                              int(report.size()));
    };
    const QByteArray keyInformation = request(keyInformationRequest);
    // The report's id and length byte are stripped, and the frame is returned whole.
    QCOMPARE(feed(outputReport(keyInformation)), QVector<QByteArray>{keyInformation});

    // Reports with another id are not ours; noise before the start byte is dropped.
    QByteArray other = outputReport(keyInformation);
    other[0] = 0x01;
    QVERIFY(feed(other).isEmpty());
    // Two zero bytes ahead of 0xAB are dropped, and the frame after them is still found.
    QCOMPARE(feed(outputReport(QByteArray::fromHex("0000") + keyInformation)),
             QVector<QByteArray>{keyInformation});

    // A block write longer than a report continues in the next one.
    const QByteArray longWrite =
        withCrc(QByteArray::fromHex("AB71000300004600") + withCrc(QByteArray(68, 'x')));
    // 80 bytes: 8 header, 68 data, the data CRC and the frame CRC. The first 62 fill one report
    // and nothing is returned until the rest arrives.
    QCOMPARE(longWrite.size(), 80);
    QVERIFY(feed(outputReport(longWrite.left(62))).isEmpty());
    QCOMPARE(feed(outputReport(longWrite.mid(62))), QVector<QByteArray>{longWrite});
}

QObject *createTestInstrumentModel()
{
    // The caller takes ownership; main keeps the object in a unique_ptr.
    return new TestInstrumentModel;
}

#include "testinstrumentmodel.moc"
