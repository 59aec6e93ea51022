// uvmeter end to end with uvmeter-sim on a virtual HID bus: what it downloads is what the
// measurement page downloads from the same instrument (the page is driven in this process over
// the same bus), the curves are the simulator's samples, and the files read back.
#include "clinkerusb.h"
#include "curvestream.h"
#include "frameexchange.h"
#include "hidplatform.h"
#include "instrumentmodel.h"
#include "messagehelper.h"
#include "producepage.h"
#include "sheetlayout.h"
#include "toolstesthelpers.h"

#include <QFile>
#include <QJsonArray>
#include <QPushButton>

using namespace toolstest;

namespace {

// Band names in the index order of the model's power arrays and the page's per-band byte arrays.
// downloadMatchesPage maps a curve name to its index with indexOf, so this order must match both.
const QStringList bandNames = {QStringLiteral("UVA"), QStringLiteral("UVB"), QStringLiteral("UVC"),
                               QStringLiteral("UVV")};

// The curves the simulator holds: a model built as uvmeter-sim builds it (its default seed is
// the serial number, 2401000 + profile).
Measurement simulatedMeasurement(int profile, int samples)
{
    // Builds a fresh model and runs one pass with the seed the simulator uses by default. The
    // result then equals what a simulator started without its own seed sends. For example, profile
    // 6 gives seed 2401006, which is also the serial number the list and export tests expect.
    InstrumentModel model(InstrumentProfile::forIndex(profile));
    model.newPass(samples, 2401000 + quint32(profile));
    return model.measurement();
}

QList<qint64> jsonSamples(const QJsonObject &curve)
{
    QList<qint64> values;
    for (const QJsonValue &v : curve.value(QStringLiteral("samples")).toArray())
        values.append(qint64(v.toDouble()));
    return values;
}

// QCOMPARE needs identical list types. This widens the model's arrays and the decoded page bytes
// to qint64 so they compare against the JSON samples.
template <typename T> QList<qint64> widened(const QList<T> &list)
{
    QList<qint64> values;
    for (const T v : list)
        values.append(qint64(v));
    return values;
}

// A unit label of the page as plain text (the page writes the exponent as HTML and the micro
// of its unit buttons as the Greek letter).
QString plainUnit(QString label)
{
    // Works on the copy. For example, "mW/cm<sup>2</sup>" with a Greek mu becomes "mW/cm²" with a
    // micro sign, the form uvmeter writes.
    return label.replace(QStringLiteral("<sup>2</sup>"), QStringLiteral("\u00B2"))
        .replace(QChar(0x03BC), QChar(0x00B5));
}

// A missing key or sub-object yields an empty string, so a wrong key shows up as a failed
// comparison rather than a crash.
QString unit(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject().value(QStringLiteral("unit")).toString();
}

// Same lookup as unit, but for the "value" text the page's line edits are compared with.
QString value(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject().value(QStringLiteral("value")).toString();
}

// The simulator is started with this count and the expected model is rebuilt with it, so both
// places must use the same constant.
constexpr int kSamples = 1500;

} // namespace

// Each slot starts uvmeter-sim processes on its own temporary bus directory and runs the uvmeter
// tool there. It checks the tool's output against the page driven in-process, the rebuilt model,
// or an independent file reader.
class TestToolsSim : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, so each test gets a new, empty bus.
    void init();
    void downloadMatchesPage_data();
    void downloadMatchesPage();
    void triggerPowerBetweenSteps();
    void csvAndXlsxReadBack();
    void listAndSelection();
    void damagedBlockRepaired();
    void progressOnTerminalOnly();

private:
    // The measurement page downloading from the instrument on bus, as the main window drives
    // it; leaves the page's snapshot and its boxes.
    void downloadWithPage(const QString &bus, MeasurementSnapshot &snapshot, QStringList &boxes);

    // Resetting this in init destroys the previous QTemporaryDir, which removes its directory by
    // default. Simulators from one test therefore never share a bus with the next.
    std::unique_ptr<QTemporaryDir> m_bus;
};

void TestToolsSim::init()
{
    m_bus = std::make_unique<QTemporaryDir>();
    QVERIFY(m_bus->isValid());
}

