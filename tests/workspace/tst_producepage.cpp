// The measurement page without downloads: its form, the connection start-up with the device
// table, the link indicator, the language buttons and change, and the configuration panel.
#include "pagefixture.h"
#include "workspacetests.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Drives the produce page through a PageFixture and a FakeInstrument, and checks the page's
// behaviour from the outside: the form tree and its first state, how connecting picks a profile
// from the device table and reads the instrument, the link indicator, language switching and
// retranslation, and the single-band setup1 and four-band setup2 configuration panels. Each test
// builds its own fixture and connects with a meter number, 2100 plus a profile in most tests. It
// then clicks or types and inspects widget texts, check states, the message boxes the fixture
// collects and the fake instrument's request log. The log is cleared between phases, so a check
// sees only the requests of the action under test.
const QString grey = QStringLiteral("background-color: rgb(200,200,200);");
// The exact style expected on a trigger widget that auto mode has enabled; grey is the style
// expected while it is disabled.
const QString white = QStringLiteral("background-color: rgb(255,255,255);");

// Marks every text of the page's context, so a test can see which texts were re-applied.
class MarkingTranslator : public QTranslator
{
public:
    // Answers only lookups in the ProducePage context, prefixing the source text with "T:" so a
    // retranslated text can be told apart from one the page set itself. A null string for any
    // other context lets Qt fall back to the next translator or to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "ProducePage") != 0)
            return QString();
        return QStringLiteral("T:") + QString::fromUtf8(sourceText);
    }
    // QCoreApplication::installTranslator sends no language-change event for a translator that
    // reports itself empty, and a QTranslator with nothing loaded is empty. Answering false here
    // is what makes installing this one retranslate the page.
    bool isEmpty() const override { return false; }
};

// One row of the expected form: the widget's object name, the class it must inherit, its source
// text and where it must sit.
struct FormEntry
{
    const char *name;
    const char *className;
    const char *text; // a label's or button's text, a group box's title; null: not checked
    // "ProducePage" means the page itself must be the direct parent. Any other name only has to be
    // some ancestor, as within checks.
    const char *container;
};

// Every widget of the form, its kind, its source text and the container it sits in.
const FormEntry formTree[] = {
    {"widget_produce", "QWidget", nullptr, "ProducePage"},
    {"label_linkStatus", "QLabel", "", "widget_produce"},
    {"widget_language", "QWidget", nullptr, "widget_produce"},
    {"pushButton_languageEn", "QPushButton", "English", "widget_language"},
    {"pushButton_languageZh", "QPushButton", "中文", "widget_language"},
    {"groupBox_deviceInformation", "QGroupBox", "Device Information", "widget_produce"},
    {"label_serialNo", "QLabel", "SN:", "groupBox_deviceInformation"},
    {"lineEdit_serialNo", "QLineEdit", "", "groupBox_deviceInformation"},
    {"label_deviceName", "QLabel", "Device Name:", "groupBox_deviceInformation"},
    {"lineEdit_deviceName", "QLineEdit", "", "groupBox_deviceInformation"},
    {"label_firmwareVersion", "QLabel", "Firmware Version:", "groupBox_deviceInformation"},
    {"lineEdit_firmwareVersion", "QLineEdit", "", "groupBox_deviceInformation"},
    {"stackedWidget_setup", "QStackedWidget", nullptr, "widget_produce"},
    {"page_setup1", "QWidget", nullptr, "stackedWidget_setup"},
    {"groupBox_setup1", "QGroupBox", "Setup", "page_setup1"},
    {"groupBox_triggerMode", "QGroupBox", "Trigger mode", "groupBox_setup1"},
    {"radioButton_manual", "QRadioButton", "Manual", "groupBox_triggerMode"},
    {"radioButton_auto", "QRadioButton", "Auto", "groupBox_triggerMode"},
    {"groupBox_triggerPower", "QGroupBox", "Trigger Power", "groupBox_setup1"},
    {"lineEdit_setup1TriggerPower", "QLineEdit", "1.0", "groupBox_triggerPower"},
    {"label_setup1TriggerPowerUnit", "QLabel", "mW/cm²", "groupBox_triggerPower"},
    {"groupBox_smooth", "QGroupBox", "Smooth", "groupBox_setup1"},
    {"radioButton_off", "QRadioButton", "OFF", "groupBox_smooth"},
    {"radioButton_50ZH", "QRadioButton", "50Hz", "groupBox_smooth"},
    {"radioButton_60ZH", "QRadioButton", "60Hz", "groupBox_smooth"},
    {"pushButton_writeConfigure", "QPushButton", "Setup", "groupBox_setup1"},
    {"pushButton_readConfigure", "QPushButton", "Read", "groupBox_setup1"},
    {"page_setup2", "QWidget", nullptr, "stackedWidget_setup"},
    {"groupBox_setup2", "QGroupBox", "Setup", "page_setup2"},
    {"groupBox_generalSetup", "QGroupBox", "General Setup", "groupBox_setup2"},
    {"label_language", "QLabel", "Language:", "groupBox_generalSetup"},
    {"radioButton_chinese", "QRadioButton", "Chinese", "groupBox_generalSetup"},
    {"radioButton_english", "QRadioButton", "English", "groupBox_generalSetup"},
    {"label_measureBand", "QLabel", "Measure Band:", "groupBox_generalSetup"},
    {"checkBox_measureBandUVA", "QCheckBox", "UVA", "groupBox_generalSetup"},
    {"checkBox_measureBandUVB", "QCheckBox", "UVB", "groupBox_generalSetup"},
    {"checkBox_measureBandUVC", "QCheckBox", "UVC", "groupBox_generalSetup"},
    {"checkBox_measureBandUVV", "QCheckBox", "UVV", "groupBox_generalSetup"},
    {"label_smooth", "QLabel", "Smooth:", "groupBox_generalSetup"},
    {"radioButton_smoothOff", "QRadioButton", "OFF", "groupBox_generalSetup"},
    {"radioButton_smooth50", "QRadioButton", "50Hz", "groupBox_generalSetup"},
    {"radioButton_smooth60", "QRadioButton", "60Hz", "groupBox_generalSetup"},
    {"label_standardSelection", "QLabel", "Standard Selection:", "groupBox_generalSetup"},
    {"radioButton_enterprise", "QRadioButton", "BW-STD(Enterprise)", "groupBox_generalSetup"},
    {"radioButton_national", "QRadioButton", "JJG 879-2015(National)", "groupBox_generalSetup"},
    {"label_unit", "QLabel", "Unit:", "groupBox_generalSetup"},
    {"radioButton_uWcm", "QRadioButton", "μW/cm²", "groupBox_generalSetup"},
    {"radioButton_mWcm", "QRadioButton", "mW/cm²", "groupBox_generalSetup"},
    {"radioButton_Wm", "QRadioButton", "W/m²", "groupBox_generalSetup"},
    {"groupBox_triggerSetup", "QGroupBox", "Trigger Setup", "groupBox_setup2"},
    {"label_triggerMode", "QLabel", "Trigger Mode:", "groupBox_triggerSetup"},
    {"radioButton_triggerModeManual", "QRadioButton", "Manual", "groupBox_triggerSetup"},
    {"radioButton_triggerModeAuto", "QRadioButton", "Auto", "groupBox_triggerSetup"},
    {"label_triggerBand", "QLabel", "Trigger Band:", "groupBox_triggerSetup"},
    {"radioButton_UVA", "QRadioButton", "UVA", "groupBox_triggerSetup"},
    {"radioButton_UVB", "QRadioButton", "UVB", "groupBox_triggerSetup"},
    {"radioButton_UVC", "QRadioButton", "UVC", "groupBox_triggerSetup"},
    {"radioButton_UVV", "QRadioButton", "UVV", "groupBox_triggerSetup"},
    {"label_setup2TriggerPower", "QLabel", "Trigger Power:", "groupBox_triggerSetup"},
    {"lineEdit_setup2TriggerPower", "QLineEdit", "0.5", "groupBox_triggerSetup"},
    {"label_setup2TriggerPowerUnit", "QLabel", "mW/cm²", "groupBox_triggerSetup"},
    {"pushButton_read", "QPushButton", "Read", "groupBox_setup2"},
    {"pushButton_setup", "QPushButton", "Setup", "groupBox_setup2"},
    {"stackedWidget_data", "QStackedWidget", nullptr, "widget_produce"},
    {"page_data1", "QWidget", nullptr, "stackedWidget_data"},
    {"groupBox_data1", "QGroupBox", "Data", "page_data1"},
    {"label_UVEnergy", "QLabel", "UV Energy:", "groupBox_data1"},
    {"lineEdit_UVEnergy", "QLineEdit", "", "groupBox_data1"},
    {"label_UVEnergyUnit", "QLabel", "mJ/cm²", "groupBox_data1"},
    {"label_maxUVPower", "QLabel", "Max UV Power:", "groupBox_data1"},
    {"lineEdit_maxUVPower", "QLineEdit", "", "groupBox_data1"},
    {"label_maxUVPowerUnit", "QLabel", "mW/cm²", "groupBox_data1"},
    {"label_data1MaxTemperature", "QLabel", "Max Temperature:", "groupBox_data1"},
    {"lineEdit_data1MaxTemperature", "QLineEdit", "", "groupBox_data1"},
    {"label_data1MaxTemperatureUnit", "QLabel", "℃", "groupBox_data1"},
    {"label_data1Time", "QLabel", "Time:", "groupBox_data1"},
    {"lineEdit_data1Time", "QLineEdit", "", "groupBox_data1"},
    {"label_data1TimeUnit", "QLabel", "S", "groupBox_data1"},
    {"page_data2", "QWidget", nullptr, "stackedWidget_data"},
    {"groupBox_data2", "QGroupBox", "Data", "page_data2"},
    {"label_energy", "QLabel", "Energy ", "groupBox_data2"},
    {"label_energyUnit", "QLabel", "(mJ/cm²)", "groupBox_data2"},
    {"label_maxPower", "QLabel", "Max Power ", "groupBox_data2"},
    {"label_maxPowerUnit", "QLabel", "(mW/cm²)", "groupBox_data2"},
    {"label_UVA", "QLabel", "UVA", "groupBox_data2"},
    {"lineEdit_UVAEnergy", "QLineEdit", "", "groupBox_data2"},
    {"lineEdit_UVAMaxPower", "QLineEdit", "", "groupBox_data2"},
    {"label_UVB", "QLabel", "UVB", "groupBox_data2"},
    {"lineEdit_UVBEnergy", "QLineEdit", "", "groupBox_data2"},
    {"lineEdit_UVBMaxPower", "QLineEdit", "", "groupBox_data2"},
    {"label_UVC", "QLabel", "UVC", "groupBox_data2"},
    {"lineEdit_UVCEnergy", "QLineEdit", "", "groupBox_data2"},
    {"lineEdit_UVCMaxPower", "QLineEdit", "", "groupBox_data2"},
    {"label_UVV", "QLabel", "UVV", "groupBox_data2"},
    {"lineEdit_UVVEnergy", "QLineEdit", "", "groupBox_data2"},
    {"lineEdit_UVVMaxPower", "QLineEdit", "", "groupBox_data2"},
    {"label_data2MaxTemperature", "QLabel", "Max Temperature:", "groupBox_data2"},
    {"lineEdit_data2MaxTemperature", "QLineEdit", "", "groupBox_data2"},
    {"label_data2MaxTemperatureUnit", "QLabel", "℃", "groupBox_data2"},
    {"label_data2Time", "QLabel", "Time:", "groupBox_data2"},
    {"lineEdit_data2Time", "QLineEdit", "", "groupBox_data2"},
    {"label_data2TimeUnit", "QLabel", "S", "groupBox_data2"},
    {"groupBox_showCurve", "QGroupBox", "", "widget_produce"},
    {"pushButton_getData", "QPushButton", "Get Data", "groupBox_showCurve"},
    {"pushButton_UVPowerCurve", "QPushButton", "UV Power Curve", "groupBox_showCurve"},
    {"pushButton_temperatureCurve", "QPushButton", "Temperature Curve", "groupBox_showCurve"},
    {"pushButton_printReport", "QPushButton", "Report", "groupBox_showCurve"},
    {"pushButton_saveUVPower", "QPushButton", "Save UV Power", "groupBox_showCurve"},
    {"pushButton_saveTemperature", "QPushButton", "Save Temperature", "groupBox_showCurve"},
    {"widget_progress", "QWidget", nullptr, "groupBox_showCurve"},
    {"label_readTime", "QLabel", "", "widget_progress"},
    {"progressBar", "QProgressBar", nullptr, "widget_progress"},
    {"label_companyInfo", "QLabel", nullptr, "ProducePage"},
    {"label_companyWet", "QLabel", nullptr, "ProducePage"},
};

