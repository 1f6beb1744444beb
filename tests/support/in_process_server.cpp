/*
 * Runs the HTTP service inside the test process on a temporary data folder. The constructor opens
 * the database, applies the core migrations and draws a random 32-byte key, which the server and
 * token() share, so tokens signed here are accepted. start() binds to a free port and runs
 * listen() on a background thread; origin() and baseUrl() are meaningful only after it succeeds.
 * stop(), also called by the destructor, shuts that thread down and discards the server.
 */
#include "tests/support/in_process_server.h"

#include "service/auth/jwt.h"
#include "service/auth/secrets.h"
#include "service/http/http_server.h"
#include "service/storage/database.h"
#include "service/storage/migrations.h"

#include <QDateTime>

namespace veltora::testing {

InProcessServer::InProcessServer(service::ServiceConfig config)
    : m_config(std::move(config))
    , m_key(service::secrets::randomBytes(32))
{
    m_config.dataDir = m_dir.path();
    // Port 0 lets the system choose a free port; bind() reports the one chosen.
    m_config.port = 0;
    m_config.threads = 8;
    m_database = std::make_unique<service::Database>(m_config.databasePath());
    service::Migrations migrations;
    service::addCoreMigrations(migrations);
    auto c = m_database->acquire();
    migrations.apply(*c);
}

InProcessServer::~InProcessServer()
{
    stop();
}

bool InProcessServer::start()
{
    m_server = std::make_unique<service::HttpServer>(m_router, m_config, *m_database, m_key);
    m_port = m_server->bind();
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen(); });
    return true;
}

void InProcessServer::stop()
{
    if (m_thread.joinable()) {
        // stop() has no effect until the loop runs.
        while (!m_server->isRunning())
            std::this_thread::yield();
        m_server->stop();
        m_thread.join();
    }
    // Also discards a server whose bind failed, since no thread was started in that case.
    m_server.reset();
}

QString InProcessServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString InProcessServer::baseUrl() const
{
    return origin() + QStringLiteral("/api");
}

QString InProcessServer::token(const QString &userId, const QString &companyId, qint64 ttlSecs,
                               const QJsonObject &extra) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The standard claims are inserted last, so `extra` cannot override them. A negative ttlSecs
    // gives an expired token: with -60, exp is 60 s before iat.
    QJsonObject claims = extra;
    claims.insert(QStringLiteral("sub"), userId);
    claims.insert(QStringLiteral("companyId"), companyId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(companyId));
    claims.insert(QStringLiteral("iat"), now);
    claims.insert(QStringLiteral("exp"), now + ttlSecs);
    return service::jwt::sign(claims, m_key);
}

} // namespace veltora::testing
