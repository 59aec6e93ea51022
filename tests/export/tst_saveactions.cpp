// The page's two save handlers: their notices, the file dialog request, the files they write
// (read back with independent readers) and opening the result, with the file dialog and the
// desktop's opener replaced.
#include "exportactions.h"
#include "measurementsnapshot.h"
#include "messagehelper.h"
#include "pageactions.h"
#include "producepage.h"
#include "progresswatcher.h"
#include "sheetcontents.h"
#include "testsuites.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <unistd.h>

namespace {

// Packs each value as a little-endian 16-bit sample; for example, {123, 50} gives four bytes.
QByteArray u16Samples(const QList<int> &values)
{
    QByteArray bytes;
    for (int v : values) {
        char raw[2];
        qToLittleEndian(quint16(v), raw);
        bytes.append(raw, 2);
    }
    return bytes;
}

// Packs each value as a little-endian 32-bit sample, as used for the band arrays.
QByteArray u32Samples(const QList<quint32> &values)
{
    QByteArray bytes;
    for (quint32 v : values) {
        char raw[4];
        qToLittleEndian(v, raw);
        bytes.append(raw, 4);
    }
    return bytes;
}

// A snapshot with uiIndex 1 whose only power data is the 16-bit sample list.
MeasurementSnapshot singleChannel(const QList<int> &samples, bool oneDecimal = false)
{
    MeasurementSnapshot snapshot;
    snapshot.uiIndex = 1;
    snapshot.oneDecimal = oneDecimal;
    snapshot.powerSamples = u16Samples(samples);
    return snapshot;
}

// A snapshot with a profile and a unit but no samples; each test fills the bands it needs.
MeasurementSnapshot fourBand(int uiIndex, int unitId, bool oneDecimal = false)
{
    MeasurementSnapshot snapshot;
    snapshot.uiIndex = uiIndex;
    snapshot.unitId = unitId;
    snapshot.oneDecimal = oneDecimal;
    return snapshot;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Any handler name other than "power" runs the temperature save.
void save(const QString &handler, QWidget *parent, const MeasurementSnapshot &snapshot)
{
    if (handler == "power")
        ExportActions::saveUVPowerCurve(parent, snapshot);
    else
        ExportActions::saveTemperatureCurve(parent, snapshot);
}

// One recorded request to the replaced file dialog, so tests can check its parent, caption, name
// and filters.
struct ChooserCall
{
    QWidget *parent = nullptr;
    QString caption;
    QString proposedName;
    QString filters;
};

} // namespace

class TestSaveActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noticesBeforeTheFileDialog_data();
    void noticesBeforeTheFileDialog();
    void fileDialogRequest_data();
    void fileDialogRequest();
    void savesReadableFileAndOpensIt_data();
    void savesReadableFileAndOpensIt();
    void failureNotices_data();
    void failureNotices();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();
    void cancelKeepsRowsAndOpensFile();
    void suffixFromSelectedFilter_data();
    void suffixFromSelectedFilter();
    void pageButtonsReachTheHandlers();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<QWidget> m_parent;
    QList<ChooserCall> m_calls;
    QString m_answer;      // what the "user" types; empty: cancel
    int m_filterIndex = 0; // which offered filter the "user" picks
    QList<QUrl> m_opened;
    // The replaced chooser, opener and interval are saved here and put back in cleanup.
    ExportActions::FileChooser m_previousChooser;
    ExportActions::UrlOpener m_previousOpener;
    int m_previousInterval = 0;
};

