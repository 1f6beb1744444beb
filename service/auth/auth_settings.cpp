/*
 * Builds AuthSettings from "NAME=value" strings, starting from the defaults in the struct and
 * replacing a field only when its variable parses as an integer within that field's bounds;
 * fromProcessEnvironment passes in the running process's environment.
 */
#include "service/auth/auth_settings.h"

#include <QProcessEnvironment>

namespace veltora::service {

AuthSettings AuthSettings::fromEnvironment(const QStringList &env)
{
    AuthSettings s;
    // Every entry is scanned and the prefix includes '=', so a longer name that merely starts with
    // the same text never matches. When a name appears twice, the last in-range value wins. A
    // non-number or out-of-range value leaves the default: VELTORA_LOGIN_SLOWDOWN_SECS=90000
    // exceeds 86400 and keeps 5.
    const auto read = [&env](const char *name, int &target, int min, int max) {
        const QString prefix = QLatin1String(name) + QLatin1Char('=');
        for (const QString &entry : env) {
            if (!entry.startsWith(prefix))
                continue;
            bool ok = false;
            const int value = entry.mid(prefix.size()).toInt(&ok);
            if (ok && value >= min && value <= max)
                target = value;
        }
    };
    read("VELTORA_ARGON2_MEMORY_KIB", s.passwordCost.memoryKib, 8, 4 * 1024 * 1024);
    read("VELTORA_ARGON2_ITERATIONS", s.passwordCost.iterations, 1, 100);
    read("VELTORA_LOGIN_SLOWDOWN_AFTER", s.slowdownAfter, 1, 1000);
    read("VELTORA_LOGIN_SLOWDOWN_SECS", s.slowdownSecs, 0, 86400);
    read("VELTORA_LOGIN_MAX_FAILURES", s.maxFailures, 1, 1000);
    read("VELTORA_LOGIN_LOCK_SECS", s.lockSecs, 1, 30 * 86400);
    read("VELTORA_MFA_MAX_ATTEMPTS", s.mfaMaxAttempts, 1, 100);
    return s;
}

AuthSettings AuthSettings::fromProcessEnvironment()
{
    return fromEnvironment(QProcessEnvironment::systemEnvironment().toStringList());
}

} // namespace veltora::service
