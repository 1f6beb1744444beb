#include "service/http/http_server.h"

#include "service/auth/jwt.h"
#include "service/service_config.h"
#include "service/storage/database.h"

#include <QDateTime>
#include <cstdio>
#include <httplib.h>

namespace veltora::service {

namespace {

constexpr const char *kJson = "application/json; charset=utf-8";

void writeReply(httplib::Response &res, const Reply &reply)
{
    res.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        res.headers.emplace(name, value);
    if (reply.stream) {
        res.set_chunked_content_provider(reply.contentType.empty() ? "text/plain; charset=utf-8" : reply.contentType,
                                         reply.stream);
    } else if (reply.raw) {
        res.set_content(reply.raw->constData(), std::size_t(reply.raw->size()),
                        reply.contentType.empty() ? "application/octet-stream" : reply.contentType.c_str());
    } else {
        const QByteArray body = reply.envelope();
        res.set_content(body.constData(), std::size_t(body.size()), kJson);
    }
}

void writeFailure(httplib::Response &res, int status, const QString &error = {}, const QString &code = {},
                  const QString &message = {})
{
    writeReply(res, Reply::fail(status, error.isEmpty() ? defaultErrorText(status) : error, code, message));
}

std::optional<Session> bearerSession(const httplib::Request &req, const QByteArray &key)
{
    const std::string header = req.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const jwt::Verified v = jwt::verify(QString::fromStdString(header.substr(prefix.size())), key,
                                        QDateTime::currentSecsSinceEpoch());
    if (!v.ok())
        return std::nullopt;
    Session s = Session::fromClaims(v.claims);
    if (s.userId.isEmpty())
        return std::nullopt;
    return s;
}

} // namespace

HttpServer::HttpServer(const Router &router, const ServiceConfig &config, Database &database, QByteArray signingKey)
    : m_router(router)
    , m_config(config)
    , m_database(database)
    , m_signingKey(std::move(signingKey))
    , m_server(std::make_unique<httplib::Server>())
{
    httplib::Server &s = *m_server;
    const int threads = config.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    s.set_tcp_nodelay(true);
    s.set_payload_max_length(std::max(config.maxJsonBytes, config.maxUploadBytes));
    s.set_read_timeout(30, 0);
    s.set_write_timeout(30, 0);
    // An idle kept-alive connection holds its worker for this long, also when stopping:
    // short, as loopback connections cost nothing to reopen.
    s.set_keep_alive_timeout(2);
    s.set_keep_alive_max_count(10'000);
    s.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});

    const auto route = [this](const char *method) {
        return [this, method](const httplib::Request &req, httplib::Response &res) {
            handle(QString::fromLatin1(method), &req, &res);
        };
    };
    s.Get(".*", route("GET"));
    s.Post(".*", route("POST"));
    s.Put(".*", route("PUT"));
    s.Patch(".*", route("PATCH"));
    s.Delete(".*", route("DELETE"));
    s.Options(".*", route("OPTIONS"));

    // Statuses the library sets by itself (bad request line, body over the limit…) get the
    // envelope too; replies that already have a body are left alone.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty() || res.is_chunked_content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        writeFailure(res, res.status);
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        writeFailure(res, 500);
    });
}

HttpServer::~HttpServer() = default;

int HttpServer::bind()
{
    if (m_config.port == 0)
        return m_server->bind_to_any_port(m_config.host.toStdString());
    return m_server->bind_to_port(m_config.host.toStdString(), m_config.port) ? m_config.port : -1;
}

bool HttpServer::listen()
{
    return m_server->listen_after_bind();
}

void HttpServer::stop()
{
    m_server->stop();
}

bool HttpServer::isRunning() const
{
    return m_server->is_running();
}

void HttpServer::handle(const QString &method, const void *request, void *response)
{
    const auto &req = *static_cast<const httplib::Request *>(request);
    auto &res = *static_cast<httplib::Response *>(response);

    const QString fullPath = QString::fromStdString(req.path);
    if (fullPath != QLatin1String("/api") && !fullPath.startsWith(QLatin1String("/api/"))) {
        writeFailure(res, 404);
        return;
    }
    const Router::Match match = m_router.match(method, fullPath.mid(4));
    if (match.kind == Router::Match::Kind::NoPath) {
        writeFailure(res, 404);
        return;
    }
    if (match.kind == Router::Match::Kind::NoMethod) {
        res.set_header("Allow", match.allowed.join(QStringLiteral(", ")).toStdString());
        writeFailure(res, 405);
        return;
    }
    if (!req.is_multipart_form_data() && req.body.size() > m_config.maxJsonBytes) {
        writeFailure(res, 413);
        return;
    }
    std::optional<Session> session = bearerSession(req, m_signingKey);
    if (match.route->access == Access::Session && !session) {
        writeFailure(res, 401, QStringLiteral("Session expirée ou invalide. Veuillez vous reconnecter."),
                     QStringLiteral("UNAUTHORIZED"));
        return;
    }

    try {
        auto lease = m_database.acquire();
        const bool writes = method != QLatin1String("GET") && method != QLatin1String("OPTIONS");
        // One transaction per request: writes take the write lock at once, reads see one snapshot.
        Transaction tx(*lease, writes ? Transaction::Mode::Immediate : Transaction::Mode::Deferred);
        Context ctx(req, match.params, m_config, m_database, *lease, std::move(session), m_signingKey);
        Reply reply = match.route->handler(ctx);
        tx.commit();
        writeReply(res, reply);
    } catch (const HttpError &e) {
        writeReply(res, Reply::fail(e.status, e.error, e.code, e.message));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veltora-service: %s %s failed: %s\n", qPrintable(method), req.path.c_str(), e.what());
        writeFailure(res, 500);
    }
}

} // namespace veltora::service