void TestToolsSim::downloadWithPage(const QString &bus, MeasurementSnapshot &snapshot,
                                    QStringList &boxes)
{
    // Set before HidPlatform::create runs below, and cleared at the end. progressOnTerminalOnly
    // hands uvmeter the same variable.
    qputenv("UVMETER_HIDBUS", QFile::encodeName(bus));
    CLinker *current = nullptr;
    // The exchange receives the address of current, not its value. Current is set only after the
    // link opens and cleared before it closes, which bounds when the exchange sees a link.
    LinkFrameExchange exchange(&current);
    // Installed process-wide for the page. It is reset to nullptr below, before the stack-held
    // exchange is destroyed.
    FrameExchange::setCurrent(&exchange);
    CLinkerUSB link(HidPlatform::create());
    // The open call must return 0. If it fails, QCOMPARE returns from this helper only, which is
    // why the caller checks currentTestFailed.
    QCOMPARE(link.open(0x2047, 0x0301), quint8(0));
    current = &link;

    // Created before the page and read after the page's scope has ended. It therefore also records
    // any box the page shows while it is destroyed.
    MessageHelper::Recorder recorder;
    {
        // The inner scope destroys the page before the global exchange is cleared.
        ProducePage page;
        // A short finish pause keeps the wait below brief. The remaining calls put the page in the
        // state the main window leaves it in before a download.
        page.setFinishPauseMs(10);
        page.setLinkSign(true);
        page.connectionStartUp();
        page.openThreadSlot();
        // Clicking the button starts the download as a user would. QTRY keeps the event loop
        // running until isGettingData turns false or kLongWait expires.
        page.findChild<QPushButton *>(QStringLiteral("pushButton_getData"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.isGettingData(), kLongWait);
        // Taken while the page still holds its results, before the thread is closed.
        snapshot = page.snapshot();
        // Teardown runs in reverse order: first the thread, then the exchange's link pointer, then
        // the link itself, then the page's link flag.
        page.closeThreadSlot();
        current = nullptr;
        link.close();
        page.setLinkSign(false);
    }
    FrameExchange::setCurrent(nullptr);
    qunsetenv("UVMETER_HIDBUS");
    // Each recorded text is the text of one message box. The caller expects none in every data
    // row.
    boxes = recorder.texts();
}

void TestToolsSim::downloadMatchesPage_data()
{
    // Profiles 0, 3, 5 and 6 are used. Only 6 is checked against the page's four-band fields.
    QTest::addColumn<int>("profile");
    // `uvmeter config set` arguments applied before the download (none: as delivered).
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QStringList>("curves");
    // A fault the simulator takes on after the settings, whether the summary holds values, and
    // what uvmeter notes.
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("warning");

    // Profile 0 is the single-channel case whose UV curve later must carry scale 0.1.
    QTest::newRow("single channel, tenths, temperature")
        << 0 << QStringList() << QStringList{"UV"} << QStringList{"UV", "temperature"}
        << QByteArray() << true << QByteArray();
    // No temperature curve is expected for profile 3.
    QTest::newRow("single channel, whole units, no temperature")
        << 3 << QStringList() << QStringList{"UV"} << QStringList{"UV"} << QByteArray() << true
        << QByteArray();
    // Profile 5 reports one channel named UVA. Its summary is still compared with the page's
    // single-channel fields.
    QTest::newRow("four-band, UVA only")
        << 5 << QStringList() << QStringList{"UVA"} << QStringList{"UVA", "temperature"}
        << QByteArray() << true << QByteArray();
    // Without settings the page and uvmeter both report all four bands, in bandNames order.
    QTest::newRow("four-band, all bands, mW/cm2")
        << 6 << QStringList() << bandNames << (bandNames + QStringList{"temperature"})
        << QByteArray() << true << QByteArray();
    // This row and the next give bands and unit in opposite orders. Both expect the channels in
    // bandNames order.
    QTest::newRow("four-band, UVA and UVC, uW/cm2")
        << 6 << QStringList{"bands=UVA,UVC", "unit=uW/cm2"} << QStringList{"UVA", "UVC"}
        << QStringList{"UVA", "UVC", "temperature"} << QByteArray() << true << QByteArray();
    QTest::newRow("four-band, UVB and UVV, W/m2")
        << 6 << QStringList{"unit=W/m2", "bands=UVB,UVV"} << QStringList{"UVB", "UVV"}
        << QStringList{"UVB", "UVV", "temperature"} << QByteArray() << true << QByteArray();
    // A summary with a no-value marker shows "----" everywhere; the curves still come.
    QTest::newRow("summary without a peak")
        << 6 << QStringList() << bandNames << (bandNames + QStringList{"temperature"})
        << QByteArray("summary=invalid:peak") << false << QByteArray();
    // A damaged configuration block: the page downloads with its defaults (all bands, mW/cm²),
    // and so does uvmeter.
    QTest::newRow("damaged configuration block")
        << 6 << QStringList{"bands=UVA,UVC", "unit=uW/cm2"} << bandNames
        << (bandNames + QStringList{"temperature"}) << QByteArray("config-read=datacrc") << true
        << QByteArray("uvmeter: warning: the instrument's configuration block is damaged; the "
                      "panel's defaults are used instead\n");
}

void TestToolsSim::downloadMatchesPage()
{
    QFETCH(int, profile);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, channels);
    QFETCH(QStringList, curves);
    QFETCH(QByteArray, fault);
    QFETCH(bool, valid);
    QFETCH(QByteArray, warning);

    const QString bus = m_bus->path();
    SimulatorProcess sim(bus, {"--profile", QString::number(profile), "--samples",
                               QString::number(kSamples), "--pacing-us", "0"});
    // Every uvmeter run below needs the instrument attached, so the test waits for the simulator
    // to report plugged first.
    QVERIFY(sim.waitFor(QStringLiteral("plugged")));
    if (!settings.isEmpty()) {
        // Settings go through uvmeter into the simulated instrument, so the later page download
        // sees the same configuration.
        const Result set = run(bus, QStringList{"config", "set"} + settings);
        QVERIFY2(set.exitCode == 0, set.err.constData());
    }
    if (!fault.isEmpty()) {
        // Sent after the settings so the settings write itself is unaffected.
        sim.command("fault " + fault);
        QVERIFY(sim.waitFor(QStringLiteral("fault")));
    }

    const Result download = run(bus, {"download"});
    QVERIFY2(download.exitCode == 0, download.err.constData());
    // Standard error is no terminal here: no progress, and nothing failed.
    QCOMPARE(download.err, warning);
    const QJsonObject json = download.json().object();
    QVERIFY(!json.isEmpty());

    MeasurementSnapshot page;
    QStringList boxes;
    // Downloads the same pass again from the still-running simulator, this time through the page.
    downloadWithPage(bus, page, boxes);
    // QCOMPARE failures inside the helper only leave the helper, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    // No message box is expected in any row, including the damaged-block row where uvmeter prints
    // a warning.
    QCOMPARE(boxes, QStringList());

    // The summary: the texts of the page's result fields.
    const QJsonObject summary = json.value(QStringLiteral("summary")).toObject();
    // Valid must follow the data row: false only for the row whose summary lacks a peak.
    QCOMPARE(summary.value(QStringLiteral("valid")).toBool(), valid);
    const QJsonArray rows = summary.value(QStringLiteral("channels")).toArray();
    QStringList names;
    for (const QJsonValue &row : rows)
        names.append(row.toObject().value(QStringLiteral("name")).toString());
    QCOMPARE(names, channels);
    // Only profile 6 uses the data2 fields and per-band line edits. Profile 5, although named UVA,
    // goes to the single-channel branch.
    if (profile == 6) {
        QCOMPARE(value(summary, "maxTemperature"), page.field("lineEdit_data2MaxTemperature"));
        QCOMPARE(value(summary, "time"), page.field("lineEdit_data2Time"));
        for (const QJsonValue &row : rows) {
            const QJsonObject channel = row.toObject();
            const QString band = channel.value(QStringLiteral("name")).toString();
            // Field names are built from the band name. For example, UVC gives lineEdit_UVCEnergy
            // and lineEdit_UVCMaxPower.
            QCOMPARE(value(channel, "energy"), page.field("lineEdit_" + band + "Energy"));
            QCOMPARE(value(channel, "peakPower"), page.field("lineEdit_" + band + "MaxPower"));
            // The page has one energy label and one power label for all bands, so every band's
            // unit is compared with the same label.
            QCOMPARE(unit(channel, "energy"), plainUnit(page.field("label_energyUnit")));
            QCOMPARE(unit(channel, "peakPower"), plainUnit(page.field("label_maxPowerUnit")));
        }
    } else {
        // The single-channel branch assumes at least one row. A missing row compares against an
        // empty object.
        const QJsonObject channel = rows.at(0).toObject();
        QCOMPARE(value(summary, "maxTemperature"), page.field("lineEdit_data1MaxTemperature"));
        QCOMPARE(value(summary, "time"), page.field("lineEdit_data1Time"));
        QCOMPARE(value(channel, "energy"), page.field("lineEdit_UVEnergy"));
        QCOMPARE(value(channel, "peakPower"), page.field("lineEdit_maxUVPower"));
        QCOMPARE(unit(channel, "energy"), plainUnit(page.field("label_UVEnergyUnit")));
        QCOMPARE(unit(channel, "peakPower"), plainUnit(page.field("label_maxUVPowerUnit")));
    }
    const QString time = value(summary, "time");
    QVERIFY(!time.isEmpty());
    // A time of "----" must appear exactly when the summary is invalid.
    QCOMPARE(time == QLatin1String("----"), !valid);

    // The curves: the simulator's samples, exactly, and the page's arrays.
    const Measurement measurement = simulatedMeasurement(profile, kSamples);
    // Each curve is checked three ways: against the rebuilt model, against the page's raw bytes
    // decoded, and against its own declared count.
    const QJsonArray jsonCurves = json.value(QStringLiteral("curves")).toArray();
    QStringList curveNames;
    for (const QJsonValue &entry : jsonCurves) {
        const QJsonObject curve = entry.toObject();
        const QString name = curve.value(QStringLiteral("name")).toString();
        curveNames.append(name);
        const QList<qint64> samples = jsonSamples(curve);
        QCOMPARE(curve.value(QStringLiteral("count")).toInt(), samples.size());
        if (name == QLatin1String("temperature")) {
            QCOMPARE(samples, widened(measurement.temperature));
            // The page keeps temperature as signed 16-bit values. The UV curve is unsigned 16-bit
            // and the band curves are unsigned 32-bit, so each uses its own decoder.
            QCOMPARE(samples, widened(decodeInt16Samples(page.temperatureSamples)));
            QCOMPARE(curve.value(QStringLiteral("scale")).toDouble(), 0.1);
        } else if (name == QLatin1String("UV")) {
            QCOMPARE(samples, widened(measurement.power[0]));
            QCOMPARE(samples, widened(decodeUInt16Samples(page.powerSamples)));
            // Only profiles 0 and 3 report a curve named UV. Profile 0 is held in tenths (scale
            // 0.1) and profile 3 in whole units (scale 1.0).
            QCOMPARE(curve.value(QStringLiteral("scale")).toDouble(), profile == 0 ? 0.1 : 1.0);
        } else {
            // A name outside bandNames gives -1 and fails here, before it could index pageBytes.
            const int band = int(bandNames.indexOf(name));
            QVERIFY(band >= 0);
            const QByteArray *pageBytes[4] = {&page.uvaSamples, &page.uvbSamples, &page.uvcSamples,
                                              &page.uvvSamples};
            QCOMPARE(samples, widened(measurement.power[band]));
            QCOMPARE(samples, widened(decodeUInt32Samples(*pageBytes[band])));
        }
        // The temperature curve has its own length, derived from the sample count by
        // temperatureSamplesFor. Every power curve has exactly kSamples values.
        QCOMPARE(samples.size(), name == QLatin1String("temperature")
                                     ? Measurement::temperatureSamplesFor(kSamples)
                                     : kSamples);
    }
    // The curve order is also compared: channels first, temperature last.
    QCOMPARE(curveNames, curves);
}

