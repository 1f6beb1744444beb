#include "service/auth/jwt.h"
#include "service/auth/refresh_credentials.h"
#include "service/auth/session.h"
#include "service/registry.h"
#include "service/service_config.h"

#include <QJsonObject>

namespace veltora::service {

namespace {

Reply refreshRefused(const QString &error)
{
    Reply r = Reply::fail(401, error, QStringLiteral("REFRESH_INVALID"));
    r.header("Set-Cookie", refresh::clearCookie());
    return r;
}

// POST /auth/refresh: the cookie's credential for a new access token and a new credential.
// Failures are returned, not thrown, so that revoking a reused chain is committed.
Reply renew(Context &ctx)
{
    const qint64 now = ctx.nowSecs();
    const refresh::Rotation rotation = refresh::rotate(ctx.db(), ctx.cookie(QString::fromLatin1(refresh::kCookieName)),
                                                       now, ctx.config().refreshTtlSecs);
    if (rotation.outcome != refresh::Outcome::Rotated)
        return refreshRefused(QStringLiteral("Session expirée. Veuillez vous reconnecter."));
    const auto claims = sessionClaims(ctx.db(), rotation.userId, now, ctx.config().accessTtlSecs);
    if (!claims) {
        refresh::revokeChain(ctx.db(), rotation.next.chainId, now);
        return refreshRefused(QStringLiteral("Compte indisponible. Veuillez vous reconnecter."));
    }
    Reply reply = Reply::ok(QJsonObject{{QStringLiteral("accessToken"), jwt::sign(*claims, ctx.signingKey())}});
    reply.header("Set-Cookie", refresh::setCookie(rotation.next, now));
    return reply;
}

// GET /auth/session: the caller's claims as the database has them now (not as the token says).
Reply currentSession(Context &ctx)
{
    const auto claims = sessionClaims(ctx.db(), ctx.session().userId, ctx.nowSecs(), ctx.config().accessTtlSecs);
    if (!claims)
        throw HttpError(401, QStringLiteral("Compte indisponible. Veuillez vous reconnecter."), QStringLiteral("UNAUTHORIZED"));
    QJsonObject user = *claims;
    user.remove(QStringLiteral("iat"));
    user.remove(QStringLiteral("exp"));
    return Reply::ok(user);
}

} // namespace

void registerAuthRoutes(Registry &registry)
{
    registry.router.post(QStringLiteral("/auth/refresh"), renew, Access::Public);
    registry.router.get(QStringLiteral("/auth/session"), currentSession);
}

} // namespace veltora::service