void TestSaveActions::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_parent.reset(new QWidget);
    m_calls.clear();
    m_opened.clear();
    m_answer.clear();
    m_filterIndex = 0;
    // Replaces the file dialog so that no real dialog opens; it records each call and returns
    // m_answer as the chosen path.
    m_previousChooser = ExportActions::setFileChooser(
        [this](QWidget *parent, const QString &caption, const QString &proposedName,
               const QString &filters, QString *selectedFilter) {
            m_calls.append({parent, caption, proposedName, filters});
            *selectedFilter = filters.split(QStringLiteral(";;")).value(m_filterIndex);
            return m_answer;
        });
    // Replaces the desktop opener; it records each URL and reports success without launching
    // anything.
    m_previousOpener = ExportActions::setUrlOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
    // Every row moves the bar, so the tests can act at a given row.
    m_previousInterval = ExportActions::setProgressInterval(0);
}

// Restores the real hooks so that suites run later in the same process are unaffected.
void TestSaveActions::cleanup()
{
    ExportActions::setProgressInterval(m_previousInterval);
    ExportActions::setFileChooser(m_previousChooser);
    ExportActions::setUrlOpener(m_previousOpener);
}

void TestSaveActions::noticesBeforeTheFileDialog_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<MeasurementSnapshot>("snapshot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Both sample kinds are present, so only gettingData can cause the notice.
    MeasurementSnapshot busy = singleChannel({1, 2});
    busy.temperatureSamples = u16Samples({250});
    busy.gettingData = true;
    const QString busyText = QStringLiteral("Getting data,please wait \u2026");
    QTest::newRow("power: download running") << "power" << busy << "information" << busyText;
    QTest::newRow("temperature: download running")
        << "temperature" << busy << "information" << busyText;

    MeasurementSnapshot onlyTemperature;
    onlyTemperature.temperatureSamples = u16Samples({250});
    QTest::newRow("power: no power samples") << "power" << onlyTemperature << "information"
                                             << "please get data first!";
    QTest::newRow("temperature: no temperature samples")
        << "temperature" << singleChannel({1}) << "information"
        << "please get data first!";
}

void TestSaveActions::noticesBeforeTheFileDialog()
{
    QFETCH(QString, handler);
    QFETCH(MeasurementSnapshot, snapshot);
    QFETCH(QString, title);
    QFETCH(QString, text);

    MessageHelper::Recorder recorder;
    // A real path is set so that, if the chooser were wrongly reached, a file would be written and
    // the last check would fail.
    m_answer = path("never.xls");
    save(handler, m_parent.data(), snapshot);
    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(recorder.messages().first().title, title);
    QCOMPARE(recorder.messages().first().text, text);
    // The notice must come before the file dialog is requested.
    QVERIFY(m_calls.isEmpty());
    QVERIFY(!QFile::exists(m_answer));
}

void TestSaveActions::fileDialogRequest_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("namePattern");
    QTest::addColumn<QString>("filters");
    // The proposed name is the prefix followed by exactly 14 digits.
    QTest::newRow("power") << "power"
                           << "^UVP\\d{14}$"
                           << "excel file (*.xls);;excel file (*.xlsx)";
    QTest::newRow("temperature") << "temperature"
                                 << "^T\\d{14}$"
                                 << "Excel 2007(*.xls);;Excel 2007(*.xlsx)";
}

