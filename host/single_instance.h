#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace veltora::host {

// Hands a link opened while Veltora already runs to the running window instead of opening a
// second one. The channel is a local socket private to this user.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);

    static QString defaultName();
    // True when a running instance took the route.
    bool forward(const QString &route, int timeoutMs = 1000);
    // Starts listening for routes from later launches.
    bool listen();

signals:
    void routeReceived(const QString &route);

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace veltora::host
