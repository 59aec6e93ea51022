// The Chinese and English catalogues against the program's sources, and the language switch of
// the measurement page and of the dialogs opened after it.
#include "curveactions.h"
#include "exportactions.h"
#include "mainwindow.h"
#include "messagehelper.h"
#include "producepage.h"
#include "reportactions.h"
#include "startup.h"
#include "tempcurvepage.h"
#include "uvpowercurvepage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// Checks the program's translations in two ways. The catalogue side parses .ts files into hashes
// keyed by context, source text and disambiguation, reruns lupdate on the sources and matches each
// fresh text against the catalogue. The widget side drives the single main window and its page
// through the language buttons, collects what labels, buttons and group boxes show, and compares
// an English build of a tree with a Chinese one through the compiled translator. All slots share
// the window, the page and its current language, so each one sees the language the previous one
// left behind.
struct Entry
{
    // For a plural message this holds the text of all its numerusform children joined together, so
    // it is empty only when every form is empty.
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
};

// Messages of a .ts file keyed by context, source text and disambiguation.
using Catalogue = QHash<QString, Entry>;

// The NUL separator cannot occur in a text, so different triples give different keys: ("A", "bc",
// "") and ("Ab", "c", "") no longer collide, and readable() can split the key back apart.
QString keyOf(const QString &context, const QString &source, const QString &comment)
{
    return context + QChar(0) + source + QChar(0) + comment;
}

// Streams the file and carries context, source, comment and entry across elements, storing one
// entry at each closing message tag; a repeated key overwrites the earlier entry. On an XML error
// it returns false and leaves in the catalogue whatever was inserted before the error.
bool readTs(const QString &path, Catalogue *catalogue, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context, source, comment;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // A context's name element comes before its messages, so every following message is
            // filed under it until the next context starts.
            if (name == QLatin1String("name"))
                context = xml.readElementText();
            else if (name == QLatin1String("message")) {
                // Reset at each message so that one without a comment or a translation does not
                // inherit the previous message's.
                source.clear();
                comment.clear();
                entry = Entry();
            } else if (name == QLatin1String("source"))
                source = xml.readElementText();
            else if (name == QLatin1String("comment"))
                comment = xml.readElementText();
            else if (name == QLatin1String("translation")) {
                // A missing type attribute gives an empty string, which the checks treat as a
                // finished translation.
                entry.type = xml.attributes().value(QLatin1String("type")).toString();
                entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Stored only here, after source, comment and translation have all been read.
            catalogue->insert(keyOf(context, source, comment), entry);
        }
    }
    if (xml.hasError()) {
        *error = path + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return true;
}

// Turns a key back into context / "source" for fault messages; the disambiguation is left out, and
// value() gives an empty part when one is missing.
QString readable(const QString &key)
{
    QStringList parts = key.split(QChar(0));
    return parts.value(0) + QStringLiteral(" / \"") + parts.value(1) + QStringLiteral("\"");
}

