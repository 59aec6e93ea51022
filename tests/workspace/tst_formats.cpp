// The workspace's pure logic: page profiles, display formats, summaries, trigger power and the
// device table, all without a window.
#include "devicetable.h"
#include "measurementcommands.h"
#include "measurementformat.h"
#include "pageprofile.h"
#include "summarytexts.h"
#include "triggerpower.h"
#include "workspacetests.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Qt Test class: each private slot runs as one test function, and each slot ending in _data fills
// the rows that the slot of the same name without the suffix reads through QFETCH and QTEST.
class TestFormats : public QObject
{
    Q_OBJECT
private slots:
    void pageProfiles_data();
    void pageProfiles();
    void unknownProfilesHaveNoProfile();
    void displayFormats_data();
    void displayFormats();
    void invalidMarkers();
    void firmwareVersion_data();
    void firmwareVersion();
    void singleBandSummaryTexts();
    void fourBandSummaryTexts();
    void triggerPowerChecks_data();
    void triggerPowerChecks();
    void triggerPowerTexts();
    void unitConversions_data();
    void unitConversions();
    void deviceTableReadsGroupsInOrderUntilFirstGap();
    void deviceTableSurvivesBadFiles();
    void deviceTableReadsIniText_data();
    void deviceTableReadsIniText();
    void deviceTableSearchOrder();

private:
    // Returns the full path of the new file, or an empty string when it cannot be opened for
    // writing, so the loader under test then receives an empty path.
    static QString writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &content);
};

// Covers profiles 0 to 6: the divisor is 10 for 0 to 3 and 100 for 4 to 6, which is what later
// turns firmware 105 into 10.5 or 1.05.
void TestFormats::pageProfiles_data()
{
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<bool>("fourBandSetup");
    QTest::addColumn<bool>("fourBandData");
    QTest::addColumn<bool>("temperature");
    QTest::addColumn<bool>("oneDecimal");
    // measure band, standard, unit, trigger band rows; "-" when the profile leaves them alone
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("divisor");

    QTest::newRow("0") << 0 << false << false << true << true << "-" << 10;
    QTest::newRow("1") << 1 << false << false << true << false << "-" << 10;
    QTest::newRow("2") << 2 << false << false << false << true << "-" << 10;
    QTest::newRow("3") << 3 << false << false << false << false << "-" << 10;
    QTest::newRow("4") << 4 << true << false << true << true << "0000" << 100;
    QTest::newRow("5") << 5 << true << false << true << false << "0100" << 100;
    QTest::newRow("6") << 6 << true << true << true << true << "1111" << 100;
}

// Builds the four row flags into a digit string; profile 5, for example, shows only the standard
// selection row and yields "0100".
void TestFormats::pageProfiles()
{
    QFETCH(int, uiIndex);
    const std::optional<PageProfile> p = PageProfile::forIndex(uiIndex);
    QVERIFY(p);
    QTEST(p->fourBandSetup, "fourBandSetup");
    QTEST(p->fourBandData, "fourBandData");
    QTEST(p->temperatureShown, "temperature");
    QTEST(p->oneDecimal, "oneDecimal");
    QFETCH(QString, rows);
    // Profiles whose rows column is "-" must leave setup 2 rows untouched, and only then are the
    // four flags ignored.
    QCOMPARE(p->touchesSetup2Rows, rows != QLatin1String("-"));
    if (p->touchesSetup2Rows) {
        const QString shown = QString::number(p->measureBandRowShown) +
                              QString::number(p->standardSelectionRowShown) +
                              QString::number(p->unitRowShown) +
                              QString::number(p->triggerBandRowShown);
        QCOMPARE(shown, rows);
    }
    QTEST(p->firmwareDivisor, "divisor");
    // Within the valid range, the four-band check must agree with the threshold at index 4.
    QCOMPARE(PageProfile::isFourBand(uiIndex), uiIndex >= 4);
}

// Indices outside 0 to 6 give no profile; isFourBand(7) being false shows that the check is not a
// bare index >= 4.
void TestFormats::unknownProfilesHaveNoProfile()
{
    for (int index : {-1, 7, 100})
        QVERIFY2(!PageProfile::forIndex(index), qPrintable(QString::number(index)));
    QVERIFY(!PageProfile::isFourBand(7));
}

