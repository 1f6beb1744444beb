#include "host/router_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltora::host {

// Until the routes and frames exist, every route opens the same plain page naming it.
core::AppRoot::RouterFactory routerFactory()
{
    return [](const QString &baseUrl, const QString &initialRoute, QWidget *parent) -> QWidget * {
        auto *page = new QWidget(parent);
        page->setObjectName(QStringLiteral("unbuiltPage"));
        auto *layout = new QVBoxLayout(page);
        layout->addStretch(1);
        auto *title = new QLabel(initialRoute.isEmpty() ? QStringLiteral("/") : initialRoute, page);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 600; color: #111827;"));
        auto *text = new QLabel(QStringLiteral("Cette page n'est pas encore disponible."), page);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #6b7280;"));
        auto *server = new QLabel(QStringLiteral("Serveur : ") + baseUrl, page);
        server->setTextFormat(Qt::PlainText);
        server->setAlignment(Qt::AlignCenter);
        server->setStyleSheet(QStringLiteral("color: #9ca3af; font-size: 9pt;"));
        layout->addWidget(title);
        layout->addWidget(text);
        layout->addWidget(server);
        layout->addStretch(1);
        return page;
    };
}

QList<RouteListing> routeListing()
{
    return {};
}

} // namespace veltora::host