// Walks the parent chain upward, starting at the widget's parent, so the widget's own name never
// counts. A container two or more levels up matches just as the direct parent does, and reaching a
// widget with no parent gives false.
bool within(const QWidget *widget, const char *containerName)
{
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == QLatin1String(containerName))
            return true;
    return false;
}

} // namespace

// QtTest runs each private slot below as one test function. A slot whose name ends in _data fills
// the rows for the test of the same name without that suffix, which reads them with QFETCH or
// compares against them with QTEST.
class TestProducePage : public QObject
{
    Q_OBJECT
private slots:
    void formTreeNamesTextsAndContainers();
    void formFixedPropertiesAndInitialState();
    void startUpAppliesEveryProfile_data();
    void startUpAppliesEveryProfile();
    void startUpFailures_data();
    void startUpFailures();
    void emptyTableKeepsThePreviousProfile();
    void brandingFollowsTheTable();
    void linkSignClearsFieldsAndRecord();
    void languageButtons();
    void languageChangeKeepsValuesAndUnits();
    void guardsRunInTheirOrder();
    void singleBandReadAndDefaults();
    void singleBandTriggerPowerAndWrite_data();
    void singleBandTriggerPowerAndWrite();
    void fourBandReadAppliesTheBlock();
    void fourBandDefaultsAndReadFailures();
    void fourBandTriggerPowerAndWrite_data();
    void fourBandTriggerPowerAndWrite();
    void fourBandWriteFailures();
    void unitClicksConvertTheTriggerPower();
    void triggerBandFollowsMeasuredBands();
    void lastMeasureBandStaysChecked();
    void readOfSingleBandMaskRefusesToEmptyTheOldOne();
    void triggerModeClicks();
};

