#pragma once

#include "client/core/views/app_root.h"

#include <QList>
#include <QString>

namespace veltora::host {

// The router the window shows once a service address is known.
core::AppRoot::RouterFactory routerFactory();

struct RouteListing
{
    QString path;
    bool built = false;
};

// Every route of the program with whether its view is built (veltora --routes).
QList<RouteListing> routeListing();

} // namespace veltora::host