void TestSaveActions::fileDialogRequest()
{
    QFETCH(QString, handler);
    QFETCH(QString, namePattern);
    QFETCH(QString, filters);

    MeasurementSnapshot snapshot = singleChannel({1, 2});
    snapshot.temperatureSamples = u16Samples({250});
    MessageHelper::Recorder recorder;
    m_answer.clear(); // the user cancels the dialog
    save(handler, m_parent.data(), snapshot);

    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().parent, m_parent.data());
    QCOMPARE(m_calls.first().caption, QStringLiteral("Storing data to Excel"));
    QVERIFY2(QRegularExpression(namePattern).match(m_calls.first().proposedName).hasMatch(),
             qPrintable(m_calls.first().proposedName));
    QCOMPARE(m_calls.first().filters, filters);
    QVERIFY(recorder.messages().isEmpty());
    QVERIFY(m_opened.isEmpty());
    // Cancelling the dialog writes nothing at all into the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestSaveActions::savesReadableFileAndOpensIt_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<MeasurementSnapshot>("snapshot");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<QList<QStringList>>("expectedRows");

    // With oneDecimal set, 123 reads as "12.3" and 50 as "5", with no trailing ".0".
    QTest::newRow("single channel, tenths")
        << "power" << singleChannel({123, 50}, true) << "single" << 0 << "single.xls"
        << textRows({{"NUM", "VAL"}, {"1", "12.3"}, {"2", "5"}});

    // Profile 6 writes only bands that have samples. UVC's extra third sample leaves UVA's cell in
    // that row empty.
    MeasurementSnapshot ac = fourBand(6, 0);
    ac.uvaSamples = u32Samples({11, 12});
    ac.uvcSamples = u32Samples({31, 32, 33});
    const QList<QStringList> acRows = textRows(
        {{"NUM", "VALA", "VALC"}, {"1", "11", "31"}, {"2", "12", "32"}, {"3", "<empty>", "33"}});
    QTest::newRow("UVA and UVC, unequal, xls") << "power" << ac << "ac" << 0 << "ac.xls" << acRows;
    // Filter 1 is the xlsx filter, so the bare answer "ac" becomes "ac.xlsx".
    QTest::newRow("UVA and UVC, unequal, xlsx")
        << "power" << ac << "ac" << 1 << "ac.xlsx" << acRows;

    // The unit sets the decimal places for the same raw 123456: unit 2 gives "1234.6", unit 1
    // gives "123.46" and unit 0 gives "123456".
    const QList<std::pair<int, QString>> units = {{2, "1234.6"}, {1, "123.46"}, {0, "123456"}};
    for (const auto &[unit, text] : units) {
        MeasurementSnapshot all = fourBand(6, unit);
        all.uvaSamples = all.uvbSamples = all.uvcSamples = all.uvvSamples = u32Samples({123456});
        QTest::addRow("profile 6, unit %d", unit)
            << "power" << all << "unit.xlsx" << 0 << "unit.xlsx"
            << textRows({{"NUM", "VALA", "VALB", "VALC", "VALV"}, {"1", text, text, text, text}});
    }

    for (const bool oneDecimal : {false, true}) {
        MeasurementSnapshot p4 = fourBand(4, 1, oneDecimal);
        // Profile 4 with unit 1 turns 2600 into "2.6" when oneDecimal is set and rounds it to "3"
        // when it is clear.
        p4.uvaSamples = u32Samples({2600});
        QTest::addRow("profile 4, flag %s", oneDecimal ? "set" : "clear")
            << "power" << p4 << "p4.xls" << 1 << "p4.xls"
            << textRows({{"NUM", "VALA"}, {"1", oneDecimal ? "2.6" : "3"}});
    }

    MeasurementSnapshot temperature = singleChannel({1});
    temperature.temperatureSamples = QByteArray::fromHex("F6FFFA00");
    // The temperature handler writes its own samples, not the single power sample, under either
    // filter.
    for (const int filter : {0, 1}) {
        QTest::addRow("temperature, filter %d", filter)
            << "temperature" << temperature << "t" << filter << (filter ? "t.xlsx" : "t.xls")
            << textRows({{"NUM", "VAL"}, {"1", "-1"}, {"2", "25"}});
    }
}

void TestSaveActions::savesReadableFileAndOpensIt()
{
    QFETCH(QString, handler);
    QFETCH(MeasurementSnapshot, snapshot);
    QFETCH(QString, answer);
    QFETCH(int, filterIndex);
    QFETCH(QString, expectedFile);
    QFETCH(QList<QStringList>, expectedRows);

    MessageHelper::Recorder recorder;
    // A default watcher only records the steps of any progress dialog opened during the save.
    ProgressWatcher watcher;
    m_answer = path(answer);
    m_filterIndex = filterIndex;
    save(handler, m_parent.data(), snapshot);

    // A successful save shows no message box.
    QCOMPARE(recorder.texts(), QStringList());
    const QString file = path(expectedFile);
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    const SheetContents sheet = SheetContents::read(file, file.endsWith(".xlsx") ? "xlsx" : "xls");
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.sheets, QStringList{"Sheet1"});
    QCOMPARE(sheet.texts(), expectedRows);
    // One row per step, then the end of the range (rows + 1) once the file is complete.
    const int rows = int(expectedRows.size()) - 1;
    QCOMPARE(watcher.dialogsSeen(), 1);
    QCOMPARE(watcher.values().last(), rows + 1);
    QCOMPARE(watcher.values().at(watcher.values().size() - 2), rows - 1);
}

