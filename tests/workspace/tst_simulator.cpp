// The measurement page end to end with the simulated instrument in-process: the real USB link
// and protocol over the simulator's HidPlatform adapter, driven as the main window drives the
// page when an instrument comes and goes.
#include "clinkerusb.h"
#include "curvestream.h"
#include "devicetable.h"
#include "faultplan.h"
#include "frameexchange.h"
#include "instrumentmodel.h"
#include "messagehelper.h"
#include "producepage.h"
#include "protocolmessages.h"
#include "simulatedhidplatform.h"
#include "testtable.h"
#include "workspacetests.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives ProducePage through start-up, configuration writes, downloads and failure cases against
// an in-process simulated instrument, with a fresh SimFixture for each scenario. The fixture
// points DeviceTable at a temporary copy of the test table, records protocol notices and message
// boxes, and plugs an InstrumentModel into the SimulatedHidPlatform. Tests change the model or add
// FaultPlan faults before connect(), which opens a CLinkerUSB over that platform and starts the
// page. They then press page buttons by object name and compare fields, stored curve bytes and
// recorded messages with the model's own data. kLongWait, in milliseconds, bounds every wait for a
// download to end.
constexpr int kLongWait = 30000;

// Member order matters: dir exists before the constructor body writes into it, and link is
// declared before exchange, which keeps its address. Tests that need several cases in one function
// open scoped or parallel fixtures, because each fixture swaps process-wide state (table search
// path, notice sink) and puts it back on destruction.
struct SimFixture
{
    // The test table is written to a file named "meterno" in the temporary dir, and the override
    // makes DeviceTable search only that path. If the file cannot be opened, nothing is written
    // but the override is still set.
    SimFixture() : table(TestTable::text())
    {
        const QString path = dir.filePath(QStringLiteral("meterno"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(table);
        file.close();
        DeviceTable::setSearchPathsOverride(QStringList{path});
        // setSink returns the sink that was there before, kept so the destructor can restore it.
        // Each notice is stored as "title|text", which lets startUpFailures check the title by
        // prefix.
        previousSink = ProtocolMessages::setSink([this](const QString &title, const QString &text) {
            notices.append(title + QLatin1Char('|') + text);
        });
        // As fast as the page reads: these tests are about behaviour, not line rate.
        platform->setTiming(0);
        page = std::make_unique<ProducePage>();
        page->setFinishPauseMs(10);
    }

    // Disconnects only when a link is open, so the page's thread slot closes before the page
    // itself is destroyed. It then puts back the previous sink and clears the search-path
    // override. When two fixtures live at once, as in configurationRoundTrip, the later one is
    // destroyed first and restores the earlier one's sink, which is then restored in turn.
    ~SimFixture()
    {
        if (link)
            disconnect();
        page.reset();
        ProtocolMessages::setSink(previousSink);
        DeviceTable::setSearchPathsOverride(std::nullopt);
    }

    // Plugs in the model of page profile `profile`, reporting `meter` when given, with a short
    // measurement; returns its interface path.
    QString plug(int profile, quint32 meter = 0)
    {
        // The profile index selects the InstrumentProfile. A meter of 0 leaves the model's own
        // meter number unchanged. Firmware version 105 is what the page later shows as "1.05" or
        // "10.5", depending on profile.
        auto model = std::make_unique<InstrumentModel>(InstrumentProfile::forIndex(profile));
        if (meter)
            model->setMeterNumber(meter);
        model->setFirmwareVersion(105);
        model->newPass(400, 7);
        // The returned path is also stored, so withModel, fault and unplug/plug all act on the
        // most recently plugged instrument.
        path = platform->addInstrument(QStringLiteral("meter%1").arg(profile), std::move(model),
                                       QStringLiteral("SN"));
        return path;
    }

    void withModel(const std::function<void(InstrumentModel &)> &fn)
    {
        platform->withModel(path, fn);
    }

    // Parses text such as "temperature=stall*1" and adds the fault to the current model. A parse
    // failure only logs a warning, so a mistyped fault lets the test run with no fault in place.
    void fault(const char *faultText)
    {
        FaultPlan::Fault f;
        QString error;
        if (FaultPlan::parse(QLatin1String(faultText), f, error))
            withModel([&](InstrumentModel &m) { m.faults().add(f); });
        else
            qWarning() << "bad fault" << faultText << error;
    }

    // What the main window does after it opened the link.
    bool connect()
    {
        // The USB link is built over the simulator platform, so frames go through the real
        // protocol code to the model.
        auto *usb = new CLinkerUSB(platform);
        // A nonzero return means the open failed. The object is deleted and link stays null, so
        // the destructor skips disconnect().
        if (usb->open(SimulatedHidPlatform::vendorId, SimulatedHidPlatform::productId) != 0) {
            delete usb;
            return false;
        }
        link = usb;
        // exchange reads the link through &link, so it follows each later reassignment, including
        // the null set by disconnect() and the new link from a reconnect.
        FrameExchange::setCurrent(&exchange);
        page->setLinkSign(true);
        page->connectionStartUp();
        page->openThreadSlot();
        return true;
    }

    // What it does before and after it closes the link.
    void disconnect()
    {
        // Precondition: link must be non-null. The page's thread slot is closed before the link is
        // closed and deleted, so no page read can reach a deleted link. The link sign is cleared
        // only after the link is gone.
        page->closeThreadSlot();
        link->close();
        delete link;
        link = nullptr;
        page->setLinkSign(false);
    }

    // Finds a page child by object name and type. It returns null on a miss, and callers
    // dereference it unchecked, so the name and type must match a widget on the page.
    template <typename T = QWidget> T *w(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // Checks for a line edit first and falls back to a label, so the same call reads both result
    // fields and unit labels.
    QString text(const char *name) const
    {
        if (auto *edit = w<QLineEdit>(name))
            return edit->text();
        return w<QLabel>(name)->text();
    }
    void click(const char *name) const { w<QAbstractButton>(name)->click(); }
    bool hidden(const char *name) const { return w(name)->isHidden(); }

    // On timeout, QTRY_VERIFY_WITH_TIMEOUT records a failure and returns only from download(), so
    // the calling test continues with its own checks.
    void download()
    {
        click("pushButton_getData");
        QTRY_VERIFY_WITH_TIMEOUT(!page->isGettingData(), kLongWait);
    }

    QTemporaryDir dir;
    QByteArray table;
    std::shared_ptr<SimulatedHidPlatform> platform = std::make_shared<SimulatedHidPlatform>();
    QString path;
    // Raw owning pointer: set only by a successful connect() and deleted by disconnect().
    CLinker *link = nullptr;
    LinkFrameExchange exchange{&link};
    // Records message boxes the page raises. Tests read texts() and messages(), and call clear()
    // just before a step whose boxes they check.
    MessageHelper::Recorder boxes;
    QStringList notices;
    ProtocolMessages::Sink previousSink;
    std::unique_ptr<ProducePage> page;
};

// Two bytes per sample, low byte first, dropping the upper 16 bits. For example, 1234 (0x04D2)
// becomes D2 04. This is the layout expected in the single-band power buffer.
QByteArray encode16(const QVector<quint32> &samples)
{
    QByteArray out;
    for (quint32 v : samples)
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return out;
}

// Four bytes per sample, low byte first. For example, 2600 (0x0A28) becomes 28 0A 00 00. This is
// the layout expected in each per-band buffer of four-band profiles.
QByteArray encode32(const QVector<quint32> &samples)
{
    QByteArray out;
    for (quint32 v : samples)
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((v >> shift) & 0xFF));
    return out;
}

// Same layout as encode16, but signed: 300 becomes 2C 01, and -1 becomes FF FF.
QByteArray encodeTemperature(const QVector<qint16> &samples)
{
    QByteArray out;
    for (qint16 v : samples)
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return out;
}

// A flat pass: every power sample at its band's level, 100 samples (one second), 30.0 °C.
Measurement flatPass(std::initializer_list<quint32> levels)
{
    Measurement m;
    int band = 0;
    for (quint32 level : levels)
        m.power[band++] = QVector<quint32>(100, level);
    // Bands after the given levels get 100 zero samples, so every band has the same length as the
    // first.
    for (; band < Measurement::bandCount; ++band)
        m.power[band] = QVector<quint32>(100, 0);
    m.temperature = QVector<qint16>(Measurement::temperatureSamplesFor(100), 300);
    return m;
}

} // namespace

// QtTest runs the private slots in declaration order, and each _data slot supplies rows to the
// slot of the same name without the suffix.
class TestSimulator : public QObject
{
    Q_OBJECT
private slots:
    void startUpForEveryProfile_data();
    void startUpForEveryProfile();
    void startUpFailures();
    void configurationRoundTrip();
    void downloadChains_data();
    void downloadChains();
    void resultFieldsPerUnit();
    void invalidSummaryStillStreams();
    void failedStreamEndsTheChain();
    void stalledStreamTimesOut();
    void busyNoticeDuringADownload();
    void pulledOutMidDownload();
};

// Rows for profiles 0 to 6 derive their expectations as follows. From profile 4 upward the page
// uses page_setup2 and shows firmware "1.05" instead of "10.5". Only profile 6 uses page_data2,
// and profiles 2 and 3 have no temperature. In hiddenRows, one character per row follows the
// column comment's order: profile 4 hides all four rows, and profile 5 hides all but the standard
// row. The last row plugs profile 0 reporting meter 2107 and expects uiIndex 7, setup1/data1,
// temperature shown and an empty firmware field.
void TestSimulator::startUpForEveryProfile_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<quint32>("meter");
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<QString>("setupPage");
    QTest::addColumn<QString>("dataPage");
    QTest::addColumn<bool>("temperature");
    QTest::addColumn<QString>("hiddenRows"); // measure band, standard, unit, trigger band
    QTest::addColumn<QString>("firmware");
    for (int p = 0; p <= 6; ++p) {
        const QString hidden = p == 4 ? "1111" : p == 5 ? "1011" : "0000";
        QTest::addRow("profile %d", p)
            << p << 0u << p << (p >= 4 ? "page_setup2" : "page_setup1")
            << (p == 6 ? "page_data2" : "page_data1") << (p != 2 && p != 3) << hidden
            << (p >= 4 ? "1.05" : "10.5");
    }
    QTest::newRow("unknown profile 7") << 0 << 2107u << 7 << "page_setup1"
                                       << "page_data1" << true << "0000"
                                       << "";
}