void TestToolsSim::triggerPowerBetweenSteps()
{
    // In W/m² the four-band instrument holds whole numbers: 2.5 is held as 2, and said so.
    const QString bus = m_bus->path();
    // No --samples here, so the simulator uses its own default pass length.
    SimulatorProcess sim(bus, {"--profile", "6", "--pacing-us", "0"});
    QVERIFY(sim.waitFor(QStringLiteral("plugged")));
    const Result set =
        run(bus, {"config", "set", "unit=W/m2", "trigger-mode=auto", "trigger-power=2.5"});
    QVERIFY2(set.exitCode == 0, set.err.constData());
    // 2.5 is not a whole W/m² value, so uvmeter stores 2. The set still exits 0 and reports the
    // rounding on stderr.
    QCOMPARE(set.errorLines(),
             QStringList{"uvmeter: warning: trigger-power 2.5 W/m² is held as 2 W/m², the "
                         "instrument's step"});
    // A value already on the step needs no rounding, so no warning is printed.
    const Result exact = run(bus, {"config", "set", "trigger-power=3"});
    QVERIFY2(exact.exitCode == 0, exact.err.constData());
    QVERIFY(exact.errorLines().isEmpty());
    // The newlines on both sides make this match the whole line, so "trigger-power=30" or a longer
    // value would not pass.
    QVERIFY(run(bus, {"config", "get"}).out.contains("\ntrigger-power=3\n"));
}