void TestSaveActions::failureNotices_data()
{
    QTest::addColumn<MeasurementSnapshot>("snapshot");
    QTest::addColumn<QString>("answer"); // relative to the test folder
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString cantOverwrite =
        QStringLiteral("Can't overwrite this file, maybe the file is in use!");
    // An empty list is replaced below by one byte, too short for any 16-bit sample.
    QTest::newRow("one byte, no sample") << singleChannel({}) << "x.xls"
                                         << "error"
                                         << "No data for Storing to Excel!";
    QTest::newRow("folder missing") << singleChannel({1}) << "missing/x.xls"
                                    << "Storing data"
                                    << "Storing data failed, Can't open file!";
    QTest::newRow("name is a folder") << singleChannel({1}) << "folder.xls"
                                      << "error" << cantOverwrite;
    // The read-only case is skipped for root because the write would succeed there.
    if (::geteuid() != 0) // root may write anything
        QTest::newRow("read-only file") << singleChannel({1}) << "readonly.xls"
                                        << "error" << cantOverwrite;

    QList<int> many;
    for (int i = 0; i < 65536; ++i)
        many.append(i);
    QTest::newRow("too long for .xls")
        << singleChannel(many) << "long.xls"
        << "Storing data"
        << "An .xls file holds at most 65535 rows; the measurement has 65536. "
           "Please choose the xlsx file type.";
}

void TestSaveActions::failureNotices()
{
    QFETCH(MeasurementSnapshot, snapshot);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const QByteArray old("the previous file");
    if (answer.startsWith("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(answer));
    // Owner-read-only permissions make the existing file unwritable for an unprivileged user.
    if (answer.startsWith("readonly")) {
        QVERIFY(writeFile(path(answer), old));
        QVERIFY(QFile::setPermissions(path(answer), QFile::ReadOwner));
    }
    if (snapshot.powerSamples.isEmpty())
        snapshot.powerSamples = QByteArray(1, '\x01');

    MessageHelper::Recorder recorder;
    m_answer = path(answer);
    // Every failure case runs the power handler.
    ExportActions::saveUVPowerCurve(m_parent.data(), snapshot);

    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(recorder.messages().first().title, title);
    QCOMPARE(recorder.messages().first().text, text);
    QVERIFY(m_opened.isEmpty());
    // A refused overwrite must keep the old bytes; in the other cases, no file may appear at the
    // answer path.
    if (answer.startsWith("readonly"))
        QCOMPARE(contentsOf(path(answer)), old);
    else if (!answer.startsWith("folder"))
        QVERIFY(!QFile::exists(path(answer)));
}

void TestSaveActions::failedWriteKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("xls") << "kept.xls";
    QTest::newRow("xlsx") << "kept.xlsx";
}

void TestSaveActions::failedWriteKeepsPreviousFile()
{
    QFETCH(QString, fileName);
    // The folder disappears from under the save half-way: the new file cannot be completed.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    const QString target = path("sub/" + fileName);
    const QByteArray old("the previous file");
    QVERIFY(writeFile(target, old));

    QList<int> samples;
    for (int i = 0; i < 40; ++i)
        samples.append(i);
    MessageHelper::Recorder recorder;
    ProgressWatcher watcher(
        10, [this](QProgressDialog *) { QVERIFY(QDir(m_dir->path()).rename("sub", "moved")); });
    m_answer = target;
    ExportActions::saveUVPowerCurve(m_parent.data(), singleChannel(samples));

    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(recorder.messages().first().title, QStringLiteral("export"));
    QCOMPARE(recorder.messages().first().text, QStringLiteral("Export data failed!"));
    QVERIFY(m_opened.isEmpty());
    // The previous file must survive unchanged, now found under the renamed folder.
    QCOMPARE(contentsOf(path("moved/" + fileName)), old);
}

void TestSaveActions::cancelKeepsRowsAndOpensFile()
{
    QList<int> samples;
    for (int i = 0; i < 20; ++i)
        samples.append(100 + i);
    MessageHelper::Recorder recorder;
    // The cancel at step 5 stops the save before the sixth sample, so only samples 100 to 104 are
    // written.
    ProgressWatcher watcher(5, [](QProgressDialog *dialog) { dialog->cancel(); });
    m_answer = path("cancelled.xlsx");
    ExportActions::saveUVPowerCurve(m_parent.data(), singleChannel(samples));

    QCOMPARE(recorder.texts(), QStringList());
    // A cancelled save still counts as a success: no message is shown and the file is opened.
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_answer)});
    const SheetContents sheet = SheetContents::read(m_answer, "xlsx");
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.texts(), textRows({{"NUM", "VAL"},
                                      {"1", "100"},
                                      {"2", "101"},
                                      {"3", "102"},
                                      {"4", "103"},
                                      {"5", "104"}}));
}