// Worked cases: 1234 in tenths gives 123.4. UVA 2600 gives 2.6 under profile 4 but 3 under profile
// 5. Band value 1500 reads 1500 in unit 0, 1500/1000 with two decimals (1.50) in unit 1, and
// 1500/100 with one decimal (15.0) in unit 2. bandInUnit returns an optional, so each row
// dereferences it.
void TestFormats::displayFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    using namespace MeasurementFormat;
    QTest::newRow("single whole") << singleChannel(1234, false) << "1234";
    QTest::newRow("single tenths") << singleChannel(1234, true) << "123.4";
    QTest::newRow("tenths negative") << tenths(-100) << "-10.0";
    QTest::newRow("tenths -32767") << tenths(-32767) << "-3276.7";
    QTest::newRow("time") << tenths(350) << "35.0";
    QTest::newRow("uva profile 4") << uvaBand(2600, 4) << "2.6";
    QTest::newRow("uva profile 5") << uvaBand(2600, 5) << "3";
    QTest::newRow("band μW") << *bandInUnit(1500, 0) << "1500";
    QTest::newRow("band mW") << *bandInUnit(1500, 1) << "1.50";
    QTest::newRow("band W/m²") << *bandInUnit(1500, 2) << "15.0";
    QTest::newRow("band 1000000 mW") << *bandInUnit(1000000, 1) << "1000.00";
    // No grouping and a point whatever the locale says.
    QTest::newRow("large") << fixed(1234567.891, 2) << "1234567.89";
}

void TestFormats::displayFormats()
{
    QLocale::setDefault(QLocale(QLocale::German));
    QFETCH(QString, text);
    QTEST(text, "expected");
    // Resets the default locale to C so the German default set above does not carry into later
    // test functions.
    QLocale::setDefault(QLocale::c());
}

// -32768 and 0x8000 are the same 16-bit pattern, so both count as the marker. 0x18000 is not
// flagged, so band power compares the whole value rather than its low 16 bits. The energy marker
// is a separate 32-bit value, and 0x8000 is not a marker there. An unknown unit (-1) gives no band
// text at all.
void TestFormats::invalidMarkers()
{
    using namespace MeasurementFormat;
    QVERIFY(isInvalid16(-32768));
    QVERIFY(isInvalid16(0x8000));
    QVERIFY(!isInvalid16(-32767));
    QVERIFY(isInvalidBandPower(0x8000));
    QVERIFY(!isInvalidBandPower(0x18000));
    QVERIFY(isInvalidEnergy(0x80000000u));
    QVERIFY(!isInvalidEnergy(0x8000));
    QVERIFY(!bandInUnit(1500, -1));
}

// The version is divided by the profile's divisor: 35/10 gives 3.5, and 350/100 gives 3.50 with
// two decimals. Profile 7 has no profile, so the expected value is a null QString that stands for
// no text.
void TestFormats::firmwareVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("105 profile 1") << 105 << 1 << "10.5";
    QTest::newRow("105 profile 6") << 105 << 6 << "1.05";
    QTest::newRow("35 profile 0") << 35 << 0 << "3.5";
    QTest::newRow("350 profile 4") << 350 << 4 << "3.50";
    QTest::newRow("profile 7 not shown") << 105 << 7 << QString();
}

void TestFormats::firmwareVersion()
{
    QFETCH(int, version);
    QFETCH(int, uiIndex);
    QFETCH(QString, expected);
    const std::optional<QString> text = MeasurementFormat::firmwareVersion(version, uiIndex);
    // Presence is checked against isNull rather than isEmpty, because the null expected value
    // marks a row that should produce nothing.
    QCOMPARE(bool(text), !expected.isNull());
    if (text)
        QCOMPARE(*text, expected);
}

// Temperature and time are in tenths: 300 gives 30.0 and 350 gives 35.0. With oneDecimal, energy
// 1234 gives 123.4.
void TestFormats::singleBandSummaryTexts()
{
    SingleBandSummary s;
    s.maxTemperature = 300;
    s.duration = 350;
    s.peakPower = 1000;
    s.energy = 1234;
    SummaryTexts t = SummaryTexts::singleBand(s, false);
    QCOMPARE(t.energy[0], QStringLiteral("1234"));
    QCOMPARE(t.peakPower[0], QStringLiteral("1000"));
    QCOMPARE(t.maxTemperature, QStringLiteral("30.0"));
    QCOMPARE(t.time, QStringLiteral("35.0"));
    QCOMPARE(SummaryTexts::singleBand(s, true).energy[0], QStringLiteral("123.4"));

    // Any marker turns every field into "----"; -32767 °C/10 is a value, -32768 is not.
    const QString none = QStringLiteral("----");
    // After each marker is set, a different field is checked, which shows that a marker in one
    // field blanks the whole summary.
    s.maxTemperature = -32767;
    QCOMPARE(SummaryTexts::singleBand(s, false).maxTemperature, QStringLiteral("-3276.7"));
    s.maxTemperature = -32768;
    t = SummaryTexts::singleBand(s, false);
    QCOMPARE(t.energy[0], none);
    QCOMPARE(t.time, none);
    s.maxTemperature = 300;
    s.duration = 0x8000;
    QCOMPARE(SummaryTexts::singleBand(s, false).peakPower[0], none);
    s.duration = 350;
    s.energy = 0x80000000u;
    QCOMPARE(SummaryTexts::singleBand(s, false).maxTemperature, none);
}

