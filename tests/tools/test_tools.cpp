// The pieces of uvmeter that need no instrument: the configuration settings against the
// panel's rules, the command line, finding instruments among HID interfaces, and the writers.
#include "commandline.h"
#include "configurationsettings.h"
#include "curvedownloader.h"
#include "devicefinder.h"
#include "fakehidplatform.h"
#include "jsonwriter.h"
#include "measurementoutput.h"
#include "selectedplatform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using Assignments = QList<ConfigurationSettings::Assignment>;

Assignments assignments(const QStringList &texts)
{
    Assignments list;
    for (const QString &text : texts)
        list.append(*ConfigurationSettings::parseAssignment(text));
    return list;
}

// What an instrument delivered by the simulator holds: automatic trigger, 50 Hz smoothing;
// the four-band one all bands, UVA trigger at 5 mW/cm², shown in mW/cm².
ConfigurationSettings delivered(int uiIndex)
{
    // Page profiles 0 to 3 get the single-band block and every higher one gets the four-band
    // block, with uiIndex passed on as the page profile. Trigger power 5000 in the four-band block
    // is 5000 µW/cm², which reads back as "5.0" in mW/cm².
    if (uiIndex < 4)
        return ConfigurationSettings::fromSingleBand(SingleBandConfiguration{1, 20, 1, 1}, uiIndex);
    return ConfigurationSettings::fromFourBand(FourBandConfiguration{0x0F, 1, 0, 5000, 0, 0, 1}, 0,
                                               uiIndex);
}

QString entry(const ConfigurationSettings &settings, const QString &key)
{
    for (const ConfigurationSettings::Entry &e : settings.entries())
        if (e.key == key)
            return e.value;
    return QStringLiteral("<none>");
}

} // namespace

// Each slot named with _data fills rows that the slot of the same name, without the suffix, reads
// through QFETCH and QTEST.
class TestTools : public QObject
{
    Q_OBJECT
private slots:
    void readShowsWhatThePanelShows_data();
    void readShowsWhatThePanelShows();
    void settingsFollowThePanelsClicks();
    void settingsRefused_data();
    void settingsRefused();
    void writeCheckedAsThePanelChecks_data();
    void writeCheckedAsThePanelChecks();
    void commandLine_data();
    void commandLine();
    void instrumentsFoundAndSelected();
    void downloadChain();
    void writersQuoteTheirText();
};

// Band masks use bit 0 for UVA, bit 1 for UVB, bit 2 for UVC and bit 3 for UVV. Powers are in
// µW/cm². Units are 0 for µW/cm², 1 for mW/cm² and 2 for W/m².
void TestTools::readShowsWhatThePanelShows_data()
{
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<int>("bandMask");
    QTest::addColumn<int>("triggerBand");
    QTest::addColumn<int>("triggerPower");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QString>("triggerBandShown");
    QTest::addColumn<QString>("triggerPowerShown");
    QTest::addColumn<QString>("unitShown");

    // The trigger band travels as the position among the measured bands.
    QTest::newRow("UVA and UVC, second") << 6 << 0x05 << 1 << 1500 << 1 << "UVA,UVC"
                                         << "UVC"
                                         << "1.5"
                                         << "mW/cm2";
    // The last checked box refuses to be unchecked: a read of no band leaves UVV measured.
    QTest::newRow("no band") << 6 << 0x00 << 0 << 500 << 0 << "UVV"
                             << "UVV"
                             << "500"
                             << "uW/cm2";
    // Profile 5 shows whole milliwatts, so 1500 µW/cm² appears as "2".
    QTest::newRow("whole milliwatts") << 5 << 0x01 << 0 << 1500 << 1 << "UVA"
                                      << "UVA"
                                      << "2"
                                      << "mW/cm2";
    // Mask 0x0E measures UVB, UVC and UVV, and position 2 among them is UVV. 1500 µW/cm² is 1.5
    // mW/cm², which is 15 W/m².
    QTest::newRow("W/m2") << 6 << 0x0E << 2 << 1500 << 2 << "UVB,UVC,UVV"
                          << "UVV"
                          << "15"
                          << "W/m2";
    // A unit the panel has no button for leaves mW/cm² checked.
    QTest::newRow("unknown unit") << 6 << 0x0F << 0 << 1500 << 7 << "UVA,UVB,UVC,UVV"
                                  << "UVA"
                                  << "1.5"
                                  << "mW/cm2";
}

