// ExcelEngineODBC with its native writers, checked by reading the files back with independent
// readers.
#include "excelengineodbc.h"
#include "exportgrid.h"
#include "progresswatcher.h"
#include "sheetcontents.h"
#include "testsuites.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace {

// Builds a grid sized by the header and the row count. A row shorter than the header leaves its
// last cells unset, which the readers see as absent.
ExportGrid gridOf(const QStringList &header, const QList<QStringList> &rows)
{
    ExportGrid grid(int(rows.size()), int(header.size()));
    grid.setHeaderLabels(header.toVector());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid.setCell(r, c, rows.at(r).at(c));
    }
    return grid;
}

// Two columns where row r holds r+1 and r*10; for example, the last row of a 50-row grid is {"50",
// "490"}.
ExportGrid numberedGrid(int rows)
{
    ExportGrid grid(rows, 2);
    grid.setHeaderLabels({QStringLiteral("NUM"), QStringLiteral("VAL")});
    for (int r = 0; r < rows; ++r) {
        grid.setCell(r, 0, QString::number(r + 1));
        grid.setCell(r, 1, QString::number(r * 10));
    }
    return grid;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The suffix test is case-sensitive, so "data.XLSX" counts as xls, as roundTrip_data expects.
QString formatOf(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".xlsx")) ? QStringLiteral("xlsx")
                                                     : QStringLiteral("xls");
}

} // namespace

// Drives ExcelEngineODBC directly and checks the written file with SheetContents, the file's
// permissions and the temporary folder's listing.
class TestExcelEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void fileAppearsOnlyWhenCommitted_data();
    void fileAppearsOnlyWhenCommitted();
    void cancelKeepsRowsWritten_data();
    void cancelKeepsRowsWritten();
    void throttledProgressStillDeliversCancel();
    void failuresLeaveOldFileAlone_data();
    void failuresLeaveOldFileAlone();
    void bigXlsNeedsExtendedAllocationTable();
    void columnsWithoutNameAreLeftOut();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// QTest calls init before each test function and each data row, so every case writes into a fresh,
// empty folder.
void TestExcelEngine::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestExcelEngine::roundTrip_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedFormat");
    QTest::newRow("xls") << "data.xls"
                         << "xls";
    QTest::newRow("xlsx") << "data.xlsx"
                          << "xlsx";
    // Only a lower-case ".xlsx" suffix selects the xlsx writer; any other name, including none,
    // gets the xls writer.
    QTest::newRow("upper-case XLSX is xls") << "data.XLSX"
                                            << "xls";
    QTest::newRow("no suffix is xls") << "data"
                                      << "xls";
}

void TestExcelEngine::roundTrip()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expectedFormat);
    const QString path = m_dir->filePath(fileName);

    // Texts a database driver or a spreadsheet would mangle: quotes, numbers that must stay
    // text, a formula look-alike, characters outside Latin-1, an empty text, absent cells.
    const QString longText(300, QLatin1Char('x'));
    // Row "5" has only two cells and row "6" holds a null QString. Both must come back as absent
    // or empty, not as text.
    const ExportGrid grid = gridOf({"NUM", "VAL", "NOTE"}, {
                                                               {"1", "12.3", "it's"},
                                                               {"2", "007", "\"quoted\""},
                                                               {"3", "1.50", "=1+1"},
                                                               {"4", "", "温度 25℃"},
                                                               {"5", "-1"},
                                                               {"6", QString(), longText},
                                                           });
    ExcelEngineODBC engine(path);
    QVERIFY(engine.openConnection());
    // A second openConnection on an open engine must also succeed.
    QVERIFY(engine.openConnection()); // already open
    QVERIFY2(engine.writeTable(&grid, nullptr), qPrintable(engine.errorString()));
    engine.closeConnection();

    const SheetContents sheet = SheetContents::read(path, expectedFormat);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.warnings, QString());
    QCOMPARE(sheet.sheets, QStringList{"Sheet1"});
    // The BIFF version is only reported for .xls; the xlsx reader leaves it at zero.
    if (expectedFormat == "xls")
        QCOMPARE(sheet.biffVersion, 80);
    // The empty text "" and the null QString both read back as "<empty>", while "007", "1.50" and
    // "=1+1" must stay text.
    QCOMPARE(sheet.texts(), textRows({
                                {"NUM", "VAL", "NOTE"},
                                {"1", "12.3", "it's"},
                                {"2", "007", "\"quoted\""},
                                {"3", "1.50", "=1+1"},
                                {"4", "<empty>", "温度 25℃"},
                                {"5", "-1"},
                                {"6", "<empty>", longText},
                            }));
    // Nothing but the file is left in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
}