// In unit 1, energy[1] = 1500 gives 1.50 and peak power 1000000 gives 1000.00. An unknown unit
// (-1) hides the bands but still formats the time: 123 gives 12.3. Index 0 is the UVA band read by
// uvaBand.
void TestFormats::fourBandSummaryTexts()
{
    FourBandSummary s;
    s.maxTemperature = 251;
    s.duration = 123;
    s.peakPower = {1000000, 2000, 3000, 4000};
    s.energy = {2600, 1500, 300, 400};

    SummaryTexts t = SummaryTexts::allBands(s, 1);
    QCOMPARE(t.energy[1], QStringLiteral("1.50"));
    QCOMPARE(t.peakPower[0], QStringLiteral("1000.00"));
    QCOMPARE(t.maxTemperature, QStringLiteral("25.1"));
    QCOMPARE(SummaryTexts::allBands(s, 2).energy[1], QStringLiteral("15.0"));
    QCOMPARE(SummaryTexts::allBands(s, 0).energy[1], QStringLiteral("1500"));
    t = SummaryTexts::allBands(s, -1);
    QVERIFY(!t.bandsShown);
    QCOMPARE(t.time, QStringLiteral("12.3"));

    QCOMPARE(SummaryTexts::uvaBand(s, 4).energy[0], QStringLiteral("2.6"));
    QCOMPARE(SummaryTexts::uvaBand(s, 5).energy[0], QStringLiteral("3"));

    // Profiles 4 and 5 look at UVA, temperature and time only; 6 at all ten values.
    s.energy[3] = 0x80000000u;
    QCOMPARE(SummaryTexts::uvaBand(s, 4).energy[0], QStringLiteral("2.6"));
    // With a marker present, bandsShown is true even for unit -1, so the marker takes precedence
    // over the hidden-bands case and every field reads "----".
    t = SummaryTexts::allBands(s, -1);
    QVERIFY(t.bandsShown);
    QCOMPARE(t.energy[0], QStringLiteral("----"));
    QCOMPARE(t.maxTemperature, QStringLiteral("----"));
    s.energy[3] = 400;
    // 0x8000 is used as the band-power marker on UVA peak power, which profile 5 does check.
    s.peakPower[0] = 0x8000;
    QCOMPARE(SummaryTexts::uvaBand(s, 5).time, QStringLiteral("----"));
}