void TestSaveActions::suffixFromSelectedFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // The filter's suffix is added only when the file name has none of its own. A trailing dot is
    // completed, and a dot in a folder name does not count as a suffix.
    QTest::newRow("none, xls filter") << "/d/data"
                                      << "excel file (*.xls)"
                                      << "/d/data.xls";
    QTest::newRow("none, xlsx filter") << "/d/data"
                                       << "Excel 2007(*.xlsx)"
                                       << "/d/data.xlsx";
    QTest::newRow("own suffix kept") << "/d/data.xlsx"
                                     << "excel file (*.xls)"
                                     << "/d/data.xlsx";
    QTest::newRow("other suffix kept") << "/d/data.csv"
                                       << "excel file (*.xls)"
                                       << "/d/data.csv";
    QTest::newRow("trailing dot") << "/d/data."
                                  << "excel file (*.xls)"
                                  << "/d/data.xls";
    QTest::newRow("dot in folder only") << "/d.v2/data"
                                        << "excel file (*.xls)"
                                        << "/d.v2/data.xls";
}

void TestSaveActions::suffixFromSelectedFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(ExportActions::withFilterSuffix(name, filter), expected);
}

void TestSaveActions::pageButtonsReachTheHandlers()
{
    // The page gets the real export actions, so its buttons run the same handlers as the tests
    // above.
    ProducePage page;
    PageActions actions;
    ExportActions::install(actions);
    page.setPageActions(actions);

    QList<QWidget *> parents;
    QStringList texts;
    // The hook replaces the message box and collects each box's parent and text; the previous hook
    // is restored right after the two calls.
    const MessageHelper::Hook previous =
        MessageHelper::setHook([&](QWidget *parent, const MessageHelper::Message &message) {
            parents.append(parent);
            texts.append(message.text);
        });
    // A page without a measurement: both buttons say so, with the page as the box's parent.
    page.pageActions().saveUVPower(&page);
    page.pageActions().saveTemperature(&page);
    MessageHelper::setHook(previous);

    QCOMPARE(texts, (QStringList{"please get data first!", "please get data first!"}));
    // Both notices must be parented to the page that triggered them.
    QCOMPARE(parents, (QList<QWidget *>{&page, &page}));
}

int runSaveActionTests(int argc, char **argv)
{
    // Runs this suite and returns QTest's count of failures.
    TestSaveActions tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_saveactions.moc"
