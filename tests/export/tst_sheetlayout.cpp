// The sheet layouts as pure functions of a measurement snapshot: no window, no file.
#include "measurementsnapshot.h"
#include "sheetlayout.h"
#include "testsuites.h"

#include <QTest>
#include <QtEndian>

namespace {

// Packs each value as a little-endian 16-bit sample, two bytes per value in the given order;
// quint16 keeps only the low 16 bits, so values must lie in 0..65535, as every caller here passes.
QByteArray u16Samples(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values) {
        char raw[2];
        qToLittleEndian(quint16(v), raw);
        bytes.append(raw, 2);
    }
    return bytes;
}

// Same as u16Samples for the band arrays: four little-endian bytes per value, so {1, 2} gives
// eight bytes.
QByteArray u32Samples(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (quint32 v : values) {
        char raw[4];
        qToLittleEndian(v, raw);
        bytes.append(raw, 4);
    }
    return bytes;
}

// Collects the header texts in column order, so a whole header row can be compared with one
// QStringList.
QStringList headers(const ExportGrid &grid)
{
    QStringList result;
    for (int c = 0; c < grid.columnCount(); ++c)
        result.append(grid.headerText(c));
    return result;
}

// A cell as text, "<none>" when the grid has no cell there.
QString cellText(const ExportGrid &grid, int row, int column)
{
    return grid.hasCell(row, column) ? grid.cell(row, column) : QStringLiteral("<none>");
}

} // namespace

// Each slot builds a MeasurementSnapshot by hand, passes it to SheetLayout and compares the
// headers, row count and cell texts of the returned ExportGrid.
class TestSheetLayout : public QObject
{
    Q_OBJECT
private slots:
    void uvPowerColumnsAndRows_data();
    void uvPowerColumnsAndRows();
    void shorterBandLeavesLaterCellsAbsent();
    void cellTexts_data();
    void cellTexts();
    void temperatureSheet();
};

// Each row pairs a snapshot with the headers and row count it should yield. A column appears for
// each non-empty sample array, while the row count counts whole samples in the longest array, so a
// single byte gives a VAL column with zero rows.
void TestSheetLayout::uvPowerColumnsAndRows_data()
{
    QTest::addColumn<MeasurementSnapshot>("snapshot");
    QTest::addColumn<QStringList>("expectedHeaders");
    QTest::addColumn<int>("expectedRows");

    MeasurementSnapshot single;
    single.powerSamples = u16Samples({1, 2, 3});
    QTest::newRow("single channel") << single << QStringList{"NUM", "VAL"} << 3;

    MeasurementSnapshot odd = single;
    odd.powerSamples.append('\x07'); // a byte short of a sample is ignored
    QTest::newRow("trailing half sample") << odd << QStringList{"NUM", "VAL"} << 3;

    MeasurementSnapshot oneByte;
    oneByte.powerSamples = QByteArray(1, '\x05');
    QTest::newRow("one byte: column but no row") << oneByte << QStringList{"NUM", "VAL"} << 0;

    MeasurementSnapshot fourBand;
    // Profile 6 is the one whose four band arrays all appear here; the longest band, UVC with four
    // samples, sets the row count to 4 even though UVV has only one.
    fourBand.uiIndex = 6;
    fourBand.unitId = 0;
    fourBand.uvaSamples = u32Samples({1, 2});
    fourBand.uvbSamples = u32Samples({1, 2});
    fourBand.uvcSamples = u32Samples({1, 2, 3, 4});
    fourBand.uvvSamples = u32Samples({1});
    QTest::newRow("all four bands, longest wins")
        << fourBand << QStringList{"NUM", "VALA", "VALB", "VALC", "VALV"} << 4;

    MeasurementSnapshot ac;
    ac.uiIndex = 6;
    // Only non-empty bands get a column: UVB and UVV are empty, so the headers skip VALB and VALV
    // while keeping band order.
    ac.uvaSamples = u32Samples({1, 2, 3});
    ac.uvcSamples = u32Samples({1, 2, 3, 4, 5});
    QTest::newRow("UVA and UVC only") << ac << QStringList{"NUM", "VALA", "VALC"} << 5;

    // An empty snapshot still yields the NUM column, with no rows.
    QTest::newRow("nothing") << MeasurementSnapshot() << QStringList{"NUM"} << 0;
}