// The remaining block fields and the language are fixed, so every row reads as 60Hz, national and
// english.
void TestTools::readShowsWhatThePanelShows()
{
    QFETCH(int, uiIndex);
    QFETCH(int, bandMask);
    QFETCH(int, triggerBand);
    QFETCH(int, triggerPower);
    QFETCH(int, unit);
    const ConfigurationSettings settings = ConfigurationSettings::fromFourBand(
        FourBandConfiguration{bandMask, 1, triggerBand, triggerPower, 2, 1, unit}, 1, uiIndex);
    QTEST(entry(settings, "bands"), "bands");
    QTEST(entry(settings, "trigger-band"), "triggerBandShown");
    QTEST(entry(settings, "trigger-power"), "triggerPowerShown");
    QTEST(entry(settings, "unit"), "unitShown");
    QCOMPARE(entry(settings, "smoothing"), QStringLiteral("60Hz"));
    QCOMPARE(entry(settings, "standard"), QStringLiteral("national"));
    QCOMPARE(entry(settings, "language"), QStringLiteral("english"));

    // Written back unchanged, the block says what it said (the read mask is kept when it has a
    // band).
    const ConfigurationSettings::Write write = settings.checkWrite();
    QVERIFY(write.accepted);
    // A zero mask reads as UVV alone, so the written mask differs from the read one and only
    // nonzero masks are compared.
    if (bandMask != 0) {
        QCOMPARE(write.fourBand.bandMask, bandMask);
        QCOMPARE(write.fourBand.triggerBand, triggerBand);
    }
}

// Each part starts again from a freshly delivered four-band block, so changes from one part do not
// leak into the next.
void TestTools::settingsFollowThePanelsClicks()
{
    // A unit click carries the typed trigger power over into the new unit.
    ConfigurationSettings settings = delivered(6);
    QCOMPARE(entry(settings, "trigger-power"), QStringLiteral("5.0"));
    // apply returns no value when every assignment is taken and returns the refusal text
    // otherwise.
    QCOMPARE(settings.apply(assignments({"unit=uW/cm2"})), std::nullopt);
    // The power stays the same quantity in the new unit: 5.0 mW/cm² becomes 5000 µW/cm².
    QCOMPARE(entry(settings, "trigger-power"), QStringLiteral("5000"));
    QCOMPARE(settings.checkWrite().fourBand.triggerPower, 5000);

    // The trigger power is typed in the unit chosen on the same command line, whatever the
    // order of the settings there.
    settings = delivered(6);
    // trigger-power=15 comes before the unit, but it is still read as 15 W/m². That is 1.5 mW/cm²,
    // stored as 1500.
    QCOMPARE(settings.apply(assignments({"trigger-power=15", "unit=W/m2"})), std::nullopt);
    QCOMPARE(settings.checkWrite().fourBand.triggerPower, 1500);
    QCOMPARE(settings.checkWrite().fourBand.powerUnit, 2);

    // Manual puts the panel's manual trigger power in the field.
    settings = delivered(6);
    // The µW/cm² unit is chosen so that the manual power shows as 500. On the single-band
    // instrument the same click shows "1.0", which is written as 10 (tenths).
    QCOMPARE(settings.apply(assignments({"trigger-mode=manual", "unit=uW/cm2"})), std::nullopt);
    QCOMPARE(entry(settings, "trigger-power"), QStringLiteral("500"));
    ConfigurationSettings single = delivered(0);
    QCOMPARE(single.apply(assignments({"trigger-mode=manual"})), std::nullopt);
    QCOMPARE(entry(single, "trigger-power"), QStringLiteral("1.0"));
    QCOMPARE(single.checkWrite().singleBand.triggerPower, 10);

    // A trigger band that stops being measured hands over to the first measured band, and the
    // band travels as its position among the measured ones.
    settings = delivered(6);
    // UVA, which was position 0 and the trigger band, is dropped, so the trigger moves to UVB, the
    // first band still measured.
    QCOMPARE(settings.apply(assignments({"bands=UVB,UVV"})), std::nullopt);
    QCOMPARE(entry(settings, "trigger-band"), QStringLiteral("UVB"));
    QCOMPARE(settings.apply(assignments({"trigger-band=uvv"})), std::nullopt);
    // The lower-case "uvv" is accepted. UVV is second among UVB and UVV, so it travels as 1, and
    // the mask is bits 1 and 3, which is 0x0A.
    QCOMPARE(settings.checkWrite().fourBand.triggerBand, 1);
    QCOMPARE(settings.checkWrite().fourBand.bandMask, 0x0A);

    // The other choices, in the spellings config get prints and a few more.
    settings = delivered(6);
    // Bare numbers, upper case, short language names and the Unicode unit spelling are all
    // accepted.
    QCOMPARE(settings.apply(assignments(
                 {"smoothing=50", "standard=NATIONAL", "language=en", "unit=\u03BCW/cm\u00B2"})),
             std::nullopt);
    const ConfigurationSettings::Write write = settings.checkWrite();
    // 50Hz is written as smoothing 1, national as standard 1, µW/cm² as unit 0 and english as
    // language 1.
    QCOMPARE(write.fourBand.smoothing, 1);
    QCOMPARE(write.fourBand.standard, 1);
    QCOMPARE(write.fourBand.powerUnit, 0);
    QCOMPARE(write.language, 1);
}

