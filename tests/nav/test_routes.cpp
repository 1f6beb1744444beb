/*
 * Tests the navigation layer: the menu label for a path, the router's guards and redirects for
 * each kind of session, route matching with parameters and query, the router's history, tab bars
 * and module order. Most checks go through land(), which makes a fresh Router for every call,
 * gives it a GuardState, pushes one path and reads where it ended, so nothing carries over from
 * one check to the next. Sessions come from claim objects built by user(), which by default grants
 * the six modules listed in its signature.
 */
#include "client/frame/nav/menus.h"
#include "client/frame/nav/router.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace veltora;
using namespace veltora::frame;

namespace {
// Builds a session from claims; platformRole is inserted only when non-empty, so passing nothing
// means the claim is absent, not present and empty.
core::SessionUser user(const QString &type, const QString &platformRole = {},
                       const QStringList &modules = {"gestion", "comptabilite", "rh", "juridique", "esg", "fiscalite"})
{
    QJsonObject c{{"sub", "u1"}, {"email", "a@b.cm"}, {"accountType", type}, {"modules", QJsonArray::fromStringList(modules)}};
    if (!platformRole.isEmpty())
        c.insert("platformRole", platformRole);
    return *core::SessionUser::fromClaims(c);
}

// Where a path finally lands for a given session, following redirects as the router does.
QString land(const QString &path, const GuardState &state)
{
    // A new Router each time, so no earlier history or redirect can change where this path lands.
    Router router;
    router.setGuardState(state);
    router.push(path);
    // A Loading resolution has no landing path, so it is reported as the word "loading", which no
    // real path equals.
    if (router.resolution().kind == Resolution::Kind::Loading)
        return "loading";
    return router.current();
}
} // namespace

