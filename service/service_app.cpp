/*
 * Assembles the service in its constructor: data folder and signing key first, then the core, auth
 * and area routes and migrations gathered through one Registry, then the database, migrated on one
 * connection that is released before the HTTP server is built over the router, database and key.
 * The other methods forward to the server.
 */
#include "service/service_app.h"

#include "service/auth/secrets.h"
#include "service/registry.h"

namespace veltora::service {

ServiceApp::ServiceApp(ServiceConfig config)
    : m_config(std::move(config))
{
    secrets::prepareDataDir(m_config.dataDir);
    m_signingKey = secrets::loadOrCreateSigningKey(m_config.dataDir, m_config.signingKeyFile);

    Registry registry{m_router, m_migrations, m_config};
    addCoreMigrations(m_migrations);
    registerCoreRoutes(registry);
    registerAuthRoutes(registry);
    registerAreas(registry);

    // The checkpoint bound is twice the trigger: with the default 32000 pages, a checkpoint starts
    // at 32000 and is bounded at 64000.
    m_database = std::make_unique<Database>(m_config.databasePath(),
                                            CheckpointPolicy{m_config.checkpointPages, 2 * m_config.checkpointPages});
    {
        auto c = m_database->acquire();
        m_migrations.apply(*c);
    }
    m_server = std::make_unique<HttpServer>(m_router, m_config, *m_database, m_signingKey);
}

ServiceApp::~ServiceApp()
{
    close();
}

int ServiceApp::bind()
{
    return m_server->bind();
}

bool ServiceApp::serve()
{
    return m_server->listen();
}

void ServiceApp::stop()
{
    m_server->stop();
}

void ServiceApp::close()
{
    if (m_database)
        m_database->closeIdle();
}

} // namespace veltora::service
