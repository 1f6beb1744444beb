#pragma once

#include "service/auth/password.h"

#include <QStringList>

namespace veltora::service {

// The numbers of authentication. Each comes from an environment variable so that tests (and a
// cautious operator) can change it without a rebuild; the defaults are the production values.
struct AuthSettings
{
    // Argon2id: VELTORA_ARGON2_MEMORY_KIB (at least 8), VELTORA_ARGON2_ITERATIONS (at least 1);
    // lowered only by tests. A stored hash of a lower cost is replaced at the next login.
    password::Cost passwordCost;
    int slowdownAfter = 5;            // VELTORA_LOGIN_SLOWDOWN_AFTER: failures before attempts are spaced out
    int slowdownSecs = 5;             // VELTORA_LOGIN_SLOWDOWN_SECS: first wait, doubled at each further failure
    int maxFailures = 10;             // VELTORA_LOGIN_MAX_FAILURES: failures that lock the account
    int lockSecs = 15 * 60;           // VELTORA_LOGIN_LOCK_SECS: lock length, and how long failures are remembered
    int mfaMaxAttempts = 5;           // VELTORA_MFA_MAX_ATTEMPTS: wrong codes per code (and per TOTP login)
    int mfaMaxSends = 3;              // codes sent for one pending login
    int mfaCodeTtlSecs = 10 * 60;     // an e-mail or SMS code
    int pendingLoginTtlSecs = 15 * 60; // the tempToken of a login waiting for its second factor
    int verificationTtlSecs = 24 * 3600; // an e-mail confirmation link

    // `env` as "NAME=value" entries; values out of range keep the default.
    static AuthSettings fromEnvironment(const QStringList &env);
    static AuthSettings fromProcessEnvironment();
};

} // namespace veltora::service