void TestSheetLayout::uvPowerColumnsAndRows()
{
    QFETCH(MeasurementSnapshot, snapshot);
    QFETCH(QStringList, expectedHeaders);
    QFETCH(int, expectedRows);

    const ExportGrid grid = SheetLayout::uvPowerGrid(snapshot);
    QCOMPARE(headers(grid), expectedHeaders);
    QCOMPARE(grid.rowCount(), expectedRows);
    // Column 0 numbers rows from 1, so row r must read r + 1 in every case.
    for (int r = 0; r < grid.rowCount(); ++r)
        QCOMPARE(cellText(grid, r, 0), QString::number(r + 1));
}

void TestSheetLayout::shorterBandLeavesLaterCellsAbsent()
{
    MeasurementSnapshot snapshot;
    snapshot.uiIndex = 6;
    snapshot.unitId = 0;
    snapshot.uvaSamples = u32Samples({10, 20});
    snapshot.uvcSamples = u32Samples({30, 40, 50});

    const ExportGrid grid = SheetLayout::uvPowerGrid(snapshot);
    QCOMPARE(grid.rowCount(), 3);
    const QStringList row0{cellText(grid, 0, 0), cellText(grid, 0, 1), cellText(grid, 0, 2)};
    const QStringList row2{cellText(grid, 2, 0), cellText(grid, 2, 1), cellText(grid, 2, 2)};
    QCOMPARE(row0, (QStringList{"1", "10", "30"}));
    QCOMPARE(row2, (QStringList{"3", "<none>", "50"}));
}

// One sample per row, placed in the array named by column, so the grid has exactly NUM plus that
// column. The expected texts trace the scaling: at profile 6 unit 1, 123456 becomes 123.456 and
// rounds to 123.46; unit 2 gives 1234.56, rounded to 1234.6; unit 0 keeps the integer.
void TestSheetLayout::cellTexts_data()
{
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<bool>("oneDecimal");
    QTest::addColumn<int>("unitId");
    QTest::addColumn<QString>("column"); // which array carries the one sample
    QTest::addColumn<quint32>("raw");
    QTest::addColumn<QString>("expected");

    // Single channel: tenths in the general format, or the plain integer.
    QTest::newRow("VAL tenths") << 0 << true << -1 << "VAL" << 123u << "12.3";
    // 50 tenths is 5.0, and the general format drops the trailing zero, giving 5 rather than 5.0.
    QTest::newRow("VAL tenths, whole") << 2 << true << -1 << "VAL" << 50u << "5";
    QTest::newRow("VAL tenths, largest") << 3 << true << -1 << "VAL" << 65535u << "6553.5";
    QTest::newRow("VAL integer") << 1 << false << -1 << "VAL" << 65535u << "65535";
    // Profile 6 bands by unit: μW/cm², mW/cm² (2 decimals), W/m² (1 decimal), none.
    QTest::newRow("VALB uW/cm2") << 6 << false << 0 << "VALB" << 123456u << "123456";
    QTest::newRow("VALB mW/cm2") << 6 << false << 1 << "VALB" << 123456u << "123.46";
    QTest::newRow("VALV W/m2") << 6 << false << 2 << "VALV" << 123456u << "1234.6";
    QTest::newRow("VALC no unit") << 6 << false << -1 << "VALC" << 123456u << "";
    // At profile 6 the oneDecimal flag set here changes nothing: the unit alone picks two
    // decimals.
    QTest::newRow("VALA p6 mW/cm2") << 6 << true << 1 << "VALA" << 123456u << "123.46";
    QTest::newRow("VALA p6 W/m2") << 6 << false << 2 << "VALA" << 123456u << "1234.6";
    QTest::newRow("VALA p6 uW/cm2") << 6 << false << 0 << "VALA" << 123456u << "123456";
    // Profiles 4 and 5: mW/cm², decimals by the flag, whatever the unit buttons say.
    QTest::newRow("VALA p4 flag clear") << 4 << false << 1 << "VALA" << 2600u << "3";
    QTest::newRow("VALA p4 flag set") << 4 << true << 1 << "VALA" << 2600u << "2.6";
    // 49 is 0.049, rounded to one decimal 0.0, and here the zero decimal is kept, unlike the
    // general VAL format.
    QTest::newRow("VALA p5 flag set") << 5 << true << 0 << "VALA" << 49u << "0.0";
    QTest::newRow("VALA p1: no value") << 1 << false << 0 << "VALA" << 2600u << "";
    // Exact decimal rounding, half away from zero, with no binary ties and no overflow.
    QTest::newRow("half rounds up, 0 dp") << 4 << false << 0 << "VALA" << 2500u << "3";
    QTest::newRow("half rounds up, 2 dp") << 6 << false << 1 << "VALB" << 1005u << "1.01";
    QTest::newRow("below half") << 6 << false << 1 << "VALB" << 4u << "0.00";
    // The largest quint32, 4294967295, is 4294967.295 at two decimals and rounds up to 4294967.30
    // with the trailing zero kept.
    QTest::newRow("largest band value") << 6 << false << 1 << "VALB" << 4294967295u << "4294967.30";
}

