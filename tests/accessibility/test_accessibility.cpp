// What a keyboard or screen-reader user meets on every window: each control and value field has
// a name, the result fields say their unit, Tab walks the measurement page in reading order, and
// buttons, boxes and dialogs work without a mouse.

#include "informationpage.h"
#include "mainwindow.h"
#include "messagehelper.h"
#include "pagefixture.h"
#include "reportpage.h"
#include "tempcurvepage.h"
#include "uvpowercurvepage.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(kind) : QString();
}

// Widgets that show a value without taking the focus still have to be named for screen-reader
// review modes.
bool isValueField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QProgressBar *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QCustomPlot *>(widget) ||
           qobject_cast<const QAbstractButton *>(widget);
}

// Every visible control or value field of the window that assistive technology would announce
// without a name, or with the name of another field, as "objectName (class)".
QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    QHash<QString, QString> fieldNames;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(window))
            continue;
        // The editor inside a date or spin box is announced through the box that owns it.
        if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        const bool focusable = (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
        if (!focusable && !isValueField(widget))
            continue;
        const QString name = accessibleText(widget, QAccessible::Name).trimmed();
        const QString entry =
            QStringLiteral("%1 (%2)").arg(widget->objectName(), widget->metaObject()->className());
        if (name.isEmpty()) {
            unnamed.append(entry);
        } else if (!qobject_cast<QAbstractButton *>(widget) && isValueField(widget)) {
            // A field that only inherits the title of its group shares it with the group's
            // other fields, and the listener cannot tell them apart.
            if (fieldNames.contains(name))
                unnamed.append(QStringLiteral("%1 named like %2").arg(entry, fieldNames[name]));
            fieldNames.insert(name, entry);
        }
    }
    return unnamed;
}

// Brackets every text of the measurement page, so a test sees which texts went through the
// translator.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "ProducePage") != 0)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

// The focus order of the page, in reading order: device information, the configuration page on
// show, the data page on show, then the command buttons.
const char *const pageTabOrder[] = {
    "lineEdit_serialNo",
    "lineEdit_deviceName",
    "lineEdit_firmwareVersion",
    "radioButton_manual",
    "radioButton_auto",
    "lineEdit_setup1TriggerPower",
    "radioButton_off",
    "radioButton_50ZH",
    "radioButton_60ZH",
    "pushButton_writeConfigure",
    "pushButton_readConfigure",
    "radioButton_chinese",
    "radioButton_english",
    "checkBox_measureBandUVA",
    "checkBox_measureBandUVB",
    "checkBox_measureBandUVC",
    "checkBox_measureBandUVV",
    "radioButton_smoothOff",
    "radioButton_smooth50",
    "radioButton_smooth60",
    "radioButton_enterprise",
    "radioButton_national",
    "radioButton_uWcm",
    "radioButton_mWcm",
    "radioButton_Wm",
    "radioButton_triggerModeManual",
    "radioButton_triggerModeAuto",
    "radioButton_UVA",
    "radioButton_UVB",
    "radioButton_UVC",
    "radioButton_UVV",
    "lineEdit_setup2TriggerPower",
    "pushButton_read",
    "pushButton_setup",
    "lineEdit_UVEnergy",
    "lineEdit_maxUVPower",
    "lineEdit_data1MaxTemperature",
    "lineEdit_data1Time",
    "lineEdit_UVAEnergy",
    "lineEdit_UVAMaxPower",
    "lineEdit_UVBEnergy",
    "lineEdit_UVBMaxPower",
    "lineEdit_UVCEnergy",
    "lineEdit_UVCMaxPower",
    "lineEdit_UVVEnergy",
    "lineEdit_UVVMaxPower",
    "lineEdit_data2MaxTemperature",
    "lineEdit_data2Time",
    "pushButton_getData",
    "pushButton_UVPowerCurve",
    "pushButton_temperatureCurve",
    "pushButton_printReport",
    "pushButton_saveUVPower",
    "pushButton_saveTemperature",
};

// Tab stops once in a group of exclusive choices (the arrow keys move within it): on the choice
// that had the focus last, at first the first one.
const QObject *exclusiveGroup(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button || !button->isCheckable())
        return nullptr;
    if (button->group() && button->group()->exclusive())
        return button->group();
    return button->autoExclusive() ? button->parent() : nullptr;
}

