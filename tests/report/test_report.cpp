/*
 * Checks the report built from a measurement, first through the pure steps and then through the
 * report window. A MeasurementSnapshot made for each profile goes through
 * ReportData::loadMeasurement and ReportCurves::compute into ReportHtml::build. The tests compare
 * the resulting HTML, sometimes the whole document but mostly by the rows and cells it must
 * contain. The widget tests drive ReportPage, its information dialog, printing through a
 * replaceable dialog runner, and ReportActions, which decides whether a report opens and whether a
 * hidden one is reused. Snapshots reach a report as providers, so a test can change a measurement
 * after the report exists and see what the report picks up.
 */
#include "informationpage.h"
#include "messagehelper.h"
#include "producepage.h"
#include "reportactions.h"
#include "reportcurves.h"
#include "reportdata.h"
#include "reporthtml.h"
#include "reportpage.h"

#include <qcustomplot.h>

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

// The micro sign, which the expected band units carry in front when the unit id is 0.
const QString mu = QString::fromUtf8("\u03bc");

// Packs each value into two bytes, low byte first, keeping only its low 16 bits: 300 gives 0x2C
// 0x01, and -100 gives 0x9C 0xFF, its 16-bit two's complement, which is how the temperature tests
// feed in negative readings.
QByteArray uint16Samples(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    return result;
}

// Packs each value into four bytes, low byte first: 12345 gives 0x39 0x30 0x00 0x00.
QByteArray uint32Samples(std::initializer_list<quint32> values)
{
    QByteArray result;
    for (quint32 v : values) {
        for (int b = 0; b < 4; ++b)
            result.append(char((v >> (8 * b)) & 0xff));
    }
    return result;
}

// The measurement page as the report reads it, for a profile: its flags as the profile sets
// them, samples and result texts.
MeasurementSnapshot measurementOf(int profile)
{
    MeasurementSnapshot snap;
    snap.uiIndex = profile;
    snap.unitId = 1;
    // Profiles 2 and 3 have no temperature; every other profile carries temperature samples and
    // shows the temperature row and curve.
    snap.temperatureShown = profile != 2 && profile != 3;
    // The profiles that show one decimal: the expected HTML for profile 2 shows the power samples
    // 125 and 100 as 12.5 and 10.0, while profile 1 shows them as 125 and 100.
    snap.oneDecimal = profile == 0 || profile == 2 || profile == 4 || profile == 6;
    snap.fields.insert("lineEdit_deviceName", QStringLiteral("Kestrel-%1").arg(profile));
    snap.fields.insert("lineEdit_serialNo", QStringLiteral("SN-00%1").arg(profile));
    // Profiles 0 to 5 read their results from the single-channel fields; profile 6 gets per-band
    // fields and the second data set below instead.
    if (profile <= 5) {
        snap.fields.insert("lineEdit_maxUVPower", "12.5");
        snap.fields.insert("lineEdit_UVEnergy", "345.6");
        snap.fields.insert("lineEdit_data1MaxTemperature", "41.3");
        snap.fields.insert("lineEdit_data1Time", "61.2");
    }
    // Profiles 0 to 3 carry one power stream of 16-bit samples, 4 and 5 one UVA stream of 32-bit
    // samples, and 6 all four bands, each band with its own sample count so that a loader mixing
    // them up shows.
    if (profile <= 3) {
        snap.powerSamples = uint16Samples({100, 125, 110});
    } else if (profile <= 5) {
        snap.uvaSamples = uint32Samples({12345, 2600});
    } else {
        snap.uvaSamples = uint32Samples({12345, 2600});
        snap.uvbSamples = uint32Samples({1500});
        snap.uvcSamples = uint32Samples({99});
        snap.uvvSamples = uint32Samples({70000, 5});
        // Each band field holds its own name as text, so every value row can be checked for the
        // right band in the right place; lineEdit_UVBEnergy, for example, holds UVB-energy.
        const char *bands[] = {"UVA", "UVB", "UVC", "UVV"};
        for (const char *band : bands) {
            snap.fields.insert(QStringLiteral("lineEdit_%1MaxPower").arg(band),
                               QStringLiteral("%1-max").arg(band));
            snap.fields.insert(QStringLiteral("lineEdit_%1Energy").arg(band),
                               QStringLiteral("%1-energy").arg(band));
        }
        snap.fields.insert("lineEdit_data2MaxTemperature", "39.9");
        snap.fields.insert("lineEdit_data2Time", "58.0");
    }
    // Three temperature samples, one of them negative; the tests read them as tenths, giving
    // Max:30 and Min:-10.
    if (snap.temperatureShown)
        snap.temperatureSamples = uint16Samples({251, -100, 300});
    return snap;
}

// Builds the data as a report would: it loads the snapshot, then copies the curve extremes into
// the data, because the HTML prints its Max and Min lines from these fields and without the copy
// those lines come out empty.
ReportData reportOf(const MeasurementSnapshot &snap)
{
    ReportData data;
    data.uiIndex = snap.uiIndex;
    data.unitId = snap.unitId;
    data.loadMeasurement(snap);
    const ReportCurves curves = ReportCurves::compute(data);
    data.powerMax = curves.powerMax;
    data.powerMin = curves.powerMin;
    data.temperatureMax = curves.temperatureMax;
    data.temperatureMin = curves.temperatureMin;
    return data;
}

// A fixed time stamp keeps the report title, Report_ followed by its digits, the same on every
// run, so whole documents can be compared.
const QDateTime stamp(QDate(2026, 12, 6), QTime(14, 30, 5));

// Placeholder names stand where the report page would name its rendered curve images; the HTML
// only refers to them.
QString htmlOf(const ReportData &data)
{
    return ReportHtml::build(data, "P.png", "T.png", stamp);
}

// One cell as the report's tables write it, with its width as a percentage and a 5 px left
// padding.
QString label(int width, const QString &content)
{
    return QStringLiteral("<td width=\"%1%\" style=\"padding-left: 5px;\">%2</td>")
        .arg(width)
        .arg(content);
}