void TestToolsSim::csvAndXlsxReadBack()
{
    const QString bus = m_bus->path();
    SimulatorProcess sim(
        bus, {"--profile", "6", "--samples", QString::number(kSamples), "--pacing-us", "0"});
    QVERIFY(sim.waitFor(QStringLiteral("plugged")));
    // With UVA and UVC selected, the table's band columns are VALA and VALC, filled from power[0]
    // and power[2].
    QCOMPARE(run(bus, {"config", "set", "bands=UVA,UVC", "unit=W/m2"}).exitCode, 0);

    QTemporaryDir files;
    const QString csvPath = files.filePath(QStringLiteral("pass.csv"));
    const QString xlsxPath = files.filePath(QStringLiteral("pass.xlsx"));
    // Three downloads of one pass. The csv and xlsx files are compared with the table built below,
    // and the JSON run supplies the summary texts.
    const Result csvRun = run(bus, {"download", "--out", csvPath});
    QVERIFY2(csvRun.exitCode == 0, csvRun.err.constData());
    const Result xlsxRun = run(bus, {"download", "--format", "xlsx", "--out", xlsxPath});
    QVERIFY2(xlsxRun.exitCode == 0, xlsxRun.err.constData());
    const Result jsonRun = run(bus, {"download"});
    QCOMPARE(jsonRun.exitCode, 0);
    // With --out, nothing may go to stdout.
    QCOMPARE(csvRun.out + xlsxRun.out, QByteArray());

    // What the table must hold: the curves in the units the program's export writes, from the
    // simulator's samples; the summary texts of the JSON download.
    const Measurement m = simulatedMeasurement(6, kSamples);
    const int unit = 2;
    // Data columns sit on the left, one row per sample. The summary runs down the three right-hand
    // columns of the first data rows.
    QList<QStringList> expected = {{"NUM", "VALA", "VALC", "TEMP", "FIELD", "VALUE", "UNIT"}};
    // NUM is 1-based. Temperature cells are empty past the end of the shorter temperature curve.
    for (int i = 0; i < kSamples; ++i) {
        const QString temperature = i < m.temperature.size()
                                        ? SheetLayout::temperatureText(m.temperature.at(i))
                                        : QString();
        expected.append({QString::number(i + 1), SheetLayout::bandText(m.power[0].at(i), unit),
                         SheetLayout::bandText(m.power[2].at(i), unit), temperature, "", "", ""});
    }
    const QJsonObject summary = jsonRun.json().object().value("summary").toObject();
    const QJsonObject instrument = jsonRun.json().object().value("instrument").toObject();
    // Goes into data rows 1 to 6. The serial number 2401006 is 2401000 plus profile 6, as in
    // simulatedMeasurement.
    QList<QStringList> summaryRows = {
        {"serialNumber", "2401006", ""},
        {"meterNumber", "2106", ""},
        {"model", "UVM-Q60", ""},
        {"profile", "6", ""},
        {"productionDate", "2024-03-15", ""},
        {"firmwareVersion", instrument.value("firmwareVersion").toString(), ""},
    };
    // r + 1 skips the header row, and 4 + c starts at the FIELD column.
    for (int r = 0; r < summaryRows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            expected[r + 1][4 + c] = summaryRows[r][c];
    // These fill rows 8 to 14, after the downloadedAt row 7. SummaryValid is "true" because no
    // fault is set in this test.
    const QStringList fields = {"summaryValid",  "maxTemperature", "time",         "UVA energy",
                                "UVA peakPower", "UVC energy",     "UVC peakPower"};
    const QJsonArray channels = summary.value("channels").toArray();
    const QStringList values = {
        "true",
        value(summary, "maxTemperature"),
        value(summary, "time"),
        value(channels.at(0).toObject(), "energy"),
        value(channels.at(0).toObject(), "peakPower"),
        value(channels.at(1).toObject(), "energy"),
        value(channels.at(1).toObject(), "peakPower"),
    };
    // The energy and power units follow the W/m2 setting made above. Temperature uses the degree
    // Celsius sign.
    const QStringList units = {"",          "\u2103",    "s",        "J/m\u00B2",
                               "W/m\u00B2", "J/m\u00B2", "W/m\u00B2"};

    QFile csvFile(csvPath);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    QList<QStringList> csvRows;
    // Empty lines, such as the one after the final newline, are dropped before each line is split
    // on commas.
    for (const QByteArray &line : csvFile.readAll().split('\n'))
        if (!line.isEmpty())
            csvRows.append(QString::fromUtf8(line).split(QLatin1Char(',')));
    // The csv must have the header plus one row per sample. The summary adds no rows of its own.
    QCOMPARE(csvRows.size(), expected.size());
    // The downloaded-at row holds a time stamp; the rows after it are the summary's.
    QCOMPARE(csvRows[7][4], QStringLiteral("downloadedAt"));
    // The stamp must parse as ISO 8601. Its text is then copied into the expectation, since it
    // cannot be predicted.
    QVERIFY(QDateTime::fromString(csvRows[7][5], Qt::ISODate).isValid());
    expected[7][4] = "downloadedAt";
    expected[7][5] = csvRows[7][5];
    // The summary fields start at row 8, directly below downloadedAt.
    for (int k = 0; k < fields.size(); ++k) {
        expected[8 + k][4] = fields[k];
        expected[8 + k][5] = values[k];
        expected[8 + k][6] = units[k];
    }
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(csvRows[r], expected[r]);

    // The xlsx through an independent reader: every cell a text, the same table.
    QProcess python;
    // openpyxl reads the file outside this program. Empty cells become '' so they match the empty
    // strings of the expectation, and the title and rows come back as JSON on stdout.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {"-c",
                  "import json, sys, openpyxl\n"
                  "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                  "rows = [[('' if c is None else c) for c in row] for row in "
                  "sheet.iter_rows(values_only=True)]\n"
                  "print(json.dumps({'title': sheet.title, 'rows': rows}))\n",
                  xlsxPath});
    QVERIFY(python.waitForFinished(kLongWait));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The first sheet is the active one, and its title must be Sheet1.
    QCOMPARE(book.value("title").toString(), QStringLiteral("Sheet1"));
    const QJsonArray xlsxRows = book.value("rows").toArray();
    QCOMPARE(xlsxRows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QStringList cells;
        for (const QJsonValue &cell : xlsxRows.at(r).toArray()) {
            // Every cell, including NUM and the sample values, must be stored as text rather than
            // as a number.
            QVERIFY2(cell.isString(), qPrintable(QStringLiteral("row %1 holds a number").arg(r)));
            cells.append(cell.toString());
        }
        // The xlsx was downloaded a moment after the csv.
        if (r == 7)
            cells[5] = expected[7][5];
        // Row 7 carries its own download time, so its stamp was replaced above with the csv's
        // before this comparison.
        QCOMPARE(cells, expected[r]);
    }
}