void TestSimulator::startUpForEveryProfile()
{
    QFETCH(int, profile);
    QFETCH(quint32, meter);
    QFETCH(QString, hiddenRows);
    SimFixture f;
    f.plug(profile, meter);
    QVERIFY(f.connect());
    QCOMPARE(f.boxes.texts(), QStringList());
    QCOMPARE(f.notices, QStringList());
    // Columns not fetched above are compared straight from the row with QTEST.
    QTEST(f.page->uiIndex, "uiIndex");
    QTEST(f.w<QStackedWidget>("stackedWidget_setup")->currentWidget()->objectName(), "setupPage");
    QTEST(f.w<QStackedWidget>("stackedWidget_data")->currentWidget()->objectName(), "dataPage");
    QTEST(f.page->temperatureShown, "temperature");
    QCOMPARE(f.hidden("lineEdit_data1MaxTemperature"), !f.page->temperatureShown);
    QCOMPARE(f.hidden("pushButton_temperatureCurve"), !f.page->temperatureShown);
    const char *const rows[4] = {"checkBox_measureBandUVA", "radioButton_enterprise",
                                 "radioButton_uWcm", "label_triggerBand"};
    for (int row = 0; row < 4; ++row)
        QCOMPARE(f.hidden(rows[row]), hiddenRows.at(row) == QLatin1Char('1'));
    QTEST(f.text("lineEdit_firmwareVersion"), "firmware");
    // The serial number field is expected to read 2401000 plus the plugged profile index, e.g.
    // "2401006" for profile 6.
    QCOMPARE(f.text("lineEdit_serialNo"), QString::number(2401000 + profile));
    // The configuration the instrument holds is on the panel.
    if (profile >= 4 && profile <= 6 && !meter) {
        f.withModel([&](InstrumentModel &m) {
            const QByteArray block = m.configuration();
            QCOMPARE(f.w<QCheckBox>("checkBox_measureBandUVA")->isChecked(), bool(block.at(0) & 1));
            QCOMPARE(f.page->unitId(), int(block.at(7)));
        });
    }
}

