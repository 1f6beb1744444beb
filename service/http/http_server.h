#pragma once

#include "service/http/router.h"

#include <QByteArray>
#include <memory>

namespace httplib {
class Server;
}

namespace veltora::service {

class Database;
struct ServiceConfig;

// The HTTP side: every request under /api goes through the router, inside one transaction,
// and every reply (also the server's own 400/404/413/500) carries the envelope.
class HttpServer
{
public:
    HttpServer(const Router &router, const ServiceConfig &config, Database &database, QByteArray signingKey);
    ~HttpServer();

    // Binds config.host:config.port (0 picks one); returns the port, or -1.
    int bind();
    // Serves until stop(); returns false when serving failed.
    bool listen();
    void stop();
    bool isRunning() const;

private:
    void handle(const QString &method, const void *request, void *response);

    const Router &m_router;
    const ServiceConfig &m_config;
    Database &m_database;
    QByteArray m_signingKey;
    std::unique_ptr<httplib::Server> m_server;
};

} // namespace veltora::service
