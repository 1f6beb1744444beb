#include "host/router_registry.h"

#include "client/core/session.h"
#include "client/frame/nav/route_table.h"
#include "client/frame/nav/views/router_view.h"
#include "client/frame/nav/views/view_registry.h"

#include <QVBoxLayout>

namespace veltora::host {

core::AppRoot::RouterFactory routerFactory()
{
    return [](const QString &, const QString &initialRoute, QWidget *parent) -> QWidget * {
        auto *root = new QWidget(parent);
        root->setObjectName(QStringLiteral("routerRoot"));
        auto *layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *session = new core::Session(root);
        layout->addWidget(new frame::RouterView(session, initialRoute, root));
        return root;
    };
}

QList<RouteListing> routeListing()
{
    QList<RouteListing> out;
    for (const frame::RouteDef &route : frame::RouteTable::instance().routes()) {
        const bool built = !route.redirect.isEmpty() || frame::ViewRegistry::instance().has(route.view);
        out.append({route.pattern, built});
    }
    return out;
}

} // namespace veltora::host