bool takesTabFocus(const QWidget *widget, const QWidget *window)
{
    return widget->isVisibleTo(window) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

// Runs `check` on the modal box that `action` opens, from inside its event loop.
void onNextModal(std::function<void(QWidget *)> check)
{
    QTimer::singleShot(0, qApp, [check = std::move(check)] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        check(QApplication::activeModalWidget());
    });
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("UVM_NONINTERACTIVE", "0");
        // The main window starts in Chinese; these tests read the English texts.
        QVERIFY(MainWindow::instance()->SwitchLanguageEn());
    }

    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void resultFieldsAnnounceTheirUnit();
    void namesFollowTheLanguage();
    void tabWalksTheMeasurementPage_data();
    void tabWalksTheMeasurementPage();
    void buttonsWorkFromTheKeyboard();
    void informationBoxClosesFromTheKeyboard_data();
    void informationBoxClosesFromTheKeyboard();
    void informationDialogFromTheKeyboard();
    void escapeLeavesTheMainWindowOpen();
};

void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    for (int profile = 0; profile <= 6; ++profile)
        QTest::addRow("measurement page, profile %d", profile)
            << QStringLiteral("page%1").arg(profile);
    QTest::newRow("measurement page, no instrument") << QStringLiteral("page");
    QTest::newRow("power curve, single band") << QStringLiteral("power0");
    QTest::newRow("power curve, four bands") << QStringLiteral("power6");
    QTest::newRow("temperature curve") << QStringLiteral("temperature");
    QTest::newRow("report page") << QStringLiteral("report");
    QTest::newRow("information dialog") << QStringLiteral("information");
    QTest::newRow("main window") << QStringLiteral("main");
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(QString, window);
    std::optional<PageFixture> fixture;
    std::unique_ptr<QWidget> owned;
    QWidget *shown = nullptr;
    if (window.startsWith(QLatin1String("page"))) {
        fixture.emplace();
        if (window.size() > 4)
            fixture->connect(2100 + window.mid(4).toUInt());
        shown = fixture->page.get();
    } else if (window.startsWith(QLatin1String("power"))) {
        const int model = window.mid(5).toInt();
        owned = std::make_unique<UVPowerCurvePage>(model, 1, nullptr, Qt::WindowFlags(),
                                                   [] { return MeasurementSnapshot(); });
    } else if (window == QLatin1String("temperature")) {
        owned = std::make_unique<TempCurvePage>(nullptr, Qt::WindowFlags(),
                                                [] { return MeasurementSnapshot(); });
    } else if (window == QLatin1String("report")) {
        owned = std::make_unique<ReportPage>(0, 1);
    } else if (window == QLatin1String("information")) {
        owned = std::make_unique<InformationPage>();
        owned->setAttribute(Qt::WA_DeleteOnClose, false);
    } else {
        shown = MainWindow::instance();
    }
    if (owned)
        shown = owned.get();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));

    const QStringList unnamed = unnamedControls(shown);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    QVERIFY(!accessibleText(shown, QAccessible::Name).isEmpty());
    shown->hide();
}

void TestAccessibility::resultFieldsAnnounceTheirUnit()
{
    PageFixture fixture;
    fixture.connect(2106);
    const auto unitOf = [&](const char *field) {
        return accessibleText(fixture.w(field), QAccessible::Description);
    };
    // The label beside a field names it; its unit comes as the description.
    QCOMPARE(accessibleText(fixture.w("lineEdit_maxUVPower"), QAccessible::Name),
             fixture.text("label_maxUVPower"));
    QCOMPARE(accessibleText(fixture.w("lineEdit_serialNo"), QAccessible::Name),
             fixture.text("label_serialNo"));
    QCOMPARE(unitOf("lineEdit_data2Time"), fixture.text("label_data2TimeUnit"));
    QCOMPARE(unitOf("lineEdit_data2MaxTemperature"), fixture.text("label_data2MaxTemperatureUnit"));

    struct Case
    {
        const char *button;
        QString power;
    };
    const Case cases[] = {
        {"radioButton_Wm", QStringLiteral("W/m²")},
        {"radioButton_uWcm", QStringLiteral("μW/cm²")},
        {"radioButton_mWcm", QStringLiteral("mW/cm²")},
    };
    for (const Case &c : cases) {
        auto *button = fixture.w<QRadioButton>(c.button);
        QVERIFY(button->isEnabled());
        button->click();
        // The power unit follows the unit buttons at once; the energy unit with the next read.
        QCOMPARE(unitOf("lineEdit_setup2TriggerPower"), c.power);
        QCOMPARE(unitOf("lineEdit_setup2TriggerPower"),
                 fixture.text("label_setup2TriggerPowerUnit"));
        QCOMPARE(unitOf("lineEdit_UVAEnergy"), fixture.text("label_energyUnit"));
        QCOMPARE(unitOf("lineEdit_UVCMaxPower"), fixture.text("label_maxPowerUnit"));
        QCOMPARE(unitOf("lineEdit_maxUVPower"), fixture.text("label_maxUVPowerUnit"));
    }

    // From the keyboard: the arrow keys pick the next unit of the group, with the same effect.
    fixture.page->show();
    QVERIFY(QTest::qWaitForWindowActive(fixture.page.get()));
    auto *milli = fixture.w<QRadioButton>("radioButton_mWcm");
    milli->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(milli->hasFocus());
    QTest::keyClick(milli, Qt::Key_Right);
    QTRY_VERIFY(fixture.w<QRadioButton>("radioButton_Wm")->isChecked());
    QCOMPARE(unitOf("lineEdit_setup2TriggerPower"), QStringLiteral("W/m²"));
}

