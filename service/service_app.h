#pragma once

#include "service/http/http_server.h"
#include "service/http/router.h"
#include "service/service_config.h"
#include "service/storage/database.h"
#include "service/storage/migrations.h"

#include <memory>

namespace veltora::service {

// The whole service: data folder, signing key, database with its migrations, routes, server.
class ServiceApp
{
public:
    explicit ServiceApp(ServiceConfig config);   // throws when the data folder or database is unusable
    ~ServiceApp();

    int bind();      // the port, or -1
    bool serve();    // blocks until stop()
    void stop();     // from any thread; no effect until serve() runs
    bool isRunning() const { return m_server->isRunning(); }
    void close();    // after serve(): closes the database

    const ServiceConfig &config() const { return m_config; }
    Database &database() { return *m_database; }
    const Router &router() const { return m_router; }
    // A request served in this process as over HTTP (see HttpServer::dispatch).
    Reply dispatch(HttpRequest request) { return m_server->dispatch(std::move(request)); }

private:
    ServiceConfig m_config;
    QByteArray m_signingKey;
    Router m_router;
    Migrations m_migrations;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<HttpServer> m_server;
};

} // namespace veltora::service