void TestExcelEngine::fileAppearsOnlyWhenCommitted_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("oldFileExists");
    QTest::newRow("new xls") << "t.xls" << false;
    QTest::newRow("new xlsx") << "t.xlsx" << false;
    QTest::newRow("replaced xls") << "t.xls" << true;
    QTest::newRow("replaced xlsx") << "t.xlsx" << true;
}

// A half-written file must never be visible under the target name. Midway through the write, the
// target must still hold the old bytes or not exist.
void TestExcelEngine::fileAppearsOnlyWhenCommitted()
{
    QFETCH(QString, fileName);
    QFETCH(bool, oldFileExists);
    const QString path = m_dir->filePath(fileName);
    const QByteArray old("the previous file");
    if (oldFileExists) {
        QVERIFY(writeFile(path, old));
        // Owner-only permissions let the end of the test check that the replaced file inherits
        // them instead of the process umask.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }

    const ExportGrid grid = numberedGrid(50);
    // The range end is 51: one step per data row plus one for the caller to set when the file is
    // done.
    QProgressDialog progress(QStringLiteral("writing"), QStringLiteral("cancel"), 0, 51);
    QByteArray seenMidway = "not looked";
    // The callback runs when the bar reaches step 25, about half-way through the 50 rows.
    ProgressWatcher watcher(25, [&](QProgressDialog *) {
        seenMidway = QFile::exists(path) ? contentsOf(path) : QByteArray("absent");
    });
    watcher.watch(&progress);

    ExcelEngineODBC engine(path);
    // With interval 0 the bar is set for every row, so the watcher sees each step and the callback
    // fires at exactly step 25.
    engine.setProgressInterval(0); // every row moves the bar
    QVERIFY(engine.openConnection());
    QVERIFY(engine.writeTable(&grid, &progress));
    QCOMPARE(seenMidway, oldFileExists ? old : QByteArray("absent"));
    // The bar was polled once per row, from 0 to rows-1; the caller sets the end itself.
    QList<int> expected;
    for (int r = 0; r < 50; ++r)
        expected.append(r);
    // The engine itself never sets 50 or 51; only rows 0 through 49 appear.
    QCOMPARE(watcher.values(), expected);

    const SheetContents sheet = SheetContents::read(path, formatOf(fileName));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // 51 is the header row plus the 50 data rows.
    QCOMPARE(sheet.rows.size(), 51);
    QCOMPARE(sheet.texts().last(), (QStringList{"50", "490"}));
    // Only these four bits are compared, so other bits set by the file system do not affect the
    // result.
    if (oldFileExists)
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                 QFile::ReadOwner | QFile::WriteOwner); // the old file's, not the umask's
}

void TestExcelEngine::cancelKeepsRowsWritten_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("xls, after 7 rows") << "c.xls" << 7;
    QTest::newRow("xlsx, after 7 rows") << "c.xlsx" << 7;
    QTest::newRow("xls, at once") << "c.xls" << 0;
    QTest::newRow("xlsx, at once") << "c.xlsx" << 0;
}

void TestExcelEngine::cancelKeepsRowsWritten()
{
    QFETCH(QString, fileName);
    QFETCH(int, cancelAt);
    const QString path = m_dir->filePath(fileName);

    const ExportGrid grid = numberedGrid(20);
    QProgressDialog progress(QStringLiteral("writing"), QStringLiteral("cancel"), 0, 21);
    // The callback presses cancel at step cancelAt, before that row is written.
    ProgressWatcher watcher(cancelAt, [](QProgressDialog *dialog) { dialog->cancel(); });
    watcher.watch(&progress);

    ExcelEngineODBC engine(path);
    engine.setProgressInterval(0); // every row moves the bar
    QVERIFY(engine.openConnection());
    // Cancelling is not a failure: writeTable returns true and the rows written so far are
    // committed.
    QVERIFY(engine.writeTable(&grid, &progress)); // a cancel still commits

    const SheetContents sheet = SheetContents::read(path, formatOf(fileName));
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // For example, cancelAt 7 gives the header plus 7 rows, the last being {"7", "60"}; cancelAt 0
    // leaves only the header.
    QCOMPARE(sheet.rows.size(), 1 + cancelAt);
    QCOMPARE(sheet.texts().first(), (QStringList{"NUM", "VAL"}));
    // With no data row, the last row would be the header itself, so the check is skipped.
    if (cancelAt > 0)
        QCOMPARE(sheet.texts().last(),
                 (QStringList{QString::number(cancelAt), QString::number((cancelAt - 1) * 10)}));
}