// Returns the set of %-digit markers, so "%1 of %2" gives {%1, %2}; order and repeats are ignored,
// which lets a translation reorder them. Only one digit is matched, so "%12" counts as "%1".
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%\\d"));
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// The texts a user reads on a widget tree, keyed by object path, without the value fields.
QHash<QString, QString> visibleTexts(QWidget *root)
{
    // The window title is stored under a fixed key. Line edits are not collected because they are
    // none of the three types checked below. Widgets with empty object names produce paths with
    // empty segments, and a later widget on the same path overwrites an earlier one.
    QHash<QString, QString> texts;
    texts.insert(QStringLiteral("windowTitle"), root->windowTitle());
    for (QWidget *w : root->findChildren<QWidget *>()) {
        QString path = w->objectName();
        // The walk stops at root, so root's own name is not part of the path, as in
        // "widget_produce/groupBox_showCurve/pushButton_getData".
        for (QObject *p = w->parent(); p && p != root; p = p->parent())
            path = p->objectName() + QLatin1Char('/') + path;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts.insert(path, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts.insert(path, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts.insert(path, group->title());
    }
    return texts;
}

} // namespace

// QTest runs the slots in declaration order, and each widget test relies on the language the
// previous one left set.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everySourceTextIsTranslated_data();
    void everySourceTextIsTranslated();
    void programStartsInChinese();
    void pageSwitchesBothWaysKeepingValues();
    void boxesFollowTheLanguage();
    void dialogsOpenedAfterASwitchUseTheNewLanguage();
    void dialogTextsAreAllTranslated();
    void noTextIsClippedInEitherLanguage();
    void cleanupTestCase();

private:
    // Compares a tree built in English with the same tree built in Chinese: every text is the
    // Chinese catalogue's translation of its English text; a text the same in both languages is
    // one the catalogue keeps on purpose or has no word in it (units, band names, numbers).
    void compareLanguages(const QHash<QString, QString> &english,
                          const QHash<QString, QString> &chinese, const char *context,
                          const QStringList &skipped = {});
    void switchTo(bool chinese);
    // A copy of the page's snapshot with fixed samples, so that curves and reports have data
    // without an instrument.
    MeasurementSnapshot measurement() const;

    // Its path becomes the virtual bus; nothing is created in it, so the window finds no
    // instrument.
    QTemporaryDir m_bus;
    // Only used as a lookup in compareLanguages to get the expected Chinese text for an English
    // one.
    QTranslator m_zh;
    Catalogue m_zhTs;
    // Set in initTestCase. cleanupTestCase returns early while m_page is still null, for example
    // after the test case was skipped or failed early.
    MainWindow *m_window = nullptr;
    ProducePage *m_page = nullptr;
};

// The environment, style sheet and font are set before MainWindow::instance() is first called, so
// the window is built with the empty bus and the same font metrics the program uses.
void TestTranslations::initTestCase()
{
    // An empty virtual bus: the main window looks for instruments there, never on this machine.
    QVERIFY(m_bus.isValid());
    qputenv("UVMETER_HIDBUS", m_bus.path().toLocal8Bit());
    qputenv("UVM_NONINTERACTIVE", "1");
    // The build keeps the compiled catalogues next to the programs, where the tests run.
    QVERIFY2(m_zh.load(QStringLiteral("kestrel_zh")), "kestrel_zh.qm is not in the test folder");
    QString error;
    // When the variable is unset the path becomes "/translations/kestrel_zh.ts", and readTs fails
    // with the file error.
    const QString source = qEnvironmentVariable("UVM_SOURCE_DIR");
    QVERIFY2(readTs(source + QStringLiteral("/translations/kestrel_zh.ts"), &m_zhTs, &error),
             qPrintable(error));
    // The program's look: its style sheet and font decide how much room the texts take.
    QVERIFY(Startup::applyStyleSheet(*qApp, QStringLiteral(":/qss/psblue.css")));
    Startup::applyFont(*qApp);
    m_window = MainWindow::instance();
    m_page = m_window->page();
    QVERIFY(m_page);
}

void TestTranslations::cleanupTestCase()
{
    // The main window is a static that outlives the application: the dialogs go while the
    // platform is still there.
    if (!m_page)
        return;
    // Only direct children that are top-level windows are deleted: dialogs parented to the page,
    // not the page's own embedded widgets.
    const QWidgetList children = m_page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (w->isWindow())
            delete w;
    m_window->hide();
}

// Both catalogues are checked against the same fresh extraction, one row each.
void TestTranslations::everySourceTextIsTranslated_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Chinese") << QStringLiteral("kestrel_zh.ts");
    QTest::newRow("English") << QStringLiteral("kestrel_en.ts");
}

