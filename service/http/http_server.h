#pragma once

#include "service/http/router.h"

#include <QByteArray>
#include <memory>

namespace veltora::service {

class Database;
struct ServiceConfig;

// The HTTP side: every request under /api goes through the router, inside one transaction,
// and every reply the service writes carries the envelope.
//
// Sockets are watched by a few event loops, so a slow or idle client costs a socket, not a
// thread: a request reaches its handler only once its headers and body are complete. The route,
// the size and the token are checked from the headers, before any body is read. A watchdog
// closes connections whose headers take longer than config.headerTimeoutMs or whose body falls
// under config.bodyMinBytesPerSec.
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

    // One request served in this process, without a socket: the same checks, transaction and
    // handler as over HTTP (a streamed reply is not produced). For commands that act as a user.
    Reply dispatch(HttpRequest request);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace veltora::service
