/*
 * Chooses at construction the one page the root's stacked layout holds: a server dialog when no
 * base address resolves, else the router the host's factory builds on that address. The dialog's
 * connected signal becomes restartRequested, which requestRestart also raises for widgets below a
 * root.
 */
#include "client/core/views/app_root.h"

#include "client/core/api_address.h"
#include "client/core/local_settings.h"
#include "client/core/views/server_dialog.h"

#include <QStackedLayout>

namespace veltora::core {

QString AppRoot::resolveBaseUrl(const StartupOptions &options, LocalSettings &settings)
{
    // A non-blank override wins over the stored and built-in addresses and is returned trimmed.
    if (!options.overrideUrl.trimmed().isEmpty())
        return options.overrideUrl.trimmed();
    return api_address::resolve(options.buildDefaultUrl, settings.value(QString::fromLatin1(LocalSettings::kApiUrl)));
}

bool AppRoot::requestRestart(QWidget *from)
{
    // Walks up the parent chain starting at from itself; the nearest AppRoot emits and the search
    // stops.
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *root = qobject_cast<AppRoot *>(w)) {
            emit root->restartRequested();
            return true;
        }
    }
    return false;
}

AppRoot::AppRoot(const StartupOptions &options, LocalSettings &settings, RouterFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("appRoot"));
    m_baseUrl = resolveBaseUrl(options, settings);
    // With no address the router is never built, so router() stays null.
    if (m_baseUrl.isEmpty()) {
        m_dialog = new ServerDialog(settings, this);
        m_stack->addWidget(m_dialog);
        connect(m_dialog, &ServerDialog::connected, this, &AppRoot::restartRequested);
        return;
    }
    m_router = factory(m_baseUrl, options.initialRoute, this);
    m_stack->addWidget(m_router);
}

} // namespace veltora::core

#include "moc_app_root.cpp"
