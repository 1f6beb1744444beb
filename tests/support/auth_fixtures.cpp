/*
 * Helpers that work on a test service from outside it. They run the service binary as a command
 * against the service's data folder, write password hashes straight into its database, set second
 * factors, and read codes and tokens back out of its outbox. setMfa is built on runServiceCommand,
 * and the outbox readers are built on lastMessage. useFastPasswordHashing acts only through
 * environment variables, so it must run before the service process it should affect is started.
 */
#include "tests/support/auth_fixtures.h"

#include "service/auth/password.h"
#include "service/auth/totp.h"
#include "service/storage/database.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace veltora::testing {

CommandResult runServiceCommand(const TestService &service, const QStringList &args, const QByteArray &input,
                                const QStringList &env)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Dropped so that a value from the test runner's own environment reaches the command only when
    // `env` supplies it.
    e.remove(QStringLiteral("VELTORA_ADMIN_PASSWORD"));
    for (const QString &entry : env) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        e.insert(entry.left(eq), entry.mid(eq + 1));
    }
    p.setProcessEnvironment(e);
    p.start(TestService::serviceBinary(), args + QStringList{QStringLiteral("--data"), service.dataDir()});
    CommandResult r;
    // A process that never starts, or that times out below, yields exitCode -1 with empty out and
    // err.
    if (!p.waitForStarted(20'000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30'000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash also reports -1, so any test that expects 0 sees it as a failure.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

void useFastPasswordHashing()
{
    // Child processes inherit these variables, so only services started after this call are
    // affected.
    qputenv("VELTORA_ARGON2_MEMORY_KIB", "64");
    qputenv("VELTORA_ARGON2_ITERATIONS", "1");
}

void setPassword(const TestService &service, const QString &email, const QString &password)
{
    service::Connection c(service.databasePath());
    // Uses the same 64 and 1 settings as useFastPasswordHashing. An email with no matching row
    // updates nothing, and the caller is not told.
    c.execute("UPDATE users SET password_hash = ? WHERE email = ?", {service::password::hash(password, {64, 1, 1}), email});
}

bool setMfa(const TestService &service, const QString &email, const QString &method, const QString &phone,
            QByteArray *totpSecret)
{
    QStringList args{QStringLiteral("set-mfa"), email, method};
    if (!phone.isEmpty())
        args << QStringLiteral("--phone") << phone;
    const CommandResult r = runServiceCommand(service, args);
    if (r.exitCode != 0)
        return false;
    const auto m = QRegularExpression(QStringLiteral("^secret: ([A-Z2-7]+)$"), QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(r.out));
    // Success does not depend on the secret line. When stdout has no "secret: …" line or the
    // Base32 text does not decode, the secret comes back empty and the function still returns
    // true.
    if (totpSecret)
        *totpSecret = m.hasMatch() ? service::totp::fromBase32(m.captured(1)).value_or(QByteArray()) : QByteArray();
    return true;
}

QJsonObject lastMessage(const TestService &service, const QString &to, const QString &purpose)
{
    const QList<QJsonObject> all = service.outbox();
    // Walks backwards, so the last matching entry in outbox order wins.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->value(QStringLiteral("to")).toString() == to
            && it->value(QStringLiteral("meta")).toObject().value(QStringLiteral("purpose")).toString() == purpose)
            return *it;
    }
    return {};
}

QString codeFromOutbox(const TestService &service, const QString &email)
{
    const QJsonObject mail = lastMessage(service, email, QStringLiteral("login-code"));
    const QString code = mail.value("meta").toObject().value("code").toString();
    if (!code.isEmpty())
        return code;
    // Fallback for mails without meta.code: the first standalone run of six digits in the body.
    // The result is empty when no mail matched.
    return QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(mail.value("body").toString()).captured(1);
}

QString verifyTokenFromOutbox(const TestService &service, const QString &email)
{
    const QJsonObject mail = lastMessage(service, email, QStringLiteral("verify-email"));
    if (const QString token = mail.value("meta").toObject().value("token").toString(); !token.isEmpty())
        return token;
    // Without meta.token, the link is taken from meta.link or else found in the body. The token is
    // then read from its query string, fully decoded.
    QString link = mail.value("meta").toObject().value("link").toString();
    if (link.isEmpty())
        link = QRegularExpression(QStringLiteral("\\S*/auth/verify-email\\?token=\\S+")).match(mail.value("body").toString()).captured(0);
    return QUrlQuery(QUrl(link).query()).queryItemValue("token", QUrl::FullyDecoded);
}

QString otherCode(const QString &code)
{
    QString out = code;
    // Only the first digit changes, cycling 0–9: "123456" becomes "223456" and "987654" becomes
    // "087654", so the length and format stay valid.
    out[0] = QChar('0' + (code.at(0).digitValue() + 1) % 10);
    return out;
}

} // namespace veltora::testing