// Each row gives the exact refusal that apply returns for the assignments taken together.
void TestTools::settingsRefused_data()
{
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("refusal");

    // Profile 1 is single-band, so unit is unknown there, and the refusal lists the keys this
    // instrument does have.
    QTest::newRow("unknown key")
        << 1 << QStringList{"unit=mW/cm2"}
        << "unknown setting \"unit\" (settings of this instrument: trigger-mode, trigger-power, "
           "smoothing)";
    // A repeated key is refused whatever its values are.
    QTest::newRow("twice") << 6 << QStringList{"smoothing=off", "smoothing=60Hz"}
                           << "setting \"smoothing\" given twice";
    // Profile 5 is four-band but has no bands row.
    QTest::newRow("hidden row") << 5 << QStringList{"bands=UVA"}
                                << "setting \"bands\" is not offered for this instrument (page "
                                   "profile 5)";
    QTest::newRow("no choice") << 6 << QStringList{"smoothing=fast"}
                               << "\"fast\" is no choice for smoothing (off, 50Hz, 60Hz)";
    // The trigger band is checked against the bands given on the same line, not against the
    // delivered mask.
    QTest::newRow("not measured") << 6 << QStringList{"bands=UVA,UVC", "trigger-band=UVB"}
                                  << "UVB is not a measured band (bands=UVA,UVC)";
    // Once manual mode is chosen on the same line, the power field counts as greyed.
    QTest::newRow("greyed in manual mode")
        << 0 << QStringList{"trigger-mode=manual", "trigger-power=2"}
        << "trigger-power can only be set in auto trigger mode (trigger-mode=auto)";
    QTest::newRow("no band name") << 6 << QStringList{"bands=UVA,UVX"}
                                  << "\"UVX\" is no band (UVA, UVB, UVC, UVV)";
}

// value_or turns an accepted apply into an empty string, which never equals the expected refusal,
// so acceptance fails the row.
void TestTools::settingsRefused()
{
    QFETCH(int, uiIndex);
    QFETCH(QStringList, settings);
    ConfigurationSettings configuration = delivered(uiIndex);
    QTEST(configuration.apply(assignments(settings)).value_or(QString()), "refusal");
}

