#include "mainwindow.h"

#include "clinker.h"
#include "producepage.h"
#include "stylerules.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QStackedWidget>
#include <QTimer>

namespace {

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

MainWindow::MainWindow(QWidget *parent) : QDialog(parent, Qt::WindowFlags()), m_form(new Form)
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
    m_form->stackedWidget->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(this);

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
    m_form->stackedWidget->addWidget(m_page);
    setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setStyleSheet(scaledStyleRules());
}

void MainWindow::initusbport()
{
    m_page->setLinkSign(false);
    if (m_link)
        return;
    OpenUSB();
}

bool MainWindow::OpenUSB()
{
    if (m_link)
        return false;
    // The USB link arrives with the link layer; until then there is no instrument to open.
    return false;
}

void MainWindow::CloseUSB()
{
    if (!m_link)
        return;
    m_page->closeThreadSlot();
    m_link->close();
    delete m_link;
    m_link = nullptr;
    m_page->setLinkSign(false);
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
    return {appDir, appDir + QStringLiteral("/../share/uv-energy-meter/translations"),
            QStringLiteral(UVM_INSTALL_TRANSLATIONS_DIR)};
}

void MainWindow::setTranslationSearchDirs(const QStringList &dirs)
{
    searchDirsOverride() = dirs;
    searchDirsOverridden = true;
}

bool MainWindow::SwitchLanguageZh() { return switchLanguage(QStringLiteral("kestrel_zh"), true); }

bool MainWindow::SwitchLanguageEn() { return switchLanguage(QStringLiteral("kestrel_en"), false); }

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
    if (m_translatorInstalled)
        QCoreApplication::removeTranslator(&m_translator);
    m_translatorInstalled = QCoreApplication::installTranslator(&m_translator);
    m_page->chineseUi = chinese;
    qDebug() << "chineseUi" << m_page->chineseUi;
    return true;
}
