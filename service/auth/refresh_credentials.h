#pragma once

#include <QString>
#include <string>

namespace veltora::service {

class Connection;

// The renewal credential: 256 random bits in an HttpOnly cookie, stored only as a SHA-256
// hash, replaced at every renewal. Credentials descending from one login form a chain;
// presenting one that was already replaced means it leaked, and ends the whole chain.
namespace refresh {

inline constexpr const char *kCookieName = "veltora_refresh";
inline constexpr const char *kCookiePath = "/api/auth";

struct Issued
{
    QString value;     // goes to the cookie only
    QString chainId;
    qint64 expiresAt = 0;
};

// A new chain (login) or the next link of `chainId`.
Issued issue(Connection &c, const QString &userId, qint64 nowSecs, qint64 ttlSecs, const QString &chainId = {});

enum class Outcome { Rotated, Missing, Unknown, Expired, Revoked, Reused };

struct Rotation
{
    Outcome outcome = Outcome::Missing;
    QString userId;
    Issued next;   // set when Rotated
};

// Call inside the request's transaction; a Reused outcome has already revoked the chain and
// must be committed.
Rotation rotate(Connection &c, const QString &presented, qint64 nowSecs, qint64 ttlSecs);

void revokeChain(Connection &c, const QString &chainId, qint64 nowSecs);
// Logout: ends the chain of the presented value, whatever its state.
void revokeByValue(Connection &c, const QString &presented, qint64 nowSecs);

std::string setCookie(const Issued &issued, qint64 nowSecs);
std::string clearCookie();

} // namespace refresh
} // namespace veltora::service
