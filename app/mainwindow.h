#pragma once

#include <QDialog>
#include <QStringList>
#include <QTranslator>

#include <memory>

class CLinker;
class ProducePage;
class QGridLayout;
class QStackedWidget;

// The one top-level window: hosts the measurement page, owns the instrument link, switches the
// interface language and reacts to instruments arriving and leaving. GUI thread only.
class MainWindow : public QDialog
{
    Q_OBJECT
public:
    // The process-wide window; the first call constructs it.
    static MainWindow *instance();

    ~MainWindow() override;

    ProducePage *page() const { return m_page; }

    // Where translations are looked for after the current directory. Tests replace it.
    static QStringList translationSearchDirs();
    static void setTranslationSearchDirs(const QStringList &dirs);

public slots:
    bool SwitchLanguageZh();
    bool SwitchLanguageEn();

private slots:
    void initForm();
    void initusbport();
    void handleAppMessage(const QString &msg);
    bool OpenUSB();
    void CloseUSB();

private:
    explicit MainWindow(QWidget *parent = nullptr);
    bool switchLanguage(const QString &baseName, bool chinese);

    struct Form
    {
        QGridLayout *gridLayout = nullptr;
        QStackedWidget *stackedWidget = nullptr;
    };
    std::unique_ptr<Form> m_form;
    ProducePage *m_page = nullptr;
    CLinker *m_link = nullptr;
    QTranslator m_translator;
    bool m_translatorInstalled = false;
};