// Three scoped fixtures, each destroyed before the next is built, so each case starts with the
// default sink and search path restored.
void TestSimulator::startUpFailures()
{
    {
        SimFixture f;
        // Meter 9999 is expected to raise a single "Error" box. The serial number is still filled,
        // while the firmware field stays empty and uiIndex stays 0.
        f.plug(1, 9999);
        QVERIFY(f.connect());
        QCOMPARE(f.boxes.texts(), QStringList{"Read MeterNo Fail!"});
        QCOMPARE(f.boxes.messages().first().title, QStringLiteral("Error"));
        QCOMPARE(f.text("lineEdit_serialNo"), QStringLiteral("2401001"));
        QVERIFY(f.text("lineEdit_firmwareVersion").isEmpty());
        QCOMPARE(f.page->uiIndex, 0);
    }
    {
        // The instrument refuses the key information: its production block identifies it.
        SimFixture f;
        f.plug(6);
        f.withModel([](InstrumentModel &m) {
            m.setKeyInformationSupported(false);
            m.setSerialNumber(777);
        });
        QVERIFY(f.connect());
        QCOMPARE(f.boxes.texts(), QStringList());
        QCOMPARE(f.text("lineEdit_serialNo"), QStringLiteral("777"));
        QCOMPARE(f.page->uiIndex, 6);
        QCOMPARE(f.text("lineEdit_firmwareVersion"), QStringLiteral("1.05"));
    }
    {
        SimFixture f;
        f.plug(6);
        // Key information returns an error and device information gets no reply. The expected
        // result is exactly one box and one notice, whose title part matches the literal prefix.
        f.fault("keyinfo=error");
        f.fault("devinfo=noreply");
        QVERIFY(f.connect());
        QCOMPARE(f.boxes.texts(), QStringList{"Failed to read device information!"});
        QCOMPARE(f.notices.size(), 1);
        QVERIFY(f.notices.first().startsWith(QStringLiteral("提示|")));
    }
}

