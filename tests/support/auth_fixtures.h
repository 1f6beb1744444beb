#pragma once

#include "tests/support/test_service.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace veltora::testing {

// Authentication helpers over a TestService: the operator's commands, passwords and second
// factors for accounts made with createAccount(), and the mails the service wrote.

struct CommandResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `veltora-service ARGS… --data <the service's folder>`, with `input` on standard input and
// `env` ("NAME=value") added to the environment.
CommandResult runServiceCommand(const TestService &service, const QStringList &args, const QByteArray &input = {},
                                const QStringList &env = {});

// Makes the services a test starts afterwards hash passwords quickly (Argon2id with 64 KiB
// and one pass). Call before TestService::start().
void useFastPasswordHashing();

// Gives an account (e.g. from createAccount()) a password it can log in with.
void setPassword(const TestService &service, const QString &email, const QString &password);

// The second factor of an account through `veltora-service set-mfa`: "totp", "email", "sms"
// (with `phone`) or "none". For totp, `totpSecret` receives the shared secret (raw bytes) for
// totp::code(). False when the command refused.
bool setMfa(const TestService &service, const QString &email, const QString &method, const QString &phone = {},
            QByteArray *totpSecret = nullptr);

// The newest outbox message to `to` whose meta.purpose is `purpose` ("verify-email",
// "login-code", "account-approved"); empty when none.
QJsonObject lastMessage(const TestService &service, const QString &to, const QString &purpose);

// The last login code and the last confirmation token mailed to `email`.
QString codeFromOutbox(const TestService &service, const QString &email);
QString verifyTokenFromOutbox(const TestService &service, const QString &email);
// A six-digit code that differs from `code` (a wrong code that is well formed).
QString otherCode(const QString &code);

} // namespace veltora::testing