// Extracts every translatable text of the sources afresh and looks each up in the catalogue:
// a text without a finished translation, or one whose translation lost a %n, fails.
void TestTranslations::everySourceTextIsTranslated()
{
    QFETCH(QString, file);
    const QString source = qEnvironmentVariable("UVM_SOURCE_DIR");
    QVERIFY(!source.isEmpty());
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString fresh = work.filePath(QStringLiteral("fresh.ts"));
    QProcess lupdate;
    // lupdate runs in the source tree over the listed directories and writes only to a temporary
    // file, so the catalogues in the tree stay untouched; merged channels put its errors into the
    // failure message.
    lupdate.setWorkingDirectory(source);
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(UVM_LUPDATE),
                  {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral("app"), QStringLiteral("workspace"),
                   QStringLiteral("curves"), QStringLiteral("report"), QStringLiteral("export"),
                   QStringLiteral("protocol"), QStringLiteral("link"), QStringLiteral("-ts"),
                   fresh});
    QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

    Catalogue extracted, catalogue;
    QString error;
    QVERIFY2(readTs(fresh, &extracted, &error), qPrintable(error));
    QVERIFY2(readTs(source + QStringLiteral("/translations/") + file, &catalogue, &error),
             qPrintable(error));
    // The sources have well over a hundred texts; far fewer means lupdate saw nothing.
    QVERIFY(extracted.size() > 100);

    QStringList faults;
    for (auto it = extracted.cbegin(); it != extracted.cend(); ++it) {
        const QString &key = it.key();
        // The key's middle section is the source text: for a key "Ctx\0Save %1\0" it is "Save %1".
        const QString source = key.section(QChar(0), 1, 1);
        const auto found = catalogue.constFind(key);
        // Checked in order: absent, then not finished (any type such as unfinished, or an empty
        // text), then mismatched markers.
        if (found == catalogue.cend())
            faults << QStringLiteral("missing: ") + readable(key);
        else if (!found->type.isEmpty() || found->translation.isEmpty())
            faults << QStringLiteral("not finished: ") + readable(key);
        else if (placeholders(found->translation) != placeholders(source))
            faults << QStringLiteral("placeholders differ: ") + readable(key);
    }
    // Hash order varies from run to run; sorting keeps the failure report stable.
    faults.sort();
    QVERIFY2(faults.isEmpty(),
             qPrintable(file + QStringLiteral(":\n") + faults.join(QLatin1Char('\n'))));
}

