#include "appinit.h"
#include "mainwindow.h"
#include "messagehelper.h"
#include "producepage.h"
#include "singleinstance.h"
#include "startup.h"
#include "stylerules.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <thread>

class TestApp : public QObject
{
    Q_OBJECT
private slots:
    // Before anything builds the main window, which loads the Chinese translation.
    void secondCopyShowsBoxAndExitsZero();
    void scaledStyleRulesAreExact();
    void dragFollowsLeftButtonOnly();
    void widgetsWithoutCanMoveKeepTheirEvents();
    void styleSheetGivesPaletteFromIndex20_data();
    void styleSheetGivesPaletteFromIndex20();
    void missingStyleSheetLeavesDefaultLook();
    void fontIsYaheiTwelvePoint();
    void singleInstanceDeliversMessageAndActivates();
    void mainWindowForm();
    void languageSwitching();
    void secondProcessIsRefused();
};

void TestApp::scaledStyleRulesAreExact()
{
    const QString expected = QString::fromUtf8(
        "QComboBox::drop-down,QDateEdit::drop-down,QTimeEdit::drop-down,QDateTimeEdit::drop-down{width:20px;}"
        "QComboBox::down-arrow,QDateEdit[calendarPopup=\"true\"]::down-arrow,QTimeEdit[calendarPopup=\"true\"]::down-arrow,QDateTimeEdit[calendarPopup=\"true\"]::down-arrow{width:10px;height:10px;right:2px;}"
        "QRadioButton::indicator{width:15px;height:15px;}"
        "QCheckBox::indicator,QGroupBox::indicator,QTreeWidget::indicator,QListWidget::indicator{width:13px;height:13px;}"
        "QScrollBar:horizontal{min-height:12px;border-radius:6px;}QScrollBar::handle:horizontal{border-radius:6px;}QScrollBar:vertical{min-width:12px;border-radius:6px;}QScrollBar::handle:vertical{border-radius:6px;}"
        "QWidget#widget_top>QToolButton:pressed,QWidget#widget_top>QToolButton:hover,QWidget#widget_top>QToolButton:checked,QWidget#widget_top>QLabel:hover{border-width:0px 0px 3px 0px;}"
        "QWidget#widgetleft>QPushButton:checked,QWidget#widgetleft>QToolButton:checked,QWidget#widgetleft>QPushButton:pressed,QWidget#widgetleft>QToolButton:pressed{border-width:0px 0px 0px 3px;}");
    QCOMPARE(scaledStyleRules(), expected);
    QCOMPARE(MainWindow::instance()->styleSheet(), expected);
}

void TestApp::dragFollowsLeftButtonOnly()
{
    AppInit::instance()->start();
    QWidget window;
    window.setProperty("canMove", true);
    window.setGeometry(100, 100, 200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();

    // A right-button press starts nothing: the move afterwards leaves the window where it is.
    QTest::mousePress(&window, Qt::RightButton, {}, QPoint(10, 10));
    QMouseEvent rightMove(QEvent::MouseMove, QPointF(40, 40), window.mapToGlobal(QPointF(40, 40)),
                          Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(&window, &rightMove);
    QCOMPARE(window.pos(), start);
    QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(10, 10));

    // A left press and a move with the button held drag the window by the same distance.
    const QPointF pressAt(10, 10);
    const QPointF pressGlobal = window.mapToGlobal(pressAt);
    QMouseEvent press(QEvent::MouseButtonPress, pressAt, pressGlobal, Qt::LeftButton,
                      Qt::LeftButton, {});
    QVERIFY(QApplication::sendEvent(&window, &press));
    QMouseEvent move(QEvent::MouseMove, pressAt, pressGlobal + QPointF(30, 25), Qt::NoButton,
                     Qt::LeftButton, {});
    QVERIFY(QApplication::sendEvent(&window, &move));
    QCOMPARE(window.pos(), start + QPoint(30, 25));

    // Any release ends the drag and is consumed; later moves do nothing.
    QMouseEvent release(QEvent::MouseButtonRelease, pressAt, pressGlobal, Qt::MiddleButton,
                        Qt::NoButton, {});
    QVERIFY(QApplication::sendEvent(&window, &release));
    QMouseEvent after(QEvent::MouseMove, pressAt, pressGlobal + QPointF(80, 80), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&window, &after);
    QCOMPARE(window.pos(), start + QPoint(30, 25));
}

void TestApp::widgetsWithoutCanMoveKeepTheirEvents()
{
    AppInit::instance()->start();
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("press"), &window);
    auto *edit = new QLineEdit(&window);
    edit->move(0, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    const QPoint before = window.pos();
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&window, QPoint(180, 180));
    QCOMPARE(window.pos(), before);
}