// Checks every formTree row: a widget with that name exists, inherits the listed class, sits in
// its container and, where a text is listed, shows exactly that source text. Afterwards it checks
// which blocks the named layouts hold.
void TestProducePage::formTreeNamesTextsAndContainers()
{
    PageFixture f;
    QCOMPARE(f.page->objectName(), QStringLiteral("ProducePage"));
    for (const FormEntry &entry : formTree) {
        const QWidget *widget = f.w(entry.name);
        // If no widget has the name the test stops here, because the lines below dereference the
        // pointer.
        QVERIFY2(widget, entry.name);
        QVERIFY2(widget->inherits(entry.className), entry.name);
        // Top-level entries need the page as their direct parent. within would also accept the
        // page as a distant ancestor.
        if (qstrcmp(entry.container, "ProducePage") == 0)
            QVERIFY2(widget->parentWidget() == f.page.get(), entry.name);
        else
            QVERIFY2(within(widget, entry.container), entry.name);
        if (!entry.text)
            continue;
        const QString expected = QString::fromUtf8(entry.text);
        // Group boxes are compared by their title; every other kind goes through the fixture's
        // text helper.
        if (auto *box = qobject_cast<const QGroupBox *>(widget))
            QCOMPARE(box->title(), expected);
        else
            QCOMPARE(f.text(entry.name), expected);
    }
    // The named layouts hold their blocks.
    auto *top = f.page->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_producePage"));
    QVERIFY(top);
    // Item order in the page's vertical layout: the form first, then the two branding labels.
    QCOMPARE(top->itemAt(0)->widget(), f.w("widget_produce"));
    QCOMPARE(top->itemAt(1)->widget(), f.w("label_companyInfo"));
    QCOMPARE(top->itemAt(2)->widget(), f.w("label_companyWet"));
    auto *grid = f.page->findChild<QGridLayout *>(QStringLiteral("gridLayout_produce"));
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(10, 10, 10, 10));
    // An empty cell yields null, so a wrong position fails the comparison instead of crashing.
    const auto cell = [grid](int row, int column) {
        QLayoutItem *item = grid->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    };
    // Expected grid positions: the link indicator and the language buttons share row 0, device
    // information sits at row 1 column 0, the setup stack at row 2 column 1, and the data stack
    // and curve box share row 3.
    QCOMPARE(cell(0, 0), f.w("label_linkStatus"));
    QCOMPARE(cell(0, 1), f.w("widget_language"));
    QCOMPARE(cell(1, 0), f.w("groupBox_deviceInformation"));
    QCOMPARE(cell(2, 1), f.w("stackedWidget_setup"));
    QCOMPARE(cell(3, 0), f.w("stackedWidget_data"));
    QCOMPARE(cell(3, 1), f.w("groupBox_showCurve"));
    // Only the presence of these inner grids is checked, not what they hold.
    for (const char *layout :
         {"gridLayout_language", "gridLayout_deviceInformation", "gridLayout_setup1",
          "gridLayout_setup2", "gridLayout_data1", "gridLayout_data2", "gridLayout_showCurve"})
        QVERIFY2(f.page->findChild<QGridLayout *>(QLatin1String(layout)), layout);
}

// Pins the properties the form sets at construction and the page's state before any connection:
// size, read-only fields, focus, alignment, hidden widgets, default choices, disabled trigger
// widgets and the button groups.
void TestProducePage::formFixedPropertiesAndInitialState()
{
    PageFixture f;
    QCOMPARE(f.page->size(), QSize(917, 693));
    QCOMPARE(f.w<QStackedWidget>("stackedWidget_setup")->currentWidget(), f.w("page_setup1"));
    QCOMPARE(f.w<QStackedWidget>("stackedWidget_data")->currentWidget(), f.w("page_data1"));
    // The display fields of device information and of data page 1 must be read-only.
    for (const char *name : {"lineEdit_serialNo", "lineEdit_deviceName", "lineEdit_firmwareVersion",
                             "lineEdit_UVEnergy", "lineEdit_maxUVPower",
                             "lineEdit_data1MaxTemperature", "lineEdit_data1Time"})
        QVERIFY2(f.w<QLineEdit>(name)->isReadOnly(), name);
    // Of data page 2 only UVA's energy field is checked, and it must stay editable.
    QVERIFY(!f.w<QLineEdit>("lineEdit_UVAEnergy")->isReadOnly());
    QCOMPARE(f.w("groupBox_showCurve")->maximumHeight(), 172);
    QCOMPARE(f.w("groupBox_showCurve")->minimumHeight(), 172);
    // The header labels of data page 2 are capped at 30 pixels high.
    for (const char *name :
         {"label_energy", "label_energyUnit", "label_maxPower", "label_maxPowerUnit"})
        QCOMPARE(f.w(name)->maximumHeight(), 30);
    // Neither language button takes keyboard focus.
    QCOMPARE(f.w("pushButton_languageEn")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.w("pushButton_languageZh")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.w<QLineEdit>("lineEdit_setup1TriggerPower")->alignment(), Qt::AlignCenter);
    QCOMPARE(f.w<QLabel>("label_readTime")->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(f.w<QProgressBar>("progressBar")->value(), 0);
    QVERIFY(f.w<QLabel>("label_linkStatus")->pixmap().isNull());

    // Hidden before any connection: the device name row, the read-time label, the progress bar and
    // both branding labels.
    for (const char *name : {"label_deviceName", "lineEdit_deviceName", "label_readTime",
                             "progressBar", "label_companyInfo", "label_companyWet"})
        QVERIFY2(f.hidden(name), name);
    // Default choices: manual trigger and 50 Hz on setup1. On setup2: Chinese, all four bands, 50
    // Hz, the enterprise standard, mW/cm², auto trigger and UVA as trigger band.
    for (const char *name :
         {"radioButton_manual", "radioButton_50ZH", "radioButton_chinese",
          "checkBox_measureBandUVA", "checkBox_measureBandUVB", "checkBox_measureBandUVC",
          "checkBox_measureBandUVV", "radioButton_smooth50", "radioButton_enterprise",
          "radioButton_mWcm", "radioButton_triggerModeAuto", "radioButton_UVA"})
        QVERIFY2(f.checked(name), name);
    // Both trigger power fields and all four trigger band buttons start disabled and grey. This
    // includes setup2's, although its auto button is checked.
    for (const char *name :
         {"lineEdit_setup1TriggerPower", "lineEdit_setup2TriggerPower", "radioButton_UVA",
          "radioButton_UVB", "radioButton_UVC", "radioButton_UVV"}) {
        QVERIFY2(!f.w(name)->isEnabled(), name);
        QCOMPARE(f.w(name)->styleSheet(), grey);
    }
    // Eight exclusive groups with the documented ids.
    const QList<QButtonGroup *> groups = f.page->findChildren<QButtonGroup *>();
    // findChildren searches recursively, so exactly eight QButtonGroup objects may exist anywhere
    // under the page.
    QCOMPARE(groups.size(), 8);
    for (QButtonGroup *group : groups)
        QVERIFY(group->exclusive());
    // W/m² has id 2 in the unit group. With mW/cm² checked by default, unitId() is 1.
    QCOMPARE(f.w<QRadioButton>("radioButton_Wm")->group()->id(f.w<QRadioButton>("radioButton_Wm")),
             2);
    // The setup1 smooth group reports id 1 while 50 Hz is its checked button, so 50 Hz carries id
    // 1 there.
    QCOMPARE(f.w<QRadioButton>("radioButton_60ZH")->group()->checkedId(), 1);
    QCOMPARE(f.page->unitId(), 1);
    // Initial page state: profile 0, brand flag 1, temperature shown, oneDecimal off and
    // isGettingData false.
    QCOMPARE(f.page->uiIndex, 0);
    QCOMPARE(f.page->brandFlag, 1);
    QVERIFY(f.page->temperatureShown);
    QVERIFY(!f.page->oneDecimal);
    QVERIFY(!f.page->isGettingData());
    // The slots are connected by name: a click reaches its handler.
    f.click("radioButton_auto");
    QVERIFY(f.w("lineEdit_setup1TriggerPower")->isEnabled());
}

// One row for each profile from 0 to 6, plus an unknown 7. Each row gives the setup and data pages
// shown, whether temperature widgets show, which setup2 rows hide, how firmware 105 is formatted
// and which configuration reads follow start-up.
void TestProducePage::startUpAppliesEveryProfile_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("setupPage");
    QTest::addColumn<QString>("dataPage");
    QTest::addColumn<bool>("temperature");
    // measure band, standard selection, unit, trigger band rows hidden ("-": untouched, shown)
    QTest::addColumn<QString>("hiddenRows");
    QTest::addColumn<QString>("firmware");
    // Reads other than the key and version requests; every row strips those two before comparing.
    QTest::addColumn<QStringList>("reads");

    // Profiles 0 to 3 read the single-band block, and profiles 4 to 6 read the four-band block and
    // then the language.
    const QStringList single{QStringLiteral("read single config")};
    const QStringList four{QStringLiteral("read four config"), QStringLiteral("read language")};
    QTest::newRow("0") << 0 << "page_setup1"
                       << "page_data1" << true << "-"
                       << "10.5" << single;
    QTest::newRow("1") << 1 << "page_setup1"
                       << "page_data1" << true << "-"
                       << "10.5" << single;
    // Profiles 2 and 3 hide the temperature widgets; 0 and 1 keep them.
    QTest::newRow("2") << 2 << "page_setup1"
                       << "page_data1" << false << "-"
                       << "10.5" << single;
    QTest::newRow("3") << 3 << "page_setup1"
                       << "page_data1" << false << "-"
                       << "10.5" << single;
    // Profile 4 hides all four setup2 rows. Profile 5 keeps only the standard selection row, and
    // profile 6 keeps them all and switches to data page 2.
    QTest::newRow("4") << 4 << "page_setup2"
                       << "page_data1" << true << "1111"
                       << "1.05" << four;
    QTest::newRow("5") << 5 << "page_setup2"
                       << "page_data1" << true << "1011"
                       << "1.05" << four;
    QTest::newRow("6") << 6 << "page_setup2"
                       << "page_data2" << true << "0000"
                       << "1.05" << four;
    // An unknown profile still sets uiIndex to 7, but it shows setup1, leaves the firmware field
    // empty and reads no configuration.
    QTest::newRow("7 unknown") << 7 << "page_setup1"
                               << "page_data1" << true << "-"
                               << "" << QStringList();
}