// Ranges used: single band with one decimal takes 0.5 to 5, sent in tenths (0.5 is sent as 5);
// single band without decimals takes 5 to 50. Four-band μW needs an integer from 100 to 5000. mW
// takes 0.1 to 5.0 in profile 6 and 1 to 50 in profile 5, and W/m² takes 1 to 50. Sent values are
// μW cut down to a step of 100 in profile 6 (150 gives 100, 1.57 W/m² = 157 μW gives 100, 0.25 mW
// gives 200) and to a step of 1000 in profile 5 (2.5 mW gives 2000). Junk, nan and 1e300 are
// refused with the range message. Unit -1 is accepted with power 0 and no message.
void TestFormats::triggerPowerChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit"); // -2: single channel with one decimal, -3: without
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<int>("sent"); // -1: refused
    QTest::addColumn<QString>("message");

    const QString single1 = QStringLiteral("Trigger Power must between 0.5-5!");
    const QString single0 = QStringLiteral("Trigger Power must between 5-50!");
    const QString micro = QStringLiteral("Trigger Power must between 100-5000!");
    const QString milli = QStringLiteral("Trigger Power must between 0.1-5.0!");
    const QString whole = QStringLiteral("Trigger Power must between 1-50!");
    QTest::newRow("0.5 tenths") << "0.5" << -2 << 0 << 5 << QString();
    QTest::newRow("5.05 tenths") << "5.05" << -2 << 0 << 50 << QString();
    QTest::newRow("0.45 tenths") << "0.45" << -2 << 0 << -1 << single1;
    QTest::newRow("4.9 whole") << "4.9" << -3 << 1 << -1 << single0;
    QTest::newRow("50 whole") << "50" << -3 << 1 << 50 << QString();
    QTest::newRow("junk whole") << "abc" << -3 << 1 << -1 << single0;
    QTest::newRow("nan whole") << "nan" << -3 << 1 << -1 << single0;
    QTest::newRow("150 μW") << "150" << 0 << 6 << 100 << QString();
    QTest::newRow("99 μW") << "99" << 0 << 6 << -1 << micro;
    QTest::newRow("5001 μW") << "5001" << 0 << 6 << -1 << micro;
    QTest::newRow("1.5 μW not an integer") << "150.5" << 0 << 6 << -1 << micro;
    QTest::newRow("0.25 mW profile 6") << "0.25" << 1 << 6 << 200 << QString();
    QTest::newRow("6 mW profile 6") << "6" << 1 << 6 << -1 << milli;
    QTest::newRow("2.5 mW profile 5") << "2.5" << 1 << 5 << 2000 << QString();
    QTest::newRow("0.5 mW profile 5") << "0.5" << 1 << 5 << -1 << whole;
    QTest::newRow("1 W/m²") << "1" << 2 << 6 << 100 << QString();
    QTest::newRow("0.99 W/m²") << "0.99" << 2 << 6 << -1 << whole;
    QTest::newRow("1.57 W/m²") << "1.57" << 2 << 6 << 100 << QString();
    QTest::newRow("huge W/m²") << "1e300" << 2 << 6 << -1 << whole;
    QTest::newRow("no unit") << "whatever" << -1 << 6 << 0 << QString();
}

void TestFormats::triggerPowerChecks()
{
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(int, uiIndex);
    QFETCH(int, sent);
    // A unit column of -2 or below selects the single-band check, where -2 means one decimal. Any
    // other value goes to the four-band check with that unit and profile.
    const TriggerPower::Check check = unit <= -2 ? TriggerPower::singleBand(text, unit == -2)
                                                 : TriggerPower::fourBand(text, unit, uiIndex);
    QCOMPARE(check.accepted, sent >= 0);
    if (check.accepted)
        QCOMPARE(check.power, sent);
    QTEST(check.message, "message");
}

// These run the reverse of the checks, turning a sent value back into text: 20 gives 2.0 in
// tenths, 150 μW gives 150/100 = 1.5 W/m², and profile 5 shows 2000 μW in mW as 2. Manual text
// gives the same 500 μW step in each unit (500, 0.5, 5), except that profile 5's mW yields 5. An
// unknown unit yields no text.
void TestFormats::triggerPowerTexts()
{
    QCOMPARE(TriggerPower::singleBandText(20, true), QStringLiteral("2.0"));
    QCOMPARE(TriggerPower::singleBandText(20, false), QStringLiteral("20"));
    QCOMPARE(*TriggerPower::fourBandText(1500, 0, 6), QStringLiteral("1500"));
    QCOMPARE(*TriggerPower::fourBandText(1500, 1, 6), QStringLiteral("1.5"));
    QCOMPARE(*TriggerPower::fourBandText(2000, 1, 5), QStringLiteral("2"));
    QCOMPARE(*TriggerPower::fourBandText(150, 2, 6), QStringLiteral("1.5"));
    QCOMPARE(*TriggerPower::fourBandText(1000, 2, 6), QStringLiteral("10"));
    QVERIFY(!TriggerPower::fourBandText(1000, -1, 6));
    QCOMPARE(*TriggerPower::fourBandManualText(0, 6), QStringLiteral("500"));
    QCOMPARE(*TriggerPower::fourBandManualText(1, 6), QStringLiteral("0.5"));
    QCOMPARE(*TriggerPower::fourBandManualText(1, 5), QStringLiteral("5"));
    QCOMPARE(*TriggerPower::fourBandManualText(2, 6), QStringLiteral("5"));
    QVERIFY(!TriggerPower::fourBandManualText(-1, 6));
}