// A value-table row of up to six cells: item, value and unit for the left half and the same for
// the right, at 26, 12 and 12 percent each.
QString valueRow(const QStringList &cells)
{
    const int widths[6] = {26, 12, 12, 26, 12, 12};
    QString row = "<tr>";
    for (int i = 0; i < cells.size(); ++i)
        row += label(widths[i], cells.at(i));
    return row + "</tr>";
}

// A measurement the test changes while reports are open.
struct Measurement
{
    // Shared, so a test can change the measurement after a provider went to a report; every
    // provider made from this object sees the change.
    std::shared_ptr<MeasurementSnapshot> snap;
    explicit Measurement(const MeasurementSnapshot &s)
        : snap(std::make_shared<MeasurementSnapshot>(s))
    {
    }
    // The provider copies the pointer, not the snapshot, so it stays valid after this object is
    // gone and returns the snapshot as it stands at the moment of each call.
    ReportPage::SnapshotProvider provider() const
    {
        auto s = snap;
        return [s] { return *s; };
    }
};

// True when any pixel is darker than mid-grey, which tells a drawn curve from a blank or all-white
// image.
bool hasInk(const QImage &image)
{
    // Converting first lets pixel() give an RGB value whatever format the image came in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(rgb.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

// Reads an image that the report registered as a resource of its own document under the given
// name; an unknown name gives a null QImage.
QImage documentImage(QTextDocument *document, const QString &name)
{
    return document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
}

// Opens the information dialog through its button, as a user would, and returns the last dialog
// found among the report's children, or nullptr when the click opened none.
InformationPage *openInformation(ReportPage &report)
{
    QTest::mouseClick(report.findChild<QPushButton *>("Informationbtn"), Qt::LeftButton);
    const QList<InformationPage *> pages = report.findChildren<InformationPage *>();
    return pages.isEmpty() ? nullptr : pages.last();
}

// Extracts the text of a PDF with the pdftotext command, which writes it to standard output.
QString pdfText(const QString &file)
{
    QProcess process;
    process.start("pdftotext", {file, "-"});
    // A timeout, or a command that never started, gives an empty string, so every later contains()
    // check fails instead of passing.
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Prints to a PDF file in place of the print dialog, or cancels when the file name is empty.
struct PrintToFile
{
    // Installs a runner in place of the print dialog and keeps the runner it replaced.
    explicit PrintToFile(const QString &file)
    {
        // The runner captures this object to count its calls, so a PrintToFile must stay where it
        // was constructed for as long as its runner is installed.
        m_previous = ReportPage::setPrintDialogRunner([file, this](QPrinter &printer, QWidget *) {
            ++calls;
            // An empty file name stands for the user cancelling the dialog; returning false tells
            // the report not to print.
            if (file.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
    }
    // Puts the previous runner back. When two are nested the inner one must go first, which is why
    // printCancelledOrFailing ends the cancelling one in a block of its own.
    ~PrintToFile() { ReportPage::setPrintDialogRunner(std::move(m_previous)); }
    // How many times the report asked for a print dialog.
    int calls = 0;

private:
    ReportPage::PrintDialogRunner m_previous;
};

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void wholeEnglishDocument();
    void reportTextsBySource_data();
    void reportTextsBySource();
    void bandUnitsAndExtremes_data();
    void bandUnitsAndExtremes();
    void uvaOnlyProfilesInMilliWatt_data();
    void uvaOnlyProfilesInMilliWatt();
    void emptyBandGivesNoRow();
    void temperatureExtremesFromData();
    void headerTextsAreEscapedPlaceholdersKept();
    void chineseLayout();
    void reportForm();
    void imagesLiveInTheReportsOwnDocument();
    void informationDialogSetsHeader();
    void emptyConfirmationAndCancel();
    void chineseLayoutForTheReportsLife();
    void printsToPdf();
    void printCancelledOrFailing();
    void busyAndNoDataNotices();
    void twoReportsKeepTheirPictures();
    void hiddenReportIsReused();
};

void TestReport::wholeEnglishDocument()
{
    // A single-channel instrument without temperature, one decimal.
    const ReportData data = reportOf(measurementOf(2));
    // The whole document for profile 2. The Time row has no temperature cell, and one curve cell
    // spans all six columns at 554 by 250. Header fields not yet filled in show &nbsp; above their
    // lines, and the extremes 12.5 and 10.0 are the samples 125 and 100 at one decimal.
    const QString expected = QStringLiteral(
        "<html><head><meta http-equiv=Content-Type content=\"text/html;charset=gb2312\">"
        "<title>Report_20261206143005</title></head><body>"
        "<p class=\"MsoNormal\" align=\"center\" style=\"text-align: center\">"
        "<span lang=\"EN-US\" style=\"font-size: 20.0pt\">Test Report</span></p><br />"
        "<table width=\"100%\" border=\"0\" cellspacing=0>"
        "<tr><td width=\"18%\" style=\"padding-left: 5px;\">Device: </td>"
        "<td width=\"40%\">Kestrel-2 UV Energy Meter<hr/></td>"
        "<td width=\"3%\" style=\"padding-left: 5px;\"></td>"
        "<td width=\"7%\" style=\"padding-left: 5px;\">SN:</td>"
        "<td width=\"33%\">SN-002<hr/></td></tr>"
        "<tr><td width=\"18%\" style=\"padding-left: 5px;\">Machine No:</td>"
        "<td width=\"40%\">&nbsp;<hr/></td>"
        "<td width=\"3%\" style=\"padding-left: 5px;\"></td>"
        "<td width=\"7%\" style=\"padding-left: 5px;\">Date:</td>"
        "<td width=\"33%\">&nbsp;<hr/></td></tr>"
        "<tr><td width=\"18%\" style=\"padding-left: 5px;\">Company:</td>"
        "<td width=\"40%\">&nbsp;<hr/></td></tr>"
        "</table><br />"
        "<p>Test Data</p>"
        "<table width=\"100%\" border=\"1\" cellspacing=0>"
        "<tr><td width=\"26%\" style=\"padding-left: 5px;\">Item</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">Value</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">Unit</td>"
        "<td width=\"26%\" style=\"padding-left: 5px;\">Item</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">Value</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">Unit</td></tr>"
        "<tr><td width=\"26%\" style=\"padding-left: 5px;\">Power(Max)</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">12.5</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">mW/cm<sup>2</sup></td>"
        "<td width=\"26%\" style=\"padding-left: 5px;\">Energy</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">345.6</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">mJ/cm<sup>2</sup></td></tr>"
        "<tr><td width=\"26%\" style=\"padding-left: 5px;\">Time</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">61.2</td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\">S</td></tr>"
        "<tr><td width=\"100%\" colspan=\"6\"><p>UV Power Curve</p><p>mW/cm<sup>2</sup></p>"
        "<p><img border=\"0\" src=\"P.png\" width=\"554\" height=\"250\"></p>"
        "<p>Max:12.5</p><p>Min:10.0</p></td></tr></table><br /><br /><br />"
        "<table width=\"100%\" border=\"0\" cellspacing=0>"
        "<tr><td width=\"9%\" style=\"padding-left: 5px;\"> Tester:</td>"
        "<td width=\"26%\" align=\"center\">&nbsp;<hr/></td>"
        "<td width=\"12%\" style=\"padding-left: 5px;\"></td>"
        "<td width=\"10%\" style=\"padding-left: 5px;\"> Auditor:</td>"
        "<td width=\"26%\" align=\"center\">&nbsp;<hr/></td></tr></table>"
        "</body></html>");
    // An exact comparison: any change to the spacing, order or attributes of the report markup
    // fails here, and the expected text must change with it.
    QCOMPARE(htmlOf(data), expected);

    // With temperature: two curve cells of 45 % over three columns, both images 277 × 250.
    const QString withTemperature = htmlOf(reportOf(measurementOf(1)));
    // The temperature result takes the right half of the Time row, which stays empty when there is
    // no temperature.
    QVERIFY(withTemperature.contains(
        valueRow({"Time", "61.2", "S", "Temperature(Max)", "41.3", "<sup>o</sup>C"})));
    // Profile 1 keeps integer display, so the power extremes read 125 and 100, and the temperature
    // samples 300 and -100 come out as 30 and -10.
    QVERIFY(withTemperature.contains(
        "<tr><td width=\"45%\" colspan=\"3\"><p>UV Power Curve</p><p>mW/cm<sup>2</sup></p>"
        "<p><img border=\"0\" src=\"P.png\" width=\"277\" height=\"250\"></p>"
        "<p>Max:125</p><p>Min:100</p></td>"
        "<td width=\"45%\" colspan=\"3\"><p>Temperature Curve</p><p><sup>o</sup>C</p>"
        "<p><img border=\"0\" src=\"T.png\" width=\"277\" height=\"250\"></p>"
        "<p>Max:30</p><p>Min:-10</p></td></tr>"));
}

// The source each result text comes from, for each profile; an empty UVA text means the profile
// leaves that text blank.
void TestReport::reportTextsBySource_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("uvaMax");
    QTest::addColumn<QString>("maxTemperature");
    QTest::addColumn<QString>("time");

    // Profile 0 is single-channel with temperature: its results come from the single-channel
    // fields, and it has no UVA text.
    QTest::newRow("profile 0") << 0 << ""
                               << "41.3"
                               << "61.2";
    // Profile 3 has no temperature, so the maximum temperature text keeps what the data held
    // before loading.
    QTest::newRow("profile 3") << 3 << ""
                               << "kept"
                               << "61.2";
    // The UVA-only profiles take their UVA maximum from the single-channel power field.
    QTest::newRow("profile 4") << 4 << "12.5"
                               << "41.3"
                               << "61.2";
    QTest::newRow("profile 5") << 5 << "12.5"
                               << "41.3"
                               << "61.2";
    // The four-band profile reads the band fields and takes its temperature and time from the
    // second data set.
    QTest::newRow("profile 6") << 6 << "UVA-max"
                               << "39.9"
                               << "58.0";
}

void TestReport::reportTextsBySource()
{
    QFETCH(int, profile);
    QFETCH(QString, uvaMax);
    QFETCH(QString, maxTemperature);
    QFETCH(QString, time);

    MeasurementSnapshot snap = measurementOf(profile);
    // Where temperature is hidden, the field holds a value the loader must not copy; where it is
    // shown, the field holds the expected 41.3.
    snap.fields.insert("lineEdit_data1MaxTemperature", snap.temperatureShown ? "41.3" : "stale");
    // Only profile 5 is marked Chinese, to check that the flag is carried over and not derived
    // from the profile.
    snap.chineseUi = profile == 5;
    ReportData data;
    data.uiIndex = profile;
    // A value set before loading; it is seen again only where the loader leaves this text alone.
    data.texts.maxTemperatureText = "kept";
    data.loadMeasurement(snap);
    QCOMPARE(data.deviceText, QStringLiteral("Kestrel-%1 UV Energy Meter").arg(profile));
    QCOMPARE(data.texts.serialText, QStringLiteral("SN-00%1").arg(profile));
    QCOMPARE(data.texts.uvaMaxPowerText, uvaMax);
    QCOMPARE(data.texts.maxTemperatureText, maxTemperature);
    QCOMPARE(data.texts.timeText, time);
    QCOMPARE(data.texts.maxPowerText, snap.field("lineEdit_maxUVPower"));
    QCOMPARE(data.texts.uvvEnergyText, snap.field("lineEdit_UVVEnergy"));
    QCOMPARE(data.temperatureShown, snap.temperatureShown);
    QCOMPARE(data.oneDecimal, snap.oneDecimal);
    QCOMPARE(data.chineseUi, snap.chineseUi);
    QCOMPARE(data.uvaSamples, snap.uvaSamples);
    QCOMPARE(data.temperatureSamples, snap.temperatureSamples);
    // The company defaults to the &nbsp; placeholder until the header is filled in.
    QCOMPARE(data.company, QStringLiteral("&nbsp;"));
}

// Unit ids 0, 1 and 2 and an unknown one, with the units and the extremes of the four-band power
// curve that each should give.
void TestReport::bandUnitsAndExtremes_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("powerUnit");
    QTest::addColumn<QString>("energyUnit");
    QTest::addColumn<QString>("unitLine");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("min");

    // Unit 0 leaves the 32-bit samples as they are, so the highest, 70000 on UVV, and the lowest,
    // 5 on UVV, appear unchanged.
    QTest::newRow("unit 0") << 0 << mu + "W/cm<sup>2</sup>" << mu + "J/cm<sup>2</sup>"
                            << "<p>" + mu + "W/cm<sup>2</sup></p>"
                            << "70000"
                            << "5";
    // Unit 1 divides by 1000 and shows two decimals: 70000 becomes 70.00, and 5 becomes 0.005,
    // shown as 0.01.
    QTest::newRow("unit 1") << 1 << "mW/cm<sup>2</sup>"
                            << "mJ/cm<sup>2</sup>"
                            << "<p>mW/cm<sup>2</sup></p>"
                            << "70.00"
                            << "0.01";
    // Unit 2 gives ten times the unit 1 value at one decimal: 70 becomes 700.0, and 0.005 becomes
    // 0.05, shown as 0.1.
    QTest::newRow("unit 2") << 2 << "W/m<sup>2</sup>"
                            << "J/m<sup>2</sup>"
                            << "<p>W/m<sup>2</sup></p>"
                            << "700.0"
                            << "0.1";
    // An unknown unit id gives no unit texts, no unit line above the curve and empty extremes.
    QTest::newRow("no unit") << -1 << ""
                             << ""
                             << ""
                             << ""
                             << "";
}

void TestReport::bandUnitsAndExtremes()
{
    QFETCH(int, unit);
    QFETCH(QString, powerUnit);
    QFETCH(QString, energyUnit);
    QFETCH(QString, unitLine);
    QFETCH(QString, max);
    QFETCH(QString, min);

    // Only the unit id changes; the band fields hold the same texts in every row.
    MeasurementSnapshot snap = measurementOf(6);
    snap.unitId = unit;
    const QString html = htmlOf(reportOf(snap));
    QVERIFY(html.contains(
        valueRow({"UVAPower(Max)", "UVA-max", powerUnit, "UVAEnergy", "UVA-energy", energyUnit})));
    // Each of the other three bands has its own row, with the same units as UVA.
    for (const char *band : {"UVB", "UVC", "UVV"}) {
        QVERIFY(html.contains(
            valueRow({QStringLiteral("%1Power(Max)").arg(band), QStringLiteral("%1-max").arg(band),
                      powerUnit, QStringLiteral("%1Energy").arg(band),
                      QStringLiteral("%1-energy").arg(band), energyUnit})));
    }
    QVERIFY(html.contains(QStringLiteral("<p>UV Power Curve</p>") + unitLine + "<p><img"));
    QVERIFY(html.contains(QStringLiteral("<p>Max:%1</p><p>Min:%2</p>").arg(max, min)));
    // Four-band reports carry no single-channel power row.
    QVERIFY(!html.contains(">Power(Max)<"));
}

void TestReport::uvaOnlyProfilesInMilliWatt_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("min");
    // Every unit id, the unknown -1 included, must give the same milliwatt output for the UVA-only
    // profiles.
    for (int unit = -1; unit <= 2; ++unit) {
        // Profile 4 shows one decimal: 12.345 becomes 12.3, and 2.6 stays 2.6.
        QTest::addRow("profile 4 unit %d", unit) << 4 << unit << "12.3"
                                                 << "2.6";
        // Profile 5 shows no decimals: 12.345 becomes 12, and 2.6 becomes 3.
        QTest::addRow("profile 5 unit %d", unit) << 5 << unit << "12"
                                                 << "3";
    }
}

void TestReport::uvaOnlyProfilesInMilliWatt()
{
    QFETCH(int, profile);
    QFETCH(int, unit);
    QFETCH(QString, max);
    QFETCH(QString, min);

    MeasurementSnapshot snap = measurementOf(profile);
    snap.unitId = unit;
    const ReportData data = reportOf(snap);
    const QString html = htmlOf(data);
    // The values come from the single-channel fields, in mW/cm² and mJ/cm²: so do the units,
    // the curve and its extremes.
    QVERIFY(html.contains(valueRow(
        {"Power(Max)", "12.5", "mW/cm<sup>2</sup>", "Energy", "345.6", "mJ/cm<sup>2</sup>"})));
    QVERIFY(html.contains("<p>UV Power Curve</p><p>mW/cm<sup>2</sup></p>"));
    QVERIFY(html.contains(QStringLiteral("<p>Max:%1</p><p>Min:%2</p>").arg(max, min)));
    // The stored extreme keeps full precision, the samples 12345 and 2600 divided by 1000; only
    // the text is rounded.
    QCOMPARE(*data.powerMax, 12.345);
    // This curve plots the unrounded values, unlike the four-band curves, which are rounded as
    // displayed.
    QCOMPARE(ReportCurves::compute(data).power[0].values, (QVector<double>{12.345, 2.6}));
}

void TestReport::emptyBandGivesNoRow()
{
    MeasurementSnapshot snap = measurementOf(6);
    // An empty UVC stream whose texts are still set: the row and the curve go by the samples, not
    // by the texts.
    snap.uvcSamples.clear();
    const ReportData data = reportOf(snap);
    QVERIFY(!data.texts.uvcMaxPowerText.isEmpty());
    const QString html = htmlOf(data);
    QVERIFY(!html.contains("UVCPower(Max)"));
    QVERIFY(html.contains("UVBPower(Max)"));
    QVERIFY(html.contains("UVVPower(Max)"));

    const ReportCurves curves = ReportCurves::compute(data);
    QVERIFY(curves.bandsPlotted);
    // The band indices run UVA, UVB, UVC, UVV, so index 2 is the emptied UVC.
    QVERIFY(curves.power[0].plotted && curves.power[1].plotted && curves.power[3].plotted);
    QVERIFY(!curves.power[2].plotted);
    // Bands rounded as displayed: 12345 μW/cm² is 12.35 mW/cm².
    QCOMPARE(curves.power[0].values, (QVector<double>{12.35, 2.6}));
}

void TestReport::temperatureExtremesFromData()
{
    MeasurementSnapshot snap = measurementOf(1);
    // Three readings, all below zero, in tenths: -1.5, -25.0 and -0.3.
    snap.temperatureSamples = uint16Samples({-15, -250, -3});
    ReportData data = reportOf(snap);
    // A curve entirely below zero reports its true maximum.
    QVERIFY(htmlOf(data).contains("<p>Max:-0.3</p><p>Min:-25</p>"));

    // One whole sample and a trailing odd byte: the byte is not read as a sample, so maximum and
    // minimum are both that one value, 1234 tenths.
    snap.temperatureSamples = uint16Samples({1234}) + QByteArray(1, '\x01');
    QVERIFY(htmlOf(reportOf(snap)).contains("<p>Max:123.4</p><p>Min:123.4</p>"));

    // No temperature samples at all: nothing to report rather than made-up numbers.
    snap.temperatureSamples.clear();
    data = reportOf(snap);
    // Both extremes stay unset, so the Max and Min lines carry no number.
    QVERIFY(!data.temperatureMax && !data.temperatureMin);
    QVERIFY(htmlOf(data).contains(
        "<p><sup>o</sup>C</p><p><img border=\"0\" src=\"T.png\" width=\"277\" "
        "height=\"250\"></p><p>Max:</p><p>Min:</p>"));
}

void TestReport::headerTextsAreEscapedPlaceholdersKept()
{
    MeasurementSnapshot snap = measurementOf(1);
    snap.fields.insert("lineEdit_deviceName", "<Lamp & Co>");
    snap.fields.insert("lineEdit_maxUVPower", "1<2");
    ReportData data = reportOf(snap);
    // Markup in a header field must reach the page as text.
    data.company = "Tom & \"Jerry\" <b>Ltd</b>";
    // Exactly &nbsp; counts as the empty placeholder and is written unescaped.
    data.tester = "&nbsp;";
    // Any other text with an entity in it is escaped like ordinary text.
    data.auditor = "a&nbsp;b";
    const QString html = htmlOf(data);
    QVERIFY(html.contains("<td width=\"40%\">&lt;Lamp &amp; Co&gt; UV Energy Meter<hr/></td>"));
    QVERIFY(html.contains(
        "<td width=\"40%\">Tom &amp; &quot;Jerry&quot; &lt;b&gt;Ltd&lt;/b&gt;<hr/></td>"));
    QVERIFY(html.contains(label(12, "1&lt;2")));
    QVERIFY(html.contains("<td width=\"26%\" align=\"center\">&nbsp;<hr/></td>"));
    // The & of an entity inside other text is escaped, so the viewer shows the characters
    // themselves.
    QVERIFY(html.contains("<td width=\"26%\" align=\"center\">a&amp;nbsp;b<hr/></td>"));
    QVERIFY(!html.contains("<b>Ltd"));
}

// The Chinese layout adds an extra first title line at 20 pt above the usual title at 14 pt, and
// uses its own column widths for the header and signature tables.
void TestReport::chineseLayout()
{
    MeasurementSnapshot snap = measurementOf(1);
    snap.chineseUi = true;
    const QString html = htmlOf(reportOf(snap));
    QVERIFY(html.contains(
        "<title>Report_20261206143005</title></head><body>"
        "<p class=\"MsoNormal\" align=\"center\" style=\"text-align: center\">"
        "<span lang=\"EN-US\" style=\"font-size: 20.0pt\">Test Report1</span></p>"
        "<p class=\"MsoNormal\" align=\"center\" style=\"text-align: center\">"
        "<span lang=\"EN-US\" style=\"font-size: 14.0pt\">Test Report</span></p><br />"
        "<table width=\"100%\" border=\"0\" cellspacing=0>"));
    // In this layout the label and value columns are 13 and 33 percent wide, against 18 and 40 in
    // the English one.
    QVERIFY(html.contains(label(13, "Device: ") +
                          "<td width=\"33%\">Kestrel-1 UV Energy Meter<hr/></td>" + label(3, "") +
                          label(13, "SN:") + "<td width=\"33%\">SN-001<hr/></td>"));
    QVERIFY(
        html.contains("<tr>" + label(13, "Company:") + "<td width=\"33%\">&nbsp;<hr/></td></tr>"));
    // The signature row widens its labels and narrows the auditor's line to 25 percent.
    QVERIFY(html.contains("<tr>" + label(18, " Tester:") +
                          "<td width=\"26%\" align=\"center\">&nbsp;<hr/></td>" + label(3, "") +
                          label(21, " Auditor:") +
                          "<td width=\"25%\" align=\"center\">&nbsp;<hr/></td></tr>"));
    // The data table is the same in both layouts.
    QVERIFY(html.contains(valueRow({"Item", "Value", "Unit", "Item", "Value", "Unit"})));
}

// Checks the window as built: its object names, texts and size, and where the grid places the
// browser and the temperature plot.
void TestReport::reportForm()
{
    Measurement m(measurementOf(1));
    ReportPage report(1, 1, nullptr, m.provider());
    QCOMPARE(report.objectName(), QStringLiteral("ReportPage"));
    QCOMPARE(report.windowTitle(), QStringLiteral("Report"));
    QCOMPARE(report.width(), 800);
    // The height follows the primary screen's available height less 40, so the expected value is
    // computed the same way on any screen.
    QCOMPARE(report.height(), QGuiApplication::primaryScreen()->availableGeometry().height() - 40);

    auto *grid = report.findChild<QGridLayout *>("gridLayout");
    auto *information = report.findChild<QPushButton *>("Informationbtn");
    auto *print = report.findChild<QPushButton *>("PrintReportbtn");
    auto *browser = report.findChild<QTextBrowser *>("textBrowser");
    auto *power = report.findChild<QCustomPlot *>("PcustomPlot");
    auto *temperature = report.findChild<QCustomPlot *>("TcustomPlot");
    QVERIFY(grid && information && print && browser && power && temperature);
    QCOMPARE(information->text(), QStringLiteral("Information"));
    QCOMPARE(print->text(), QStringLiteral("Print"));
    QCOMPARE(information->minimumSize(), QSize(130, 30));
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(browser), &row, &column, &rowSpan, &columnSpan);
    // The browser starts at the second row and spans two rows and three columns.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 2, 3}));
    grid->getItemPosition(grid->indexOf(temperature), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column}), QList<int>({2, 3}));

    // The plots only draw the images.
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    // The plots sit in the layout but stay hidden; they only render the images for the document.
    QVERIFY(!power->isVisible() && !temperature->isVisible());
    QCOMPARE(power->graphCount(), 1);
    QCOMPARE(power->graph(0)->name(), QStringLiteral("UV"));
    QVERIFY(!power->xAxis->tickLabels() && !power->yAxis->tickLabels());
    QCOMPARE(power->legend->font().pointSize(), 8);
    QCOMPARE(temperature->graph(0)->pen().color(), QColor(Qt::black));
    QVERIFY(browser->toPlainText().contains("Kestrel-1 UV Energy Meter"));

    // The four-band plot: four graphs, legend in a row of its own under the axes.
    Measurement four(measurementOf(6));
    ReportPage fourBand(6, 1, nullptr, four.provider());
    auto *bands = fourBand.findChild<QCustomPlot *>("PcustomPlot");
    QCOMPARE(bands->graphCount(), 4);
    QCOMPARE(bands->graph(3)->name(), QStringLiteral("UVV"));
    QCOMPARE(bands->graph(1)->pen(), QPen(Qt::red, 2, Qt::DashLine));
    // The legend takes the second row of the plot layout, under the axes, and fills columns first,
    // so the four entries lie side by side.
    QCOMPARE(bands->plotLayout()->element(1, 0), bands->legend);
    QCOMPARE(bands->legend->fillOrder(), QCPLayoutGrid::foColumnsFirst);
}