void TestAccessibility::namesFollowTheLanguage()
{
    PageFixture fixture;
    fixture.connect(2106);
    QCOMPARE(accessibleText(fixture.w("lineEdit_UVBMaxPower"), QAccessible::Name),
             QStringLiteral("UVB Max Power"));
    QCOMPARE(accessibleText(fixture.w("progressBar"), QAccessible::Name),
             QStringLiteral("Download progress"));
    QCOMPARE(accessibleText(fixture.w("label_linkStatus"), QAccessible::Name),
             QStringLiteral("Instrument connected"));
    const QString unitBefore = fixture.text("label_maxPowerUnit");

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Names come from the new texts; units stay those the instrument set.
    QTRY_COMPARE(accessibleText(fixture.w("lineEdit_serialNo"), QAccessible::Name),
                 QStringLiteral("<SN:>"));
    const QString bandName = accessibleText(fixture.w("lineEdit_UVBMaxPower"), QAccessible::Name);
    QVERIFY2(bandName.contains(QLatin1String("<UVB>")) &&
                 bandName.contains(QLatin1String("<Max Power")),
             qPrintable(bandName));
    QCOMPARE(accessibleText(fixture.w("progressBar"), QAccessible::Name),
             QStringLiteral("<Download progress>"));
    QCOMPARE(accessibleText(fixture.w("radioButton_UVA"), QAccessible::Description),
             QStringLiteral("<Trigger Band:>"));
    QCOMPARE(fixture.text("label_maxPowerUnit"), unitBefore);
    QCOMPARE(accessibleText(fixture.w("lineEdit_UVCMaxPower"), QAccessible::Description),
             unitBefore);
    // New button texts would drop the language shortcuts; they are set again.
    QCOMPARE(fixture.w<QPushButton>("pushButton_languageEn")->shortcut(),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QVERIFY(QCoreApplication::removeTranslator(&translator));

    QTRY_COMPARE(accessibleText(fixture.w("lineEdit_UVBMaxPower"), QAccessible::Name),
                 QStringLiteral("UVB Max Power"));
    fixture.disconnect();
    QCOMPARE(accessibleText(fixture.w("label_linkStatus"), QAccessible::Name),
             QStringLiteral("No instrument connected"));
}

void TestAccessibility::tabWalksTheMeasurementPage_data()
{
    QTest::addColumn<int>("profile");
    QTest::newRow("single band") << 0;
    QTest::newRow("four bands") << 6;
    QTest::newRow("four bands, no unit row") << 4;
}

void TestAccessibility::tabWalksTheMeasurementPage()
{
    QFETCH(int, profile);
    PageFixture fixture;
    fixture.connect(2100 + profile);
    QWidget *page = fixture.page.get();
    page->show();
    QVERIFY(QTest::qWaitForWindowActive(page));

    QList<QWidget *> ordered;
    QList<QWidget *> expected;
    QSet<const QObject *> groupsSeen;
    for (const char *name : pageTabOrder) {
        QWidget *widget = fixture.w(name);
        QVERIFY2(widget, name);
        if (!takesTabFocus(widget, page))
            continue;
        ordered.append(widget);
        const QObject *group = exclusiveGroup(widget);
        if (group && groupsSeen.contains(group))
            continue;
        groupsSeen.insert(group);
        expected.append(widget);
    }
    QVERIFY(expected.size() > 10);
    // Nothing the keyboard can reach is missing from the order.
    for (QWidget *widget : page->findChildren<QWidget *>())
        if (takesTabFocus(widget, page) && !widget->focusProxy())
            QVERIFY2(ordered.contains(widget), qPrintable(widget->objectName()));

    expected.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), expected.first());
    QStringList walked{expected.first()->objectName()};
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.append(QApplication::focusWidget()->objectName());
    }
    QStringList names;
    for (QWidget *widget : expected)
        names.append(widget->objectName());
    names.append(expected.first()->objectName()); // and round again
    QCOMPARE(walked, names);

    // Shift+Tab walks back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), expected.last());
}