// The factors implied by the rows are 1 mW = 1000 μW and 1 W/m² = 100 μW, so 0.5 mW becomes 500 μW
// or 5 W/m². The same unit returns the text unchanged, keeping "0.50", and an unknown source unit
// passes the text through.
void TestFormats::unitConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mW→μW") << "0.5" << 1 << 0 << "500";
    QTest::newRow("μW→W/m²") << "500" << 0 << 2 << "5";
    QTest::newRow("W/m²→mW") << "5" << 2 << 1 << "0.5";
    QTest::newRow("μW→mW") << "1500" << 0 << 1 << "1.5";
    QTest::newRow("mW→W/m²") << "0.5" << 1 << 2 << "5";
    QTest::newRow("W/m²→μW") << "5" << 2 << 0 << "500";
    QTest::newRow("same unit") << "0.50" << 1 << 1 << "0.50";
    QTest::newRow("unknown unit") << "0.5" << -1 << 0 << "0.5";
}

void TestFormats::unitConversions()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QTEST(TriggerPower::convert(text, from, to), "expected");
}

QString TestFormats::writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Groups are read by number starting from Device1, whatever their order in the file. Reading stops
// at the first missing number (Device3), so Device4 and Device5 are never read and only two
// entries result.
void TestFormats::deviceTableReadsGroupsInOrderUntilFirstGap()
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("meterno"),
                  "[Device2]\nMeterNo=20\nModel=Second\nUIIndex=6\nIsBrightwell=2\n"
                  "[Device1]\nMeterNo=10\nModel=First\nUIIndex=1\n"
                  "[Device4]\nMeterNo=40\nModel=After the gap\n"
                  "[Device5]\nMeterNo=abc\nModel=Not a number\n");
    const DeviceTable table = DeviceTable::loadFile(path);
    QCOMPARE(table.entries().size(), 2);
    QCOMPARE(table.entries().at(0).model.toString(), QStringLiteral("First"));
    QCOMPARE(table.entries().at(1).uiIndex.toInt(), 6);
    // A missing key reads as nothing (0 as a number).
    QCOMPARE(table.entries().at(0).isBrightwell.toInt(), 0);
    QCOMPARE(table.find(20)->model.toString(), QStringLiteral("Second"));
    QVERIFY(!table.find(40));
    // Meter number 0 finds nothing.
    QVERIFY(!table.find(0));
}

// Each case must give an empty table rather than fail: a missing path, a directory, and a
// generated block of non-text bytes.
void TestFormats::deviceTableSurvivesBadFiles()
{
    QTemporaryDir dir;
    QVERIFY(DeviceTable::loadFile(dir.filePath(QStringLiteral("missing"))).isEmpty());
    QVERIFY(DeviceTable::loadFile(dir.path()).isEmpty());
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131) & 0xFF));
    QVERIFY(DeviceTable::loadFile(writeFile(dir, QStringLiteral("binary"), binary)).isEmpty());
    // A list where a number belongs, a number that is not one, a huge index: no match, no crash.
    const DeviceTable odd = DeviceTable::loadFile(
        writeFile(dir, QStringLiteral("odd"),
                  "[Device1]\nMeterNo=7\nUIIndex=x\nIsBrightwell=99999999999\n"
                  "[Device2]\nMeterNo=1, 2\n"));
    // Both groups still count as entries even though their values cannot be used: UIIndex=x reads
    // as 0, and the list "1, 2" matches neither 1 nor 2.
    QCOMPARE(odd.entries().size(), 2);
    QCOMPARE(odd.find(7)->uiIndex.toInt(), 0);
    QVERIFY(!odd.find(1) && !odd.find(2));

    // Typed values are text, never decoded: a list claiming billions of items, an image, a date.
    const DeviceTable typed = DeviceTable::loadFile(writeFile(
        dir, QStringLiteral("typed"),
        "[Device1]\nMeterNo=@Variant(\\0\\0\\0\\x12\\0\\xde\\xde\\xde\\xde)\n"
        "Model=@Variant(\\0\\0\\0\\x41\\0\\xde\\xde)\n"
        "[Device2]\nMeterNo=\"@Variant(\\0\\0\\0\\x9\\0\\xde\\xde\\xde\\xde)\", @Rect(1 2 3 4)\n"
        "UIIndex=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"));
    // The typed values are kept as raw text starting with "@Variant(", and a typed UIIndex still
    // reads as 0.
    QCOMPARE(typed.entries().size(), 2);
    QVERIFY(typed.entries().at(0).model.toString().startsWith(QStringLiteral("@Variant(")));
    QCOMPARE(typed.entries().at(1).uiIndex.toInt(), 0);

    // Larger than any table: not read.
    QFile huge(dir.filePath(QStringLiteral("huge")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.write("[Device1]\nMeterNo=7\n") > 0);
    // resize pads the file to 64 MiB after a valid header, so the size alone is what makes the
    // loader reject it.
    QVERIFY(huge.resize(64 * 1024 * 1024));
    huge.close();
    QVERIFY(DeviceTable::loadFile(huge.fileName()).isEmpty());
}

