/*
 * Builds the measurement page's form in code and keeps pointers to every widget, so the page reads
 * and writes the form through plain members. setupUi is the one entry point: it lays out a grid
 * holding the link status, the language buttons, the device information, two stacked setup pages,
 * two stacked data pages and the curve and report buttons, with two labels below. After the
 * widgets exist it sets label buddies and tab order, then the translated texts, then accessible
 * names derived from those texts. updateAccessibleTexts reads the labels as they stand, so it must
 * run again after any later retranslateUi. The accessors at the end return fixed groups of
 * widgets, and measureBandMask folds the band boxes into bits.
 */
#include "producepageform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// Creates a widget of type W as a child of parent. Qt then deletes it with the parent, so the form
// never deletes it. The object name lets the widget be found by name later.
template <typename W> W *make(QWidget *parent, const char *name)
{
    W *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Constructing a layout with a widget makes it that widget's layout. The owner must not have a
// layout yet, because Qt refuses a second one and leaves the new layout uninstalled.
template <typename L> L *makeLayout(QWidget *owner, const char *name)
{
    L *layout = new L(owner);
    layout->setObjectName(QLatin1String(name));
    return layout;
}

// Labels use this both as their text alignment and as their cell alignment. The cell alignment
// keeps each label at its size hint on the left instead of stretching it across the cell.
constexpr Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

// The outer grid has two columns and four rows. Row 0 holds the link status and the language
// buttons. Row 1 holds the device information, and the setup stack starts beside it and spans rows
// 1 and 2. The data stack starts in row 2 and spans rows 2 and 3, and the curve group fills column
// 1 of row 3.
void ProducePageForm::setupUi(QWidget *page)
{
    // A name the caller already gave the page is kept; only an unnamed page gets the default.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ProducePage"));
    // This is only the starting size; the layouts govern it afterwards.
    page->resize(917, 693);

    verticalLayout_producePage = makeLayout<QVBoxLayout>(page, "verticalLayout_producePage");
    widget_produce = make<QWidget>(page, "widget_produce");
    gridLayout_produce = makeLayout<QGridLayout>(widget_produce, "gridLayout_produce");
    gridLayout_produce->setContentsMargins(10, 10, 10, 10);

    label_linkStatus = make<QLabel>(widget_produce, "label_linkStatus");
    label_linkStatus->setAlignment(leftCentred);
    // Passing an alignment keeps the picture label at its own size, pinned to the left of its
    // cell.
    gridLayout_produce->addWidget(label_linkStatus, 0, 0, 1, 1, leftCentred);

    widget_language = make<QWidget>(widget_produce, "widget_language");
    gridLayout_language = makeLayout<QGridLayout>(widget_language, "gridLayout_language");
    pushButton_languageEn = make<QPushButton>(widget_language, "pushButton_languageEn");
    pushButton_languageEn->setFocusPolicy(Qt::NoFocus);
    gridLayout_language->addWidget(pushButton_languageEn, 0, 0);
    pushButton_languageZh = make<QPushButton>(widget_language, "pushButton_languageZh");
    pushButton_languageZh->setFocusPolicy(Qt::NoFocus);
    gridLayout_language->addWidget(pushButton_languageZh, 0, 1);
    gridLayout_produce->addWidget(widget_language, 0, 1, 1, 1);

    setupDeviceInformation(widget_produce);
    gridLayout_produce->addWidget(groupBox_deviceInformation, 1, 0, 1, 1);

    stackedWidget_setup = make<QStackedWidget>(widget_produce, "stackedWidget_setup");
    // Both builders parent their pages to stackedWidget_setup, so they must run after it exists.
    // Their call order makes page_setup1 index 0 and page_setup2 index 1.
    setupSetup1();
    setupSetup2();
    // The setup stack spans rows 1 and 2, so it sits beside both the device information and the
    // top of the data stack.
    gridLayout_produce->addWidget(stackedWidget_setup, 1, 1, 2, 1);

    stackedWidget_data = make<QStackedWidget>(widget_produce, "stackedWidget_data");
    setupData1();
    setupData2();
    // As with the setup stack, setupData1 and setupData2 give page_data1 index 0 and page_data2
    // index 1.
    gridLayout_produce->addWidget(stackedWidget_data, 2, 0, 2, 1);

    setupShowCurve(widget_produce);
    gridLayout_produce->addWidget(groupBox_showCurve, 3, 1, 1, 1);

    verticalLayout_producePage->addWidget(widget_produce);
    // The two labels go below widget_produce in the outer vertical layout, outside the grid.
    label_companyInfo = make<QLabel>(page, "label_companyInfo");
    label_companyInfo->setAlignment(Qt::AlignCenter);
    verticalLayout_producePage->addWidget(label_companyInfo);
    label_companyWet = make<QLabel>(page, "label_companyWet");
    label_companyWet->setAlignment(Qt::AlignCenter);
    verticalLayout_producePage->addWidget(label_companyWet);

    // The form starts on the first page of each stack. Switching to the other page is left to
    // whoever drives the form.
    stackedWidget_setup->setCurrentIndex(0);
    stackedWidget_data->setCurrentIndex(0);
    // This order matters. Buddies and tab order need every widget to exist. retranslateUi must
    // come before updateAccessibleTexts, because the accessible texts are built from label texts
    // and the shortcuts must be set after the button texts.
    setupKeyboardAccess();
    retranslateUi(page);
    updateAccessibleTexts();
}

void ProducePageForm::setupKeyboardAccess()
{
    // A label that names one field is its buddy: screen readers announce the field with the
    // label's text, in whatever language the label shows.
    const std::pair<QLabel *, QWidget *> buddies[] = {
        {label_serialNo, lineEdit_serialNo},
        {label_deviceName, lineEdit_deviceName},
        {label_firmwareVersion, lineEdit_firmwareVersion},
        {label_setup2TriggerPower, lineEdit_setup2TriggerPower},
        {label_UVEnergy, lineEdit_UVEnergy},
        {label_maxUVPower, lineEdit_maxUVPower},
        {label_data1MaxTemperature, lineEdit_data1MaxTemperature},
        {label_data1Time, lineEdit_data1Time},
        {label_data2MaxTemperature, lineEdit_data2MaxTemperature},
        {label_data2Time, lineEdit_data2Time},
    };
    // Each pair names a label and the field it describes. Every pointer has already been set by
    // the section builders.
    for (const auto &[label, field] : buddies)
        label->setBuddy(field);

    // tabOrder is read once here, so changing the Tab sequence means editing that list.
    const QList<QWidget *> order = tabOrder();
    // The links are chained pairwise. For the list a, b, c this sets a→b, then b→c, so Tab follows
    // the list from its first entry to its last.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Focusable widgets in reading order: device information, setup page 1, setup page 2, data page 1,
// data page 2, then the curve and report buttons. Both pages of each stack are listed. Qt passes
// over widgets on the hidden page, so Tab only visits the page on show. Labels and the language
// buttons are left out because they take no focus.
QList<QWidget *> ProducePageForm::tabOrder() const
{
    return {lineEdit_serialNo,
            lineEdit_deviceName,
            lineEdit_firmwareVersion,
            radioButton_manual,
            radioButton_auto,
            lineEdit_setup1TriggerPower,
            radioButton_off,
            radioButton_50ZH,
            radioButton_60ZH,
            pushButton_writeConfigure,
            pushButton_readConfigure,
            radioButton_chinese,
            radioButton_english,
            checkBox_measureBandUVA,
            checkBox_measureBandUVB,
            checkBox_measureBandUVC,
            checkBox_measureBandUVV,
            radioButton_smoothOff,
            radioButton_smooth50,
            radioButton_smooth60,
            radioButton_enterprise,
            radioButton_national,
            radioButton_uWcm,
            radioButton_mWcm,
            radioButton_Wm,
            radioButton_triggerModeManual,
            radioButton_triggerModeAuto,
            radioButton_UVA,
            radioButton_UVB,
            radioButton_UVC,
            radioButton_UVV,
            lineEdit_setup2TriggerPower,
            pushButton_read,
            pushButton_setup,
            lineEdit_UVEnergy,
            lineEdit_maxUVPower,
            lineEdit_data1MaxTemperature,
            lineEdit_data1Time,
            lineEdit_UVAEnergy,
            lineEdit_UVAMaxPower,
            lineEdit_UVBEnergy,
            lineEdit_UVBMaxPower,
            lineEdit_UVCEnergy,
            lineEdit_UVCMaxPower,
            lineEdit_UVVEnergy,
            lineEdit_UVVMaxPower,
            lineEdit_data2MaxTemperature,
            lineEdit_data2Time,
            pushButton_getData,
            pushButton_UVPowerCurve,
            pushButton_temperatureCurve,
            pushButton_printReport,
            pushButton_saveUVPower,
            pushButton_saveTemperature};
}

namespace {

// "(mJ/cm²)" over a column and "Trigger Mode:" before a row read better without their frame.
QString bare(const QString &labelText)
{
    // Trimming first lets a frame with stray spaces around it, such as " (mJ/cm²) ", still be
    // recognised.
    QString text = labelText.trimmed();
    // Parentheses are only removed when both ends have one. For example "(mJ/cm²)" becomes
    // "mJ/cm²", while "(mJ/cm²" is kept as it is.
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2);
    // Both the ASCII colon and the full-width colon U+FF1A are dropped. For example "Trigger
    // Mode:" becomes "Trigger Mode".
    if (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    // The second trim removes space left inside the frame or before the colon, and a trailing
    // space such as the one in "Energy ". An empty label gives an empty text.
    return text.trimmed();
}

} // namespace

// Every text set here comes from a label's current text, so it is only as current as the labels.
// After a language change this must run again after retranslateUi; otherwise screen readers keep
// announcing the old language.
void ProducePageForm::updateAccessibleTexts()
{
    // Each value field announces the unit its unit label shows.
    const std::pair<QLineEdit *, QLabel *> units[] = {
        {lineEdit_setup1TriggerPower, label_setup1TriggerPowerUnit},
        {lineEdit_setup2TriggerPower, label_setup2TriggerPowerUnit},
        {lineEdit_UVEnergy, label_UVEnergyUnit},
        {lineEdit_maxUVPower, label_maxUVPowerUnit},
        {lineEdit_data1MaxTemperature, label_data1MaxTemperatureUnit},
        {lineEdit_data1Time, label_data1TimeUnit},
        {lineEdit_UVAEnergy, label_energyUnit},
        {lineEdit_UVBEnergy, label_energyUnit},
        {lineEdit_UVCEnergy, label_energyUnit},
        {lineEdit_UVVEnergy, label_energyUnit},
        {lineEdit_UVAMaxPower, label_maxPowerUnit},
        {lineEdit_UVBMaxPower, label_maxPowerUnit},
        {lineEdit_UVCMaxPower, label_maxPowerUnit},
        {lineEdit_UVVMaxPower, label_maxPowerUnit},
        {lineEdit_data2MaxTemperature, label_data2MaxTemperatureUnit},
        {lineEdit_data2Time, label_data2TimeUnit},
    };
    // The unit labels shown in this list are shared. The four band energy fields all take
    // label_energyUnit, so each of them is described as "mJ/cm²" once bare has stripped
    // "(mJ/cm²)".
    for (const auto &[field, unit] : units)
        field->setAccessibleDescription(bare(unit->text()));

    // The band fields sit under a column heading, beside the band's label: both name them.
    const std::tuple<QLabel *, QLineEdit *, QLineEdit *> bands[] = {
        {label_UVA, lineEdit_UVAEnergy, lineEdit_UVAMaxPower},
        {label_UVB, lineEdit_UVBEnergy, lineEdit_UVBMaxPower},
        {label_UVC, lineEdit_UVCEnergy, lineEdit_UVCMaxPower},
        {label_UVV, lineEdit_UVVEnergy, lineEdit_UVVMaxPower},
    };
    for (const auto &[band, energy, power] : bands) {
        // Worked example with the English texts: band "UVA" and bare("Energy ") give the
        // accessible name "UVA Energy". The power field gets "UVA Max Power" in the same way.
        energy->setAccessibleName(
            tr("%1 %2", "band, column heading").arg(band->text(), bare(label_energy->text())));
        power->setAccessibleName(
            tr("%1 %2", "band, column heading").arg(band->text(), bare(label_maxPower->text())));
    }

    // A choice in a row of the configuration says which row it belongs to.
    const std::pair<QLabel *, QList<QWidget *>> rows[] = {
        {label_language, {radioButton_chinese, radioButton_english}},
        {label_measureBand,
         {checkBox_measureBandUVA, checkBox_measureBandUVB, checkBox_measureBandUVC,
          checkBox_measureBandUVV}},
        {label_smooth, {radioButton_smoothOff, radioButton_smooth50, radioButton_smooth60}},
        {label_standardSelection, {radioButton_enterprise, radioButton_national}},
        {label_unit, {radioButton_uWcm, radioButton_mWcm, radioButton_Wm}},
        {label_triggerMode, {radioButton_triggerModeManual, radioButton_triggerModeAuto}},
        {label_triggerBand, {radioButton_UVA, radioButton_UVB, radioButton_UVC, radioButton_UVV}},
    };
    // Every choice in a row gets the row label without its colon. For example radioButton_uWcm is
    // described as "Unit".
    for (const auto &[label, choices] : rows)
        for (QWidget *choice : choices)
            choice->setAccessibleDescription(bare(label->text()));

    // The language buttons never take the focus (a click must not move it away from the field
    // being edited), so the keyboard reaches them through shortcuts instead. Setting a button's
    // text replaces its shortcut, hence here and not with the other keyboard set-up.
    pushButton_languageEn->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // The Chinese button gets Ctrl+Shift+C, beside Ctrl+Shift+E for English.
    pushButton_languageZh->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    // The bar has no visible caption, so it needs a spoken name.
    progressBar->setAccessibleName(tr("Download progress"));
    // The link indicator is only a picture: its name says what the picture shows.
    label_linkStatus->setAccessibleName(linkShown ? tr("Instrument connected")
                                                  : tr("No instrument connected"));
}

// Builds three read-only rows, each with a label in column 0 and a field in column 1.
void ProducePageForm::setupDeviceInformation(QWidget *parent)
{
    groupBox_deviceInformation = make<QGroupBox>(parent, "groupBox_deviceInformation");
    gridLayout_deviceInformation =
        makeLayout<QGridLayout>(groupBox_deviceInformation, "gridLayout_deviceInformation");
    // The lambda takes the member pointers by reference, so it fills in both the label and field
    // members along with the widgets it lays out.
    const auto row = [this](int r, QLabel *&label, const char *labelName, QLineEdit *&field,
                            const char *fieldName) {
        label = make<QLabel>(groupBox_deviceInformation, labelName);
        label->setAlignment(leftCentred);
        gridLayout_deviceInformation->addWidget(label, r, 0, 1, 1, leftCentred);
        field = make<QLineEdit>(groupBox_deviceInformation, fieldName);
        field->setAlignment(leftCentred);
        // The fields show what the instrument reports. Read-only fields can still be selected and
        // copied, but not typed into.
        field->setReadOnly(true);
        gridLayout_deviceInformation->addWidget(field, r, 1, 1, 1);
    };
    row(0, label_serialNo, "label_serialNo", lineEdit_serialNo, "lineEdit_serialNo");
    row(1, label_deviceName, "label_deviceName", lineEdit_deviceName, "lineEdit_deviceName");
    row(2, label_firmwareVersion, "label_firmwareVersion", lineEdit_firmwareVersion,
        "lineEdit_firmwareVersion");
}

// Setup page 0 has a trigger mode box, a trigger power box and a smoothing box, each spanning both
// columns, with the write and read buttons side by side in row 3. Each choice set sits in its own
// group box, so its radio buttons are siblings only of each other.
void ProducePageForm::setupSetup1()
{
    page_setup1 = make<QWidget>(stackedWidget_setup, "page_setup1");
    auto *pageLayout = makeLayout<QVBoxLayout>(page_setup1, "verticalLayout_setup1");
    groupBox_setup1 = make<QGroupBox>(page_setup1, "groupBox_setup1");
    gridLayout_setup1 = makeLayout<QGridLayout>(groupBox_setup1, "gridLayout_setup1");

    groupBox_triggerMode = make<QGroupBox>(groupBox_setup1, "groupBox_triggerMode");
    auto *modeLayout =
        makeLayout<QHBoxLayout>(groupBox_triggerMode, "horizontalLayout_triggerMode");
    radioButton_manual = make<QRadioButton>(groupBox_triggerMode, "radioButton_manual");
    modeLayout->addWidget(radioButton_manual);
    radioButton_auto = make<QRadioButton>(groupBox_triggerMode, "radioButton_auto");
    modeLayout->addWidget(radioButton_auto);
    // A span of two columns lets the box sit over both buttons of row 3.
    gridLayout_setup1->addWidget(groupBox_triggerMode, 0, 0, 1, 2);

    groupBox_triggerPower = make<QGroupBox>(groupBox_setup1, "groupBox_triggerPower");
    auto *powerLayout =
        makeLayout<QHBoxLayout>(groupBox_triggerPower, "horizontalLayout_triggerPower");
    lineEdit_setup1TriggerPower =
        make<QLineEdit>(groupBox_triggerPower, "lineEdit_setup1TriggerPower");
    lineEdit_setup1TriggerPower->setAlignment(Qt::AlignCenter);
    // This field is not read-only. retranslateUi writes a starting value into it, so any later
    // retranslateUi call replaces what the field holds.
    powerLayout->addWidget(lineEdit_setup1TriggerPower);
    label_setup1TriggerPowerUnit =
        make<QLabel>(groupBox_triggerPower, "label_setup1TriggerPowerUnit");
    powerLayout->addWidget(label_setup1TriggerPowerUnit);
    gridLayout_setup1->addWidget(groupBox_triggerPower, 1, 0, 1, 2);

    groupBox_smooth = make<QGroupBox>(groupBox_setup1, "groupBox_smooth");
    auto *smoothLayout = makeLayout<QHBoxLayout>(groupBox_smooth, "horizontalLayout_smooth");
    radioButton_off = make<QRadioButton>(groupBox_smooth, "radioButton_off");
    smoothLayout->addWidget(radioButton_off);
    radioButton_50ZH = make<QRadioButton>(groupBox_smooth, "radioButton_50ZH");
    smoothLayout->addWidget(radioButton_50ZH);
    radioButton_60ZH = make<QRadioButton>(groupBox_smooth, "radioButton_60ZH");
    smoothLayout->addWidget(radioButton_60ZH);
    gridLayout_setup1->addWidget(groupBox_smooth, 2, 0, 1, 2);

    pushButton_writeConfigure = make<QPushButton>(groupBox_setup1, "pushButton_writeConfigure");
    gridLayout_setup1->addWidget(pushButton_writeConfigure, 3, 0);
    pushButton_readConfigure = make<QPushButton>(groupBox_setup1, "pushButton_readConfigure");
    gridLayout_setup1->addWidget(pushButton_readConfigure, 3, 1);

    pageLayout->addWidget(groupBox_setup1);
    stackedWidget_setup->addWidget(page_setup1);
}

// Setup page 1 has a general grid with one row per setting: language, measure band, smoothing,
// standard and unit. A trigger grid below has mode, band and power rows, and the read and setup
// buttons come last. Column 0 holds each row's label; the choices start at column 1.
void ProducePageForm::setupSetup2()
{
    page_setup2 = make<QWidget>(stackedWidget_setup, "page_setup2");
    auto *pageLayout = makeLayout<QVBoxLayout>(page_setup2, "verticalLayout_setup2");
    groupBox_setup2 = make<QGroupBox>(page_setup2, "groupBox_setup2");
    gridLayout_setup2 = makeLayout<QGridLayout>(groupBox_setup2, "gridLayout_setup2");

    groupBox_generalSetup = make<QGroupBox>(groupBox_setup2, "groupBox_generalSetup");
    auto *general = makeLayout<QGridLayout>(groupBox_generalSetup, "gridLayout_generalSetup");
    QWidget *g = groupBox_generalSetup;
    label_language = make<QLabel>(g, "label_language");
    radioButton_chinese = make<QRadioButton>(g, "radioButton_chinese");
    radioButton_english = make<QRadioButton>(g, "radioButton_english");
    general->addWidget(label_language, 0, 0);
    general->addWidget(radioButton_chinese, 0, 1);
    general->addWidget(radioButton_english, 0, 2);
    label_measureBand = make<QLabel>(g, "label_measureBand");
    checkBox_measureBandUVA = make<QCheckBox>(g, "checkBox_measureBandUVA");
    checkBox_measureBandUVB = make<QCheckBox>(g, "checkBox_measureBandUVB");
    checkBox_measureBandUVC = make<QCheckBox>(g, "checkBox_measureBandUVC");
    checkBox_measureBandUVV = make<QCheckBox>(g, "checkBox_measureBandUVV");
    general->addWidget(label_measureBand, 1, 0);
    general->addWidget(checkBox_measureBandUVA, 1, 1);
    general->addWidget(checkBox_measureBandUVB, 1, 2);
    general->addWidget(checkBox_measureBandUVC, 1, 3);
    general->addWidget(checkBox_measureBandUVV, 1, 4);
    label_smooth = make<QLabel>(g, "label_smooth");
    radioButton_smoothOff = make<QRadioButton>(g, "radioButton_smoothOff");
    radioButton_smooth50 = make<QRadioButton>(g, "radioButton_smooth50");
    radioButton_smooth60 = make<QRadioButton>(g, "radioButton_smooth60");
    general->addWidget(label_smooth, 2, 0);
    general->addWidget(radioButton_smoothOff, 2, 1);
    general->addWidget(radioButton_smooth50, 2, 2);
    general->addWidget(radioButton_smooth60, 2, 3);
    label_standardSelection = make<QLabel>(g, "label_standardSelection");
    radioButton_enterprise = make<QRadioButton>(g, "radioButton_enterprise");
    radioButton_national = make<QRadioButton>(g, "radioButton_national");
    general->addWidget(label_standardSelection, 3, 0);
    // The two standard choices each span two columns, so their longer texts share the width of the
    // four band columns: enterprise takes columns 1–2 and national 3–4.
    general->addWidget(radioButton_enterprise, 3, 1, 1, 2);
    general->addWidget(radioButton_national, 3, 3, 1, 2);
    label_unit = make<QLabel>(g, "label_unit");
    radioButton_uWcm = make<QRadioButton>(g, "radioButton_uWcm");
    radioButton_mWcm = make<QRadioButton>(g, "radioButton_mWcm");
    radioButton_Wm = make<QRadioButton>(g, "radioButton_Wm");
    general->addWidget(label_unit, 4, 0);
    general->addWidget(radioButton_uWcm, 4, 1);
    general->addWidget(radioButton_mWcm, 4, 2);
    general->addWidget(radioButton_Wm, 4, 3);
    // Row 0 of the page grid, spanning both columns, like the trigger grid in row 1.
    gridLayout_setup2->addWidget(groupBox_generalSetup, 0, 0, 1, 2);

    groupBox_triggerSetup = make<QGroupBox>(groupBox_setup2, "groupBox_triggerSetup");
    auto *trigger = makeLayout<QGridLayout>(groupBox_triggerSetup, "gridLayout_triggerSetup");
    QWidget *t = groupBox_triggerSetup;
    label_triggerMode = make<QLabel>(t, "label_triggerMode");
    radioButton_triggerModeManual = make<QRadioButton>(t, "radioButton_triggerModeManual");
    radioButton_triggerModeAuto = make<QRadioButton>(t, "radioButton_triggerModeAuto");
    trigger->addWidget(label_triggerMode, 0, 0);
    trigger->addWidget(radioButton_triggerModeManual, 0, 1);
    trigger->addWidget(radioButton_triggerModeAuto, 0, 2);
    label_triggerBand = make<QLabel>(t, "label_triggerBand");
    radioButton_UVA = make<QRadioButton>(t, "radioButton_UVA");
    radioButton_UVB = make<QRadioButton>(t, "radioButton_UVB");
    radioButton_UVC = make<QRadioButton>(t, "radioButton_UVC");
    radioButton_UVV = make<QRadioButton>(t, "radioButton_UVV");
    trigger->addWidget(label_triggerBand, 1, 0);
    trigger->addWidget(radioButton_UVA, 1, 1);
    trigger->addWidget(radioButton_UVB, 1, 2);
    trigger->addWidget(radioButton_UVC, 1, 3);
    trigger->addWidget(radioButton_UVV, 1, 4);
    label_setup2TriggerPower = make<QLabel>(t, "label_setup2TriggerPower");
    lineEdit_setup2TriggerPower = make<QLineEdit>(t, "lineEdit_setup2TriggerPower");
    label_setup2TriggerPowerUnit = make<QLabel>(t, "label_setup2TriggerPowerUnit");
    trigger->addWidget(label_setup2TriggerPower, 2, 0);
    // The trigger power field takes columns 1–2 and its unit takes columns 3–4, lining up with the
    // band buttons above.
    trigger->addWidget(lineEdit_setup2TriggerPower, 2, 1, 1, 2);
    trigger->addWidget(label_setup2TriggerPowerUnit, 2, 3, 1, 2);
    gridLayout_setup2->addWidget(groupBox_triggerSetup, 1, 0, 1, 2);

    pushButton_read = make<QPushButton>(groupBox_setup2, "pushButton_read");
    gridLayout_setup2->addWidget(pushButton_read, 2, 0);
    pushButton_setup = make<QPushButton>(groupBox_setup2, "pushButton_setup");
    gridLayout_setup2->addWidget(pushButton_setup, 2, 1);

    pageLayout->addWidget(groupBox_setup2);
    stackedWidget_setup->addWidget(page_setup2);
}

// Data page 0 has four rows: UV energy, maximum UV power, maximum temperature and time. Each row
// has a label, a read-only value field and a unit label in columns 0 to 2.
void ProducePageForm::setupData1()
{
    page_data1 = make<QWidget>(stackedWidget_data, "page_data1");
    auto *pageLayout = makeLayout<QVBoxLayout>(page_data1, "verticalLayout_data1");
    groupBox_data1 = make<QGroupBox>(page_data1, "groupBox_data1");
    gridLayout_data1 = makeLayout<QGridLayout>(groupBox_data1, "gridLayout_data1");
    // The lambda fills the three member pointers through its reference parameters, as in
    // setupDeviceInformation.
    const auto row = [this](int r, QLabel *&label, const char *labelName, QLineEdit *&field,
                            const char *fieldName, QLabel *&unit, const char *unitName) {
        label = make<QLabel>(groupBox_data1, labelName);
        field = make<QLineEdit>(groupBox_data1, fieldName);
        field->setReadOnly(true);
        unit = make<QLabel>(groupBox_data1, unitName);
        gridLayout_data1->addWidget(label, r, 0);
        gridLayout_data1->addWidget(field, r, 1);
        gridLayout_data1->addWidget(unit, r, 2);
    };
    row(0, label_UVEnergy, "label_UVEnergy", lineEdit_UVEnergy, "lineEdit_UVEnergy",
        label_UVEnergyUnit, "label_UVEnergyUnit");
    row(1, label_maxUVPower, "label_maxUVPower", lineEdit_maxUVPower, "lineEdit_maxUVPower",
        label_maxUVPowerUnit, "label_maxUVPowerUnit");
    row(2, label_data1MaxTemperature, "label_data1MaxTemperature", lineEdit_data1MaxTemperature,
        "lineEdit_data1MaxTemperature", label_data1MaxTemperatureUnit,
        "label_data1MaxTemperatureUnit");
    row(3, label_data1Time, "label_data1Time", lineEdit_data1Time, "lineEdit_data1Time",
        label_data1TimeUnit, "label_data1TimeUnit");
    // The group box goes into the page's own layout before the page is added to the stack, so the
    // stack sees a finished page.
    pageLayout->addWidget(groupBox_data1);
    stackedWidget_data->addWidget(page_data1);
}

// Data page 1 has a heading row 0 with the energy and power column titles. Rows 1 to 4 are the
// bands UVA, UVB, UVC and UVV, each with an energy and a maximum power field. Rows 5 and 6 hold
// maximum temperature and time.
void ProducePageForm::setupData2()
{
    page_data2 = make<QWidget>(stackedWidget_data, "page_data2");
    auto *pageLayout = makeLayout<QVBoxLayout>(page_data2, "verticalLayout_data2");
    groupBox_data2 = make<QGroupBox>(page_data2, "groupBox_data2");
    gridLayout_data2 = makeLayout<QGridLayout>(groupBox_data2, "gridLayout_data2");
    QWidget *g = groupBox_data2;

    // Heading row: the energy column, then the power column, each with its unit.
    label_energy = make<QLabel>(g, "label_energy");
    label_energyUnit = make<QLabel>(g, "label_energyUnit");
    label_maxPower = make<QLabel>(g, "label_maxPower");
    label_maxPowerUnit = make<QLabel>(g, "label_maxPowerUnit");
    // A fixed 30-pixel height stops the heading row from taking a share of spare height, so extra
    // space goes to the value rows.
    for (QLabel *heading : {label_energy, label_energyUnit, label_maxPower, label_maxPowerUnit})
        heading->setFixedHeight(30);
    // These layouts are created without a parent. addLayout then makes the grid their owner, so
    // they are deleted with it.
    auto *energyHeading = new QHBoxLayout;
    energyHeading->setObjectName(QStringLiteral("horizontalLayout_energyHeading"));
    energyHeading->addWidget(label_energy);
    energyHeading->addWidget(label_energyUnit);
    // Each heading pairs a title with its unit label. The unit labels are also what
    // updateAccessibleTexts reads for the band fields' descriptions.
    gridLayout_data2->addLayout(energyHeading, 0, 1);
    auto *powerHeading = new QHBoxLayout;
    powerHeading->setObjectName(QStringLiteral("horizontalLayout_maxPowerHeading"));
    powerHeading->addWidget(label_maxPower);
    powerHeading->addWidget(label_maxPowerUnit);
    gridLayout_data2->addLayout(powerHeading, 0, 2);

    // The lambda captures g so every widget it builds is a child of groupBox_data2.
    const auto band = [this, g](int r, QLabel *&label, const char *labelName, QLineEdit *&energy,
                                const char *energyName, QLineEdit *&power, const char *powerName) {
        label = make<QLabel>(g, labelName);
        energy = make<QLineEdit>(g, energyName);
        power = make<QLineEdit>(g, powerName);
        gridLayout_data2->addWidget(label, r, 0);
        gridLayout_data2->addWidget(energy, r, 1);
        gridLayout_data2->addWidget(power, r, 2);
    };
    // Band rows start at 1 because row 0 is the heading.
    band(1, label_UVA, "label_UVA", lineEdit_UVAEnergy, "lineEdit_UVAEnergy", lineEdit_UVAMaxPower,
         "lineEdit_UVAMaxPower");
    band(2, label_UVB, "label_UVB", lineEdit_UVBEnergy, "lineEdit_UVBEnergy", lineEdit_UVBMaxPower,
         "lineEdit_UVBMaxPower");
    band(3, label_UVC, "label_UVC", lineEdit_UVCEnergy, "lineEdit_UVCEnergy", lineEdit_UVCMaxPower,
         "lineEdit_UVCMaxPower");
    band(4, label_UVV, "label_UVV", lineEdit_UVVEnergy, "lineEdit_UVVEnergy", lineEdit_UVVMaxPower,
         "lineEdit_UVVMaxPower");

    const auto row = [this, g](int r, QLabel *&label, const char *labelName, QLineEdit *&field,
                               const char *fieldName, QLabel *&unit, const char *unitName) {
        label = make<QLabel>(g, labelName);
        field = make<QLineEdit>(g, fieldName);
        unit = make<QLabel>(g, unitName);
        gridLayout_data2->addWidget(label, r, 0);
        gridLayout_data2->addWidget(field, r, 1);
        gridLayout_data2->addWidget(unit, r, 2);
    };
    // Temperature and time follow the four bands, in rows 5 and 6.
    row(5, label_data2MaxTemperature, "label_data2MaxTemperature", lineEdit_data2MaxTemperature,
        "lineEdit_data2MaxTemperature", label_data2MaxTemperatureUnit,
        "label_data2MaxTemperatureUnit");
    row(6, label_data2Time, "label_data2Time", lineEdit_data2Time, "lineEdit_data2Time",
        label_data2TimeUnit, "label_data2TimeUnit");

    pageLayout->addWidget(groupBox_data2);
    stackedWidget_data->addWidget(page_data2);
}

// The curve group is fixed at 172 pixels high. It holds two rows of three buttons, getting data
// and the two curves above, and the report and two saves below. Row 2 holds the progress widget
// across all three columns.
void ProducePageForm::setupShowCurve(QWidget *parent)
{
    groupBox_showCurve = make<QGroupBox>(parent, "groupBox_showCurve");
    // The fixed height keeps the group the same size whether or not the progress widget below is
    // on show.
    groupBox_showCurve->setFixedHeight(172);
    gridLayout_showCurve = makeLayout<QGridLayout>(groupBox_showCurve, "gridLayout_showCurve");
    QWidget *g = groupBox_showCurve;
    pushButton_getData = make<QPushButton>(g, "pushButton_getData");
    pushButton_UVPowerCurve = make<QPushButton>(g, "pushButton_UVPowerCurve");
    pushButton_temperatureCurve = make<QPushButton>(g, "pushButton_temperatureCurve");
    gridLayout_showCurve->addWidget(pushButton_getData, 0, 0);
    gridLayout_showCurve->addWidget(pushButton_UVPowerCurve, 0, 1);
    gridLayout_showCurve->addWidget(pushButton_temperatureCurve, 0, 2);
    pushButton_printReport = make<QPushButton>(g, "pushButton_printReport");
    pushButton_saveUVPower = make<QPushButton>(g, "pushButton_saveUVPower");
    pushButton_saveTemperature = make<QPushButton>(g, "pushButton_saveTemperature");
    gridLayout_showCurve->addWidget(pushButton_printReport, 1, 0);
    gridLayout_showCurve->addWidget(pushButton_saveUVPower, 1, 1);
    gridLayout_showCurve->addWidget(pushButton_saveTemperature, 1, 2);

    widget_progress = make<QWidget>(g, "widget_progress");
    horizontalLayout_progress =
        makeLayout<QHBoxLayout>(widget_progress, "horizontalLayout_progress");
    label_readTime = make<QLabel>(widget_progress, "label_readTime");
    // Right alignment puts the read-time text against the progress bar that follows it.
    label_readTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_progress->addWidget(label_readTime);
    progressBar = make<QProgressBar>(widget_progress, "progressBar");
    // The bar starts empty. Its range is left at QProgressBar's default of 0 to 100.
    progressBar->setValue(0);
    horizontalLayout_progress->addWidget(progressBar);
    gridLayout_showCurve->addWidget(widget_progress, 2, 0, 1, 3);
}

// Sets every visible text through tr, so the translator installed at the time of the call decides
// the language. The two trigger power fields receive their starting values here too ("1.0" and
// "0.5"). Any call after setupUi therefore overwrites those fields unless their values are saved
// and put back.
void ProducePageForm::retranslateUi(QWidget *page)
{
    page->setWindowTitle(tr("Form"));
    pushButton_languageEn->setText(tr("English"));
    pushButton_languageZh->setText(tr("中文"));

    groupBox_deviceInformation->setTitle(tr("Device Information"));
    label_serialNo->setText(tr("SN:"));
    label_deviceName->setText(tr("Device Name:"));
    label_firmwareVersion->setText(tr("Firmware Version:"));

    groupBox_setup1->setTitle(tr("Setup"));
    groupBox_triggerMode->setTitle(tr("Trigger mode"));
    radioButton_manual->setText(tr("Manual"));
    radioButton_auto->setText(tr("Auto"));
    groupBox_triggerPower->setTitle(tr("Trigger Power"));
    // This is a starting value, not a label. It is passed through tr like the other texts, so a
    // translation can change it.
    lineEdit_setup1TriggerPower->setText(tr("1.0"));
    label_setup1TriggerPowerUnit->setText(tr("mW/cm²"));
    groupBox_smooth->setTitle(tr("Smooth"));
    radioButton_off->setText(tr("OFF"));
    radioButton_50ZH->setText(tr("50Hz"));
    radioButton_60ZH->setText(tr("60Hz"));
    pushButton_writeConfigure->setText(tr("Setup"));
    pushButton_readConfigure->setText(tr("Read"));

    groupBox_setup2->setTitle(tr("Setup"));
    groupBox_generalSetup->setTitle(tr("General Setup"));
    label_language->setText(tr("Language:"));
    radioButton_chinese->setText(tr("Chinese"));
    radioButton_english->setText(tr("English"));
    label_measureBand->setText(tr("Measure Band:"));
    checkBox_measureBandUVA->setText(tr("UVA"));
    checkBox_measureBandUVB->setText(tr("UVB"));
    checkBox_measureBandUVC->setText(tr("UVC"));
    checkBox_measureBandUVV->setText(tr("UVV"));
    label_smooth->setText(tr("Smooth:"));
    radioButton_smoothOff->setText(tr("OFF"));
    radioButton_smooth50->setText(tr("50Hz"));
    radioButton_smooth60->setText(tr("60Hz"));
    label_standardSelection->setText(tr("Standard Selection:"));
    radioButton_enterprise->setText(tr("BW-STD(Enterprise)"));
    radioButton_national->setText(tr("JJG 879-2015(National)"));
    label_unit->setText(tr("Unit:"));
    radioButton_uWcm->setText(tr("μW/cm²"));
    radioButton_mWcm->setText(tr("mW/cm²"));
    radioButton_Wm->setText(tr("W/m²"));
    groupBox_triggerSetup->setTitle(tr("Trigger Setup"));
    // The trailing colon here is what bare removes when this text becomes the description of the
    // trigger mode buttons.
    label_triggerMode->setText(tr("Trigger Mode:"));
    radioButton_triggerModeManual->setText(tr("Manual"));
    radioButton_triggerModeAuto->setText(tr("Auto"));
    label_triggerBand->setText(tr("Trigger Band:"));
    radioButton_UVA->setText(tr("UVA"));
    radioButton_UVB->setText(tr("UVB"));
    radioButton_UVC->setText(tr("UVC"));
    radioButton_UVV->setText(tr("UVV"));
    label_setup2TriggerPower->setText(tr("Trigger Power:"));
    lineEdit_setup2TriggerPower->setText(tr("0.5"));
    label_setup2TriggerPowerUnit->setText(tr("mW/cm²"));
    pushButton_read->setText(tr("Read"));
    pushButton_setup->setText(tr("Setup"));

    groupBox_data1->setTitle(tr("Data"));
    label_UVEnergy->setText(tr("UV Energy:"));
    label_UVEnergyUnit->setText(tr("mJ/cm²"));
    label_maxUVPower->setText(tr("Max UV Power:"));
    label_maxUVPowerUnit->setText(tr("mW/cm²"));
    label_data1MaxTemperature->setText(tr("Max Temperature:"));
    label_data1MaxTemperatureUnit->setText(tr("℃"));
    label_data1Time->setText(tr("Time:"));
    label_data1TimeUnit->setText(tr("S"));

    groupBox_data2->setTitle(tr("Data"));
    // The trailing space separates the title from its unit label in the heading. bare trims it off
    // for accessible names.
    label_energy->setText(tr("Energy "));
    // The parentheses frame the unit in the heading; bare strips them for the band fields'
    // descriptions.
    label_energyUnit->setText(tr("(mJ/cm²)"));
    label_maxPower->setText(tr("Max Power "));
    label_maxPowerUnit->setText(tr("(mW/cm²)"));
    label_UVA->setText(tr("UVA"));
    label_UVB->setText(tr("UVB"));
    label_UVC->setText(tr("UVC"));
    label_UVV->setText(tr("UVV"));
    label_data2MaxTemperature->setText(tr("Max Temperature:"));
    label_data2MaxTemperatureUnit->setText(tr("℃"));
    label_data2Time->setText(tr("Time:"));
    label_data2TimeUnit->setText(tr("S"));

    pushButton_getData->setText(tr("Get Data"));
    pushButton_UVPowerCurve->setText(tr("UV Power Curve"));
    pushButton_temperatureCurve->setText(tr("Temperature Curve"));
    pushButton_printReport->setText(tr("Report"));
    pushButton_saveUVPower->setText(tr("Save UV Power"));
    pushButton_saveTemperature->setText(tr("Save Temperature"));

    // Placeholders until the maker's own name and address are known; both labels stay hidden
    // unless the device table's branding flag shows them.
    label_companyInfo->setText(tr("Kestrel UV Instruments Co., Ltd."));
    label_companyWet->setText(tr("www.example.com"));
}

// Every widget that shows temperature on either data page, plus the temperature curve and save
// buttons. A caller can hide or show them as one set. The list mixes both stacked pages, so it
// covers whichever page is on show.
QList<QWidget *> ProducePageForm::temperatureWidgets() const
{
    return {label_data1MaxTemperature,     lineEdit_data1MaxTemperature,
            label_data1MaxTemperatureUnit, pushButton_temperatureCurve,
            pushButton_saveTemperature,    label_data2MaxTemperature,
            lineEdit_data2MaxTemperature,  label_data2MaxTemperatureUnit};
}

// Each row accessor returns the row label together with its choices, so hiding the list removes
// the whole row rather than leaving an orphaned label.
QList<QWidget *> ProducePageForm::measureBandRow() const
{
    return {label_measureBand, checkBox_measureBandUVA, checkBox_measureBandUVB,
            checkBox_measureBandUVC, checkBox_measureBandUVV};
}

// The standard row has one label and its two choices.
QList<QWidget *> ProducePageForm::standardSelectionRow() const
{
    return {label_standardSelection, radioButton_enterprise, radioButton_national};
}

// The unit row has one label and its three unit choices, in the order μW/cm², mW/cm², W/m².
QList<QWidget *> ProducePageForm::unitRow() const
{
    return {label_unit, radioButton_uWcm, radioButton_mWcm, radioButton_Wm};
}

// The boxes are listed in band order UVA, UVB, UVC, UVV. An entry's index is the bit it takes in
// measureBandMask.
QList<QCheckBox *> ProducePageForm::measureBandBoxes() const
{
    return {checkBox_measureBandUVA, checkBox_measureBandUVB, checkBox_measureBandUVC,
            checkBox_measureBandUVV};
}

// Bit n is set when box n is checked: UVA is 1, UVB is 2, UVC is 4 and UVV is 8. For example, with
// UVA and UVC checked the mask is 1 | 4 = 5. With none checked it is 0, and with all four it is
// 15.
int ProducePageForm::measureBandMask() const
{
    const QList<QCheckBox *> boxes = measureBandBoxes();
    int mask = 0;
    // The loop bound of 4 matches the four boxes in measureBandBoxes. Adding a band means changing
    // both.
    for (int band = 0; band < 4; ++band)
        if (boxes[band]->isChecked())
            mask |= 1 << band;
    return mask;
}

// The trigger band buttons in the same UVA, UVB, UVC, UVV order as the measure band boxes, so an
// index means the same band in both lists.
QList<QRadioButton *> ProducePageForm::triggerBandButtons() const
{
    return {radioButton_UVA, radioButton_UVB, radioButton_UVC, radioButton_UVV};
}