// Connects with meter number 2100 plus the row's profile and a firmware value of 105, then
// compares every visible effect of start-up with the row.
void TestProducePage::startUpAppliesEveryProfile()
{
    QFETCH(int, profile);
    QFETCH(QString, hiddenRows);
    PageFixture f;
    f.instrument.firmware = 105;
    f.connect(2100 + profile, false);

    // A successful start-up raises no message box for any row, the unknown profile included.
    QCOMPARE(f.boxes.texts(), QStringList());
    QCOMPARE(f.page->uiIndex, profile);
    QCOMPARE(f.text("lineEdit_serialNo"), QStringLiteral("12345"));
    // The expected device name is Model- followed by the profile, for example Model-6 for row 6,
    // so it changes with the connected entry.
    QCOMPARE(f.text("lineEdit_deviceName"), QStringLiteral("Model-%1").arg(profile));
    QTEST(f.w<QStackedWidget>("stackedWidget_setup")->currentWidget()->objectName(), "setupPage");
    QTEST(f.w<QStackedWidget>("stackedWidget_data")->currentWidget()->objectName(), "dataPage");
    QTEST(f.page->temperatureShown, "temperature");
    // Every temperature widget on both data pages must follow temperatureShown.
    for (const char *name : {"label_data1MaxTemperature", "lineEdit_data1MaxTemperature",
                             "label_data1MaxTemperatureUnit", "pushButton_temperatureCurve",
                             "pushButton_saveTemperature", "label_data2MaxTemperature",
                             "lineEdit_data2MaxTemperature", "label_data2MaxTemperatureUnit"})
        QCOMPARE(f.hidden(name), !f.page->temperatureShown);
    // The label and one button of each setup2 row, in the order of the hiddenRows characters.
    const char *const rows[4][2] = {{"label_measureBand", "checkBox_measureBandUVB"},
                                    {"label_standardSelection", "radioButton_national"},
                                    {"label_unit", "radioButton_Wm"},
                                    {"label_triggerBand", "radioButton_UVA"}};
    for (int row = 0; row < 4; ++row) {
        // A '1' at a row's position hides both of its widgets; "-" means no row was hidden. With
        // "1011", row 1, the standard selection row, stays visible.
        const bool expectHidden =
            hiddenRows != QLatin1String("-") && hiddenRows.at(row) == QLatin1Char('1');
        QCOMPARE(f.hidden(rows[row][0]), expectHidden);
        QCOMPARE(f.hidden(rows[row][1]), expectHidden);
    }
    // Firmware 105 appears as 10.5 on single-band profiles and as 1.05 on four-band profiles.
    QTEST(f.text("lineEdit_firmwareVersion"), "firmware");
    // Key and version requests are removed so the row lists configuration reads only. The version
    // request is then checked separately for every row, the unknown profile included.
    QStringList reads = f.instrument.requests();
    reads.removeAll(QStringLiteral("key"));
    reads.removeAll(QStringLiteral("version"));
    QTEST(reads, "reads");
    QVERIFY(f.instrument.requests().contains(QStringLiteral("version")));
}

// Rows for the failure branches of start-up: a meter number absent from the device table, and key
// or device information replies that fail or come back as errors.
void TestProducePage::startUpFailures_data()
{
    QTest::addColumn<quint32>("meter");
    QTest::addColumn<int>("key");    // FakeInstrument::Reply
    QTest::addColumn<int>("device"); // FakeInstrument::Reply
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("requests");

    using R = FakeInstrument::Reply;
    // Meter 77 matches no table entry. The result is an error box, only the key request and
    // profile 0 kept, while the serial field still shows 12345.
    QTest::newRow("meter number not in table")
        << 77u << int(R::Normal) << int(R::Normal) << "Error|Read MeterNo Fail!"
        << "12345" << QStringList{"key"};
    // An error reply to the key request is not reported. Start-up asks for device information
    // instead and goes on to profile 6 and its four-band reads.
    QTest::newRow("key information error reply falls back")
        << 2106u << int(R::ErrorReply) << int(R::Normal) << ""
        << "12345" << QStringList{"key", "device", "version", "read four config", "read language"};
    // No reply to the key request gives a warning and stops there, leaving the serial field empty.
    QTest::newRow("key information fails")
        << 2106u << int(R::NoReply) << int(R::Normal) << "Warn|Read key infomation fail!"
        << "" << QStringList{"key"};
    // An error reply to the key request, followed by no reply to device information, ends with an
    // error box after two requests.
    QTest::newRow("device information fails too") << 2106u << int(R::ErrorReply) << int(R::NoReply)
                                                  << "Error|Failed to read device information!"
                                                  << "" << QStringList{"key", "device"};
}

void TestProducePage::startUpFailures()
{
    QFETCH(quint32, meter);
    QFETCH(int, key);
    QFETCH(int, device);
    PageFixture f;
    f.instrument.keyInformation = FakeInstrument::Reply(key);
    f.instrument.deviceInformation = FakeInstrument::Reply(device);
    f.connect(meter, false);
    // Joins each collected box as title|text, so a row can name both in one string and expect at
    // most one box.
    QStringList boxes;
    for (const MessageHelper::Message &m : f.boxes.messages())
        boxes.append(m.title + QLatin1Char('|') + m.text);
    QFETCH(QString, box);
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QTEST(f.text("lineEdit_serialNo"), "serial");
    QTEST(f.instrument.requests(), "requests");
    // Every row without a box reaches profile 6 from meter 2106; every failing row stays at
    // profile 0.
    if (box.isEmpty())
        QCOMPARE(f.page->uiIndex, 6);
    else
        QCOMPARE(f.page->uiIndex, 0);
}

// A device table that lists nothing leaves the profile as it was and raises no box. Start-up still
// reads the single-band block and shows the firmware.
void TestProducePage::emptyTableKeepsThePreviousProfile()
{
    PageFixture f(QByteArray("; nothing listed\n"));
    f.connect(2106, false);
    QVERIFY(f.boxes.texts().isEmpty());
    QCOMPARE(f.page->uiIndex, 0);
    // The firmware is formatted as for a single-band profile, since profile 0 stays.
    QCOMPARE(f.text("lineEdit_firmwareVersion"), QStringLiteral("10.5"));
    QVERIFY(f.instrument.requests().contains(QStringLiteral("read single config")));
    // The link closed before start-up: nothing is asked.
    f.instrument.clearLog();
    f.instrument.setOpen(false);
    // Called directly on a closed link, start-up must send nothing and show nothing.
    f.page->connectionStartUp();
    QVERIFY(f.instrument.requests().isEmpty());
    QVERIFY(f.boxes.texts().isEmpty());
}

