/*
 * Issues, rotates and revokes refresh tokens, stored in refresh_tokens by their SHA-256 hash, and
 * builds the matching cookie headers. Tokens of one session share a chain_id: issue starts or
 * extends a chain. rotate marks the presented row rotated and issues its successor on the same
 * chain. Presenting an already-rotated token revokes the whole chain. The raw value exists only in
 * the Issued that issue returns, including Rotation::next.
 */
#include "service/auth/refresh_credentials.h"

#include "service/auth/jwt.h"
#include "service/auth/secrets.h"
#include "service/storage/database.h"

#include <QUuid>

namespace veltora::service::refresh {

Issued issue(Connection &c, const QString &userId, qint64 nowSecs, qint64 ttlSecs, const QString &chainId)
{
    Issued issued;
    issued.value = QString::fromLatin1(jwt::base64url(secrets::randomBytes(32)));
    // An empty chainId starts a new chain under a fresh UUID; rotate passes the current chain to
    // continue it.
    issued.chainId = chainId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : chainId;
    issued.expiresAt = nowSecs + ttlSecs;
    c.execute("INSERT INTO refresh_tokens (chain_id, user_id, token_hash, created_at, expires_at) VALUES (?, ?, ?, ?, ?)",
              {issued.chainId, userId, secrets::sha256Hex(issued.value.toLatin1()), nowSecs, issued.expiresAt});
    return issued;
}

void revokeChain(Connection &c, const QString &chainId, qint64 nowSecs)
{
    c.execute("UPDATE refresh_tokens SET revoked_at = ? WHERE chain_id = ? AND revoked_at IS NULL", {nowSecs, chainId});
}

void revokeByValue(Connection &c, const QString &presented, qint64 nowSecs)
{
    // An empty value is ignored and an unknown one finds no row, so both do nothing.
    if (presented.isEmpty())
        return;
    const auto row = c.selectOne("SELECT chain_id FROM refresh_tokens WHERE token_hash = ?",
                                 {secrets::sha256Hex(presented.toLatin1())});
    if (row)
        revokeChain(c, row->value(QStringLiteral("chain_id")).toString(), nowSecs);
}

Rotation rotate(Connection &c, const QString &presented, qint64 nowSecs, qint64 ttlSecs)
{
    Rotation r;
    // An empty value returns the default Rotation without any lookup.
    if (presented.isEmpty())
        return r;
    const auto row = c.selectOne(
        "SELECT id, chain_id, user_id, expires_at, rotated_at, revoked_at FROM refresh_tokens WHERE token_hash = ?",
        {secrets::sha256Hex(presented.toLatin1())});
    if (!row) {
        r.outcome = Outcome::Unknown;
        return r;
    }
    const QString chain = row->value(QStringLiteral("chain_id")).toString();
    r.userId = row->value(QStringLiteral("user_id")).toString();
    // The tests run in the order revoked, rotated, expired. A revoked token reports Revoked even
    // if it was also rotated, and only an unrevoked rotated token triggers the chain revocation.
    if (row->value(QStringLiteral("revoked_at")).isValid()) {
        r.outcome = Outcome::Revoked;
        return r;
    }
    if (row->value(QStringLiteral("rotated_at")).isValid()) {
        revokeChain(c, chain, nowSecs);
        r.outcome = Outcome::Reused;
        return r;
    }
    if (row->value(QStringLiteral("expires_at")).toLongLong() <= nowSecs) {
        r.outcome = Outcome::Expired;
        return r;
    }
    // The rotated_at IS NULL condition makes this a claim. When two requests present the same
    // token, only one changes the row; the other sees 0, treats it as reuse and revokes the chain.
    const int changed = c.execute("UPDATE refresh_tokens SET rotated_at = ? WHERE id = ? AND rotated_at IS NULL",
                                  {nowSecs, row->value(QStringLiteral("id"))});
    if (changed != 1) {
        revokeChain(c, chain, nowSecs);
        r.outcome = Outcome::Reused;
        return r;
    }
    r.next = issue(c, r.userId, nowSecs, ttlSecs, chain);
    r.outcome = Outcome::Rotated;
    return r;
}

std::string setCookie(const Issued &issued, qint64 nowSecs)
{
    // Max-Age is the seconds left, floored at 0. With expiresAt 1000 and now 400 it is 600, and a
    // past expiry gives 0.
    const qint64 maxAge = qMax<qint64>(0, issued.expiresAt - nowSecs);
    return std::string(kCookieName) + "=" + issued.value.toStdString() + "; Path=" + kCookiePath
        + "; Max-Age=" + std::to_string(maxAge) + "; HttpOnly; SameSite=Strict";
}

std::string clearCookie()
{
    // Uses the same name, Path and flags as setCookie, so the empty value with Max-Age=0 targets
    // the cookie setCookie wrote.
    return std::string(kCookieName) + "=; Path=" + kCookiePath + "; Max-Age=0; HttpOnly; SameSite=Strict";
}

} // namespace veltora::service::refresh