void TestSimulator::configurationRoundTrip()
{
    SimFixture f;
    f.plug(6);
    QVERIFY(f.connect());
    // Measure UVA and UVC, trigger on UVC at 2 W/m² in auto mode, 60 Hz, national, English.
    const auto setBox = [&f](const char *name, bool want) {
        if (f.w<QCheckBox>(name)->isChecked() != want)
            f.click(name);
    };
    setBox("checkBox_measureBandUVA", true);
    setBox("checkBox_measureBandUVC", true);
    setBox("checkBox_measureBandUVB", false);
    setBox("checkBox_measureBandUVV", false);
    f.click("radioButton_triggerModeAuto");
    f.click("radioButton_UVC");
    f.click("radioButton_Wm");
    f.w<QLineEdit>("lineEdit_setup2TriggerPower")->setText(QStringLiteral("2"));
    f.click("radioButton_smooth60");
    f.click("radioButton_national");
    f.click("radioButton_english");
    f.boxes.clear();
    f.click("pushButton_setup");
    QCOMPARE(f.boxes.texts(), QStringList{"parameter configuration success!"});
    // The written configuration block is compared byte for byte, and the language must have been
    // stored as 1.
    f.withModel([](InstrumentModel &m) {
        QCOMPARE(m.configuration(), QByteArray::fromHex("050101c800020102"));
        QCOMPARE(int(m.language()), 1);
    });
    // The read that followed shows what the instrument now holds.
    QVERIFY(f.w<QRadioButton>("radioButton_UVC")->isChecked());
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("2"));
    QCOMPARE(f.text("label_setup2TriggerPowerUnit"), QStringLiteral("W/m²"));

    // Single channel: write, then read back.
    SimFixture g;
    g.plug(0);
    QVERIFY(g.connect());
    g.click("radioButton_auto");
    g.w<QLineEdit>("lineEdit_setup1TriggerPower")->setText(QStringLiteral("3.5"));
    g.click("radioButton_off");
    g.boxes.clear();
    g.click("pushButton_writeConfigure");
    QCOMPARE(g.boxes.texts(), QStringList{"parameter configuration success!"});
    g.withModel(
        [](InstrumentModel &m) { QCOMPARE(m.configuration(), QByteArray::fromHex("01230001")); });
    QCOMPARE(g.text("lineEdit_setup1TriggerPower"), QStringLiteral("3.5"));
}

void TestSimulator::downloadChains_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("mask");
    // mask is written into configuration byte 0. A value of 0 leaves the profile's default
    // configuration.
    QTest::addColumn<QString>("curves"); // P power, A B C V bands, T temperature
    QTest::newRow("profile 1: power, temperature") << 1 << 0 << "PT";
    QTest::newRow("profile 2: power only") << 2 << 0 << "P";
    QTest::newRow("profile 5: UVA, temperature") << 5 << 0 << "AT";
    QTest::newRow("profile 6: UVA, UVC, temperature") << 6 << 0x05 << "ACT";
}

