#pragma once

#include <QString>

namespace veltora::service::password {

// PBKDF2-HMAC-SHA256 with a random 128-bit salt, written as
// "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in base64) so that the count can rise
// later without breaking stored hashes.
QString hash(const QString &password, int iterations);

// Constant-time comparison; false for anything unreadable (including an empty stored value).
bool verify(const QString &password, const QString &stored);

// The iteration count of a stored hash, 0 when unreadable.
int iterationsOf(const QString &stored);

// Spends the time of one verification, for accounts that do not exist: a wrong address must
// not answer faster than a wrong password.
void burn(const QString &password, int iterations);

// The service's password rule: "Min. 8 car., 1 majuscule, 1 chiffre" (and at most 128).
// Empty when the password is acceptable, else the French reason.
QString policyError(const QString &password);

inline constexpr int kMinLength = 8;
inline constexpr int kMaxLength = 128;

} // namespace veltora::service::password
