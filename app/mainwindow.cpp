#include "mainwindow.h"

#include "clinkerusb.h"
#include "curveactions.h"
#include "devicewatcher.h"
#include "exportactions.h"
#include "frameexchange.h"
#include "messagehelper.h"
#include "producepage.h"
#include "protocolmessages.h"
#include "reportactions.h"
#include "stylerules.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QStackedWidget>
#include <QTimer>

namespace {

// The instrument on USB.
constexpr quint16 instrumentVendorId = 0x2047;
constexpr quint16 instrumentProductId = 0x0301;

QStringList &searchDirsOverride()
{
    static QStringList dirs;
    return dirs;
}

bool searchDirsOverridden = false;

} // namespace

MainWindow *MainWindow::instance()
{
    static MainWindow window(nullptr);
    return &window;
}

MainWindow::MainWindow(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags()), m_form(new Form),
      m_exchange(new LinkFrameExchange(&m_link))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(1024, 582);
    setSizeGripEnabled(true);
    m_form->gridLayout = new QGridLayout(this);
    m_form->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_form->stackedWidget = new QStackedWidget(this);
    m_form->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    m_form->stackedWidget->setBaseSize(QSize(33, 24));
    m_form->stackedWidget->setStyleSheet(QString());
    m_form->gridLayout->addWidget(m_form->stackedWidget, 0, 0, 1, 1);
    setWindowTitle(QString());
    // The window has no title; assistive technology still needs a name for it.
    setAccessibleName(tr("UV Energy Meter"));
    m_form->stackedWidget->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(this);

    FrameExchange::setCurrent(m_exchange.get());
    m_watcher = new DeviceWatcher(this);
    connect(m_watcher, &DeviceWatcher::deviceArrived, this, &MainWindow::deviceArrived);
    connect(m_watcher, &DeviceWatcher::deviceRemoved, this, &MainWindow::deviceRemoved);

    // The instrument's fixed notices raised by the commands are information boxes like any other.
    ProtocolMessages::setSink([this](const QString &title, const QString &text) {
        MessageHelper::information(this, title, text);
    });
    initForm();
    SwitchLanguageZh();
    QTimer::singleShot(10, this, &MainWindow::initusbport);
}

MainWindow::~MainWindow() = default;

void MainWindow::initForm()
{
    m_page = new ProducePage(this);
    m_page->setLanguageSwitcher(
        [this](bool chinese) { return chinese ? SwitchLanguageZh() : SwitchLanguageEn(); });
    PageActions actions;
    actions.openPowerCurve = CurveActions::openPowerCurve;
    actions.openTemperatureCurve = CurveActions::openTemperatureCurve;
    actions.printReport = ReportActions::printReport;
    ExportActions::install(actions);
    m_page->setPageActions(actions);
    m_form->stackedWidget->addWidget(m_page);
    setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setStyleSheet(scaledStyleRules());
}

void MainWindow::initusbport()
{
    m_page->setLinkSign(false);
    if (!m_watcher->start())
        qDebug("注册失败");
    if (m_link)
        return;
    OpenUSB();
}

bool MainWindow::OpenUSB()
{
    if (m_link)
        return false;
    auto *link = new CLinkerUSB;
    if (link->open(instrumentVendorId, instrumentProductId) != 0) {
        delete link;
        return false;
    }
    m_link = link;
    const quint64 generation = ++m_linkGeneration;
    m_page->setLinkSign(true);
    m_page->connectionStartUp();
    // The start-up may show message boxes; their event loop can deliver the instrument's
    // removal, which closes this link before the reader would start on it.
    if (generation == m_linkGeneration)
        m_page->openThreadSlot();
    return true;
}

void MainWindow::CloseUSB()
{
    if (!m_link)
        return;
    // The worker reads through the link: it must have stopped before the link goes.
    m_page->closeThreadSlot();
    m_link->close();
    delete m_link;
    m_link = nullptr;
    ++m_linkGeneration;
    m_page->setLinkSign(false);
}