class TestRoutes : public QObject
{
    Q_OBJECT
private slots:
    // Pages not built yet are titled as the menus name them.
    void menuLabels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::newRow("tab") << "/app/gestion/ventes/factures" << "Factures ventes";
        QTest::newRow("flyout entry") << "/app/accounting/grand-livre" << "Grand livre";
        // "/app/accounting/journal" is both a flyout entry and the prefix of its own tab bar; the
        // label expected is the entry's name.
        QTest::newRow("entry before its own tab") << "/app/accounting/journal" << "Journal";
        QTest::newRow("tab below an entry") << "/app/accounting/journal/lettrage" << "À lettrer";
        QTest::newRow("settings tab") << "/app/settings/serveur" << "Connexion serveur";
        // A path deeper than any tab takes the label of the tab it extends: ".../utilisateurs/42"
        // is titled "Utilisateurs".
        QTest::newRow("below a tab") << "/app/settings/utilisateurs/42" << "Utilisateurs";
        QTest::newRow("firm menu") << "/cabinet/clients" << "Portefeuille clients";
        QTest::newRow("home") << "/app" << "Accueil";
        QTest::newRow("none") << "/auth/login" << "";
    }
    void menuLabels()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QCOMPARE(menus::labelFor(path), label);
    }

    void guards_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("platformRole");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("landing");
        // One path from each of the four areas, crossed with the five session kinds below: twenty
        // rows, plus the one added after the loops.
        const QStringList areas = {"/app/accounting", "/personal/expenses", "/cabinet/clients", "/admin/health"};
        struct Row { const char *account; const char *role; const char *home; };
        const Row rows[] = {{"COMPANY", "", "/app"}, {"PERSONAL", "", "/personal/dashboard"},
                            {"CABINET", "", "/cabinet/dashboard"}, {"COMPANY", "SUPER_ADMIN", "/admin"},
                            {"PERSONAL", "SUPER_ADMIN", "/admin"}};
        for (const Row &r : rows) {
            for (const QString &path : areas) {
                QString expected = r.home;
                const bool admin = QString(r.role) == "SUPER_ADMIN";
                // A super admin reaches only the /admin paths and lands on /admin for every other
                // area; anyone else reaches only the area of their account type. Example: PERSONAL
                // with "/cabinet/clients" expects "/personal/dashboard", while
                // PERSONAL+SUPER_ADMIN with "/personal/expenses" expects "/admin", so the platform
                // role overrides the account's own area.
                if (admin && path.startsWith("/admin"))
                    expected = path;
                else if (!admin && ((path.startsWith("/app") && QString(r.account) == "COMPANY")
                                    || (path.startsWith("/personal") && QString(r.account) == "PERSONAL")
                                    || (path.startsWith("/cabinet") && QString(r.account) == "CABINET")))
                    expected = path;
                // Tags read like "COMPANY+admin /admin/health".
                QTest::addRow("%s%s %s", r.account, admin ? "+admin" : "", qPrintable(path))
                    << r.account << r.role << path << expected;
            }
        }
        // An account type outside the three known ones is guarded as a company account.
        QTest::newRow("unknown account type is a company") << "OTHER" << "" << "/app/hr" << "/app/hr";
    }
    void guards()
    {
        QFETCH(QString, account);
        QFETCH(QString, platformRole);
        QFETCH(QString, path);
        QFETCH(QString, landing);
        // The first member of GuardState false means not loading, as the "loading" case in
        // withoutUserOrWhileLoading shows.
        QCOMPARE(land(path, {false, user(account, platformRole)}), landing);
    }

    void withoutUserOrWhileLoading()
    {
        QCOMPARE(land("/app/accounting", {false, std::nullopt}), QString("/auth/login"));
        QCOMPARE(land("/admin", {false, std::nullopt}), QString("/auth/login"));
        // While loading with no user yet, a guarded path waits instead of being sent to login.
        QCOMPARE(land("/app/accounting", {true, std::nullopt}), QString("loading"));
        // Public views never redirect, logged in or not.
        QCOMPARE(land("/auth/login", {false, user("COMPANY")}), QString("/auth/login"));
        // A public view stays where it is even while the session is still loading.
        QCOMPARE(land("/sign/abc", {true, std::nullopt}), QString("/sign/abc"));
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("landing");
        QTest::newRow("old leaves") << "/app/hr/leaves" << "/app/hr/conges";
        QTest::newRow("old dashboard") << "/app/dashboard" << "/app/gestion/ventes";
        QTest::newRow("old expenses") << "/app/expenses" << "/app/gestion/achats";
        QTest::newRow("old fec") << "/app/accounting/fec" << "/app/accounting";
        QTest::newRow("old csrd") << "/app/esg/csrd" << "/app/esg/rapport";
        QTest::newRow("settings index") << "/app/settings" << "/app/settings/entreprise";
        // A trailing slash is dropped before matching.
        QTest::newRow("trailing slash") << "/app/hr/conges/" << "/app/hr/conges";
        // An unmatched path goes to login even for a logged-in company user, and login, being
        // public, does not bounce further.
        QTest::newRow("no route") << "/nowhere" << "/auth/login";
        QTest::newRow("index.html") << "/index.html" << "/auth/login";
        QTest::newRow("root") << "/" << "/auth/login";
        // Two steps: the personal index resolves into the personal area, whose guard then sends a
        // company user to its home "/app".
        QTest::newRow("personal index") << "/personal" << "/app"; // a company user goes home
    }
    void redirects()
    {
        QFETCH(QString, path);
        QFETCH(QString, landing);
        QCOMPARE(land(path, {false, user("COMPANY")}), landing);
    }

    void parametersAndQuery()
    {
        // The encoded "%2F" stays inside the token parameter and is decoded to "ab/c" instead of
        // splitting the path; the query is kept apart and decoded on request.
        const auto m = RouteTable::instance().match("/pay/ab%2Fc?x=1&email=a%40b.cm");
        QVERIFY(m);
        QCOMPARE(m->route->view, QString("PaymentPage"));
        QCOMPARE(m->params.value("token"), QString("ab/c"));
        QCOMPARE(m->query.queryItemValue("email", QUrl::FullyDecoded), QString("a@b.cm"));
    }

    void moduleAndConsoleAccess()
    {
        // This user holds "rh" and "gestion" only: accounting pages need "comptabilite" and fall
        // back to "/app", settings are reached with any module, and "/app/admin/metrics" is
        // refused to someone without a platform role.
        const auto onlyHr = user("COMPANY", {}, {"rh", "gestion"});
        QCOMPARE(land("/app/accounting/journal", {false, onlyHr}), QString("/app"));
        QCOMPARE(land("/app/hr/paie", {false, onlyHr}), QString("/app/hr/paie"));
        QCOMPARE(land("/app/settings/agences", {false, onlyHr}), QString("/app/settings/agences"));
        QCOMPARE(land("/app/admin/metrics", {false, onlyHr}), QString("/app"));
    }

    void history()
    {
        Router router;
        router.setGuardState({false, user("COMPANY")});
        QSignalSpy spy(&router, &Router::changed);
        router.push("/app/hr");
        // The pushed old path redirects and its entry is replaced, so history holds the new path
        // only.
        router.push("/app/hr/leaves"); // redirect replaces the entry
        QCOMPARE(router.history(), QStringList({"/app/hr", "/app/hr/conges"}));
        QVERIFY(router.back());
        QCOMPARE(router.current(), QString("/app/hr"));
        QVERIFY(router.forward());
        QCOMPARE(router.current(), QString("/app/hr/conges"));
        router.back();
        // Pushing after going back drops the forward entry, so forward is no longer possible.
        router.push("/app/esg");
        QVERIFY(!router.canGoForward());
        // Counted over the six navigation calls above: two pushes, back, forward, back and the
        // last push.
        QCOMPARE(spy.count(), 6);

        // Logging out while on a guarded page sends the same entry to the login view.
        router.setGuardState({false, std::nullopt});
        // Changing the guard state re-resolves the current entry without a new push.
        QCOMPARE(router.current(), QString("/auth/login"));
    }

    void tabs()
    {
        // Returns {"none"} when the path has no tab bar at all, so "no bar" is told apart from a
        // bar with no active tab.
        auto active = [](const QString &path) {
            QStringList out;
            const auto bar = menus::tabBarFor(path);
            if (!bar)
                return QStringList{"none"};
            for (const Tab &t : bar->tabs) {
                if (menus::isActive(t.target, t.exact, path))
                    out << t.label;
            }
            return out;
        };
        QCOMPARE(active("/app/gestion/ventes/factures"), QStringList{"Factures ventes"});
        QCOMPARE(active("/app/gestion/ventes"), QStringList{"Commandes clients"});
        QCOMPARE(active("/app/accounting/journal/lettrage"), QStringList{"À lettrer"});
        // For a path under several bars, the bar chosen is the deepest one whose prefix the path
        // starts with.
        QCOMPARE(menus::tabBarFor("/app/accounting/journal/lettrage")->prefix, QString("/app/accounting/journal"));
        QCOMPARE(active("/app/accounting/balance"), QStringList{"none"});
        // "ventesX" does not fall under "ventes": prefixes match whole path segments, not
        // characters.
        QCOMPARE(active("/app/gestion/ventesX"), QStringList{"none"});
    }

    void moduleOrder()
    {
        // Modules come back in menu order, not the order passed in: {"rh","gestion"} gives Gestion
        // then RH.
        const QList<Module> visible = menus::visibleModules({"rh", "gestion"});
        QCOMPARE(visible.size(), 2);
        QCOMPARE(visible.at(0).label, QString("Gestion"));
        QCOMPARE(visible.at(1).label, QString("RH"));
        QCOMPARE(visible.at(0).entries.size(), 4);
        Permissions p{{"rh", "gestion"}, "ADMIN", "COMPANY", "c1", {}, true};
        // Permissions reorders its modules the same way, and hasRole succeeds when any listed role
        // matches.
        QCOMPARE(p.visibleModules(), QStringList({"gestion", "rh"}));
        QVERIFY(p.hasRole({"ADMIN", "OWNER"}));
        QVERIFY(!Permissions{}.hasRole({""}));
    }

    void everyRouteIsReachable()
    {
        // Every view route of an area can be opened by a user of that area holding every module.
        for (const RouteDef &r : RouteTable::instance().routes()) {
            // Redirect routes are not destinations, and patterns with ':' parameters are not
            // concrete paths, so both are skipped.
            if (!r.redirect.isEmpty() || r.pattern.contains(':'))
                continue;
            // The account type follows the route's area; console routes and the metrics page get a
            // SUPER_ADMIN user.
            core::SessionUser u = user(r.area == Area::Personal ? "PERSONAL" : r.area == Area::Cabinet ? "CABINET" : "COMPANY",
                                       r.area == Area::Console || r.pattern == "/app/admin/metrics" ? "SUPER_ADMIN" : "");
            if (r.pattern == "/app/admin/metrics")
                continue; // an operator is sent to the console instead
            QCOMPARE(land(r.pattern, {false, u}), r.pattern);
        }
    }
};

// GUI-less main: none of these tests create widgets.
QTEST_GUILESS_MAIN(TestRoutes)
#include "test_routes.moc"