void TestExcelEngine::throttledProgressStillDeliversCancel()
{
    // With the default interval the bar moves only now and then, yet the cancel button pressed
    // meanwhile (here by a timer, delivered by the event loop like a click) stops the rows.
    const int rows = 500000; // far longer than one progress interval to write
    ExportGrid grid(rows, 1);
    grid.setHeaderLabels({QStringLiteral("NUM")});
    for (int r = 0; r < rows; ++r)
        grid.setCell(r, 0, QString::number(r + 1));
    QProgressDialog progress(QStringLiteral("writing"), QStringLiteral("cancel"), 0, rows + 1);
    // A modal, shown dialog makes the progress updates process events, which is how the timer's
    // cancel gets delivered during the write.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    ProgressWatcher watcher;
    watcher.watch(&progress);
    // A zero timeout fires on the first event processing, which here happens inside writeTable.
    QTimer::singleShot(0, &progress, &QProgressDialog::cancel);

    const QString path = m_dir->filePath("throttled.xlsx");
    ExcelEngineODBC engine(path);
    QCOMPARE(engine.progressInterval(), ExcelEngineODBC::DefaultProgressInterval);
    QVERIFY(engine.openConnection());
    QVERIFY(engine.writeTable(&grid, &progress));

    const QList<int> &values = watcher.values();
    // At least the first step and the step at which the cancel was seen must be recorded, in
    // rising order.
    QVERIFY(values.size() >= 2);
    QCOMPARE(values.first(), 0);
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    const int written = values.last(); // the row at which the cancel was seen
    // The cancel must land strictly inside the data, neither before any row nor after the whole
    // grid.
    QVERIFY2(written > 0 && written < rows - 1, qPrintable(QString::number(written)));
    // The summary mode keeps the reader's JSON small, since only rowCount and the first two and
    // last rows are needed.
    const SheetContents sheet = SheetContents::read(path, "xlsx", true);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // Row r holds r+1, so after `written` rows the last one reads as `written`.
    QCOMPARE(sheet.rowCount, 1 + written);
    QCOMPARE(sheet.texts().last(), QStringList{QString::number(written)});
}

void TestExcelEngine::failuresLeaveOldFileAlone_data()
{
    // `opens` is the result openConnection must give for that path.
    QTest::addColumn<QString>("fileName"); // "" for an empty path, "missing/..." for no folder
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("opens");

    for (const char *suffix : {"xls", "xlsx"}) {
        const QString name = QStringLiteral("old.") + QLatin1String(suffix);
        QTest::addRow("%s: null grid", suffix) << name << "null grid" << true;
        QTest::addRow("%s: no rows", suffix) << name << "no rows" << true;
        QTest::addRow("%s: no columns", suffix) << name << "no columns" << true;
        QTest::addRow("%s: never opened", suffix) << name << "not opened" << false;
        QTest::addRow("%s: closed before writing", suffix) << name << "closed" << true;
        QTest::addRow("%s: engine destroyed unwritten", suffix) << name << "destroyed" << true;
        QTest::addRow("%s: folder missing", suffix)
            << QStringLiteral("missing/x.") + QLatin1String(suffix) << "open" << false;
        QTest::addRow("%s: name is a folder", suffix)
            << QStringLiteral("folder.") + suffix << "open" << false;
    }
    // An empty path must fail to open for both formats.
    QTest::newRow("empty path") << ""
                                << "open" << false;
    QTest::newRow("xls: more rows than the format holds") << "old.xls"
                                                          << "too many rows" << true;
}