void TestSimulator::downloadChains()
{
    QFETCH(int, profile);
    QFETCH(int, mask);
    QFETCH(QString, curves);
    SimFixture f;
    f.plug(profile);
    if (mask) {
        // The configuration is changed and then a new pass is generated on the model, both before
        // connect(), so the page starts up against this state.
        f.withModel([mask](InstrumentModel &m) {
            QByteArray block = m.configuration();
            block[0] = char(mask);
            m.setConfiguration(block);
            m.newPass(400, 11);
        });
    }
    QVERIFY(f.connect());
    f.download();
    QCOMPARE(f.boxes.texts(), QStringList());
    Measurement m;
    f.withModel([&m](InstrumentModel &model) { m = model.measurement(); });

    // Profiles 4 and up fill the 32-bit per-band buffers and leave the 16-bit power buffer empty,
    // while lower profiles do the reverse. For example, profile 5 "AT" expects GetPowerData empty,
    // band A equal to encode32(m.power[0]), and B, C and V empty.
    const bool fourBand = profile >= 4;
    QCOMPARE(f.page->GetPowerData(), curves.contains('P') ? encode16(m.power[0]) : QByteArray());
    const QByteArray bands[4] = {f.page->GetPowerAData(), f.page->GetPowerBData(),
                                 f.page->GetPowerCData(), f.page->GetPowerVData()};
    const char letters[4] = {'A', 'B', 'C', 'V'};
    for (int band = 0; band < 4; ++band)
        QCOMPARE(bands[band], fourBand && curves.contains(letters[band]) ? encode32(m.power[band])
                                                                         : QByteArray());
    QCOMPARE(f.page->GetTempData(),
             curves.contains('T') ? encodeTemperature(m.temperature) : QByteArray());
    QVERIFY(f.hidden("progressBar"));
    // Profile 2 has no temperature curve. Its button is hidden, and a click on it still yields
    // "please get data first!".
    if (profile == 2) {
        QVERIFY(f.hidden("pushButton_temperatureCurve"));
        f.click("pushButton_temperatureCurve");
        QCOMPARE(f.boxes.texts(), QStringList{"please get data first!"});
    }
}

void TestSimulator::resultFieldsPerUnit()
{
    // unit names a unit radio button to check before the download; null leaves the page's default.
    // fields pairs a result widget with its expected text.
    struct Case
    {
        int profile;
        const char *unit;
        QList<QPair<const char *, const char *>> fields;
    };
    const Case cases[] = {
        {1,
         nullptr,
         {{"lineEdit_UVEnergy", "1234"},
          {"lineEdit_maxUVPower", "1234"},
          {"lineEdit_data1Time", "1.0"},
          {"lineEdit_data1MaxTemperature", "30.0"}}},
        {0, nullptr, {{"lineEdit_UVEnergy", "123.4"}, {"lineEdit_maxUVPower", "123.4"}}},
        {6, "radioButton_uWcm", {{"lineEdit_UVBEnergy", "1500"}, {"lineEdit_UVAMaxPower", "2600"}}},
        {6, "radioButton_mWcm", {{"lineEdit_UVBEnergy", "1.50"}, {"lineEdit_data2Time", "1.0"}}},
        {6, "radioButton_Wm", {{"lineEdit_UVBEnergy", "15.0"}, {"lineEdit_UVBMaxPower", "15.0"}}},
        {5, nullptr, {{"lineEdit_UVEnergy", "3"}, {"lineEdit_maxUVPower", "3"}}},
        {4, nullptr, {{"lineEdit_UVEnergy", "2.6"}, {"lineEdit_data1MaxTemperature", "30.0"}}},
    };
    for (const Case &c : cases) {
        SimFixture f;
        f.plug(c.profile);
        f.withModel([&c](InstrumentModel &m) {
            // Four-band profiles get 2600, 1500, 500 and 700 in bands A to V, and single-band
            // profiles get 1234. For example, the same UVB level of 1500 must read "1500", "1.50"
            // and "15.0" under the three unit radios of profile 6.
            m.setMeasurement(c.profile >= 4 ? flatPass({2600, 1500, 500, 700}) : flatPass({1234}));
            if (c.profile == 6)
                m.setConfiguration(QByteArray::fromHex("0f0100f401010001"));
        });
        QVERIFY(f.connect());
        if (c.unit)
            f.w<QRadioButton>(c.unit)->setChecked(true);
        f.download();
        // On mismatch, the message names the profile, the field and the text actually shown.
        for (const auto &[field, expected] : c.fields)
            QVERIFY2(f.text(field) == QLatin1String(expected),
                     qPrintable(QStringLiteral("profile %1 %2: %3")
                                    .arg(c.profile)
                                    .arg(QLatin1String(field), f.text(field))));
    }
}