void TestAccessibility::buttonsWorkFromTheKeyboard()
{
    PageFixture fixture;
    QWidget *page = fixture.page.get();
    page->show();
    QVERIFY(QTest::qWaitForWindowActive(page));

    // Space presses the button that has the focus.
    auto *curve = fixture.w<QPushButton>("pushButton_UVPowerCurve");
    curve->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(curve->hasFocus());
    {
        MessageHelper::Recorder boxes;
        QTest::keyClick(curve, Qt::Key_Space);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("please get data first!")});
    }

    // The language buttons take no focus; their shortcuts reach them.
    QList<bool> switched;
    fixture.page->setLanguageSwitcher([&](bool chinese) {
        switched.append(chinese);
        return false;
    });
    // Through the window, as the platform delivers keys, so that the shortcut map sees them.
    QTest::keyClick(page->windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(switched, QList<bool>{true});
    QTest::keyClick(page->windowHandle(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(switched, (QList<bool>{true, false}));
    // Assistive technology offers the shortcut as the key of the button's press action.
    QAccessibleInterface *zh =
        QAccessible::queryAccessibleInterface(fixture.w("pushButton_languageZh"));
    QVERIFY(zh && zh->actionInterface());
    QCOMPARE(zh->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString()});
}

void TestAccessibility::informationBoxClosesFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestAccessibility::informationBoxClosesFromTheKeyboard()
{
    QFETCH(int, key);
    bool seen = false;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QTRY_VERIFY(QApplication::focusWidget());
        // The box starts on its only button and reads out its title and text.
        QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::Ok));
        QVERIFY(accessibleText(box, QAccessible::Name).contains(QLatin1String("information")));
        seen = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    // Returns only once the box is closed; a box the keyboard cannot close makes the test time out.
    MessageHelper::information(nullptr, QStringLiteral("information"),
                               QStringLiteral("parameter configuration success!"));
    QVERIFY(seen);
}

void TestAccessibility::informationDialogFromTheKeyboard()
{
    ReportPage report(0, 1);
    report.show();
    QVERIFY(QTest::qWaitForWindowActive(&report));
    auto *informationButton = report.findChild<QPushButton *>(QStringLiteral("Informationbtn"));
    informationButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(informationButton, Qt::Key_Space);

    InformationPage *information = report.findChild<InformationPage *>();
    QVERIFY(information);
    QVERIFY(QTest::qWaitForWindowActive(information));
    auto *machine = information->findChild<QLineEdit *>(QStringLiteral("MachinelNoEdit"));
    QCOMPARE(accessibleText(machine, QAccessible::Name), QStringLiteral("Machine No:"));
    machine->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(machine->hasFocus());
    QTest::keyClicks(machine, QStringLiteral("L-7"));
    // Tab goes on to the date, then to the company.
    QTest::keyClick(machine, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("DateEdit"));
    // Within the date, Tab steps through day, month and year before it leaves.
    for (int i = 0; i < 4 && QApplication::focusWidget()->objectName() == "DateEdit"; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CompanyEdit"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Acme"));
    // Enter in a field takes the entries into the report.
    QPointer<InformationPage> guard(information);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!guard || !guard->isVisible());
    QVERIFY(report.document()->toPlainText().contains(QLatin1String("L-7")));
    QVERIFY(report.document()->toPlainText().contains(QLatin1String("Acme")));
}

void TestAccessibility::escapeLeavesTheMainWindowOpen()
{
    MainWindow *window = MainWindow::instance();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    window->hide();
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