void TestExcelEngine::failuresLeaveOldFileAlone()
{
    QFETCH(QString, fileName);
    QFETCH(QString, failure);
    QFETCH(bool, opens);

    // An empty name stays a null path instead of the folder path.
    const QString path = fileName.isEmpty() ? QString() : m_dir->filePath(fileName);
    const QByteArray old("the previous file");
    if (fileName.startsWith("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(fileName));
    else if (fileName.startsWith("old"))
        QVERIFY(writeFile(path, old));
    // The folder listing taken before the engine runs must match the one afterwards exactly.
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    ExportGrid grid = numberedGrid(3);
    // 65536 data rows plus a header exceed what an .xls sheet holds, so this write must fail.
    if (failure == "no rows")
        grid = ExportGrid(0, 2);
    else if (failure == "no columns")
        grid = ExportGrid(3, 0);
    else if (failure == "too many rows")
        grid = numberedGrid(65536);

    {
        // The inner scope destroys the engine before the checks, so the "destroyed" case tests the
        // destructor of an engine that opened but never wrote.
        ExcelEngineODBC engine(path);
        if (failure != "not opened")
            QCOMPARE(engine.openConnection(), opens);
        if (failure == "closed")
            engine.closeConnection();
        // In every case that reaches writeTable, the write must fail and leave nothing behind.
        if (failure != "destroyed" && failure != "open")
            QVERIFY(!engine.writeTable(failure == "null grid" ? nullptr : &grid, nullptr));
    }

    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
    if (fileName.startsWith("old"))
        QCOMPARE(contentsOf(path), old);
}

void TestExcelEngine::bigXlsNeedsExtendedAllocationTable()
{
    // 65535 rows of six 14-character texts make a workbook stream of about 10 MB: more than the
    // 109 allocation-table sectors the compound file header can list, so the file needs its
    // extension (DIFAT) sectors. It is also the largest sheet an .xls holds.
    const int rows = 65535;
    ExportGrid grid(rows, 6);
    grid.setHeaderLabels({"NUM", "A", "B", "C", "D", "E"});
    for (int r = 0; r < rows; ++r) {
        grid.setCell(r, 0, QString::number(r + 1));
        for (int c = 1; c < 6; ++c)
            grid.setCell(r, c,
                         QStringLiteral("r%1c%2-padding").arg(r, 5, 10, QLatin1Char('0')).arg(c));
    }
    const QString path = m_dir->filePath("big.xls");
    ExcelEngineODBC engine(path);
    QVERIFY(engine.openConnection());
    QVERIFY2(engine.writeTable(&grid, nullptr), qPrintable(engine.errorString()));

    const QByteArray bytes = contentsOf(path);
    // Each 512-byte allocation-table sector holds 128 four-byte entries, so 109 header-listed
    // sectors cover at most 109*128*512 = 7,143,424 bytes. A bigger file needs DIFAT.
    QVERIFY(bytes.size() > 109 * 128 * 512);
    // A compound file is made of whole 512-byte sectors.
    QCOMPARE(bytes.size() % 512, 0);
    // The little-endian word at header offset 72 counts the DIFAT sectors.
    QVERIFY(qFromLittleEndian<quint32>(bytes.constData() + 72) > 0); // DIFAT sectors in use

    const SheetContents sheet = SheetContents::read(path, "xls", true);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.warnings, QString());
    // 65536 rows counts the header row plus 65535 data rows.
    QCOMPARE(sheet.rowCount, rows + 1);
    // Index 1 is the first data row, one of the rows the summary includes.
    QCOMPARE(sheet.texts().at(1),
             (QStringList{"1", "r00000c1-padding", "r00000c2-padding", "r00000c3-padding",
                          "r00000c4-padding", "r00000c5-padding"}));
    QCOMPARE(sheet.texts().last().first(), QString::number(rows));
    QCOMPARE(sheet.texts().last().last(), QStringLiteral("r65534c5-padding"));
}

void TestExcelEngine::columnsWithoutNameAreLeftOut()
{
    // The middle column has a null name, so its cells ("hidden", "x") must not appear in either
    // format.
    ExportGrid grid = gridOf({"NUM", QString(), "VAL"}, {{"1", "hidden", "a"}, {"2", "x", "b"}});
    for (const QString &name : {QStringLiteral("n.xls"), QStringLiteral("n.xlsx")}) {
        const QString path = m_dir->filePath(name);
        ExcelEngineODBC engine(path);
        QVERIFY(engine.openConnection());
        QVERIFY(engine.writeTable(&grid, nullptr));
        const SheetContents sheet = SheetContents::read(path, formatOf(name));
        QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
        QCOMPARE(sheet.texts(), textRows({{"NUM", "VAL"}, {"1", "a"}, {"2", "b"}}));
    }
}

int runExcelEngineTests(int argc, char **argv)
{
    // Returns QTest's result, the number of failed tests, to main().
    TestExcelEngine tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_excelengine.moc"
