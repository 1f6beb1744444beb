/*
 * Routing in two layers. The free function resolve applies the guard rules: it matches a path
 * against the route table, checks it against the session state and returns Show, Loading or
 * Redirect, without touching any state. Router keeps a list of path strings and an index into it.
 * push, replace, back and forward move or rewrite that list and then call settle. settle resolves
 * the current entry again and again, writing each redirect target over that same entry, until the
 * result is not a redirect. It then stores that result and emits changed.
 */
#include "client/frame/nav/router.h"

#include <QUrl>

namespace veltora::frame {

namespace {
struct ModuleRoot
{
    const char *key;
    const char *root;
};
// Roots are tried in order, and the first one that contains the path gives the key; for example
// "/app/hr/leave" gives "rh".
constexpr ModuleRoot kModuleRoots[] = {
    {"gestion", "/app/gestion"}, {"comptabilite", "/app/accounting"}, {"rh", "/app/hr"},
    {"juridique", "/app/legal"}, {"esg", "/app/esg"},                {"fiscalite", "/app/fiscal"},
};

bool underPrefix(const QString &path, const QString &prefix)
{
    // The '/' boundary keeps "/app/hrx" out of "/app/hr", while "/app/hr" itself still matches.
    return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}
} // namespace

QString moduleKeyOfPath(const QString &path)
{
    for (const ModuleRoot &m : kModuleRoots) {
        if (underPrefix(path, QLatin1String(m.root)))
            return QString::fromLatin1(m.key);
    }
    return {};
}

Resolution resolve(const QString &pathAndQuery, const GuardState &state)
{
    const std::optional<RouteMatch> match = RouteTable::instance().match(pathAndQuery);
    // Any path that no route matches is sent to "/".
    if (!match)
        return {Resolution::Kind::Redirect, QStringLiteral("/"), {}};
    const RouteDef &route = *match->route;
    // Public routes are decided before the session is read, so they show even while loading and
    // with no user.
    if (route.area == Area::Public) {
        if (!route.redirect.isEmpty())
            return {Resolution::Kind::Redirect, route.redirect, {}};
        return {Resolution::Kind::Show, {}, *match};
    }
    // Loading keeps the match, so the receiver knows which route is waiting.
    if (state.loading)
        return {Resolution::Kind::Loading, {}, *match};
    if (!state.user)
        return {Resolution::Kind::Redirect, QStringLiteral("/auth/login"), {}};
    const core::SessionUser &user = *state.user;
    if (route.area == Area::Console) {
        // Only super admins enter Console; everyone else goes to their own home path, and the else
        // branch below sends super admins away from every other guarded area.
        if (!user.isSuperAdmin())
            return {Resolution::Kind::Redirect, user.homePath(), {}};
    } else {
        if (user.isSuperAdmin())
            return {Resolution::Kind::Redirect, QStringLiteral("/admin"), {}};
        // Company is the area of users who are neither personal nor cabinet; a cabinet user asking
        // for a Company route gets allowed false and is sent home.
        const bool allowed = (route.area == Area::Personal && user.isPersonal())
                             || (route.area == Area::Cabinet && user.isCabinet())
                             || (route.area == Area::Company && !user.isPersonal() && !user.isCabinet());
        if (!allowed)
            return {Resolution::Kind::Redirect, user.homePath(), {}};
    }
    // A guarded redirect route redirects only after its area's guards have passed.
    if (!route.redirect.isEmpty())
        return {Resolution::Kind::Redirect, route.redirect, {}};
    if (route.area == Area::Company) {
        // A module the user does not hold is not opened (the service would refuse its data anyway).
        const QString module = moduleKeyOfPath(match->path);
        if (!module.isEmpty() && !user.modules.contains(module))
            return {Resolution::Kind::Redirect, QStringLiteral("/app"), {}};
        if (match->path == QLatin1String("/app/admin/metrics") && !user.isSuperAdmin())
            return {Resolution::Kind::Redirect, QStringLiteral("/app"), {}};
    }
    return {Resolution::Kind::Show, {}, *match};
}

Router::Router(QObject *parent)
    : QObject(parent)
{
}

void Router::setGuardState(const GuardState &state)
{
    m_state = state;
    // Before the first push there is no entry, so a state change alone emits nothing.
    if (m_index >= 0)
        settle();
}

void Router::push(const QString &pathAndQuery)
{
    // Entries after the current one are dropped, as in any history.
    while (m_history.size() > m_index + 1)
        m_history.removeLast();
    m_history.append(pathAndQuery);
    m_index = m_history.size() - 1;
    settle();
}

void Router::replace(const QString &pathAndQuery)
{
    // With an empty history, replace behaves exactly like push.
    if (m_index < 0) {
        push(pathAndQuery);
        return;
    }
    m_history[m_index] = pathAndQuery;
    settle();
}

bool Router::back()
{
    if (!canGoBack())
        return false;
    // The entry moved to is resolved against the current guard state, so it may be rewritten by a
    // redirect.
    --m_index;
    settle();
    return true;
}

bool Router::forward()
{
    if (!canGoForward())
        return false;
    ++m_index;
    settle();
    return true;
}

void Router::settle()
{
    // Redirects chain (e.g. /app/settings → entreprise); a bound guards against a loop in the table.
    for (int hops = 0; hops < 16; ++hops) {
        const Resolution r = resolve(m_history.at(m_index), m_state);
        if (r.kind != Resolution::Kind::Redirect) {
            // The entry is rewritten in normalised form with the query re-encoded, so current()
            // and history() hold what was matched.
            const QString query = r.match.query.isEmpty() ? QString() : QLatin1Char('?') + r.match.query.toString(QUrl::FullyEncoded);
            m_history[m_index] = r.match.path + query;
            m_resolution = r;
            emit changed(m_resolution);
            return;
        }
        // The redirect target overwrites the current entry rather than adding one, so back never
        // returns to the path that redirected.
        m_history[m_index] = r.target;
    }
    // After 16 hops without settling, the entry becomes the login path, and whatever that resolves
    // to is emitted without a further bound.
    m_history[m_index] = QStringLiteral("/auth/login");
    m_resolution = resolve(m_history.at(m_index), m_state);
    emit changed(m_resolution);
}

} // namespace veltora::frame

#include "moc_router.cpp"