// Four table entries, all on profile 0, differ only in IsBrightwell. As the connection order below
// traces, 0 shows both branding labels, 1 hides them, 2 shows them and 3 leaves them as they were.
void TestProducePage::brandingFollowsTheTable()
{
    PageFixture f("[Device1]\nMeterNo=1\nUIIndex=0\nIsBrightwell=0\n"
                  "[Device2]\nMeterNo=2\nUIIndex=0\nIsBrightwell=1\n"
                  "[Device3]\nMeterNo=3\nUIIndex=0\nIsBrightwell=2\n"
                  "[Device4]\nMeterNo=4\nUIIndex=0\nIsBrightwell=3\n");
    const auto shown = [&f] {
        return !f.hidden("label_companyInfo") && !f.hidden("label_companyWet");
    };
    f.connect(4, false);
    QVERIFY(!shown()); // 3 leaves them as constructed: hidden
    // Entry 1 (IsBrightwell 0) shows the labels, and entry 4 connected after it keeps them shown.
    f.connect(1, false);
    QVERIFY(shown());
    f.connect(4, false);
    QVERIFY(shown());
    // Entry 2 (IsBrightwell 1) hides them. Entry 3 (IsBrightwell 2) shows them again and leaves
    // brandFlag at 2.
    f.connect(2, false);
    QVERIFY(!shown());
    f.connect(3, false);
    QVERIFY(shown());
    QCOMPARE(f.page->brandFlag, 2);
}

// Fills every line edit and stores a record. Going online must only set the indicator; going
// offline must also clear fields and records, but keep the profile, the pages and the choices.
void TestProducePage::linkSignClearsFieldsAndRecord()
{
    PageFixture f;
    f.connect(2106, false);
    const QList<QLineEdit *> fields = f.page->findChildren<QLineEdit *>();
    for (QLineEdit *field : fields)
        field->setText(QStringLiteral("x"));
    // Stores bytes so that there is a record for the offline step to clear; afterwards
    // GetPowerData and the snapshot's samples must be empty.
    f.page->SaveData(QByteArray("abc"));
    f.page->setLinkSign(true);
    // Going online sets an indicator image and leaves field contents alone.
    QVERIFY(!f.w<QLabel>("label_linkStatus")->pixmap().isNull());
    QCOMPARE(f.text("lineEdit_UVAEnergy"), QStringLiteral("x"));
    // A choice made while online, to show that going offline keeps it.
    f.click("radioButton_national");
    f.page->setLinkSign(false);
    // Going offline still leaves an image on the indicator rather than clearing it.
    QVERIFY(!f.w<QLabel>("label_linkStatus")->pixmap().isNull());
    // Every QLineEdit under the page must end empty, whichever page of a stack it sits on.
    for (QLineEdit *field : fields)
        QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
    QVERIFY(f.page->GetPowerData().isEmpty());
    QVERIFY(f.page->snapshot().powerSamples.isEmpty());
    // The profile, pages and choices stay.
    QCOMPARE(f.page->uiIndex, 6);
    QCOMPARE(f.w<QStackedWidget>("stackedWidget_data")->currentWidget(), f.w("page_data2"));
    QVERIFY(f.checked("radioButton_national"));
}

// The language buttons hand the choice to the installed switcher. chineseUi follows the button
// only when the switcher reports success, and a failure shows no box.
void TestProducePage::languageButtons()
{
    PageFixture f;
    QList<bool> asked;
    bool succeed = true;
    // Records each request and answers with the current value of succeed, which the test flips
    // between clicks.
    f.page->setLanguageSwitcher([&](bool chinese) {
        asked.append(chinese);
        return succeed;
    });
    f.click("pushButton_languageZh");
    QVERIFY(f.page->chineseUi);
    f.click("pushButton_languageEn");
    QVERIFY(!f.page->chineseUi);
    // From here on the switcher fails, so the Chinese click is still asked for but chineseUi stays
    // false.
    succeed = false;
    f.click("pushButton_languageZh");
    QVERIFY(!f.page->chineseUi);
    QCOMPARE(asked, (QList<bool>{true, false, true}));
    QVERIFY(f.boxes.texts().isEmpty());
}

// Retranslation must re-apply every source text of the form, but leave values, unit labels and the
// chosen unit as they are.
void TestProducePage::languageChangeKeepsValuesAndUnits()
{
    PageFixture f;
    // Widgets whose text holds data or a unit, which a language change must not overwrite. Each
    // gets a distinct value, so a swap between two of them would show.
    const char *const kept[] = {"lineEdit_deviceName",          "lineEdit_serialNo",
                                "lineEdit_firmwareVersion",     "lineEdit_UVEnergy",
                                "label_UVEnergyUnit",           "lineEdit_maxUVPower",
                                "label_maxUVPowerUnit",         "lineEdit_data1MaxTemperature",
                                "lineEdit_data1Time",           "lineEdit_setup1TriggerPower",
                                "label_setup1TriggerPowerUnit", "label_energyUnit",
                                "label_maxPowerUnit",           "lineEdit_UVAEnergy",
                                "lineEdit_UVAMaxPower",         "lineEdit_UVBEnergy",
                                "lineEdit_UVBMaxPower",         "lineEdit_UVCEnergy",
                                "lineEdit_UVCMaxPower",         "lineEdit_UVVEnergy",
                                "lineEdit_UVVMaxPower",         "lineEdit_data2MaxTemperature",
                                "lineEdit_data2Time",           "lineEdit_setup2TriggerPower",
                                "label_setup2TriggerPowerUnit"};
    // A non-default unit chosen before the language change and checked again after it.
    f.click("radioButton_Wm");
    int n = 0;
    for (const char *name : kept) {
        const QString value = QStringLiteral("value %1").arg(n++);
        // The kept list mixes line edits and labels; a null from f.w<QLineEdit> sends the name to
        // the label branch.
        if (auto *edit = f.w<QLineEdit>(name))
            edit->setText(value);
        else
            f.w<QLabel>(name)->setText(value);
    }
    MarkingTranslator translator;
    // Installing the translator makes QApplication pass a language change on to the top-level
    // widgets as posted events, so the check below waits with QTRY_COMPARE.
    QCoreApplication::installTranslator(&translator);
    QTRY_COMPARE(f.text("pushButton_getData"), QStringLiteral("T:Get Data"));

    n = 0;
    for (const char *name : kept)
        QCOMPARE(f.text(name), QStringLiteral("value %1").arg(n++));
    // Every other form text with a non-empty source must now carry the translator's mark, group
    // box titles included.
    for (const FormEntry &entry : formTree) {
        if (!entry.text || !*entry.text)
            continue;
        bool isKept = false;
        for (const char *name : kept)
            isKept = isKept || qstrcmp(name, entry.name) == 0;
        if (isKept)
            continue;
        const QString expected = QStringLiteral("T:") + QString::fromUtf8(entry.text);
        // f.w<QGroupBox> is null for other widget kinds, so their text is compared instead.
        if (auto *box = f.w<QGroupBox>(entry.name))
            QCOMPARE(box->title(), expected);
        else
            QCOMPARE(f.text(entry.name), expected);
    }
    QVERIFY(f.checked("radioButton_Wm"));
    // Removing the translator retranslates back to the source texts; the last check waits for that
    // to happen.
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(f.text("pushButton_getData"), QStringLiteral("Get Data"));
}

// With the link closed, each of the five instrument buttons must show exactly one warn box and
// send no request. Boxes are cleared per button, and the request log is checked once for all of
// them.
void TestProducePage::guardsRunInTheirOrder()
{
    PageFixture f;
    f.instrument.setOpen(false);
    // Without a link every button that talks to the instrument says so and sends nothing.
    for (const char *button : {"pushButton_readConfigure", "pushButton_writeConfigure",
                               "pushButton_read", "pushButton_setup", "pushButton_getData"}) {
        f.boxes.clear();
        f.click(button);
        QCOMPARE(f.boxes.messages().size(), 1);
        QCOMPARE(f.boxes.messages().first().title, QStringLiteral("warn"));
        QCOMPARE(f.boxes.messages().first().text, QStringLiteral("Please Connecting instrument!"));
    }
    QVERIFY(f.instrument.requests().isEmpty());
}