void TestReport::imagesLiveInTheReportsOwnDocument()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    Measurement withTemperature(measurementOf(1));
    ReportPage report(1, 1, nullptr, withTemperature.provider());
    QTextDocument *document = report.document();
    // The curves exist only as resources of the document; the two checks below make sure no PNG
    // file is written next to the application.
    const QImage power = documentImage(document, ReportPage::powerImageName());
    const QImage temperature = documentImage(document, ReportPage::temperatureImageName());
    QCOMPARE(power.size(), QSize(277, 250));
    QCOMPARE(temperature.size(), QSize(277, 250));
    // The images carry 96 dots per inch, stored as dots per metre: 96 / 0.0254 is about 3779.5,
    // which rounds to 3780.
    QCOMPARE(power.dotsPerMeterX(), qRound(96 / 0.0254));
    QVERIFY(hasInk(power) && hasInk(temperature));
    QVERIFY(!QFile::exists(appDir + "/PcustomPlot.png"));
    QVERIFY(!QFile::exists(appDir + "/TcustomPlot.png"));
    // Building the report stores its extremes too: 125 for power, and -10 for temperature from
    // -100 tenths.
    QCOMPARE(report.reportData().powerMax, std::optional<double>(125));
    QCOMPARE(report.reportData().temperatureMin, std::optional<double>(-10));

    // Without temperature the power curve takes the full width, 554 by 250, and no temperature
    // image is registered.
    Measurement without(measurementOf(3));
    ReportPage single(3, 1, nullptr, without.provider());
    QCOMPARE(documentImage(single.document(), ReportPage::powerImageName()).size(),
             QSize(554, 250));
    QVERIFY(documentImage(single.document(), ReportPage::temperatureImageName()).isNull());
}