void TestSimulator::invalidSummaryStillStreams()
{
    SimFixture f;
    f.plug(1);
    // With the summary marked invalid, every summary field must read "----", while both the power
    // and temperature curves are still downloaded.
    f.fault("summary=invalid:duration");
    QVERIFY(f.connect());
    f.download();
    for (const char *name : {"lineEdit_UVEnergy", "lineEdit_maxUVPower",
                             "lineEdit_data1MaxTemperature", "lineEdit_data1Time"})
        QCOMPARE(f.text(name), QStringLiteral("----"));
    QVERIFY(!f.page->GetPowerData().isEmpty());
    QVERIFY(!f.page->GetTempData().isEmpty());
}

void TestSimulator::failedStreamEndsTheChain()
{
    SimFixture f;
    f.plug(1);
    // The temperature stream fails after power has arrived. Power data is kept, temperature stays
    // empty, one box is shown and the progress bar is hidden again.
    f.fault("temperature=fail");
    QVERIFY(f.connect());
    f.download();
    QCOMPARE(f.boxes.texts(), QStringList{"Read curve data fail!"});
    QVERIFY(!f.page->GetPowerData().isEmpty());
    QVERIFY(f.page->GetTempData().isEmpty());
    QVERIFY(f.hidden("progressBar"));
}

void TestSimulator::stalledStreamTimesOut()
{
    SimFixture f;
    f.plug(5);
    f.fault("temperature=stall*1");
    // The timeout is set before connect() so the stall hits it well under kLongWait. After the
    // timeout, the progress bar is left visible and the UVA data already read is kept.
    f.page->setStreamTimeoutMs(1500);
    QVERIFY(f.connect());
    f.download();
    QCOMPARE(f.text("label_readTime"), QStringLiteral("Get data timeout, please get again."));
    QVERIFY(!f.hidden("progressBar"));
    QVERIFY(!f.page->GetPowerAData().isEmpty());
    QVERIFY(f.page->GetTempData().isEmpty());
    // The stall was for one request: a new press gets everything.
    f.download();
    QVERIFY(!f.page->GetTempData().isEmpty());
    QVERIFY(f.hidden("progressBar"));
}

void TestSimulator::busyNoticeDuringADownload()
{
    SimFixture f;
    f.plug(6);
    // The UVA stall keeps the page in its getting-data state, so the next three presses each meet
    // the busy check. The second expected text differs from the other two only in its trailing
    // characters, and the comparison is exact.
    f.fault("uva=stall*1");
    QVERIFY(f.connect());
    f.click("pushButton_getData");
    QVERIFY(f.page->isGettingData());
    f.boxes.clear();
    f.click("pushButton_read");
    f.click("pushButton_UVPowerCurve");
    f.click("pushButton_getData");
    QCOMPARE(f.boxes.texts(),
             (QStringList{"Getting data,please wait …", "Getting data,please wait   ",
                          "Getting data,please wait …"}));
    // Disconnecting while the download is stalled must end the getting-data state.
    f.disconnect();
    QVERIFY(!f.page->isGettingData());
}

void TestSimulator::pulledOutMidDownload()
{
    SimFixture f;
    f.plug(6);
    // A longer pass with a stall on UVB leaves the download partway through: UVA has arrived but
    // the chain is still running when the instrument is removed.
    f.withModel([](InstrumentModel &m) { m.newPass(3000, 5); });
    f.fault("uvb=stall*1");
    QVERIFY(f.connect());
    f.click("pushButton_getData");
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->GetPowerAData().isEmpty(), kLongWait);
    QVERIFY(f.page->isGettingData());
    // The instrument goes; the main window stops the page and closes the link.
    f.platform->unplug(f.path);
    f.disconnect();
    QVERIFY(!f.page->isGettingData());
    QVERIFY(f.hidden("progressBar"));
    // Tearing down mid-download also drops the UVA data already received.
    QVERIFY(f.page->GetPowerAData().isEmpty());

    // Back in, it downloads in full.
    f.platform->plug(f.path);
    QVERIFY(f.connect());
    f.download();
    QCOMPARE(f.boxes.texts(), QStringList());
    QVERIFY(!f.page->GetPowerAData().isEmpty());
    QVERIFY(!f.page->GetTempData().isEmpty());
}

WORKSPACE_TEST(TestSimulator)
#include "tst_simulator.moc"