void TestToolsSim::listAndSelection()
{
    const QString bus = m_bus->path();
    // Two simulators on the same bus, each publishing its own device file named after its serial
    // number.
    SimulatorProcess single(bus, {"--profile", "1", "--pacing-us", "0"});
    SimulatorProcess fourBand(bus, {"--profile", "6", "--pacing-us", "0"});
    QVERIFY(single.waitFor(QStringLiteral("plugged")));
    QVERIFY(fourBand.waitFor(QStringLiteral("plugged")));

    const Result list = run(bus, {"list"});
    QCOMPARE(list.exitCode, 0);
    const QStringList lines = QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts);
    // One header line plus one line per instrument, with serial 2401001 expected before 2401006.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].split(' ', Qt::SkipEmptyParts),
             QStringList({"SERIAL", "METER", "MODEL", "PROFILE", "DEVICE", "NOTE"}));
    // Only the first five columns are compared. An empty NOTE produces no token after splitting on
    // spaces.
    QCOMPARE(lines[1].split(' ', Qt::SkipEmptyParts).mid(0, 5),
             QStringList({"2401001", "2101", "UVM-S11", "1", bus + "/uvmeter-2401001.dev"}));
    QCOMPARE(lines[2].split(' ', Qt::SkipEmptyParts).mid(0, 5),
             QStringList({"2401006", "2106", "UVM-Q60", "6", bus + "/uvmeter-2401006.dev"}));

    const QJsonArray listed = run(bus, {"list", "--format", "json"}).json().array();
    QCOMPARE(listed.size(), 2);
    // The JSON list uses the same order as the text list, so index 1 is the profile 6 instrument,
    // and its note is empty.
    QCOMPARE(listed.at(1)["instrument"]["model"].toString(), QStringLiteral("UVM-Q60"));
    QCOMPARE(listed.at(1)["note"].toString(), QString());

    // Two instruments: the command must be told which one.
    const Result ambiguous = run(bus, {"info"});
    // An ambiguous selection exits with 2. A serial number with no match exits with 3.
    QCOMPARE(ambiguous.exitCode, 2);
    QCOMPARE(ambiguous.errorLines(),
             QStringList("uvmeter: 2 instruments are attached; choose one with --serial or "
                         "--device (see uvmeter list)"));

    const Result bySerial = run(bus, {"info", "--serial", "2401006", "--format", "json"});
    QCOMPARE(bySerial.exitCode, 0);
    const QJsonObject info = bySerial.json().object();
    QCOMPARE(info["model"].toString(), QStringLiteral("UVM-Q60"));
    QCOMPARE(info["profile"].toInt(), 6);
    QCOMPARE(info["productionDate"].toString(), QStringLiteral("2024-03-15"));
    // For profile 6 the JSON firmwareVersion is the profile's firmwareVersion divided by 100,
    // written with two decimals.
    QCOMPARE(info["firmwareVersion"].toString(),
             QString::number(InstrumentProfile::forIndex(6).firmwareVersion / 100.0, 'f', 2));

    // Selecting by device path reaches the profile 1 instrument, whose text output shows the
    // version divided by 10 with one decimal.
    const Result byDevice = run(bus, {"info", "--device", bus + "/uvmeter-2401001.dev"});
    QCOMPARE(byDevice.exitCode, 0);
    // Text output pads labels to one width, so the spacing is part of the expected line.
    QVERIFY(byDevice.out.contains("model:            UVM-S11\n"));
    QVERIFY(byDevice.out.contains(
        QString("firmware version: %1\n")
            .arg(InstrumentProfile::forIndex(1).firmwareVersion / 10.0, 0, 'f', 1)
            .toUtf8()));

    const Result missing = run(bus, {"info", "--serial", "42"});
    QCOMPARE(missing.exitCode, 3);
    QCOMPARE(missing.errorLines(), QStringList("uvmeter: no instrument with serial number 42"));
}