void TestApp::styleSheetGivesPaletteFromIndex20_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("colour");
    QTest::newRow("white") << QByteArray("QPalette{background:#FFFFFF;}QLabel{color:red;}") << true
                           << "#ffffff";
    QTest::newRow("other colour") << QByteArray("QPalette{background:#12AB34;}") << true
                                  << "#12ab34";
    // Whatever sits at index 20 is taken: here "olor:re", not a colour.
    QTest::newRow("no palette rule") << QByteArray("QLabel{background-color:red;}") << false
                                     << QString();
}

void TestApp::styleSheetGivesPaletteFromIndex20()
{
    QFETCH(QByteArray, sheet);
    QFETCH(bool, valid);
    QFETCH(QString, colour);
    QTemporaryDir dir;
    QFile file(dir.filePath("sheet.css"));
    QVERIFY(file.open(QFile::WriteOnly));
    file.write(sheet);
    file.close();

    const QPalette before = qApp->palette();
    const QString beforeSheet = qApp->styleSheet();
    QVERIFY(Startup::applyStyleSheet(*qApp, file.fileName()));
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(sheet));
    if (valid)
        QCOMPARE(qApp->palette().color(QPalette::Button).name(), colour);
    qApp->setStyleSheet(beforeSheet);
    qApp->setPalette(before);
}

void TestApp::missingStyleSheetLeavesDefaultLook()
{
    const QString beforeSheet = qApp->styleSheet();
    QVERIFY(!Startup::applyStyleSheet(*qApp, QStringLiteral(":/qss/missing.css")));
    QCOMPARE(qApp->styleSheet(), beforeSheet);
    // The shipped sheet is there and starts with the palette rule.
    QFile shipped(QStringLiteral(":/qss/psblue.css"));
    QVERIFY(shipped.open(QFile::ReadOnly));
    QVERIFY(shipped.readAll().startsWith("QPalette{background:#FFFFFF;}"));
}

void TestApp::fontIsYaheiTwelvePoint()
{
    const QFont before = qApp->font();
    Startup::applyFont(*qApp);
    QCOMPARE(qApp->font().family(), QStringLiteral("Microsoft Yahei"));
    QCOMPARE(qApp->font().pointSize(), 12);
    // What the font resolves to on this machine must carry Chinese glyphs.
    QFontInfo resolved(qApp->font());
    QVERIFY2(QFontDatabase::writingSystems(resolved.family()).contains(QFontDatabase::SimplifiedChinese),
             qPrintable(resolved.family()));
    qApp->setFont(before);
}

void TestApp::singleInstanceDeliversMessageAndActivates()
{
    const QString id = QStringLiteral("uvm-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(id);
    QVERIFY(!first.isRunning());
    QWidget window;
    window.show();
    window.showMinimized();
    first.setActivationWindow(&window, true);
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    SingleInstance second(id);
    QVERIFY(second.isRunning());
    // The first copy answers from its event loop, so the second sends from another thread.
    std::atomic<bool> delivered{false};
    std::thread sender([&] { delivered = second.sendMessage("active!!!!!", 5000); });
    QVERIFY(received.wait(5000));
    QCOMPARE(received.first().first().toString(), QStringLiteral("active!!!!!"));
    QTRY_VERIFY(delivered.load());
    sender.join();
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));

    // Once the first copy is gone, the next one starts as the first.
    SingleInstance other(QStringLiteral("uvm-test-") + QUuid::createUuid().toString(QUuid::Id128));
    QVERIFY(!other.isRunning());
}