// Follows the single-band panel through the read at start-up, a later read, a change of profile,
// and reads that fail in three ways.
void TestProducePage::singleBandReadAndDefaults()
{
    PageFixture f;
    // Block values in the order the write test confirms: mode, trigger power, smooth and a spare
    // byte. Here they are auto, 25, 60 Hz and 1.
    f.instrument.singleConfig = {1, 25, 2, 1};
    f.connect(2100, false); // profile 0: tenths
    QVERIFY(f.checked("radioButton_auto"));
    // Profile 0 shows the power in tenths, so 25 becomes 2.5. Auto mode makes the field white.
    QCOMPARE(f.text("lineEdit_setup1TriggerPower"), QStringLiteral("2.5"));
    QCOMPARE(f.w("lineEdit_setup1TriggerPower")->styleSheet(), white);
    QVERIFY(f.checked("radioButton_60ZH"));

    // Second read: manual mode, which disables the field, and a smooth value that matches no
    // button.
    f.instrument.singleConfig = {0, 25, 7, 1};
    f.click("pushButton_readConfigure");
    QVERIFY(f.checked("radioButton_manual"));
    QVERIFY(!f.w("lineEdit_setup1TriggerPower")->isEnabled());
    QVERIFY(f.checked("radioButton_60ZH")); // 7 is no smoothing value: unchanged

    f.connect(2101, false); // profile 1: whole units
    // The fake still holds 25, which the whole-unit profile shows as 25.
    QCOMPARE(f.text("lineEdit_setup1TriggerPower"), QStringLiteral("25"));

    // A read whose data checksum fails is not reported. Instead it resets the panel to its
    // defaults: manual, 50 Hz, power 10 on this profile, and rewritten unit labels.
    f.instrument.singleConfigRead = FakeInstrument::Reply::BadDataChecksum;
    // Auto is clicked first so that the reset to manual is visible.
    f.click("radioButton_auto");
    f.click("pushButton_readConfigure");
    QVERIFY(f.boxes.texts().isEmpty());
    QVERIFY(f.checked("radioButton_manual"));
    QVERIFY(f.checked("radioButton_50ZH"));
    QCOMPARE(f.text("lineEdit_setup1TriggerPower"), QStringLiteral("10"));
    // The defaults write the energy and setup1 unit labels with superscript markup, while the max
    // power label keeps the ² character.
    QCOMPARE(f.text("label_UVEnergyUnit"), QStringLiteral("mJ/cm<sup>2</sup>"));
    QCOMPARE(f.text("label_maxUVPowerUnit"), QStringLiteral("mW/cm²"));
    QCOMPARE(f.text("label_setup1TriggerPowerUnit"), QStringLiteral("mW/cm<sup>2</sup>"));

    for (FakeInstrument::Reply failure :
         {FakeInstrument::Reply::NoReply, FakeInstrument::Reply::ErrorReply}) {
        f.boxes.clear();
        f.instrument.singleConfigRead = failure;
        f.click("pushButton_readConfigure");
        // -2 reports the failure; the error reply (-5) is silent.
        QCOMPARE(f.boxes.texts(), failure == FakeInstrument::Reply::NoReply
                                      ? QStringList{"Read instrument Error!"}
                                      : QStringList());
    }
}

// Rows for the single-band write. Profile 0 takes tenths from 0.5 to 5 and sends ten times the
// input; profile 1 takes whole units from 5 to 50 and sends them as typed. A refused value shows
// the range and sends nothing.
void TestProducePage::singleBandTriggerPowerAndWrite_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("sent"); // -1: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("0.5 → 5") << 0 << "0.5" << 5 << "parameter configuration success!";
    // 5.05 times ten is 50.5, and the expected byte is 50.
    QTest::newRow("5.05 → 50") << 0 << "5.05" << 50 << "parameter configuration success!";
    // 0.45 is below profile 0's floor of 0.5.
    QTest::newRow("0.45 refused") << 0 << "0.45" << -1 << "Trigger Power must between 0.5-5!";
    QTest::newRow("4.9 refused") << 1 << "4.9" << -1 << "Trigger Power must between 5-50!";
    QTest::newRow("30 → 30") << 1 << "30" << 30 << "parameter configuration success!";
}

// Writes one row's trigger power with 60 Hz chosen, then checks the written bytes, the
// write-then-read order and the value shown afterwards.
void TestProducePage::singleBandTriggerPowerAndWrite()
{
    QFETCH(int, profile);
    QFETCH(QString, input);
    QFETCH(int, sent);
    PageFixture f;
    f.connect(2100 + profile, false);
    // Drops the start-up requests so that only the write and the read after it remain.
    f.instrument.clearLog();
    f.click("radioButton_60ZH");
    f.setText("lineEdit_setup1TriggerPower", input);
    f.click("pushButton_writeConfigure");
    QCOMPARE(f.boxes.texts().size(), 1);
    QTEST(f.boxes.texts().first(), "message");
    // A refused value must send no request at all.
    if (sent < 0) {
        QVERIFY(f.instrument.requests().isEmpty());
        return;
    }
    QCOMPARE(f.boxes.messages().first().title, QStringLiteral("information"));
    // Mode auto (as read at start-up), the power, 60 Hz, spare byte 1; then the panel shows what
    // the instrument now holds.
    QCOMPARE(f.instrument.lastWriteData(0x71, 0x60),
             QByteArray::fromHex("01") + char(sent) + QByteArray::fromHex("0201"));
    // The panel reads the block back right after a write.
    QCOMPARE(f.instrument.requests(), (QStringList{"write single config", "read single config"}));
    // The field shows what the fake now holds: 50 on profile 0 appears as 5.0, and 30 on profile 1
    // as 30.
    QCOMPARE(f.text("lineEdit_setup1TriggerPower"),
             profile == 0 ? QString::number(sent / 10.0, 'f', 1) : QString::number(sent));
}

// Reads one four-band block and checks every widget it drives. Three more reads then cover μW/cm²
// with manual mode, mW/cm², and an unknown unit value.
void TestProducePage::fourBandReadAppliesTheBlock()
{
    PageFixture f;
    f.connect(2106, false);
    // UVA and UVC measured, triggered on UVC (position 1), auto, 60 Hz, national, W/m², English.
    f.instrument.fourConfig = {0x05, 1, 1, 1500, 2, 1, 2};
    f.instrument.language = 1;
    // Old values in the energy fields of both data pages must be cleared by the read.
    f.setText("lineEdit_UVAEnergy", QStringLiteral("old"));
    f.setText("lineEdit_UVEnergy", QStringLiteral("old"));
    f.click("pushButton_read");
    QVERIFY(f.boxes.texts().isEmpty());
    QVERIFY(f.checked("checkBox_measureBandUVA") && !f.checked("checkBox_measureBandUVB"));
    QVERIFY(f.checked("checkBox_measureBandUVC") && !f.checked("checkBox_measureBandUVV"));
    QVERIFY(f.checked("radioButton_UVC"));
    // Only measured bands keep their trigger button and their data row: UVA and UVC stay visible,
    // UVB and UVV are hidden.
    QVERIFY(f.hidden("radioButton_UVB") && f.hidden("radioButton_UVV"));
    QVERIFY(!f.hidden("radioButton_UVC"));
    QVERIFY(!f.hidden("lineEdit_UVCEnergy") && f.hidden("lineEdit_UVBMaxPower") &&
            f.hidden("label_UVV"));
    QVERIFY(f.checked("radioButton_triggerModeAuto"));
    QCOMPARE(f.w("radioButton_UVC")->styleSheet(), white);
    QVERIFY(f.w("lineEdit_setup2TriggerPower")->isEnabled());
    QVERIFY(f.checked("radioButton_smooth60"));
    QVERIFY(f.checked("radioButton_national"));
    QVERIFY(f.checked("radioButton_Wm"));
    QVERIFY(f.checked("radioButton_english"));
    // 1500 μW/cm² is 15 W/m². The power unit labels show W/m², and the energy labels show J/m²
    // with a superscript.
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("15"));
    QCOMPARE(f.text("label_setup2TriggerPowerUnit"), QStringLiteral("W/m²"));
    QCOMPARE(f.text("label_maxPowerUnit"), QStringLiteral("W/m²"));
    QCOMPARE(f.text("label_maxUVPowerUnit"), QStringLiteral("W/m²"));
    QCOMPARE(f.text("label_energyUnit"), QStringLiteral("J/m<sup>2</sup>"));
    QCOMPARE(f.text("label_UVEnergyUnit"), QStringLiteral("J/m<sup>2</sup>"));
    QVERIFY(f.text("lineEdit_UVAEnergy").isEmpty());
    QVERIFY(f.text("lineEdit_UVEnergy").isEmpty());

    // Each unit shows the trigger power its own way; manual greys the trigger widgets.
    f.instrument.fourConfig = {0x0F, 0, 0, 1500, 0, 0, 0};
    f.click("pushButton_read");
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("1500"));
    QCOMPARE(f.text("label_energyUnit"), QStringLiteral("\u00B5J/cm<sup>2</sup>"));
    QVERIFY(f.checked("radioButton_triggerModeManual"));
    QCOMPARE(f.w("radioButton_UVB")->styleSheet(), grey);
    QVERIFY(!f.w("lineEdit_setup2TriggerPower")->isEnabled());
    // Unit 1 is mW/cm², so 1500 μW/cm² shows as 1.5.
    f.instrument.fourConfig = {0x0F, 1, 0, 1500, 0, 0, 1};
    f.click("pushButton_read");
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("1.5"));
    QCOMPARE(f.text("label_energyUnit"), QStringLiteral("mJ/cm<sup>2</sup>"));
    // An unknown unit value keeps the checked unit.
    f.instrument.fourConfig = {0x0F, 1, 0, 2500, 0, 0, 9};
    f.click("pushButton_read");
    QVERIFY(f.checked("radioButton_mWcm"));
    // 2500 is still converted for the mW/cm² unit that was kept, giving 2.5.
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("2.5"));
}