// Each row is one line placed inside Device1 and parsed as INI text. Quotes keep spaces and
// commas, and backslash escapes give a backslash, a quote, a hex code point and an octal code. A
// trailing backslash joins the next line, lines starting with ; or # are skipped, bare CR works as
// a line end, and a repeated key keeps its last value.
void TestFormats::deviceTableReadsIniText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("model");

    QTest::newRow("plain") << QByteArray("Model=UVM-S10") << QStringLiteral("UVM-S10");
    QTest::newRow("spaces around")
        << QByteArray("  Model =  UVM S10  \t") << QStringLiteral("UVM S10");
    QTest::newRow("quoted keeps spaces and commas")
        << QByteArray("Model=\" UVM, rev B \"") << QStringLiteral(" UVM, rev B ");
    QTest::newRow("unquoted comma is text")
        << QByteArray("Model=UVM, rev B") << QStringLiteral("UVM, rev B");
    QTest::newRow("escapes") << QByteArray("Model=a\\\\b\\\"c\\x4e2d\\101")
                             << QStringLiteral("a\\b\"c\u4e2dA");
    QTest::newRow("UTF-8") << QByteArray("Model=\xe7\xb4\xab\xe5\xa4\x96")
                           << QStringLiteral("\u7d2b\u5916");
    QTest::newRow("continued line")
        << QByteArray("Model=UVM-\\\r\nS10") << QStringLiteral("UVM-S10");
    QTest::newRow("comments and CR line ends")
        << QByteArray("; a comment\r# another\rModel=UVM\r") << QStringLiteral("UVM");
    QTest::newRow("last one wins") << QByteArray("Model=A\nModel=B") << QStringLiteral("B");
    QTest::newRow("typed value stays text")
        << QByteArray("Model=@ByteArray(S10)") << QStringLiteral("@ByteArray(S10)");
}

void TestFormats::deviceTableReadsIniText()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const DeviceTable table = DeviceTable::loadFile(writeFile(
        dir, QStringLiteral("meterno"), "[Device1]\nMeterNo = 2100 \n" + text + "\n[Device2]\n"));
    QCOMPARE(table.entries().size(), 1);
    QVERIFY(table.find(2100));
    QTEST(table.entries().at(0).model.toString(), "model");
}

void TestFormats::deviceTableSearchOrder()
{
    // The override is static state shared across tests, so it is cleared before the default order
    // is read and cleared again at the end.
    DeviceTable::setSearchPathsOverride(std::nullopt);
    const QStringList paths = DeviceTable::searchPaths();
    const QString appDir = QCoreApplication::applicationDirPath();
    // Default order: next to the executable first, then the user config location, then the
    // installed share directory relative to the executable.
    QCOMPARE(paths.first(), appDir + QStringLiteral("/meterno"));
    const QString userConfig =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/uv-energy-meter/meterno");
    const QString installed =
        QDir::cleanPath(appDir + QStringLiteral("/../share/uv-energy-meter/meterno"));
    QVERIFY(paths.indexOf(userConfig) > 0);
    QVERIFY(paths.indexOf(installed) > paths.indexOf(userConfig));

    // The first file that exists wins.
    QTemporaryDir dir;
    const QString second = writeFile(dir, QStringLiteral("second"), "[Device1]\nMeterNo=2\n");
    const QString third = writeFile(dir, QStringLiteral("third"), "[Device1]\nMeterNo=3\n");
    // The first override path does not exist, so the load falls through to the second, and the
    // third is never read.
    DeviceTable::setSearchPathsOverride(
        QStringList{dir.filePath(QStringLiteral("first")), second, third});
    const DeviceTable table = DeviceTable::load();
    QCOMPARE(table.sourcePath(), second);
    QVERIFY(table.find(2));
    DeviceTable::setSearchPathsOverride(std::nullopt);
}

WORKSPACE_TEST(TestFormats)
#include "tst_formats.moc"
