/*
 * Registers the program's views once and gives the window a factory that, for a service address,
 * builds a client, a session and the router view that shows it. The factory's closure shares one
 * pending sign-in among all its calls, so a scripted sign-in is used on the first build only and
 * later builds restore the session instead. routeListing reuses the same registration to report,
 * for each route in the route table, whether it can be shown.
 */
#include "host/router_registry.h"

#include "client/accounting/views/register_views.h"
#include "client/auth/register_views.h"
#include "client/commercial/articles/register_article_views.h"
#include "client/commercial/register_commercial.h"
#include "client/core/api_client.h"
#include "client/core/credential_store.h"
#include "client/core/session_provider.h"
#include "client/core/build_config.h"
#include "client/core/local_settings.h"
#include "client/core/session.h"
#include "client/core/views/server_dialog.h"
#include "client/fiscal/views/register_fiscal_views.h"
#include "client/frame/context/register_context.h"
#include "client/hr/register_hr_views.h"
#include "client/treasury/register_treasury_views.h"
#include "client/frame/nav/route_table.h"
#include "client/frame/nav/views/router_view.h"
#include "client/frame/nav/views/view_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltora::host {

namespace {
// "Connexion serveur": the first-launch dialog's steps, reachable from the settings tabs.
void registerHostViews()
{
    frame::registerContext();
    frame::ViewRegistry::instance().addView(QStringLiteral("ServerSettingsPage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        // A build with a fixed default address has no server to choose, so the page is only a
        // notice.
        if (!QString::fromUtf8(build::kDefaultApiUrl).trimmed().isEmpty()) {
            auto *fixed = new QLabel(QStringLiteral("L'adresse du serveur est fixée par cette version de Veltora."), parent);
            fixed->setAlignment(Qt::AlignCenter);
            return fixed;
        }
        core::ApiClient *client = core::ApiClient::current();
        auto *dialog = new core::ServerDialog(core::LocalSettings::instance(), parent, core::ServerDialog::Mode::Settings,
                                              client ? client->baseUrl() : QString());
        // Once connected, the dialog asks the root that contains it to restart through
        // AppRoot::requestRestart.
        QObject::connect(dialog, &core::ServerDialog::connected, dialog, [dialog] { core::AppRoot::requestRestart(dialog); });
        return dialog;
    });
}
} // namespace

core::AppRoot::RouterFactory routerFactory(const SignIn &signIn)
{
    // A function-local static runs the registrations once, however many factories are made,
    // including the call from routeListing.
    static const bool registered = [] {
        registerHostViews();
        auth::registerViews();
        accounting::registerComptesView();
        accounting::registerLedgerViews();
        accounting::registerJournalView();
        accounting::registerStatementsViews();
        hr::registerViews();
        treasury::registerViews();
        fiscal::registerViews();
        commercial::registerStore();
        commercial::registerArticleViews();
        return true;
    }();
    Q_UNUSED(registered);
    // Signing in happens once; a controlled restart restores the session as usual.
    auto pendingSignIn = std::make_shared<SignIn>(signIn);
    return [pendingSignIn](const QString &baseUrl, const QString &initialRoute, QWidget *parent) -> QWidget * {
        // A controlled restart comes through here again: a new client on the new address.
        core::ApiClient &client = core::ApiClient::install(baseUrl);
        auto *session = new core::Session;
        auto *provider = new core::SessionProvider(session, core::CredentialStore::createDefault(), &client);
        // Guarded routes wait for the restore: the loading flag is up before the router looks.
        session->setLoading(true);
        auto *view = new frame::RouterView(session, initialRoute, parent);
        // The view owns the session from here, so both are destroyed together.
        session->setParent(view);
        // A restored (or signed-in) user who starts on the login view goes to their home.
        QObject::connect(provider, &core::SessionProvider::restoreFinished, view, [session, view](bool loggedIn) {
            const QString login = QString::fromLatin1(core::ApiClient::kLoginRoute);
            // The part after '?' is dropped before comparing, so the login route with query
            // parameters still matches.
            if (loggedIn && session->user() && view->router()->current().section(QLatin1Char('?'), 0, 0) == login)
                view->router()->replace(session->user()->homePath());
        });
        if (!pendingSignIn->email.isEmpty()) {
            // std::exchange takes the credentials out and leaves an empty SignIn behind, so a
            // later build, such as after a restart, takes the else branch and restores the
            // session.
            const SignIn once = std::exchange(*pendingSignIn, SignIn{});
            provider->startWithSignIn(once.email, once.password, [once](const QString &failure) {
                // An empty failure text means success, and a failure is reported only when the
                // caller gave a handler.
                if (!failure.isEmpty() && once.failed)
                    once.failed(failure);
            });
        } else {
            provider->start();
        }
        // A failed renewal has already emptied the token, the queue and the cache.
        QObject::connect(&client, &core::ApiClient::sessionEnded, view, [session, view] {
            session->clear();
            view->router()->replace(QString::fromLatin1(core::ApiClient::kLoginRoute));
        });
        return view;
    };
}

QList<RouteListing> routeListing()
{
    // Called only for its registrations; the factory it returns is discarded.
    routerFactory();
    QList<RouteListing> out;
    for (const frame::RouteDef &route : frame::RouteTable::instance().routes()) {
        // A redirect counts as built without a view of its own; any other route needs its view
        // name registered.
        const bool built = !route.redirect.isEmpty() || frame::ViewRegistry::instance().has(route.view);
        out.append({route.pattern, built});
    }
    return out;
}

} // namespace veltora::host