// Filling in the information dialog writes the header into the report data and rebuilds the shown
// document.
void TestReport::informationDialogSetsHeader()
{
    Measurement m(measurementOf(1));
    ReportPage report(1, 1, nullptr, m.provider());
    report.show();
    QPointer<InformationPage> information = openInformation(report);
    QVERIFY(information && information->isVisible());
    QCOMPARE(information->windowTitle(), QStringLiteral("Report"));
    QCOMPARE(information->size(), QSize(433, 488));
    QCOMPARE(information->findChild<QGroupBox *>("groupBox_3")->title(),
             QStringLiteral("information"));
    auto *device = information->findChild<QLineEdit *>("DeviceEdit");
    auto *serial = information->findChild<QLineEdit *>("lineEdit_serialNo");
    auto *date = information->findChild<QDateEdit *>("DateEdit");
    QCOMPARE(device->text(), QStringLiteral("Kestrel-1 UV Energy Meter"));
    QVERIFY(device->isReadOnly() && serial->isReadOnly());
    QCOMPARE(serial->text(), QStringLiteral("SN-001"));
    // The dialog opens on today's date with empty header fields, not with the placeholders.
    QCOMPARE(date->date(), QDate::currentDate());
    for (const char *name : {"MachinelNoEdit", "CompanyEdit", "TesterEdit", "AuditorEdit"})
        QVERIFY(information->findChild<QLineEdit *>(name)->text().isEmpty());

    information->findChild<QLineEdit *>("MachinelNoEdit")->setText("Line 3");
    information->findChild<QLineEdit *>("CompanyEdit")->setText("Cure & Co <Ltd>");
    information->findChild<QLineEdit *>("TesterEdit")->setText("Li Wei");
    information->findChild<QLineEdit *>("AuditorEdit")->setText("Zhang San");
    // Whatever the editor shows, the report gets the ISO form.
    date->setDisplayFormat("dd/MM/yy");
    date->setDate(QDate(2026, 12, 6));
    QTest::mouseClick(information->findChild<QPushButton *>("Okbtn"), Qt::LeftButton);
    // The dialog is gone once the QPointer reads null; QTRY_VERIFY gives the event loop time for
    // that.
    QTRY_VERIFY(information.isNull());

    const ReportData &data = report.reportData();
    // The date is stored as year-month-day whatever the editor's display format.
    QCOMPARE(data.reportDate, QStringLiteral("2026-12-06"));
    QCOMPARE(data.machineNo, QStringLiteral("Line 3"));
    // The text is stored as typed; escaping happens only when the HTML is built.
    QCOMPARE(data.company, QStringLiteral("Cure & Co <Ltd>"));
    const QString shown = report.findChild<QTextBrowser *>("textBrowser")->toPlainText();
    for (const char *text : {"2026-12-06", "Line 3", "Cure & Co <Ltd>", "Li Wei", "Zhang San"})
        QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
    // The view rebuilt with its pictures still there.
    QCOMPARE(documentImage(report.document(), ReportPage::powerImageName()).size(),
             QSize(277, 250));
}

