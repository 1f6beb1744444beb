#pragma once

#include <QString>
#include <QStringList>

namespace veltora::host {

// What one launch of the client was asked to do.
struct CommandLine
{
    QString server;        // --server URL: the service address for this run only
    QString route;         // --open ROUTE, a route path, or a veltora:// link
    QString screenshot;    // --screenshot FILE: save the window once idle, then exit
    QString signInEmail;   // --sign-in EMAIL (password from VELTORA_PASSWORD)
    bool listRoutes = false; // --routes
    bool help = false;
    bool version = false;
    QString error;         // French message when the arguments cannot be understood
};

CommandLine parseCommandLine(const QStringList &arguments);

// A route path from a deep link: "/sign/abc", "veltora://sign/abc", "veltora:///sign/abc?x=1".
// Empty when the text is not a link of the program.
QString routeFromLink(const QString &link);

QString usageText();

} // namespace veltora::host
