/*
 * Operator account management from the command line. parseAuthCommand turns the arguments and
 * "NAME=value" environment entries into an AuthCommand, and runAuthCommand carries it out on an
 * open Connection, writing results to `out` and refusals to `err`. create-admin inserts an
 * operator row directly. approve, suspend and set-mfa look the account up by normalized e-mail
 * inside one Transaction, call the accounts functions and commit only on success.
 */
#include "service/auth/auth_cli.h"

#include "service/auth/account_store.h"
#include "service/auth/auth_settings.h"
#include "service/auth/password.h"
#include "service/auth/registration_rules.h"
#include "service/auth/secrets.h"
#include "service/auth/totp.h"
#include "service/storage/database.h"

#include <QDateTime>
#include <QUuid>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace veltora::service {

namespace {

void print(std::FILE *f, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
}

// Returns the text after the first entry that starts with "NAME=", so "X=a=b" gives "a=b".
// `present` tells a variable set to an empty value apart from an absent one, since both return an
// empty string.
QString envValue(const QStringList &env, const char *name, bool *present = nullptr)
{
    const QString prefix = QLatin1String(name) + QLatin1Char('=');
    for (const QString &entry : env) {
        if (entry.startsWith(prefix)) {
            if (present)
                *present = true;
            return entry.mid(prefix.size());
        }
    }
    if (present)
        *present = false;
    return {};
}

// Reads up to the next newline or the end of input, without the newline. A trailing carriage
// return is dropped, so CRLF input gives the same text. At end of input with nothing read, it
// returns an empty string.
QString readLine(std::FILE *in)
{
    QByteArray line;
    for (int ch = std::fgetc(in); ch != EOF && ch != '\n'; ch = std::fgetc(in))
        line.append(char(ch));
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Typed at a terminal without echo, twice; else the first line of the input.
std::optional<QString> passwordFromInput(std::FILE *in, std::FILE *err)
{
    const int fd = ::fileno(in);
    // Piped input is read once, with no confirmation line and no change to terminal settings.
    if (!::isatty(fd))
        return readLine(in);
    termios saved {};
    ::tcgetattr(fd, &saved);
    termios quiet = saved;
    // Only echo is turned off. TCSAFLUSH also discards anything typed before the prompt.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    print(err, QStringLiteral("Mot de passe : "));
    const QString first = readLine(in);
    print(err, QStringLiteral("\nConfirmez le mot de passe : "));
    const QString second = readLine(in);
    print(err, QStringLiteral("\n"));
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    if (first != second) {
        print(err, QStringLiteral("veltora-service: the two passwords differ\n"));
        return std::nullopt;
    }
    return first;
}

} // namespace

bool isAuthCommand(const QString &firstArgument)
{
    return firstArgument == QLatin1String("approve") || firstArgument == QLatin1String("suspend")
        || firstArgument == QLatin1String("create-admin") || firstArgument == QLatin1String("set-mfa");
}

QString authUsage()
{
    return QStringLiteral(
        "       veltora-service approve EMAIL [--data DIR]\n"
        "       veltora-service suspend EMAIL [--data DIR]\n"
        "       veltora-service create-admin EMAIL [--data DIR]   (password: VELTORA_ADMIN_PASSWORD or standard input)\n"
        "       veltora-service set-mfa EMAIL totp|email|sms|none [--phone +NUMBER] [--data DIR]\n");
}

AuthCommand parseAuthCommand(const QStringList &args, const QStringList &env)
{
    AuthCommand cmd;
    cmd.dataDir = envValue(env, "VELTORA_DATA_DIR");
    QStringList positional;
    for (int i = 0; i < args.size() && cmd.error.isEmpty(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--data") || a == QLatin1String("--phone")) {
            if (i + 1 >= args.size()) {
                cmd.error = QStringLiteral("%1 needs a value").arg(a);
                break;
            }
            (a == QLatin1String("--data") ? cmd.dataDir : cmd.phone) = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            cmd.error = QStringLiteral("unknown argument: %1").arg(a);
        } else {
            positional.append(a);
        }
    }
    if (!cmd.error.isEmpty())
        return cmd;
    cmd.name = positional.value(0);
    cmd.email = normalizeEmail(positional.value(1));
    const int expected = cmd.name == QLatin1String("set-mfa") ? 3 : 2;
    if (positional.size() != expected)
        cmd.error = cmd.name == QLatin1String("set-mfa") ? QStringLiteral("set-mfa needs EMAIL and a method")
                                                        : QStringLiteral("%1 needs exactly one EMAIL").arg(cmd.name);
    else if (!isValidEmail(cmd.email))
        cmd.error = QStringLiteral("not an e-mail address: %1").arg(positional.value(1));
    else if (cmd.dataDir.isEmpty())
        cmd.error = QStringLiteral("no data folder: pass --data DIR or set VELTORA_DATA_DIR");
    // Set even when an error was recorded. Upper-casing makes "totp" match the "TOTP" comparison
    // in runAuthCommand.
    if (expected == 3)
        cmd.method = positional.value(2).toUpper();
    return cmd;
}

int runAuthCommand(const AuthCommand &command, Connection &c, const QStringList &env, std::FILE *in, std::FILE *out,
                   std::FILE *err)
{
    const AuthSettings settings = AuthSettings::fromEnvironment(env);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto refuse = [err](const QString &why) {
        print(err, QStringLiteral("veltora-service: ") + why + QLatin1Char('\n'));
        return 1;
    };

    if (command.name == QLatin1String("create-admin")) {
        bool fromEnv = false;
        // A variable that is present but empty still counts as given. Standard input is then not
        // read, and the empty password goes to the policy check.
        QString pass = envValue(env, "VELTORA_ADMIN_PASSWORD", &fromEnv);
        if (!fromEnv) {
            const auto typed = passwordFromInput(in, err);
            if (!typed)
                return 1;
            pass = *typed;
        }
        if (const QString why = password::policyError(pass); !why.isEmpty())
            return refuse(QStringLiteral("mot de passe refusé : ") + why);
        // Hashed before the Transaction opens, so the costly hash stays outside the write
        // transaction.
        const QString hashed = password::hash(pass, settings.passwordCost);
        Transaction tx(c);
        if (accounts::findByEmail(c, command.email))
            return refuse(QStringLiteral("an account already exists for ") + command.email);
        // The operator is created already confirmed and ACTIVE, with approved_at set, so it needs
        // neither a confirmation link nor approval. Its modules are an empty JSON list and its
        // names are blank.
        c.execute("INSERT INTO users (id, email, password_hash, first_name, last_name, account_type, platform_role, modules,"
                  " email_verified, status, approved_at) VALUES (?, ?, ?, '', '', 'COMPANY', 'SUPER_ADMIN', '[]', 1, ?, ?)",
                  {QUuid::createUuid().toString(QUuid::WithoutBraces), command.email,
                   hashed, QString::fromLatin1(accounts::kActive), now});
        tx.commit();
        print(out, QStringLiteral("operator account created: %1\n").arg(command.email));
        return 0;
    }

    // For the remaining commands, one transaction covers both the lookup and the change. Every
    // return before commit leaves it uncommitted.
    Transaction tx(c);
    const auto user = accounts::findByEmail(c, command.email);
    if (!user)
        return refuse(QStringLiteral("no account for ") + command.email);

    if (command.name == QLatin1String("approve")) {
        // approve returns false for an account that is already active. Nothing is committed then,
        // and the exit code is still 0.
        if (!accounts::approve(c, user->id, now)) {
            print(out, QStringLiteral("already active: %1\n").arg(command.email));
            return 0;
        }
        tx.commit();
        print(out, QStringLiteral("approved: %1\n").arg(command.email));
        // Approval and confirmation are separate steps: login refuses an unconfirmed address
        // before it looks at the status.
        if (!user->emailVerified)
            print(err, QStringLiteral("note: %1 has not confirmed the e-mail address yet; login waits for it\n")
                           .arg(command.email));
        return 0;
    }
    if (command.name == QLatin1String("suspend")) {
        accounts::suspend(c, user->id, now);
        tx.commit();
        print(out, QStringLiteral("suspended: %1\n").arg(command.email));
        return 0;
    }
    if (command.name == QLatin1String("set-mfa")) {
        QString secret;
        try {
            // The data key is loaded from the command's data folder and given to setMfa. Only
            // std::invalid_argument becomes a refusal with exit code 1; any other exception leaves
            // the function.
            const QByteArray key = secrets::loadOrCreateDataKey(command.dataDir);
            secret = accounts::setMfa(c, user->id, command.method, command.phone, key);
        } catch (const std::invalid_argument &e) {
            return refuse(QString::fromUtf8(e.what()));
        }
        tx.commit();
        print(out, QStringLiteral("second factor of %1: %2\n").arg(command.email, command.method));
        // The base32 secret is printed for manual entry. It is also decoded to raw bytes to build
        // the otpauth URI for authenticator apps.
        if (command.method == QLatin1String("TOTP")) {
            const auto raw = totp::fromBase32(secret);
            print(out, QStringLiteral("secret: %1\n").arg(secret));
            print(out, QStringLiteral("uri: %1\n").arg(totp::otpauthUri(*raw, command.email)));
        }
        return 0;
    }
    return refuse(QStringLiteral("unknown command ") + command.name);
}

} // namespace veltora::service