void TestReport::emptyConfirmationAndCancel()
{
    Measurement m(measurementOf(2));
    ReportPage report(2, 1, nullptr, m.provider());
    // Before the dialog is confirmed, the five header fields (machine number, date, company,
    // tester and auditor) each show &nbsp; above their line.
    const QString placeholders = report.buildReportHtml("P.png", "T.png");
    QCOMPARE(placeholders.count("&nbsp;<hr/>"), 5);

    // Cancel leaves the report as it was.
    QPointer<InformationPage> information = openInformation(report);
    information->findChild<QLineEdit *>("CompanyEdit")->setText("ignored");
    QTest::mouseClick(information->findChild<QPushButton *>("Cancelbtn"), Qt::LeftButton);
    QTRY_VERIFY(information.isNull());
    // Cancel leaves the data untouched: the company still holds the placeholder, not the typed
    // text.
    QCOMPARE(report.reportData().company, QStringLiteral("&nbsp;"));

    // Ok with empty fields: empty texts above the lines.
    information = openInformation(report);
    // Here the test does not wait for the dialog to go; it reads the HTML straight after the
    // click.
    QTest::mouseClick(information->findChild<QPushButton *>("Okbtn"), Qt::LeftButton);
    const QString html = report.buildReportHtml("P.png", "T.png");
    // Confirming with empty fields replaces the placeholders with empty strings, so no &nbsp;
    // remains anywhere.
    QCOMPARE(html.count("&nbsp;"), 0);
    QVERIFY(html.contains("<td width=\"40%\"><hr/></td>"));
    QVERIFY(html.contains("<td width=\"26%\" align=\"center\"><hr/></td>"));
    // Seven lines: device, serial number, the three header fields and the two signatures.
    QCOMPARE(html.count("<hr/>"), 7);
}