void TestToolsSim::damagedBlockRepaired()
{
    // The panel shows its defaults when the block's own checksum is wrong, and a write puts a
    // sound block back; so does config set, with a warning.
    const QString bus = m_bus->path();
    SimulatorProcess sim(
        bus, {"--profile", "0", "--pacing-us", "0", "--fault", "config-read=datacrc*1"});
    QVERIFY(sim.waitFor(QStringLiteral("plugged")));
    const Result set = run(bus, {"config", "set", "trigger-mode=auto", "trigger-power=2.5"});
    QCOMPARE(set.exitCode, 0);
    // For profile 0, 2.5 needs no rounding, so the only warning is the damaged block.
    QCOMPARE(set.errorLines(),
             QStringList("uvmeter: warning: the instrument's configuration block is damaged; the "
                         "panel's defaults are used instead"));
    // The output lists every setting after the write. Smoothing, which was not given, comes from
    // the panel defaults.
    QCOMPARE(set.out, QByteArray("trigger-mode=auto\ntrigger-power=2.5\nsmoothing=50Hz\n"));
    const Result get = run(bus, {"config", "get", "--format", "json"});
    QCOMPARE(get.exitCode, 0);
    // This second run reads the block back without a warning check, and its values must be the
    // ones written.
    const QJsonObject settings = get.json().object().value("settings").toObject();
    QCOMPARE(settings.value("trigger-power").toString(), QStringLiteral("2.5"));
    // Profile 0 reports the trigger power in mW/cm².
    QCOMPARE(get.json().object().value("triggerPowerUnit").toString(),
             QStringLiteral("mW/cm\u00B2"));
}

