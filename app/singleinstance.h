#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// Makes sure one copy of the program per executable and user talks to the instrument.
// The first copy holds a lock file and listens on a local socket; a later copy finds the lock
// held and can send the first one a message. GUI thread only.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // An empty id derives the identity from the executable's path and the user, so copies of
    // the same executable see each other and copies from other folders do not.
    explicit SingleInstance(const QString &id = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another copy with the same identity is alive.
    bool isRunning() const { return m_running; }

    // Sends message to the running copy; false when it was not delivered within timeoutMs.
    bool sendMessage(const QString &message, int timeoutMs);

    // On every received message the window is restored from minimised state, raised and
    // activated (when activateOnMessage is true), after messageReceived was delivered.
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);

    QString id() const { return m_id; }

signals:
    void messageReceived(const QString &message);

private:
    void acceptConnection();
    void activateWindow();

    QString m_id;
    bool m_running = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
    bool m_activateOnMessage = false;
};