// power is the stored value after checkWrite; single-band values are in tenths and four-band
// values in µW/cm². An empty message means checkWrite accepted the write.
void TestTools::writeCheckedAsThePanelChecks_data()
{
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("power");
    QTest::addColumn<QString>("message");

    // Profile 0 counts in tenths within 0.5 to 5, so 0.5 is stored as 5.
    QTest::newRow("tenths, lowest") << 0 << QStringList{"trigger-power=0.5"} << 5 << "";
    // 5.05 is cut to 5.0, which is stored as 50 and stays inside the upper bound.
    QTest::newRow("tenths, cut") << 0 << QStringList{"trigger-power=5.05"} << 50 << "";
    QTest::newRow("tenths, below")
        << 0 << QStringList{"trigger-power=0.45"} << 0 << "Trigger Power must between 0.5-5!";
    // Profile 1 takes whole values from 5 to 50, so 4.9 is refused.
    QTest::newRow("whole, below") << 1 << QStringList{"trigger-power=4.9"} << 0
                                  << "Trigger Power must between 5-50!";
    // 150 µW/cm² is stored rounded down to 100.
    QTest::newRow("uW rounded down")
        << 6 << QStringList{"unit=uW/cm2", "trigger-power=150"} << 100 << "";
    QTest::newRow("uW above") << 6 << QStringList{"unit=uW/cm2", "trigger-power=5001"} << 0
                              << "Trigger Power must between 100-5000!";
    // 0.25 mW/cm² is 250 µW/cm², stored as 200.
    QTest::newRow("mW, profile 6") << 6 << QStringList{"trigger-power=0.25"} << 200 << "";
    QTest::newRow("mW, profile 5") << 5 << QStringList{"trigger-power=2.5"} << 2000 << "";
    // Profile 5 allows 1 to 50 mW/cm², so 0.5 falls below the range.
    QTest::newRow("mW, profile 5 below")
        << 5 << QStringList{"trigger-power=0.5"} << 0 << "Trigger Power must between 1-50!";
    // 1 W/m² is 0.1 mW/cm², which is 100 µW/cm², the lowest value accepted.
    QTest::newRow("W/m2") << 6 << QStringList{"unit=W/m2", "trigger-power=1"} << 100 << "";
    QTest::newRow("W/m2 below") << 6 << QStringList{"unit=W/m2", "trigger-power=0.99"} << 0
                                << "Trigger Power must between 1-50!";
    // An empty band list passes apply and is refused only by checkWrite. The message ends in a
    // full-width exclamation mark.
    QTest::newRow("no band") << 6 << QStringList{"bands="} << 0
                             << "Please select at least one measure band\uFF01";
}

// apply must accept every row; the range and band checks belong to checkWrite alone.
void TestTools::writeCheckedAsThePanelChecks()
{
    QFETCH(int, uiIndex);
    QFETCH(QStringList, settings);
    QFETCH(int, power);
    QFETCH(QString, message);
    ConfigurationSettings configuration = delivered(uiIndex);
    QCOMPARE(configuration.apply(assignments(settings)), std::nullopt);
    const ConfigurationSettings::Write write = configuration.checkWrite();
    QCOMPARE(write.message, message);
    // accepted is true exactly when the message is empty.
    QCOMPARE(write.accepted, message.isEmpty());
    // The power is read from the block that matches the instrument's kind.
    if (write.accepted)
        QCOMPARE(configuration.isFourBand() ? write.fourBand.triggerPower
                                            : write.singleBand.triggerPower,
                 power);
}