void TestTranslations::switchTo(bool chinese)
{
    auto *button =
        m_page->findChild<QPushButton *>(chinese ? QStringLiteral("pushButton_languageZh")
                                                 : QStringLiteral("pushButton_languageEn"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // The click sets the flag synchronously, before any event is delivered.
    QCOMPARE(m_page->chineseUi, chinese);
    // The toolkit posts the language change to every widget; the event loop delivers it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

MeasurementSnapshot TestTranslations::measurement() const
{
    MeasurementSnapshot snap = m_page->snapshot();
    // The index and unit are fixed so that the dialogs built from this snapshot do not depend on
    // the page's state; the same values are passed to the constructors in
    // dialogTextsAreAllTranslated.
    snap.uiIndex = 6;
    snap.unitId = 1;
    QByteArray band;
    for (quint32 v : {100u, 5000u, 12000u, 3000u})
        band.append(reinterpret_cast<const char *>(&v), sizeof v);
    snap.uvaSamples = band;
    snap.uvcSamples = band;
    QByteArray temperature;
    for (qint16 v : {qint16(250), qint16(310), qint16(-15)})
        temperature.append(reinterpret_cast<const char *>(&v), sizeof v);
    snap.temperatureSamples = temperature;
    return snap;
}

// When m_zh has a translation for an English text, the Chinese text must equal it. Otherwise both
// texts must be the same and hold no word. Texts whose object name is in skipped, and empty texts,
// are not checked.
void TestTranslations::compareLanguages(const QHash<QString, QString> &english,
                                        const QHash<QString, QString> &chinese, const char *context,
                                        const QStringList &skipped)
{
    // A word is a run of letters with at least one lowercase letter: "UVA" is not one, and after
    // tags are removed "J/m<sup>2</sup>" leaves "J/m2", whose only run "m" is below the 3-letter
    // limit checked below.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Equal counts mean that both builds produced the same set of widgets.
    QCOMPARE(chinese.keys().size(), english.keys().size());
    QStringList faults;
    int changed = 0;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (skipped.contains(it.key().section(QLatin1Char('/'), -1)) || it.value().isEmpty())
            continue;
        const QString zh = chinese.value(it.key());
        // QTranslator::translate returns an empty string when the catalogue has no entry for the
        // text.
        const QString expected = m_zh.translate(context, it.value().toUtf8().constData());
        if (!expected.isEmpty()) {
            if (zh != expected)
                faults << it.key() + QStringLiteral(": \"") + zh + QStringLiteral("\" is not \"") +
                              expected + QLatin1Char('"');
            // Adds 1 for each translated text that actually changed.
            changed += zh != it.value();
            continue;
        }
        QString plain = it.value();
        plain.remove(tag);
        bool hasWord = false;
        for (auto m = word.globalMatch(plain); m.hasNext();)
            hasWord |= m.next().capturedLength() >= 3;
        if (zh != it.value() || hasWord)
            faults << it.key() + QStringLiteral(": \"") + it.value() +
                          QStringLiteral("\" has no Chinese text (shows \"") + zh +
                          QStringLiteral("\")");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Requiring at least one change makes a tree that ignored the switch fail instead of passing
    // trivially.
    QVERIFY(changed > 0);
}

void TestTranslations::programStartsInChinese()
{
    // This relies on running first, before any slot has switched the language.
    QVERIFY(m_page->chineseUi);
    QTRY_COMPARE(m_page->findChild<QPushButton *>(QStringLiteral("pushButton_getData"))->text(),
                 QString::fromUtf8("获取数据"));
    QCOMPARE(m_page->findChild<QGroupBox *>(QStringLiteral("groupBox_triggerSetup"))->title(),
             QString::fromUtf8("触发设置"));
}

// Values on display, the units the configuration chose and the checked buttons survive a
// switch either way; every other text becomes the other language's.
void TestTranslations::pageSwitchesBothWaysKeepingValues()
{
    QHash<QString, QString> values;
    int n = 0;
    for (QLineEdit *field : m_page->findChildren<QLineEdit *>()) {
        if (field->objectName().isEmpty())
            continue;
        // Each named field gets a distinct text, "1.5", "2.5" and so on; unnamed fields are
        // skipped because they are found again by name.
        field->setText(QStringLiteral("%1.5").arg(++n));
        values.insert(field->objectName(), field->text());
    }
    // These labels hold values, so they are set by hand and excluded from the language comparison.
    const QStringList units = {QStringLiteral("label_UVEnergyUnit"),
                               QStringLiteral("label_maxUVPowerUnit"),
                               QStringLiteral("label_setup1TriggerPowerUnit"),
                               QStringLiteral("label_energyUnit"),
                               QStringLiteral("label_maxPowerUnit"),
                               QStringLiteral("label_setup2TriggerPowerUnit")};
    for (const QString &name : units) {
        auto *label = m_page->findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        // Rich text with a tag, which must come back unchanged after the switch.
        label->setText(QStringLiteral("J/m<sup>2</sup>"));
        values.insert(name, label->text());
    }
    auto *wm = m_page->findChild<QRadioButton *>(QStringLiteral("radioButton_Wm"));
    auto *uvc = m_page->findChild<QCheckBox *>(QStringLiteral("checkBox_measureBandUVC"));
    wm->setChecked(true);
    uvc->setChecked(true);

    const auto checkValues = [&] {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (auto *field = m_page->findChild<QLineEdit *>(it.key()))
                QCOMPARE(field->text(), it.value());
            else
                QCOMPARE(m_page->findChild<QLabel *>(it.key())->text(), it.value());
        }
        QVERIFY(wm->isChecked());
        QVERIFY(uvc->isChecked());
    };

    // The Chinese texts are taken first; after switching to English and back, the page must show
    // exactly the same texts again.
    const QHash<QString, QString> chinese = visibleTexts(m_page);
    switchTo(false);
    checkValues();
    const QHash<QString, QString> english = visibleTexts(m_page);
    QCOMPARE(english.value(QStringLiteral("widget_produce/groupBox_showCurve/pushButton_getData")),
             QStringLiteral("Get Data"));
    compareLanguages(english, chinese, "ProducePage", units);

    switchTo(true);
    checkValues();
    QCOMPARE(visibleTexts(m_page), chinese);
}

void TestTranslations::boxesFollowTheLanguage()
{
    // With the bus empty, each click of Get Data is expected to record one warning: the first in
    // English, the second in Chinese.
    MessageHelper::Recorder boxes;
    auto *getData = m_page->findChild<QPushButton *>(QStringLiteral("pushButton_getData"));
    switchTo(false);
    QTest::mouseClick(getData, Qt::LeftButton);
    switchTo(true);
    QTest::mouseClick(getData, Qt::LeftButton);
    QCOMPARE(boxes.messages().size(), 2);
    QCOMPARE(boxes.messages().at(0).title, QStringLiteral("warn"));
    QCOMPARE(boxes.messages().at(0).text, QStringLiteral("Please Connecting instrument!"));
    QCOMPARE(boxes.messages().at(1).title, QString::fromUtf8("警告"));
    QCOMPARE(boxes.messages().at(1).text, QString::fromUtf8("请连接仪器！"));
}

// A dialog takes the language of the moment it is built; one that is open during a switch
// keeps its texts, and a hidden one of the old language is not shown again.
void TestTranslations::dialogsOpenedAfterASwitchUseTheNewLanguage()
{
    const MeasurementSnapshot snap = measurement();
    // The lambda holds its own copy of the snapshot, so every dialog reads the same fixed data.
    const auto provider = [snap] { return snap; };

    switchTo(false);
    UVPowerCurvePage *english = CurveActions::showPowerCurve(m_page, provider);
    QCOMPARE(english->windowTitle(), QStringLiteral("UV Power Curve"));
    switchTo(true);
    QCOMPARE(english->windowTitle(), QStringLiteral("UV Power Curve"));
    english->hide();
    // Opened after the hidden English dialog, this must give a Chinese dialog rather than reuse
    // the English one.
    UVPowerCurvePage *chinese = CurveActions::showPowerCurve(m_page, provider);
    QCOMPARE(chinese->windowTitle(), QString::fromUtf8("紫外功率曲线"));
    chinese->hide();

    QStringList captions;
    const auto previous = ExportActions::setFileChooser(
        [&](QWidget *, const QString &caption, const QString &, const QString &filters, QString *) {
            captions << caption + QLatin1Char('|') + filters;
            return QString();
        });
    ExportActions::saveUVPowerCurve(m_page, snap);
    switchTo(false);
    ExportActions::saveUVPowerCurve(m_page, snap);
    // Restored before the comparison, so a failing QCOMPARE does not leave the stub in place for
    // later slots.
    ExportActions::setFileChooser(previous);
    QCOMPARE(
        captions,
        QStringList(
            {QString::fromUtf8("保存数据到 Excel|Excel 文件 (*.xls);;Excel 文件 (*.xlsx)"),
             QStringLiteral("Storing data to Excel|excel file (*.xls);;excel file (*.xlsx)")}));

    // Still in English from the switch at 491.
    ReportPage *report = ReportActions::showReport(m_page, provider);
    QVERIFY(report);
    QCOMPARE(report->windowTitle(), QStringLiteral("Report"));
    QVERIFY(report->document()->toPlainText().contains(QStringLiteral("UVAPower(Max)")));
    report->hide();
    switchTo(true);
    ReportPage *chineseReport = ReportActions::showReport(m_page, provider);
    QCOMPARE(chineseReport->windowTitle(), QString::fromUtf8("测试报告"));
    const QString text = chineseReport->document()->toPlainText();
    QVERIFY(text.contains(QString::fromUtf8("UVA 峰值功率")));
    QVERIFY(!text.contains(QStringLiteral("UVAPower(Max)")));
    chineseReport->hide();
}

// Each dialog built in English and again in Chinese: no text of it stays English.
void TestTranslations::dialogTextsAreAllTranslated()
{
    const MeasurementSnapshot snap = measurement();
    const auto provider = [snap] { return snap; };
    struct Built
    {
        // Index 0 holds the English build and index 1 the Chinese one, because the bool loop
        // variable is used as the index.
        QHash<QString, QString> texts[2];
    } power, temperature, report, information;
    for (bool chinese : {false, true}) {
        switchTo(chinese);
        auto *p = new UVPowerCurvePage(6, 1, m_page, Qt::WindowFlags(), provider);
        power.texts[chinese] = visibleTexts(p);
        auto *t = new TempCurvePage(m_page, Qt::WindowFlags(), provider);
        temperature.texts[chinese] = visibleTexts(t);
        auto *r = new ReportPage(6, 1, m_page, provider);
        report.texts[chinese] = visibleTexts(r);
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Informationbtn")),
                          Qt::LeftButton);
        // The information dialog is found under the report and goes with it when the report is
        // deleted below.
        auto *i = r->findChild<QDialog *>(QStringLiteral("InformationPage"));
        QVERIFY(i);
        information.texts[chinese] = visibleTexts(i);
        // The dialogs are deleted in each pass, so the next language's lookups cannot find the
        // previous build.
        for (QWidget *w :
             {static_cast<QWidget *>(p), static_cast<QWidget *>(t), static_cast<QWidget *>(r)})
            delete w;
    }
    compareLanguages(power.texts[0], power.texts[1], "UVPowerCurvePage");
    compareLanguages(temperature.texts[0], temperature.texts[1], "TempCurvePage");
    compareLanguages(report.texts[0], report.texts[1], "ReportPage");
    compareLanguages(information.texts[0], information.texts[1], "InformationPage");
}

// The main window at its initial size, each setup and data page of the profiles, in both
// languages: every label and button gets at least the room its text needs, and the Chinese
// page asks for no more room than the English one.
void TestTranslations::noTextIsClippedInEitherLanguage()
{
    auto *setup = m_page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget_setup"));
    auto *data = m_page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget_data"));
    QVERIFY(setup && data);
    // The current pages are saved and restored below, so later use of the page sees it as it was.
    const int setupIndex = setup->currentIndex();
    const int dataIndex = data->currentIndex();
    m_window->resize(1024, 582);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QSize needed[2];
    QStringList faults;
    for (bool chinese : {false, true}) {
        switchTo(chinese);
        for (int page = 0; page < 2; ++page) {
            setup->setCurrentIndex(page);
            data->setCurrentIndex(page);
            // Layouts are activated and events processed so that geometry is up to date before
            // sizes are read.
            m_window->layout()->activate();
            m_page->layout()->activate();
            QCoreApplication::processEvents();
            // expandedTo keeps the larger value of each dimension: (900, 500) and (950, 480) give
            // (950, 500).
            needed[chinese] = needed[chinese].expandedTo(m_window->minimumSizeHint());
            for (QWidget *w : m_page->findChildren<QWidget *>()) {
                // Widgets on hidden stack pages are not visible to the window and are skipped.
                if (!w->isVisibleTo(m_window) ||
                    !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)))
                    continue;
                // The full width the text asks for, and at least one line of it in height (the
                // style sheet keeps buttons lower than their padded hint, with room to spare).
                const QSize hint(w->minimumSizeHint().width(), w->fontMetrics().height());
                if (w->width() < hint.width() || w->height() < hint.height())
                    faults << QStringLiteral("%1 (%2): %3x%4 for %5x%6")
                                  .arg(w->objectName(), chinese ? QStringLiteral("Chinese")
                                                                : QStringLiteral("English"))
                                  .arg(w->width())
                                  .arg(w->height())
                                  .arg(hint.width())
                                  .arg(hint.height());
            }
        }
    }
    setup->setCurrentIndex(setupIndex);
    data->setCurrentIndex(dataIndex);
    m_window->hide();
    // The same widget can be short of room on both pages, so repeated lines are removed.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Chinese must need no more room than English in either dimension.
    QVERIFY2(needed[1].width() <= needed[0].width() && needed[1].height() <= needed[0].height(),
             qPrintable(QStringLiteral("Chinese needs %1x%2, English %3x%4")
                            .arg(needed[1].width())
                            .arg(needed[1].height())
                            .arg(needed[0].width())
                            .arg(needed[0].height())));
}

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
