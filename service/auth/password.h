#pragma once

#include <QString>

namespace veltora::service::password {

// Passwords are hashed with Argon2id (random 128-bit salt, 32-byte hash) in its usual encoded
// form "$argon2id$v=19$m=…,t=…,p=…$SALT$HASH". Hashes of earlier versions, PBKDF2-HMAC-SHA256
// written "pbkdf2-sha256$ITERATIONS$SALT$HASH", are still verified (and replaced at the next
// successful login). Each call takes tens of milliseconds of CPU and, for Argon2id, `memoryKib`
// of memory: call them outside any write transaction.
struct Cost
{
    int memoryKib = 19 * 1024;   // 19 MiB, 2 passes, 1 lane
    int iterations = 2;
    int parallelism = 1;
};

QString hash(const QString &password, const Cost &cost);

// Constant-time comparison; false for anything unreadable (including an empty stored value).
bool verify(const QString &password, const QString &stored);

// True when `stored` is not an Argon2id hash at least as costly as `cost`.
bool needsRehash(const QString &stored, const Cost &cost);

// Spends the time of one verification, for accounts that do not exist: a wrong address must
// not answer faster than a wrong password.
void burn(const QString &password, const Cost &cost);

// The former scheme, kept to read (and in tests, to write) hashes made before Argon2id.
QString hashPbkdf2(const QString &password, int iterations);
// The iteration count of a stored PBKDF2 hash, 0 when unreadable or of another scheme.
int iterationsOf(const QString &stored);

// The service's password rule: "Min. 8 car., 1 majuscule, 1 chiffre" (and at most 128).
// Empty when the password is acceptable, else the French reason.
QString policyError(const QString &password);

inline constexpr int kMinLength = 8;
inline constexpr int kMaxLength = 128;

} // namespace veltora::service::password
