#pragma once

// A one-reply-per-connection HTTP server on loopback for client tests: it answers every request
// with the configured status and body (or never answers), and remembers what it received.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class TinyHttpServer : public QObject
{
public:
    int status = 200;
    QByteArray body = R"({"success":true,"data":{"status":"ok"}})";
    bool silent = false; // accept the connection but never answer
    QList<QByteArray> requests;

    TinyHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_buffer[socket] += socket->readAll();
                    if (!m_buffer[socket].contains("\r\n\r\n"))
                        return;
                    requests.append(m_buffer.take(socket));
                    if (silent)
                        return;
                    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                                       "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};
