// Password recovery by e-mail and password change.
//
// POST /auth/forgot-password {email}: the same answer whether or not the address has an
// account; for an account, a single-use link valid 30 minutes goes to the outbox.
// POST /auth/reset-password {token, newPassword}: sets the password under the policy.
// POST /auth/password {currentPassword, newPassword}: the signed-in user's change.
// A new password ends every renewal chain of the account (a change keeps the caller signed in
// through a new chain).
#include "service/auth/account_store.h"
#include "service/auth/auth_settings.h"
#include "service/auth/jwt.h"
#include "service/auth/password.h"
#include "service/auth/refresh_credentials.h"
#include "service/auth/registration_rules.h"
#include "service/auth/secrets.h"
#include "service/registry.h"
#include "service/service_config.h"
#include "service/storage/database.h"
#include "service/storage/outbox.h"

#include <QJsonObject>
#include <memory>

namespace veltora::service {

namespace {

// Lifetime of a reset link; it matches the "valable 30 minutes" wording of the mail.
constexpr qint64 kResetTtlSecs = 30 * 60;

const QString kForgotAnswer =
    QStringLiteral("Si un compte existe pour cette adresse, un e-mail contenant un lien de réinitialisation vient d'être envoyé.");
const QString kResetRefused = QStringLiteral("Ce lien de réinitialisation est invalide, expiré ou déjà utilisé. Demandez-en un nouveau.");

// A missing key and a non-string value both give an empty string, which callers treat as absent or
// invalid.
QString text(const QJsonObject &body, const char *key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// password_resets stores only the SHA-256 hex of a token, and each lookup hashes the presented
// token the same way. Reading the table therefore does not yield usable links.
QString hashToken(const QString &token)
{
    return secrets::sha256Hex(token.toLatin1());
}

// Revokes every live refresh row of the user, whatever its chain. Rows already revoked keep their
// first revoked_at.
void revokeEveryChain(Connection &c, const QString &userId, qint64 now)
{
    c.execute("UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL", {now, userId});
}

void sendResetLink(Connection &c, const accounts::User &user, qint64 now)
{
    // Only the newest link works: earlier unused ones end now.
    c.execute("UPDATE password_resets SET expires_at = ? WHERE user_id = ? AND used_at IS NULL AND expires_at > ?",
              {now, user.id, now});
    // 32 random bytes as unpadded base64url give 43 characters that can sit in the query string
    // without escaping.
    const QString token = QString::fromLatin1(jwt::base64url(secrets::randomBytes(32)));
    c.execute("INSERT INTO password_resets (user_id, token_hash, created_at, expires_at) VALUES (?, ?, ?, ?)",
              {user.id, hashToken(token), now, now + kResetTtlSecs});
    const QString path = QStringLiteral("/auth/reset-password?token=") + token;
    // Unlike the database row, the outgoing message carries the raw token, in the body, in the
    // HTML link and in meta.
    const QString link = QStringLiteral("veltora:/") + path;
    const QString hello = user.firstName.isEmpty() ? QStringLiteral("Bonjour,") : QStringLiteral("Bonjour %1,").arg(user.firstName);
    const QString intro = QStringLiteral("Une réinitialisation du mot de passe de votre compte Veltora a été demandée. "
                                         "Pour choisir un nouveau mot de passe, ouvrez ce lien (valable 30 minutes, une seule fois) :");
    const QString outro = QStringLiteral("Si vous n'êtes pas à l'origine de cette demande, ignorez ce message : votre mot de passe reste inchangé.");
    outbox::Message m;
    m.kind = QStringLiteral("mail");
    m.recipient = user.email;
    m.subject = QStringLiteral("Réinitialisation de votre mot de passe");
    m.body = hello + QStringLiteral("\n\n") + intro + QLatin1Char('\n') + link + QStringLiteral("\n\n") + outro
        + QStringLiteral("\n\nL'équipe Veltora");
    // Every piece is HTML-escaped, the first name and the link included, so a name cannot add
    // markup to the HTML part.
    m.html = QStringLiteral("<p>") + hello.toHtmlEscaped() + QStringLiteral("</p><p>") + intro.toHtmlEscaped()
        + QStringLiteral("</p><p><a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">") + link.toHtmlEscaped()
        + QStringLiteral("</a></p><p>") + outro.toHtmlEscaped() + QStringLiteral("</p>");
    m.meta = QJsonObject{{QStringLiteral("purpose"), QStringLiteral("reset-password")},
                         {QStringLiteral("link"), link},
                         {QStringLiteral("path"), path},
                         {QStringLiteral("token"), token}};
    outbox::add(c, m);
}

Reply forgotPassword(Context &ctx)
{
    const QJsonObject body = ctx.jsonObject();
    const QString email = normalizeEmail(text(body, "email"));
    if (!isValidEmail(email))
        return Reply::fail(400, QStringLiteral("Adresse e-mail invalide."), QStringLiteral("INVALID_EMAIL"));
    // An unknown address and a rejected account both get no mail but the same reply, so the answer
    // does not show whether an account exists. Only a malformed address is answered differently.
    if (const auto user = accounts::findByEmail(ctx.db(), email); user && user->status != QLatin1String(accounts::kRejected))
        sendResetLink(ctx.db(), *user, ctx.nowSecs());
    return Reply::ok(QJsonObject{{QStringLiteral("message"), kForgotAnswer}});
}

Reply resetPassword(Context &ctx, const AuthSettings &settings)
{
    const QJsonObject body = ctx.jsonObject();
    const QString token = text(body, "token");
    const QString next = text(body, "newPassword");
    // The policy is checked before the token. A weak password is therefore refused whatever the
    // link, and the link stays unused.
    if (const QString why = password::policyError(next); !why.isEmpty())
        return Reply::fail(400, why, QStringLiteral("WEAK_PASSWORD"));
    // The slow hash first, before the write lock is taken (the route opens its own transaction).
    const QString hashed = password::hash(next, settings.passwordCost);
    const qint64 now = ctx.nowSecs();
    Connection &c = ctx.db();
    Transaction tx(c);
    const QString tokenHash = hashToken(token);
    // The conditional UPDATE both validates and consumes the link. It changes one row only when
    // the hash matches, the link is unused and it expires after now. A second use of the same
    // token changes zero rows and is refused. An empty token short-circuits before any query.
    if (token.isEmpty()
        || c.execute("UPDATE password_resets SET used_at = ? WHERE token_hash = ? AND used_at IS NULL AND expires_at > ?",
                     {now, tokenHash, now}) != 1)
        return Reply::fail(400, kResetRefused, QStringLiteral("RESET_TOKEN_INVALID"));
    // The row was just updated inside this transaction, so selectOne finds it and the dereference
    // has a row.
    const QString userId = c.selectOne("SELECT user_id FROM password_resets WHERE token_hash = ?", {tokenHash})
                               ->value(QStringLiteral("user_id")).toString();
    c.execute("UPDATE users SET password_hash = ? WHERE id = ?", {hashed, userId});
    // Whoever held a session with the old password loses it.
    revokeEveryChain(c, userId, now);
    // clearFailures takes the account's e-mail, not its id, which is why the user row is looked up
    // here.
    if (const auto user = accounts::findById(c, userId))
        accounts::clearFailures(c, user->email);
    tx.commit();
    return Reply::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Mot de passe réinitialisé. Vous pouvez vous connecter.")}});
}

Reply changePassword(Context &ctx, const AuthSettings &settings)
{
    const QJsonObject body = ctx.jsonObject();
    const QString current = text(body, "currentPassword");
    const QString next = text(body, "newPassword");
    if (current.isEmpty())
        return Reply::fail(400, QStringLiteral("Mot de passe actuel requis"), QStringLiteral("VALIDATION_ERROR"));
    if (const QString why = password::policyError(next); !why.isEmpty())
        return Reply::fail(400, why, QStringLiteral("WEAK_PASSWORD"));
    // This is a plain string comparison before any hashing, so only an exact repeat is refused.
    if (next == current)
        return Reply::fail(400, QStringLiteral("Le nouveau mot de passe doit être différent de l'actuel"), QStringLiteral("SAME_PASSWORD"));
    const auto user = accounts::findById(ctx.db(), ctx.session().userId);
    if (!user)
        return Reply::fail(401, QStringLiteral("Session expirée. Veuillez vous reconnecter."), QStringLiteral("UNAUTHORIZED"));
    // The read and the slow checks happen outside the transaction. The hash read here becomes the
    // expected current value in the UPDATE below.
    if (!password::verify(current, user->passwordHash))
        return Reply::fail(400, QStringLiteral("Mot de passe actuel incorrect"), QStringLiteral("INVALID_PASSWORD"));
    const QString hashed = password::hash(next, settings.passwordCost);
    const qint64 now = ctx.nowSecs();
    Transaction tx(ctx.db());
    // Changed only if the password checked above is still the stored one.
    if (ctx.db().execute("UPDATE users SET password_hash = ? WHERE id = ? AND password_hash = ?",
                         {hashed, user->id, user->passwordHash}) != 1)
        return Reply::fail(409, QStringLiteral("Le mot de passe a été modifié entre-temps. Réessayez."),
                           QStringLiteral("PASSWORD_CHANGED"));
    // Revocation runs before issue, otherwise the fresh row would be revoked along with the old
    // ones.
    revokeEveryChain(ctx.db(), user->id, now);
    // The caller stays signed in on a new chain.
    const refresh::Issued issued = refresh::issue(ctx.db(), user->id, now, ctx.config().refreshTtlSecs);
    tx.commit();
    Reply reply = Reply::ok();
    reply.header("Set-Cookie", refresh::setCookie(issued, now));
    return reply;
}

} // namespace

void registerPasswordRecoveryRoutes(Registry &registry)
{
    // Version 1 of the "password_recovery" migration. ON DELETE CASCADE removes a user's links
    // with the user, and the UNIQUE token_hash lets resetPassword match at most one row.
    registry.migrations.add(QStringLiteral("password_recovery"), 1, R"sql(
CREATE TABLE password_resets (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX password_resets_user ON password_resets(user_id);
)sql");
    // Settings are read once at registration and shared by both handlers through the shared_ptr.
    // Later changes to the environment are not seen.
    auto settings = std::make_shared<AuthSettings>(AuthSettings::fromProcessEnvironment());
    Router &r = registry.router;
    r.post(QStringLiteral("/auth/forgot-password"), forgotPassword, Access::Public);
    // Both hash a password: they open their transaction themselves, after the hash.
    r.post(QStringLiteral("/auth/reset-password"), [settings](Context &c) { return resetPassword(c, *settings); }, Access::Public,
           Transactions::Handler);
    r.post(QStringLiteral("/auth/password"), [settings](Context &c) { return changePassword(c, *settings); }, Access::Session,
           Transactions::Handler);
}

} // namespace veltora::service