void TestSheetLayout::cellTexts()
{
    QFETCH(int, uiIndex);
    QFETCH(bool, oneDecimal);
    QFETCH(int, unitId);
    QFETCH(QString, column);
    QFETCH(quint32, raw);
    QFETCH(QString, expected);

    MeasurementSnapshot snapshot;
    snapshot.uiIndex = uiIndex;
    snapshot.oneDecimal = oneDecimal;
    snapshot.unitId = unitId;
    // Any column other than the four named ones falls to the UVV array, which the VALV rows rely
    // on.
    if (column == "VAL")
        snapshot.powerSamples = u16Samples({int(raw)});
    else if (column == "VALA")
        snapshot.uvaSamples = u32Samples({raw});
    else if (column == "VALB")
        snapshot.uvbSamples = u32Samples({raw});
    else if (column == "VALC")
        snapshot.uvcSamples = u32Samples({raw});
    else
        snapshot.uvvSamples = u32Samples({raw});

    const ExportGrid grid = SheetLayout::uvPowerGrid(snapshot);
    QCOMPARE(headers(grid), (QStringList{"NUM", column}));
    QCOMPARE(grid.rowCount(), 1);
    QVERIFY(grid.hasCell(0, 1)); // an empty text is still a cell
    QCOMPARE(grid.cell(0, 1), expected);
}

// Eleven bytes hold five whole two-byte samples; the odd trailing byte gives no row, and the power
// samples set alongside leave the sheet at five rows.
void TestSheetLayout::temperatureSheet()
{
    MeasurementSnapshot snapshot;
    snapshot.temperatureSamples = QByteArray::fromHex("F6FF"
                                                      "FA00"
                                                      "DDFF"
                                                      "FBFF"
                                                      "0080"
                                                      "00");
    snapshot.powerSamples = u16Samples({1, 2, 3, 4, 5, 6, 7}); // not part of this sheet

    const ExportGrid grid = SheetLayout::temperatureGrid(snapshot);
    QCOMPARE(headers(grid), (QStringList{"NUM", "VAL"}));
    QStringList values;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QCOMPARE(grid.cell(r, 0), QString::number(r + 1));
        values.append(grid.cell(r, 1));
    }
    QCOMPARE(values, (QStringList{"-1", "25", "-3.5", "-0.5", "-3276.8"}));

    QCOMPARE(SheetLayout::temperatureGrid(MeasurementSnapshot()).rowCount(), 0);
}

// Runs this suite with the given arguments and returns the result of QTest::qExec, zero when every
// test passed.
int runSheetLayoutTests(int argc, char **argv)
{
    TestSheetLayout tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_sheetlayout.moc"