// An empty error means the parse succeeded. The command column is checked even on error, and the
// format column only on success.
void TestTools::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("error");

    using C = CommandLine::Command;
    using F = CommandLine::Format;
    // download without options defaults to JSON.
    QTest::newRow("download") << QStringList{"download"} << int(C::Download) << int(F::Json) << "";
    // Without --format, the extension given to --out chooses the format, and options may come
    // before the command.
    QTest::newRow("csv by name") << QStringList{"download", "--out", "a.csv"} << int(C::Download)
                                 << int(F::Csv) << "";
    QTest::newRow("xlsx by name") << QStringList{"--out", "a.xlsx", "download"} << int(C::Download)
                                  << int(F::Xlsx) << "";
    // An explicit --format wins over the extension of --out.
    QTest::newRow("json over the name")
        << QStringList{"download", "--format", "json", "--out", "a.csv"} << int(C::Download)
        << int(F::Json) << "";
    QTest::newRow("config get json") << QStringList{"config", "get", "--format", "json"}
                                     << int(C::ConfigGet) << int(F::Json) << "";
    QTest::newRow("config set") << QStringList{"config", "set", "smoothing=off"}
                                << int(C::ConfigSet) << int(F::Text) << "";
    // The command stays Download even though the line is refused.
    QTest::newRow("xlsx to standard output")
        << QStringList{"download", "--format", "xlsx"} << int(C::Download) << int(F::Xlsx)
        << "--format xlsx needs --out with a file name ending in .xlsx";
    QTest::newRow("csv for info") << QStringList{"info", "--format", "csv"} << int(C::Info)
                                  << int(F::Text) << "--format for this command is text or json";
    QTest::newRow("set without settings")
        << QStringList{"config", "set"} << int(C::ConfigSet) << int(F::Text)
        << "config set needs at least one KEY=VALUE setting";
    QTest::newRow("no setting") << QStringList{"config", "set", "smoothing"} << int(C::ConfigSet)
                                << int(F::Text) << "\"smoothing\" is no KEY=VALUE setting";
    QTest::newRow("out for list") << QStringList{"list", "--out", "a.json"} << int(C::List)
                                  << int(F::Text) << "--out is for download only";
    // Some refusals leave the command None, as with these two conflicting selections.
    QTest::newRow("two selections")
        << QStringList{"info", "--serial", "1", "--device", "x"} << int(C::None) << int(F::Text)
        << "give either --serial or --device, not both";
    // A stall time-out of zero seconds is refused.
    QTest::newRow("zero stall") << QStringList{"download", "--stall-timeout", "0"} << int(C::None)
                                << int(F::Text) << "--stall-timeout needs a number of seconds";
    QTest::newRow("nothing") << QStringList{} << int(C::None) << int(F::Text)
                             << "no command given (list, info, config get, config set, download)";
    // A stray word keeps the command it follows.
    QTest::newRow("extra word") << QStringList{"info", "now"} << int(C::Info) << int(F::Text)
                                << "unexpected argument \"now\"";
}

// format is compared only when there is no error, so rows with an error may carry any format.
void TestTools::commandLine()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = CommandLine::parse(arguments);
    QTEST(line.error, "error");
    QTEST(int(line.command), "command");
    if (line.error.isEmpty())
        QTEST(int(line.format), "format");
}

// Devices 0x2047/0x0301 are the instrument's; hidraw7 has a different vendor and must not be
// found.
void TestTools::instrumentsFoundAndSelected()
{
    auto platform = std::make_shared<FakeHidPlatform>();
    using Device = FakeHidPlatform::Device;
    // Two interfaces of one device with a serial number; two of one without; a single one
    // without; one held by another program; one that cannot be opened; a foreign device.
    platform->addDevice(Device{"/dev/hidraw0", 0x2047, 0x0301, "S1", true, 0});
    platform->addDevice(Device{"/dev/hidraw1", 0x2047, 0x0301, "S1", true, 1});
    platform->addDevice(Device{"/dev/hidraw2", 0x2047, 0x0301, "", true, 0});
    platform->addDevice(Device{"/dev/hidraw3", 0x2047, 0x0301, "", true, 1});
    platform->addDevice(Device{"/dev/hidraw4", 0x2047, 0x0301, "", true, -1});
    Device held{"/dev/hidraw5", 0x2047, 0x0301, "S5", true, -1};
    held.heldElsewhere = FakeHidPlatform::Holder::Exclusive;
    platform->addDevice(held);
    Device locked{"/dev/hidraw6", 0x2047, 0x0301, "S6", true, -1};
    locked.openFails = true;
    platform->addDevice(locked);
    platform->addDevice(Device{"/dev/hidraw7", 0x1234, 0x0301, "S7", true, -1});

    // Interfaces sharing a serial are grouped into one instrument, and so are the two serial-less
    // ones here. With hidraw7 left out, that gives five instruments.
    const std::vector<DeviceFinder::Device> devices = DeviceFinder::find(*platform);
    QCOMPARE(int(devices.size()), 5);
    QCOMPARE(devices[0].paths, QStringList({"/dev/hidraw0", "/dev/hidraw1"}));
    QCOMPARE(devices[0].usbSerial, QStringLiteral("S1"));
    QCOMPARE(devices[1].paths, QStringList({"/dev/hidraw2", "/dev/hidraw3"}));
    QCOMPARE(devices[2].paths, QStringList({"/dev/hidraw4"}));
    // The held device is reported as busy and the one that cannot be opened as inaccessible; both
    // still count among the five.
    QVERIFY(devices[2].usable());
    QVERIFY(devices[3].busy);
    QCOMPARE(devices[3].path(), QStringLiteral("/dev/hidraw5"));
    QVERIFY(devices[4].inaccessible);

    // The selection shows the HID device logic one instrument and notices a holder.
    SelectedPlatform selected(platform, devices[3].paths);
    const std::vector<HidPlatform::InterfacePath> paths = selected.interfacePaths(0x2047, 0x0301);
    QCOMPARE(int(paths.size()), 1);
    QCOMPARE(paths[0].path, QStringLiteral("/dev/hidraw5"));
    // A path outside the selection fails plainly, and that is not remembered as a sharing
    // violation.
    QCOMPARE(selected.open(QStringLiteral("/dev/hidraw4"), true).status,
             HidPlatform::OpenStatus::Failed);
    QVERIFY(!selected.sawSharingViolation());
    // Opening the held path reports a sharing violation, and the selection remembers it for later.
    QCOMPARE(selected.open(QStringLiteral("/dev/hidraw5"), true).status,
             HidPlatform::OpenStatus::SharingViolation);
    QVERIFY(selected.sawSharingViolation());
}