// A four-band read with a bad checksum resets setup2 to its defaults without a box and skips the
// language read. A read without a reply is reported, and a bad language reply is reported under a
// Warn title.
void TestProducePage::fourBandDefaultsAndReadFailures()
{
    PageFixture f;
    f.connect(2105, false); // profile 5: whole milliwatts
    // A non-default unit and smooth setting, so that the reset is visible.
    f.click("radioButton_uWcm");
    f.click("radioButton_smooth60");
    f.instrument.clearLog();
    f.instrument.fourConfigRead = FakeInstrument::Reply::BadDataChecksum;
    f.click("pushButton_read");
    QVERIFY(f.boxes.texts().isEmpty());
    QCOMPARE(f.instrument.requests(), QStringList{"read four config"}); // no language read
    QVERIFY(f.checked("radioButton_triggerModeManual"));
    QVERIFY(f.checked("radioButton_mWcm"));
    QVERIFY(f.checked("radioButton_smooth50"));
    // Profile 5's default trigger power is 5 in mW/cm². The trigger band button turns grey because
    // the mode went back to manual.
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("5"));
    QCOMPARE(f.text("label_setup2TriggerPowerUnit"), QStringLiteral("mW/cm²"));
    QCOMPARE(f.text("label_maxUVPowerUnit"), QStringLiteral("mW/cm²"));
    QCOMPARE(f.text("label_UVEnergyUnit"), QStringLiteral("mJ/cm<sup>2</sup>"));
    // The reset also rewrites the setup1 unit label, although profile 5 shows setup2.
    QCOMPARE(f.text("label_setup1TriggerPowerUnit"), QStringLiteral("mW/cm<sup>2</sup>"));
    QCOMPARE(f.w("radioButton_UVA")->styleSheet(), grey);

    f.instrument.fourConfigRead = FakeInstrument::Reply::NoReply;
    f.click("pushButton_read");
    QCOMPARE(f.boxes.texts(), QStringList{"Read instrument Error!"});
    f.boxes.clear();
    f.instrument.fourConfigRead = FakeInstrument::Reply::Normal;
    // The block now reads fine, so the language read that follows is the one whose checksum fails.
    f.instrument.languageRead = FakeInstrument::Reply::BadDataChecksum;
    f.click("pushButton_read");
    QCOMPARE(f.boxes.texts(), QStringList{"Read language Error!"});
    QCOMPARE(f.boxes.messages().first().title, QStringLiteral("Warn"));
}

// Rows for the four-band write. The input is taken in the checked unit and the instrument receives
// μW/cm². Each unit has its own accepted range, and profiles 5 and 6 differ in how mW/cm² input is
// taken.
void TestProducePage::fourBandTriggerPowerAndWrite_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("unitButton");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("sent"); // μW/cm²; -1: refused
    QTest::addColumn<QString>("message");
    const QString ok = QStringLiteral("parameter configuration success!");
    // 150 μW/cm² is accepted, and the expected value sent is 100.
    QTest::newRow("150 μW → 100") << 6 << "radioButton_uWcm"
                                  << "150" << 100 << ok;
    QTest::newRow("99 μW refused") << 6 << "radioButton_uWcm"
                                   << "99" << -1 << "Trigger Power must between 100-5000!";
    QTest::newRow("5001 μW refused") << 6 << "radioButton_uWcm"
                                     << "5001" << -1 << "Trigger Power must between 100-5000!";
    // 0.25 mW/cm² on profile 6 arrives as 200 μW/cm², and 2.5 mW/cm² on profile 5 as 2000.
    QTest::newRow("0.25 mW profile 6 → 200") << 6 << "radioButton_mWcm"
                                             << "0.25" << 200 << ok;
    QTest::newRow("2.5 mW profile 5 → 2000") << 5 << "radioButton_mWcm"
                                             << "2.5" << 2000 << ok;
    // 1 W/m² equals 100 μW/cm², the lower end of the W/m² range.
    QTest::newRow("1 W/m² → 100") << 6 << "radioButton_Wm"
                                  << "1" << 100 << ok;
    QTest::newRow("0.99 W/m² refused") << 6 << "radioButton_Wm"
                                       << "0.99" << -1 << "Trigger Power must between 1-50!";
    // Profile 6 accepts 0.1 to 5.0 mW/cm², so 5.5 is refused.
    QTest::newRow("5.5 mW profile 6 refused")
        << 6 << "radioButton_mWcm"
        << "5.5" << -1 << "Trigger Power must between 0.1-5.0!";
}

// Connects a profile in auto mode, chooses the row's unit, input and English, then writes. It
// checks either the refusal, or the request order, the language bytes and the power in the block.
void TestProducePage::fourBandTriggerPowerAndWrite()
{
    QFETCH(int, profile);
    QFETCH(QString, unitButton);
    QFETCH(QString, input);
    QFETCH(int, sent);
    PageFixture f;
    // Auto mode in the block keeps the trigger power field enabled after start-up.
    f.instrument.fourConfig = {0x0F, 1, 0, 500, 1, 0, 1};
    f.connect(2100 + profile, false);
    // The unit is checked before the input is typed, so the typed text stays as the row gives it.
    f.w<QRadioButton>(unitButton.toLatin1().constData())->setChecked(true);
    f.setText("lineEdit_setup2TriggerPower", input);
    // English is chosen so that the language write carries a known value.
    f.click("radioButton_english");
    f.instrument.clearLog();
    f.click("pushButton_setup");
    QVERIFY(!f.boxes.texts().isEmpty());
    QTEST(f.boxes.texts().first(), "message");
    if (sent < 0) {
        QCOMPARE(f.boxes.messages().first().title, QStringLiteral("information"));
        QVERIFY(f.instrument.requests().isEmpty());
        return;
    }
    // The language is written first, then the block, and then both are read back.
    QCOMPARE(f.instrument.requests(), (QStringList{"write language", "write four config",
                                                   "read four config", "read language"}));
    QCOMPARE(f.instrument.lastWriteData(0x71, 0x2A), QByteArray::fromHex("0100"));
    const QByteArray block = f.instrument.lastWriteData(0x71, 0x20);
    QCOMPARE(block.size(), 8);
    // The power sits in bytes 3 and 4, low byte first; 2000, for example, is D0 then 07.
    QCOMPARE(int(quint8(block.at(3))) | int(quint8(block.at(4))) << 8, sent);
    // The fake stores what was written, so the read that follows returns the same power.
    QCOMPARE(f.instrument.fourConfig[3], sent);
    QVERIFY(f.checked("radioButton_english"));
}