void TestToolsSim::progressOnTerminalOnly()
{
    const QString bus = m_bus->path();
    // 500 samples keep this download short, since only the progress output is checked.
    SimulatorProcess sim(bus, {"--profile", "0", "--samples", "500", "--pacing-us", "0"});
    QVERIFY(sim.waitFor(QStringLiteral("plugged")));
    QTemporaryDir files;
    const QString out = files.filePath(QStringLiteral("pass.json"));

    // Standard error on a pseudo-terminal, as in an interactive shell.
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child Python process and the uvmeter it starts inherit this, so uvmeter uses the test's
    // bus.
    environment.insert(QStringLiteral("UVMETER_HIDBUS"), bus);
    python.setProcessEnvironment(environment);
    // The script gives uvmeter a pseudo-terminal as stderr and discards its stdout. It closes its
    // own slave end so that reading the master ends once uvmeter exits. It then writes everything
    // read and exits with uvmeter's exit code.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {"-c",
                  "import os, pty, subprocess, sys\n"
                  "master, slave = pty.openpty()\n"
                  "p = subprocess.Popen(sys.argv[1:], stderr=slave, stdout=subprocess.DEVNULL)\n"
                  "os.close(slave)\n"
                  "data = b''\n"
                  "while True:\n"
                  "    try:\n"
                  "        chunk = os.read(master, 4096)\n"
                  "    except OSError:\n"
                  "        break\n"
                  "    if not chunk:\n"
                  "        break\n"
                  "    data += chunk\n"
                  "sys.stdout.buffer.write(data)\n"
                  "sys.exit(p.wait())\n",
                  program("uvmeter"), "download", "--out", out});
    QVERIFY(python.waitForFinished(kLongWait));
    // A nonzero code here is uvmeter's own, passed on by the script.
    QCOMPARE(python.exitCode(), 0);
    const QString terminal = QString::fromUtf8(python.readAllStandardOutput());
    // Profile 0 downloads two curves, UV then temperature, and each gets a numbered progress line.
    QVERIFY2(terminal.contains(QStringLiteral("[1/2] UV curve: ")), qPrintable(terminal));
    QVERIFY2(terminal.contains(QStringLiteral("[2/2] temperature curve: ")), qPrintable(terminal));
    QVERIFY2(terminal.contains(QStringLiteral("Get data success.")), qPrintable(terminal));
    // The file is still written while progress goes to the terminal.
    QVERIFY(QFile::exists(out));
}

// Generates main for this test class. The .moc include supplies the meta-object code for the slots
// declared in this file.
QTEST_MAIN(TestToolsSim)
#include "test_tools_sim.moc"
