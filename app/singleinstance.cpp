/*
 * Keeps one running copy per executable path and user. The constructor tries a lock file in the
 * runtime or temporary directory. The copy that takes the lock listens on a local socket named by
 * the same id; a copy that cannot take it only marks itself as running. A later copy's sendMessage
 * writes one QDataStream-encoded string and waits for the first copy to hang up. The first copy
 * decodes the string, disconnects, emits messageReceived and, if asked, brings its activation
 * window forward.
 */
#include "singleinstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

#include <unistd.h>

namespace {

QString defaultId()
{
    const QString path = QCoreApplication::applicationFilePath();
    // The NUL byte keeps the path and the user id apart in the hashed key, and only the first 16
    // hex digits of the hash go into the id.
    const QByteArray key = path.toUtf8() + '\0' + QByteArray::number(uint(::getuid()));
    return QStringLiteral("uv-energy-meter-")
           + QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

QString lockDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const QString &id, QObject *parent)
    : QObject(parent), m_id(id.isEmpty() ? defaultId() : id)
{
    m_lock = std::make_unique<QLockFile>(lockDirectory() + QLatin1Char('/') + m_id + ".lock");
    // A lock left by a copy that crashed is taken over: QLockFile checks whether its owner
    // process is still alive.
    m_lock->setStaleLockTime(0);
    // The wait is zero milliseconds: a held lock means another live copy, and this object then
    // opens no server.
    if (!m_lock->tryLock(0)) {
        m_running = true;
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_id); // a socket file left by a crashed copy
    if (!m_server->listen(m_id))
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_id),
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::sendMessage(const QString &message, int timeoutMs)
{
    if (!m_running)
        return false;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(m_id);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << message;
    socket.write(payload);
    // The write gets what timeoutMs leaves after connecting, at least 1 ms. With 5000 ms and 4800
    // already spent, it gets 200 ms.
    const int left = qMax(1, timeoutMs - int(clock.elapsed()));
    if (!socket.waitForBytesWritten(left))
        return false;
    // Wait for the first copy to close the connection, so the message is known to be read.
    socket.waitForDisconnected(qMax(1, timeoutMs - int(clock.elapsed())));
    return true;
}

void SingleInstance::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_window = window;
    m_activateOnMessage = activateOnMessage;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            // If only part of the string has arrived, the transaction rolls the stream back, so
            // the next readyRead decodes again from the string's start.
            in.startTransaction();
            QString message;
            in >> message;
            if (!in.commitTransaction())
                return; // wait for the rest of it
            socket->disconnectFromServer();
            emit messageReceived(message);
            if (m_activateOnMessage)
                activateWindow();
        });
    }
}

void SingleInstance::activateWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}