// chain takes a page profile, a band mask and a flag; with the flag set, Temperature is added as
// the last curve.
void TestTools::downloadChain()
{
    using R = MeasurementRecord;
    using Chain = QList<R::Curve>;
    QCOMPARE(CurveDownloader::chain(1, 0x0F, true), Chain({R::Power, R::Temperature}));
    // Profiles 1 and 2 download Power, the single curve.
    QCOMPARE(CurveDownloader::chain(2, 0x0F, false), Chain({R::Power}));
    // Profile 4 downloads only UVA, even though the mask names all four bands.
    QCOMPARE(CurveDownloader::chain(4, 0x0F, true), Chain({R::UVA, R::Temperature}));
    // Profile 6 follows the mask: 0x0B is bits 0, 1 and 3, which gives UVA, UVB and UVV in band
    // order.
    QCOMPARE(CurveDownloader::chain(6, 0x04, true), Chain({R::UVC, R::Temperature}));
    QCOMPARE(CurveDownloader::chain(6, 0x0B, true),
             Chain({R::UVA, R::UVB, R::UVV, R::Temperature}));
}

void TestTools::writersQuoteTheirText()
{
    // Cell (1,0) stays unset and must come out as an empty field.
    ExportGrid grid(2, 2);
    grid.setHeaderLabels({QStringLiteral("A"), QStringLiteral("B,C")});
    grid.setCell(0, 0, QStringLiteral("say \"hi\""));
    grid.setCell(0, 1, QStringLiteral("two\nlines"));
    grid.setCell(1, 1, QStringLiteral("\u2103"));
    // A field containing a comma, a quote or a newline is wrapped in quotes, with inner quotes
    // doubled and the newline kept as it is. ℃ is written as its UTF-8 bytes.
    QCOMPARE(MeasurementOutput::csv(grid),
             QByteArray("A,\"B,C\"\n\"say \"\"hi\"\"\",\"two\nlines\"\n,\xE2\x84\x83\n"));

    // Quotes, backslash, newline, tab, a control character and µ must all survive a round trip
    // through QJsonDocument.
    JsonWriter writer;
    writer.beginObject();
    writer.field(QStringLiteral("text"), QStringLiteral("a \"b\" \\ \n\t\x01 \u00B5"));
    writer.key(QStringLiteral("list"));
    writer.beginArray(true);
    writer.value(qint64(-3));
    writer.value(0.1);
    writer.value(true);
    writer.nullValue();
    writer.endArray();
    writer.endObject();
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(writer.data(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value("text").toString(), QStringLiteral("a \"b\" \\ \n\t\x01 \u00B5"));
    QCOMPARE(object.value("list").toArray(), QJsonArray({-3, 0.1, true, QJsonValue::Null}));
    // The raw text must show the key with a space after the colon and the array on one line
    // separated by ", ".
    QVERIFY(writer.data().contains("\"list\": [-3, 0.1, true, null]"));
}

// Runs without a GUI. The .moc include is needed because Q_OBJECT classes are declared in this
// .cpp.
QTEST_GUILESS_MAIN(TestTools)
#include "test_tools.moc"
