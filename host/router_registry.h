#pragma once

#include "client/core/views/app_root.h"

#include <QList>
#include <QString>
#include <functional>

namespace veltora::host {

// Signing in before the first route opens (veltora --sign-in); `failed` gets the French reason.
struct SignIn
{
    QString email;
    QString password;
    std::function<void(const QString &reason)> failed;
};

// The router the window shows once a service address is known.
core::AppRoot::RouterFactory routerFactory(const SignIn &signIn = {});

struct RouteListing
{
    QString path;
    bool built = false;
};

// Every route of the program with whether its view is built (veltora --routes).
QList<RouteListing> routeListing();

} // namespace veltora::host