// Any arrival is worth an open attempt: the event does not say which device came.
void MainWindow::deviceArrived()
{
    qDebug("收到事件 ");
    if (m_link)
        return;
    OpenUSB();
    qDebug("USB_设备打开");
    qDebug("DBT_DEVICEARRIVAL");
}

// Any removal makes the open link look whether its own device has gone.
void MainWindow::deviceRemoved()
{
    qDebug("收到事件 ");
    if (m_link && m_link->isRemoved()) {
        CloseUSB();
        qDebug("USB_设备移除");
    }
    qDebug("DBT_DEVICEREMOVECOMPLETE");
}

bool MainWindow::isLinkOpen()
{
    return m_exchange->isLinkOpen();
}

int MainWindow::writeFrame(QByteArray &frame, int timeoutMs)
{
    return m_exchange->writeFrame(frame, timeoutMs);
}

int MainWindow::readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc)
{
    return m_exchange->readFrame(reply, timeoutMs, expectedLength, checkCrc);
}

void MainWindow::handleAppMessage(const QString &msg)
{
    qDebug() << msg;
    show();
}

QStringList MainWindow::translationSearchDirs()
{
    if (searchDirsOverridden)
        return searchDirsOverride();
    // The build tree keeps the translations next to the program; an installed program keeps
    // them in its data directory, found relative to the program first so a relocated install
    // works, then at the configured prefix.
    const QString appDir = QCoreApplication::applicationDirPath();
    return {appDir,
            QDir::cleanPath(appDir + QStringLiteral("/../share/uv-energy-meter/translations")),
            QStringLiteral(UVM_INSTALL_TRANSLATIONS_DIR)};
}

void MainWindow::setTranslationSearchDirs(const QStringList &dirs)
{
    searchDirsOverride() = dirs;
    searchDirsOverridden = true;
}

bool MainWindow::SwitchLanguageZh()
{
    return switchLanguage(QStringLiteral("kestrel_zh"), true);
}

bool MainWindow::SwitchLanguageEn()
{
    return switchLanguage(QStringLiteral("kestrel_en"), false);
}

bool MainWindow::switchLanguage(const QString &baseName, bool chinese)
{
    // The current directory first, with the toolkit's usual suffix and "_" shortening; then
    // the places a build or an installed program keeps its translations.
    bool loaded = m_translator.load(baseName);
    const QStringList dirs = translationSearchDirs();
    for (int i = 0; !loaded && i < dirs.size(); ++i)
        loaded = m_translator.load(baseName, dirs.at(i));
    if (!loaded)
        return false;
    qInfo("translation %s", qPrintable(m_translator.filePath()));
    if (m_toolkitTranslatorInstalled) {
        QCoreApplication::removeTranslator(&m_toolkitTranslator);
        m_toolkitTranslatorInstalled = false;
    }
    // Without the toolkit's catalogue (Debian's qt6-translations-l10n) its dialogs stay English;
    // the program's own texts do not depend on it.
    if (chinese && m_toolkitTranslator.load(QStringLiteral("qtbase_zh_CN"),
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_toolkitTranslatorInstalled = QCoreApplication::installTranslator(&m_toolkitTranslator);
    // Dates and month names of the dialogs built from now on (the report's date editor and its
    // calendar) follow the interface language; numbers read the same in both locales.
    if (chinese)
        QLocale::setDefault(
            QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    else if (QLocale::system().language() == QLocale::English)
        QLocale::setDefault(QLocale::system());
    else
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (m_translatorInstalled)
        QCoreApplication::removeTranslator(&m_translator);
    m_translatorInstalled = QCoreApplication::installTranslator(&m_translator);
    m_page->chineseUi = chinese;
    qDebug() << "chineseUi" << m_page->chineseUi;
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(tr("UV Energy Meter"));
    QDialog::changeEvent(event);
}
