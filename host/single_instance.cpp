/*
 * Lets a second launch pass a route to the running instance over a named local socket, one route
 * per newline-terminated line. forward() is the client side and is tried first. listen() is the
 * server side, started by the instance that keeps running, and each received line that
 * routeFromLink accepts is emitted as routeReceived.
 */
#include "host/single_instance.h"

#include "host/command_line.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace veltora::host {

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

QString SingleInstance::defaultName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("com.veltora.app");
#else
    // The user id in the name gives each user of the machine a channel of their own.
    return QStringLiteral("com.veltora.app-%1").arg(::getuid());
#endif
}

bool SingleInstance::forward(const QString &route, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // No server answering within the timeout means no instance is running, and the caller starts
    // its own window.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(route.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A stale socket left by a crash: nobody answered forward(), so it is safe to replace.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    // Only a route of the program is accepted from the channel.
                    const QString route = routeFromLink(QString::fromUtf8(socket->readLine()).trimmed());
                    if (!route.isEmpty())
                        emit routeReceived(route);
                }
            });
        }
    });
    return true;
}

} // namespace veltora::host

#include "moc_single_instance.cpp"