void TestApp::secondCopyShowsBoxAndExitsZero()
{
    const QString id = QStringLiteral("uvm-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(id);
    SingleInstance second(id);
    QVERIFY(second.isRunning());
    MessageHelper::Recorder boxes;
    // Nobody answers in this thread: the send times out and the box is shown all the same.
    QCOMPARE(Startup::runSecondCopy(second), 0);
    QCOMPARE(boxes.messages().size(), 1);
    QCOMPARE(boxes.messages().first().title, QStringLiteral("Warn"));
    QCOMPARE(boxes.messages().first().text, QStringLiteral("Device already opened."));
}

void TestApp::mainWindowForm()
{
    MainWindow *window = MainWindow::instance();
    QCOMPARE(window, MainWindow::instance());
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window->size(), QSize(1024, 582));
    QVERIFY(window->isSizeGripEnabled());
    // The toolkit adds the title and system-menu hints that go with these buttons.
    const Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                    | Qt::WindowCloseButtonHint;
    QCOMPARE(window->windowFlags() & buttons, buttons);
    QCOMPARE(window->windowType(), Qt::Window);
    QVERIFY(!(window->windowFlags() & Qt::WindowContextHelpButtonHint));
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QVERIFY(stack);
    QVERIFY(window->findChild<QGridLayout *>(QStringLiteral("gridLayout")));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->currentWidget(), window->page());
    QCOMPARE(stack->baseSize(), QSize(33, 24));
}

void TestApp::languageSwitching()
{
    MainWindow *window = MainWindow::instance();
    const QString savedDir = QDir::currentPath();
    const QStringList savedDirs = MainWindow::translationSearchDirs();

    // The build keeps both files next to the programs, which is where the tests run.
    QVERIFY(QFile::exists(QStringLiteral("kestrel_zh.qm")));
    QVERIFY(window->SwitchLanguageZh());
    QVERIFY(window->page()->chineseUi);
    QCOMPARE(QCoreApplication::translate("main", "Device already opened."),
             QString::fromUtf8("设备已被打开。"));
    QVERIFY(window->SwitchLanguageEn());
    QVERIFY(!window->page()->chineseUi);
    QCOMPARE(QCoreApplication::translate("main", "Device already opened."),
             QStringLiteral("Device already opened."));

    // With no "kestrel_en" anywhere the switch fails and leaves the flag alone.
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    MainWindow::setTranslationSearchDirs({});
    QVERIFY(window->SwitchLanguageZh() == false);
    QVERIFY(!window->page()->chineseUi);
    QVERIFY(!window->SwitchLanguageEn());

    // Only the installed location has it: an installed program started from elsewhere.
    MainWindow::setTranslationSearchDirs({savedDir});
    QVERIFY(window->SwitchLanguageZh());
    QVERIFY(window->page()->chineseUi);
    QVERIFY(QDir::setCurrent(savedDir));
    MainWindow::setTranslationSearchDirs(savedDirs);
}

void TestApp::secondProcessIsRefused()
{
    // Two real copies of the program: the second reports "Device already opened." (its box is
    // written to standard error in an unattended run) and exits with 0.
    const QString program = QCoreApplication::applicationDirPath() + "/uv-energy-meter";
    QVERIFY(QFile::exists(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("UVM_NONINTERACTIVE", "1");
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    // Wait for the first copy to hold its lock: its window comes up within a few seconds.
    QTest::qWait(1500);
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.readAll().contains("Warn: Device already opened."), "box not shown");
    // The first copy got the wake-up message.
    QByteArray firstOutput;
    QTRY_VERIFY_WITH_TIMEOUT((firstOutput += first.readAll()).contains("active!!!!!"), 5000);
    first.kill();
    QVERIFY(first.waitForFinished(5000));
}

QTEST_MAIN(TestApp)
#include "test_app.moc"
