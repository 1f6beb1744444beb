#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

namespace veltora::service {

class Connection;

// The operator's account commands, run against a data folder (the service may be running):
//   approve EMAIL        activates a confirmed sign-up (welcome mail to the outbox)
//   suspend EMAIL        suspends an account and ends its sessions
//   create-admin EMAIL   a SUPER_ADMIN operator; password from VELTORA_ADMIN_PASSWORD or stdin
//   set-mfa EMAIL totp|email|sms|none [--phone NUMBER]   second factor (prints the TOTP secret)
struct AuthCommand
{
    QString name;
    QString email;
    QString method;
    QString phone;
    QString dataDir;
    QString error;   // set when the arguments are unusable
};

bool isAuthCommand(const QString &firstArgument);
AuthCommand parseAuthCommand(const QStringList &args, const QStringList &env);
QString authUsage();

// `env` as "NAME=value" entries (VELTORA_ADMIN_PASSWORD, the authentication settings).
// Returns the exit code: 0 done, 1 refused (unknown account, weak password…).
int runAuthCommand(const AuthCommand &command, Connection &c, const QStringList &env, std::FILE *in, std::FILE *out,
                   std::FILE *err);

} // namespace veltora::service
