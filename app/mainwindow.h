#pragma once

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <QTranslator>

#include <memory>

class CLinker;
class DeviceWatcher;
class LinkFrameExchange;
class ProducePage;
class QGridLayout;
class QStackedWidget;

// The one top-level window: hosts the measurement page, owns the instrument link, switches the
// interface language and reacts to instruments arriving and leaving. GUI thread only, except
// the exchange operations, which the download worker also calls while it holds the gate.
class MainWindow : public QDialog
{
    Q_OBJECT
public:
    // The process-wide window; the first call constructs it.
    static MainWindow *instance();

    ~MainWindow() override;

    ProducePage *page() const { return m_page; }

    // The exchange over the current link, registered as the process-wide FrameExchange.
    bool isLinkOpen();
    int writeFrame(QByteArray &frame, int timeoutMs);
    int readFrame(QByteArray &reply, int timeoutMs, int expectedLength, bool checkCrc);

    // The source of device arrival and removal events (started by initusbport()).
    DeviceWatcher *deviceWatcher() const { return m_watcher; }

    // Where translations are looked for after the current directory. Tests replace it.
    static QStringList translationSearchDirs();
    static void setTranslationSearchDirs(const QStringList &dirs);

public slots:
    bool SwitchLanguageZh();
    bool SwitchLanguageEn();

protected:
    // Escape would reject the dialog the window is built on and so close the program; a stray
    // Escape meant for a box that has just closed must not do that.
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void initForm();
    void initusbport();
    void handleAppMessage(const QString &msg);
    bool OpenUSB();
    void CloseUSB();

private:
    explicit MainWindow(QWidget *parent = nullptr);
    bool switchLanguage(const QString &baseName, bool chinese);
    void deviceArrived();
    void deviceRemoved();

    struct Form
    {
        QGridLayout *gridLayout = nullptr;
        QStackedWidget *stackedWidget = nullptr;
    };
    std::unique_ptr<Form> m_form;
    ProducePage *m_page = nullptr;
    // Non-null exactly while a link is open. Changed on the GUI thread only, after the page has
    // stopped the download worker.
    CLinker *m_link = nullptr;
    // Counts opens and closes, so that an open can tell whether its link is still the current
    // one after the page's start-up ran.
    quint64 m_linkGeneration = 0;
    std::unique_ptr<LinkFrameExchange> m_exchange;
    DeviceWatcher *m_watcher = nullptr;
    QTranslator m_translator;
    bool m_translatorInstalled = false;
    // The toolkit's own texts (the OK of every box, the file, print and progress dialogs) in
    // Chinese; installed only while the Chinese interface is.
    QTranslator m_toolkitTranslator;
    bool m_toolkitTranslatorInstalled = false;
};