// The language is taken when the report is built and kept for the report's life; a later snapshot
// asking for the English layout does not switch it.
void TestReport::chineseLayoutForTheReportsLife()
{
    MeasurementSnapshot snap = measurementOf(1);
    snap.chineseUi = true;
    Measurement m(snap);
    ReportPage report(1, 1, nullptr, m.provider());
    m.snap->chineseUi = false;
    report.setHeader("M", "2026-12-06", "C", "T", "A");
    // The refresh after a header change still gives the Chinese title, both in the HTML and in the
    // browser.
    report.refreshReport();
    QVERIFY(report.buildReportHtml("P.png", "T.png").contains("Test Report1"));
    QVERIFY(
        report.findChild<QTextBrowser *>("textBrowser")->toPlainText().contains("Test Report1"));
}

// Prints a four-band report to a PDF and checks its text and images with the pdftotext and
// pdfimages commands, which must be installed for this test to pass.
void TestReport::printsToPdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    MeasurementSnapshot snap = measurementOf(6);
    snap.unitId = 1;
    Measurement m(snap);
    ReportPage report(6, 1, nullptr, m.provider());
    report.setHeader("Line 3", "2026-12-06", "Cure Works", "Li Wei", "Zhang San");

    // From here to the end of the test, the print button writes to the file without opening a
    // dialog.
    PrintToFile printTo(file);
    QTest::mouseClick(report.findChild<QPushButton *>("PrintReportbtn"), Qt::LeftButton);
    // The button asks for the dialog exactly once.
    QCOMPARE(printTo.calls, 1);
    QVERIFY(QFileInfo(file).size() > 0);

    // The units are checked as mW/cm2 because the superscript markup is gone from the extracted
    // text, leaving the 2 on the line.
    const QString text = pdfText(file);
    for (const char *expected :
         {"Test Report", "Kestrel-6 UV Energy Meter", "SN-006", "Line 3", "2026-12-06",
          "Cure Works", "Li Wei", "Zhang San", "UVAPower(Max)", "UVA-max", "UVV-energy", "mW/cm2",
          "mJ/cm2", "58.0", "39.9", "Max:70.00", "Min:0.01", "Max:30"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // Both curve images went to paper.
    QProcess images;
    // pdfimages -list prints a header and then one line per image; the lines holding " image "
    // give the count.
    images.start("pdfimages", {"-list", file});
    QVERIFY(images.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    int pictures = 0;
    for (const QString &line : lines) {
        if (line.contains(" image "))
            ++pictures;
    }
    QCOMPARE(pictures, 2);
}

void TestReport::printCancelledOrFailing()
{
    Measurement m(measurementOf(1));
    ReportPage report(1, 1, nullptr, m.provider());
    MessageHelper::Recorder recorder;
    {
        // An empty file name makes the runner cancel; this block ends before the next runner is
        // installed, so the two restore in the right order.
        PrintToFile cancel{QString()};
        report.on_PrintReportbtn_clicked();
        QCOMPARE(cancel.calls, 1);
    }
    // Cancelling is not an error, so no message box is recorded.
    QVERIFY(recorder.messages().isEmpty());

    // A folder that does not exist makes printing fail, which the report turns into one error box.
    PrintToFile nowhere("/nonexistent-folder/report.pdf");
    report.on_PrintReportbtn_clicked();
    QCOMPARE(recorder.texts(), QStringList{"The report could not be printed."});
    QCOMPARE(recorder.messages().first().title, QStringLiteral("Error"));
}

// ReportActions refuses to open a report while data are being read or when there is nothing to
// report, and says why.
void TestReport::busyAndNoDataNotices()
{
    QWidget parent;
    MessageHelper::Recorder recorder;

    MeasurementSnapshot busy = measurementOf(1);
    // The busy notice wins even though all samples are present here.
    busy.gettingData = true;
    QVERIFY(!ReportActions::showReport(&parent, Measurement(busy).provider()));

    MeasurementSnapshot temperatureOnly = measurementOf(1);
    // Temperature samples alone are not enough for a report.
    temperatureOnly.powerSamples.clear();
    QVERIFY(!ReportActions::showReport(&parent, Measurement(temperatureOnly).provider()));

    QCOMPARE(recorder.texts(), (QStringList{QString::fromUtf8("Getting data,please wait \u2026"),
                                            "please get data first!"}));
    for (const MessageHelper::Message &message : recorder.messages())
        QCOMPARE(message.title, QStringLiteral("information"));
    // Neither refusal created a report window.
    QVERIFY(parent.findChildren<ReportPage *>().isEmpty());

    // A band array alone is data enough.
    MeasurementSnapshot uvcOnly = measurementOf(6);
    uvcOnly.uvaSamples.clear();
    uvcOnly.uvbSamples.clear();
    uvcOnly.uvvSamples.clear();
    // Any one band with samples is enough to open a report.
    QVERIFY(ReportActions::showReport(&parent, Measurement(uvcOnly).provider()));

    // The function the application installs reads the page; an empty page has nothing to
    // report.
    recorder.clear();
    // A fresh page holds no measurement, so printReport only shows the notice.
    ProducePage page;
    ReportActions::printReport(&page);
    QCOMPARE(recorder.texts(), QStringList{"please get data first!"});
    QVERIFY(page.findChildren<ReportPage *>().isEmpty());
}

void TestReport::twoReportsKeepTheirPictures()
{
    QWidget parent;
    Measurement m(measurementOf(1));
    // The report is created as a child of the given widget and shown.
    QPointer<ReportPage> first = ReportActions::showReport(&parent, m.provider());
    // The second report sees another measurement; each keeps its own pictures.
    m.snap->powerSamples = uint16Samples({5, 900, 5, 900});
    // The second call sees changed power samples; the first report is still visible, and a second
    // one is created.
    QPointer<ReportPage> second = ReportActions::showReport(&parent, m.provider());
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(first->parent(), &parent);
    const QImage firstPicture = first->powerImage();
    // The two reports render different pictures, each from its own data.
    QVERIFY(firstPicture != second->powerImage());

    // Closing hides a report without destroying it, and its document keeps its pictures.
    first->close();
    QVERIFY(first && first->isHidden());
    // Hiding the first report leaves the second report's resources untouched.
    const QImage kept = documentImage(second->document(), ReportPage::powerImageName());
    QCOMPARE(kept, second->powerImage());
    QVERIFY(hasInk(kept));
    QVERIFY(hasInk(documentImage(second->document(), ReportPage::temperatureImageName())));
    QCOMPARE(documentImage(first->document(), ReportPage::powerImageName()), firstPicture);
    // Nothing is written to disk, so the two reports cannot overwrite each other's images.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + "/PcustomPlot.png"));

    second->close();
    // Closing the second report also leaves the first one's pictures in place.
    QVERIFY(hasInk(documentImage(first->document(), ReportPage::powerImageName())));
}

// A hidden report for the same profile is shown again with fresh data and a reset header; one for
// another profile is destroyed and replaced.
void TestReport::hiddenReportIsReused()
{
    QWidget parent;
    Measurement m(measurementOf(1));
    // Header texts set here must not survive reuse.
    QPointer<ReportPage> report = ReportActions::showReport(&parent, m.provider());
    report->setHeader("M", "2026-12-06", "C", "T", "A");
    report->close();

    // Reopened: the data of now, the header back to placeholders.
    m.snap->fields.insert("lineEdit_maxUVPower", "99");
    // The call returns the same hidden window, now shown again.
    QCOMPARE(ReportActions::showReport(&parent, m.provider()), report.data());
    QVERIFY(report->isVisible());
    QCOMPARE(report->reportData().texts.maxPowerText, QStringLiteral("99"));
    // The company is back to the placeholder.
    QCOMPARE(report->reportData().company, QStringLiteral("&nbsp;"));

    // Another profile cannot reuse it; the stale hidden report goes.
    report->close();
    Measurement other(measurementOf(6));
    // A change of profile gives a new report.
    QPointer<ReportPage> fourBand = ReportActions::showReport(&parent, other.provider());
    QVERIFY(fourBand != report);
    // The old hidden report is deleted; QTRY_VERIFY waits until the QPointer reads null, which
    // allows for deferred deletion.
    QTRY_VERIFY(report.isNull());
}

// Creates the application object the widget tests need and runs each private slot as a test.
QTEST_MAIN(TestReport)
#include "test_report.moc"
