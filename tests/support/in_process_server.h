#pragma once

#include "service/http/router.h"
#include "service/service_config.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <thread>

namespace veltora::service {
class Database;
class HttpServer;
}

namespace veltora::testing {

// The service's HTTP layer with routes a test writes itself, served on a free loopback port
// from a thread of the test, over a temporary database with the core tables.
class InProcessServer
{
public:
    explicit InProcessServer(service::ServiceConfig config = {});
    ~InProcessServer();

    service::Router &router() { return m_router; }
    service::ServiceConfig &config() { return m_config; }
    service::Database &database() { return *m_database; }
    const QByteArray &signingKey() const { return m_key; }

    // Call after the routes are added.
    bool start();
    void stop();

    QString origin() const;
    QString baseUrl() const;

    // A token signed with this server's key: valid for `ttlSecs` (negative: already expired).
    QString token(const QString &userId, const QString &companyId, qint64 ttlSecs = 900,
                  const QJsonObject &extra = {}) const;

private:
    QTemporaryDir m_dir;
    service::ServiceConfig m_config;
    service::Router m_router;
    QByteArray m_key;
    std::unique_ptr<service::Database> m_database;
    std::unique_ptr<service::HttpServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace veltora::testing
