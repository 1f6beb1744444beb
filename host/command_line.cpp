#include "host/command_line.h"

#include "host/app_identity.h"

#include <QUrl>

namespace veltora::host {

QString routeFromLink(const QString &link)
{
    const QString text = link.trimmed();
    // A text starting with one slash is already a route and is returned as it is; "//" is excluded
    // because it would be read as a link with a host.
    if (text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("//")))
        return text;
    const QUrl url(text);
    if (!url.isValid() || url.scheme().compare(QLatin1String(kLinkScheme), Qt::CaseInsensitive) != 0)
        return {};
    // veltora://sign/abc puts "sign" in the host part; veltora:///sign/abc leaves it in the path.
    QString path = url.host().isEmpty() ? url.path() : QLatin1Char('/') + url.host() + url.path();
    if (path.isEmpty())
        path = QStringLiteral("/");
    // The query is kept, fully encoded; a fragment is dropped.
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return path;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    // Takes the value from "--name=value" in the same argument, or else from the next one, moving
    // i past it; with no next argument it sets the error, which ends the loop.
    auto needValue = [&](int &i, const QString &name, QString &target) {
        const QString arg = arguments.at(i);
        const QString prefix = name + QLatin1Char('=');
        if (arg.startsWith(prefix)) {
            target = arg.mid(prefix.size());
            return;
        }
        if (i + 1 >= arguments.size()) {
            cl.error = QStringLiteral("L'option %1 attend une valeur.").arg(name);
            return;
        }
        target = arguments.at(++i);
    };
    // Starts at 1 to skip the program name, and stops at the first error so later arguments are
    // not read.
    for (int i = 1; i < arguments.size() && cl.error.isEmpty(); ++i) {
        const QString arg = arguments.at(i);
        if (arg == QLatin1String("--server") || arg.startsWith(QLatin1String("--server=")))
            needValue(i, QStringLiteral("--server"), cl.server);
        else if (arg == QLatin1String("--open") || arg.startsWith(QLatin1String("--open=")))
            needValue(i, QStringLiteral("--open"), cl.route);
        else if (arg == QLatin1String("--screenshot") || arg.startsWith(QLatin1String("--screenshot=")))
            needValue(i, QStringLiteral("--screenshot"), cl.screenshot);
        else if (arg == QLatin1String("--sign-in") || arg.startsWith(QLatin1String("--sign-in=")))
            needValue(i, QStringLiteral("--sign-in"), cl.signInEmail);
        else if (arg == QLatin1String("--routes"))
            cl.listRoutes = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            cl.help = true;
        else if (arg == QLatin1String("--version"))
            cl.version = true;
        else if (arg.startsWith(QLatin1String("-")) && arg != QLatin1String("-"))
            // Qt's own options (-platform, -style…) are taken by QApplication before this point.
            cl.error = QStringLiteral("Option inconnue : %1").arg(arg);
        else {
            // A later route replaces an earlier one, whether it came from --open or a bare link.
            const QString route = routeFromLink(arg);
            if (route.isEmpty())
                cl.error = QStringLiteral("Lien non reconnu : %1").arg(arg);
            else
                cl.route = route;
        }
    }
    if (cl.error.isEmpty() && !cl.route.isEmpty()) {
        const QString route = routeFromLink(cl.route);
        if (route.isEmpty())
            cl.error = QStringLiteral("Route non reconnue : %1").arg(cl.route);
        else
            cl.route = route;
    }
    return cl;
}

QString usageText()
{
    return QStringLiteral(
        "Utilisation : veltora [options] [ROUTE | veltora://ROUTE]\n"
        "  --server URL       adresse du service pour cette exécution\n"
        "  --open ROUTE       ouvre cette route (ex. /app/accounting)\n"
        "  --screenshot FICHIER  enregistre la fenêtre en PNG une fois la vue prête, puis quitte\n"
        "  --sign-in EMAIL    se connecte avant d'ouvrir la route (mot de passe : VELTORA_PASSWORD)\n"
        "  --routes           liste les routes et leur état\n"
        "  --version          affiche la version\n");
}

} // namespace veltora::host
