// Device tables an administrator may get wrong: garbage, a huge file, values of other types,
// missing keys, page profiles that do not exist. The program reads them, starts up on an
// instrument as the table lets it, says "Read MeterNo Fail!" when the instrument is not in a
// table that has entries, and stays usable: a download runs to its end.
#include "simbench.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString meterFail = QStringLiteral("Read MeterNo Fail!");

QByteArray group(int n, const QByteArray &body)
{
    return "[Device" + QByteArray::number(n) + "]\n" + body + "\n";
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

class TestBadTables : public QObject
{
    Q_OBJECT
private slots:
    void startUpOnABadTable_data();
    void startUpOnABadTable();
};

void TestBadTables::startUpOnABadTable_data()
{
    QTest::addColumn<QByteArray>("table");
    // The profile the page ends up on (it starts on 0), and the boxes of the start-up.
    QTest::addColumn<int>("uiIndex");
    QTest::addColumn<QStringList>("boxes");

    // The instrument is the single-channel model of profile 1, meter number 2101.
    QTest::newRow("garbage") << randomBytes(64 * 1024, 7) << 0 << QStringList();
    QTest::newRow("garbage after a good entry")
        << group(1, "MeterNo=2101\nModel=UVM-S11\nUIIndex=1\nIsBrightwell=0") +
               randomBytes(256 * 1024, 11)
        << 1 << QStringList();
    QByteArray many;
    for (int n = 1; n < 20000; ++n)
        many += group(n, "MeterNo=" + QByteArray::number(50000 + n) + "\nModel=M\nUIIndex=3");
    many += group(20000, "MeterNo=2101\nModel=Last\nUIIndex=1\nIsBrightwell=2");
    QTest::newRow("huge: 20000 entries, the instrument last") << many << 1 << QStringList();
    QTest::newRow("huge: an 8 MB value")
        << group(1, "MeterNo=2101\nModel=" + QByteArray(8 * 1024 * 1024, 'x') + "\nUIIndex=1") << 1
        << QStringList();
    // Typed values are read as the text they are: no entry carries the meter number 2101.
    QTest::newRow("wrong types")
        << group(1, "MeterNo=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QDate)\nUIIndex=@Rect(1 2 3 4)") +
               group(2, "MeterNo=@ByteArray(2101)\nModel=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x9)\n"
                        "UIIndex=@Point(1 1)\nIsBrightwell=@Size(2 2)")
        << 0 << QStringList{meterFail};
    QTest::newRow("profile as words")
        << group(1, "MeterNo=2101\nModel=UVM\nUIIndex=one") << 0 << QStringList();
    QTest::newRow("profile out of range")
        << group(1, "MeterNo=2101\nModel=UVM\nUIIndex=99\nIsBrightwell=7") << 99 << QStringList();
    QTest::newRow("negative profile")
        << group(1, "MeterNo=2101\nUIIndex=-4") << -4 << QStringList();
    QTest::newRow("missing keys: only the meter number")
        << group(1, "MeterNo=2101") << 0 << QStringList();
    QTest::newRow("missing keys: no meter number, so no table")
        << group(1, "Model=UVM-S11\nUIIndex=1") + group(2, "MeterNo=2101\nUIIndex=1") << 0
        << QStringList();
    QTest::newRow("a gap ends the table")
        << group(1, "MeterNo=2100\nUIIndex=0") + group(3, "MeterNo=2101\nUIIndex=1") << 0
        << QStringList{meterFail};
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList();
}

void TestBadTables::startUpOnABadTable()
{
    QFETCH(QByteArray, table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meterno"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(table), qint64(table.size()));
    file.close();

    SimBench bench(1, 0, path);
    QVERIFY(bench.connect());
    QTEST(bench.page().uiIndex, "uiIndex");
    QTEST(bench.boxes().texts(), "boxes");
    QVERIFY(!bench.page().isGettingData());

    // Still usable: a download runs to its end, whatever the profile made of the pages.
    bench.boxes().clear();
    QVERIFY(bench.download());
    QVERIFY(!bench.page().isGettingData());
    if (bench.page().uiIndex == 1)
        QVERIFY(!bench.page().GetPowerData().isEmpty());
    bench.disconnect();
    QVERIFY(!bench.page().isGettingData());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qputenv("UVM_NONINTERACTIVE", "1");
    TestBadTables test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_badtables.moc"