// A failing language write stops the setup before the block is written. A failing block write is
// reported on its own, and a setup with no measured band is refused before any request.
void TestProducePage::fourBandWriteFailures()
{
    PageFixture f;
    f.connect(2106, false);
    f.instrument.clearLog();
    f.instrument.languageWrite = FakeInstrument::Reply::NoReply;
    f.click("pushButton_setup");
    QCOMPARE(f.boxes.texts(), QStringList{"Write language Error!"});
    // Only the language write was attempted.
    QCOMPARE(f.instrument.requests(), QStringList{"write language"});

    f.boxes.clear();
    f.instrument.languageWrite = FakeInstrument::Reply::Normal;
    f.instrument.fourConfigWrite = FakeInstrument::Reply::NoReply;
    f.click("pushButton_setup");
    QCOMPARE(f.boxes.texts(), QStringList{"Write instrument Error!"});

    // No band measured can only come about programmatically; the write refuses it.
    f.boxes.clear();
    // Signals are blocked so that no handler of the page sees these changes and all four boxes
    // stay unchecked.
    for (QCheckBox *box : f.page->findChildren<QCheckBox *>()) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    f.instrument.clearLog();
    f.click("pushButton_setup");
    QCOMPARE(f.boxes.texts(), QStringList{"Please select at least one measure band！"});
    QCOMPARE(f.boxes.messages().first().title, QStringLiteral("warn"));
    QVERIFY(f.instrument.requests().isEmpty());
}

// Unit clicks rewrite the setup2 trigger power in the new unit: 0.5 mW/cm² is 500 μW/cm², which is
// 5 W/m². A click on the unit already checked changes nothing.
void TestProducePage::unitClicksConvertTheTriggerPower()
{
    PageFixture f;
    f.setText("lineEdit_setup2TriggerPower", QStringLiteral("0.5"));
    f.click("radioButton_uWcm");
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("500"));
    QCOMPARE(f.text("label_setup2TriggerPowerUnit"), QStringLiteral("μW/cm²"));
    f.click("radioButton_Wm");
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("5"));
    f.click("radioButton_Wm");
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("5"));
    f.click("radioButton_mWcm");
    QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QStringLiteral("0.5"));
    QCOMPARE(f.text("label_setup2TriggerPowerUnit"), QStringLiteral("mW/cm²"));
    QCOMPARE(f.page->unitId(), 1);
}

// Measured bands decide which trigger buttons show and which id each carries. With UVA and UVC
// measured, UVC is position 1, and the written block starts with mask 05, position 01 and mode 01.
void TestProducePage::triggerBandFollowsMeasuredBands()
{
    PageFixture f;
    f.instrument.fourConfig = {0x0F, 1, 0, 500, 1, 0, 1};
    f.connect(2106, false);
    f.click("checkBox_measureBandUVB");
    f.click("checkBox_measureBandUVV");
    QVERIFY(f.hidden("radioButton_UVB") && f.hidden("radioButton_UVV"));
    f.click("radioButton_UVC");
    // Ids count measured bands only, so UVC is 1 once UVB is no longer measured.
    QCOMPARE(f.w<QRadioButton>("radioButton_UVC")->group()->checkedId(), 1);
    f.setText("lineEdit_setup2TriggerPower", QStringLiteral("0.5"));
    f.click("pushButton_setup");
    QCOMPARE(f.boxes.texts(), QStringList{"parameter configuration success!"});
    const QByteArray block = f.instrument.lastWriteData(0x71, 0x20);
    QCOMPARE(block.left(3), QByteArray::fromHex("050101"));
    // The read that follows finds the same block and checks UVC again.
    f.click("radioButton_UVA");
    // UVA is clicked first so that the read has a choice to undo.
    f.click("pushButton_read");
    QVERIFY(f.checked("radioButton_UVC"));
    QVERIFY(!f.checked("radioButton_UVA"));

    // A chosen band that stops being measured hands the choice to the first measured one.
    f.click("checkBox_measureBandUVC");
    QVERIFY(f.checked("radioButton_UVA"));
    QVERIFY(!f.checked("radioButton_UVC"));
    // UVA, as the first measured band, carries id 0.
    QCOMPARE(f.w<QRadioButton>("radioButton_UVA")->group()->checkedId(), 0);
}

// After three bands are unchecked by click, a click on the last one, UVA, is undone: it stays
// checked and its trigger button stays visible.
void TestProducePage::lastMeasureBandStaysChecked()
{
    PageFixture f;
    for (const char *band :
         {"checkBox_measureBandUVB", "checkBox_measureBandUVC", "checkBox_measureBandUVV"})
        f.click(band);
    QVERIFY(f.checked("checkBox_measureBandUVA"));
    f.click("checkBox_measureBandUVA");
    QVERIFY(f.checked("checkBox_measureBandUVA"));
    QVERIFY(!f.hidden("radioButton_UVA"));
}

// With only UVA measured, a read whose mask names only UVC ends with both UVA and UVC measured and
// both their data rows visible, rather than with UVA unchecked.
void TestProducePage::readOfSingleBandMaskRefusesToEmptyTheOldOne()
{
    PageFixture f;
    f.connect(2106, false);
    for (const char *band :
         {"checkBox_measureBandUVB", "checkBox_measureBandUVC", "checkBox_measureBandUVV"})
        f.click(band);
    // Mask 04 selects UVC alone.
    f.instrument.fourConfig = {0x04, 1, 0, 500, 1, 0, 1};
    f.click("pushButton_read");
    QVERIFY(f.checked("checkBox_measureBandUVA"));
    QVERIFY(f.checked("checkBox_measureBandUVC"));
    QVERIFY(!f.hidden("lineEdit_UVAEnergy") && !f.hidden("lineEdit_UVCEnergy"));
    QVERIFY(f.checked("radioButton_UVC")); // band 0 of the mask's own list
}

// Switching a panel to manual resets its trigger power to the profile's default in the checked
// unit and greys the trigger widgets.
void TestProducePage::triggerModeClicks()
{
    PageFixture f;
    f.connect(2100, false); // tenths
    f.click("radioButton_auto");
    f.setText("lineEdit_setup1TriggerPower", QStringLiteral("3.3"));
    f.click("radioButton_manual");
    // Whatever was typed, profile 0 resets to 1.0 and profile 1 to 10.
    QCOMPARE(f.text("lineEdit_setup1TriggerPower"), QStringLiteral("1.0"));
    QCOMPARE(f.w("lineEdit_setup1TriggerPower")->styleSheet(), grey);
    f.connect(2101, false);
    f.click("radioButton_manual");
    QCOMPARE(f.text("lineEdit_setup1TriggerPower"), QStringLiteral("10"));

    // One connection case: the profile, the unit button to check, and the text expected after the
    // switch to manual.
    struct Case
    {
        int profile;
        const char *unit;
        const char *text;
    };
    // Defaults per case: profile 6 gives 500 μW/cm², 0.5 mW/cm² or 5 W/m², and profile 5 gives 5
    // mW/cm².
    for (const Case &c : {Case{6, "radioButton_uWcm", "500"}, Case{6, "radioButton_mWcm", "0.5"},
                          Case{5, "radioButton_mWcm", "5"}, Case{6, "radioButton_Wm", "5"}}) {
        f.connect(2100 + c.profile, false);
        f.w<QRadioButton>(c.unit)->setChecked(true);
        // Auto is clicked first, so the later manual click has to reset the typed 7 and grey the
        // buttons again.
        f.click("radioButton_triggerModeAuto");
        QCOMPARE(f.w("radioButton_UVA")->styleSheet(), white);
        f.setText("lineEdit_setup2TriggerPower", QStringLiteral("7"));
        f.click("radioButton_triggerModeManual");
        QCOMPARE(f.text("lineEdit_setup2TriggerPower"), QString::fromLatin1(c.text));
        QVERIFY(!f.w("lineEdit_setup2TriggerPower")->isEnabled());
        QCOMPARE(f.w("radioButton_UVB")->styleSheet(), grey);
    }
}

WORKSPACE_TEST(TestProducePage)
#include "tst_producepage.moc"
