/*
 * Registers the /auth HTTP routes and implements sign-up, e-mail confirmation, password login with
 * throttling, the optional second step, token renewal and logout. Settings and the data key are
 * read once in registerAuthRoutes and shared through an AuthState captured by each lambda. login
 * either ends in sessionReply or starts a pending login, whose tempToken then goes to verifyTotp
 * or verifyMfaCode. sessionReply issues the renewal cookie and access token that renew later
 * rotates. Failures whose writes must be kept are returned as Reply values instead of being
 * thrown.
 */
#include "service/auth/account_store.h"
#include "service/auth/auth_settings.h"
#include "service/auth/jwt.h"
#include "service/auth/password.h"
#include "service/auth/refresh_credentials.h"
#include "service/auth/registration_rules.h"
#include "service/auth/secrets.h"
#include "service/auth/session.h"
#include "service/auth/totp.h"
#include "service/registry.h"
#include "service/service_config.h"
#include "service/storage/database.h"

#include <QJsonObject>
#include <memory>
#include <stdexcept>
#include <variant>

namespace veltora::service {

namespace {

// Built once at registration and not changed afterwards; every handler reads the same instance.
struct AuthState
{
    AuthSettings settings;
    QByteArray dataKey;
};

const QString kInvalidCredentials = QStringLiteral("Identifiants incorrects");

// Every refused renewal also clears the cookie, so the browser stops sending a credential that
// will not rotate.
Reply refreshRefused(const QString &error)
{
    Reply r = Reply::fail(401, error, QStringLiteral("REFRESH_INVALID"));
    r.header("Set-Cookie", refresh::clearCookie());
    return r;
}

// POST /auth/refresh: the cookie's credential for a new access token and a new credential.
// Failures are returned, not thrown, so that revoking a reused chain is committed.
Reply renew(Context &ctx)
{
    const qint64 now = ctx.nowSecs();
    const refresh::Rotation rotation = refresh::rotate(ctx.db(), ctx.cookie(QString::fromLatin1(refresh::kCookieName)),
                                                       now, ctx.config().refreshTtlSecs);
    // Every outcome other than Rotated gets the same answer, so the client cannot tell an unknown
    // credential from an expired or reused one.
    if (rotation.outcome != refresh::Outcome::Rotated)
        return refreshRefused(QStringLiteral("Session expirée. Veuillez vous reconnecter."));
    // Claims exist only for an active account: a suspended one loses its chain here.
    const auto claims = sessionClaims(ctx.db(), rotation.userId, now, ctx.config().accessTtlSecs);
    if (!claims) {
        // The chain that was just rotated is revoked, which ends renewal for the unavailable
        // account. The new credential is never sent.
        refresh::revokeChain(ctx.db(), rotation.next.chainId, now);
        return refreshRefused(QStringLiteral("Compte indisponible. Veuillez vous reconnecter."));
    }
    Reply reply = Reply::ok(QJsonObject{{QStringLiteral("accessToken"), jwt::sign(*claims, ctx.signingKey())}});
    reply.header("Set-Cookie", refresh::setCookie(rotation.next, now));
    return reply;
}

// GET /auth/session: the caller's claims as the database has them now (not as the token says).
Reply currentSession(Context &ctx)
{
    // iat and exp are removed because they describe a token's lifetime, not the account.
    const auto claims = sessionClaims(ctx.db(), ctx.session().userId, ctx.nowSecs(), ctx.config().accessTtlSecs);
    if (!claims)
        throw HttpError(401, QStringLiteral("Compte indisponible. Veuillez vous reconnecter."), QStringLiteral("UNAUTHORIZED"));
    QJsonObject user = *claims;
    user.remove(QStringLiteral("iat"));
    user.remove(QStringLiteral("exp"));
    return Reply::ok(user);
}

QString textField(const QJsonObject &body, const char *key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    // A missing or null field gives an empty string. Numbers, booleans, arrays and objects are
    // rejected with 400.
    if (!v.isString() && !v.isUndefined() && !v.isNull())
        throw HttpError(400, QStringLiteral("Requête invalide : le champ %1 doit être un texte.").arg(QLatin1String(key)),
                        QStringLiteral("VALIDATION_ERROR"));
    return v.toString();
}

// A new renewal chain and an access token: the end of every successful login.
Reply sessionReply(Context &ctx, const accounts::User &user)
{
    const qint64 now = ctx.nowSecs();
    // signedIn runs first, so failures are cleared and the login time is stored before the claims
    // are read. Every caller has already checked the account state, so missing claims here are an
    // internal error, not a client one.
    accounts::signedIn(ctx.db(), user, now);
    const auto claims = sessionClaims(ctx.db(), user.id, now, ctx.config().accessTtlSecs);
    if (!claims)
        throw std::runtime_error("signed-in user has no claims");
    const refresh::Issued issued = refresh::issue(ctx.db(), user.id, now, ctx.config().refreshTtlSecs);
    Reply reply = Reply::ok(QJsonObject{{QStringLiteral("accessToken"), jwt::sign(*claims, ctx.signingKey())}});
    reply.header("Set-Cookie", refresh::setCookie(issued, now));
    return reply;
}

std::optional<Reply> throttled(const accounts::Throttle &t)
{
    using State = accounts::Throttle::State;
    // Minutes are rounded up: a wait of 61 s shows (61 + 59) / 60 = 2 min, and a wait of 60 s
    // shows 1 min.
    if (t.state == State::Locked)
        return Reply::fail(429,
                           QStringLiteral("Compte temporairement bloqué après trop de tentatives. Réessayez dans %1 min.")
                               .arg((t.waitSecs + 59) / 60),
                           QStringLiteral("ACCOUNT_LOCKED"));
    if (t.state == State::Slowed)
        return Reply::fail(429, QStringLiteral("Trop de tentatives. Réessayez dans %1 s.").arg(t.waitSecs),
                           QStringLiteral("LOGIN_THROTTLED"));
    return std::nullopt;
}

// An account whose password is right may still not sign in; nullopt when it may.
std::optional<Reply> refusedState(Context &ctx, accounts::User &user)
{
    // Confirmation is checked first, so an unconfirmed account gets this answer whatever its
    // status.
    if (!user.emailVerified)
        return Reply::fail(403, QStringLiteral("Veuillez confirmer votre adresse e-mail avant de vous connecter."),
                           QStringLiteral("EMAIL_NOT_VERIFIED"));
    // With auto-approval, a pending account is approved at its first good login. The local copy is
    // updated so that the checks below and the caller see ACTIVE.
    if (user.status == QLatin1String(accounts::kPendingApproval) && ctx.config().autoApprove) {
        accounts::approve(ctx.db(), user.id, ctx.nowSecs());
        user.status = QString::fromLatin1(accounts::kActive);
    }
    if (user.status == QLatin1String(accounts::kActive))
        return std::nullopt;
    if (user.status == QLatin1String(accounts::kPendingApproval))
        return Reply::fail(403,
                           QStringLiteral("Votre compte est en attente de validation par notre équipe. "
                                          "Vous recevrez un e-mail dès son activation."),
                           QStringLiteral("ACCOUNT_PENDING_APPROVAL"));
    if (user.status == QLatin1String(accounts::kSuspended))
        return Reply::fail(403, QStringLiteral("Votre compte est suspendu. Contactez le support Veltora."),
                           QStringLiteral("ACCOUNT_SUSPENDED"));
    if (user.status == QLatin1String(accounts::kRejected))
        return Reply::fail(403, QStringLiteral("Votre inscription n'a pas été retenue."), QStringLiteral("ACCOUNT_REJECTED"));
    // Any status not listed above, including unexpected values, is refused.
    return Reply::fail(403, QStringLiteral("Votre compte est désactivé."), QStringLiteral("ACCOUNT_DISABLED"));
}

// Runs without the request transaction: the password is hashed before the write lock is taken.
Reply registerAccount(Context &ctx, const AuthState &st)
{
    const RegistrationCheck check = checkRegistration(ctx.jsonObject());
    if (!check.ok())
        throw HttpError(400, check.error, check.code);
    const auto taken = [&] {
        return HttpError(409, QStringLiteral("Un compte existe déjà avec cette adresse e-mail."), QStringLiteral("EMAIL_TAKEN"));
    };
    // The first lookup saves the hashing cost for an address already taken. The second one, under
    // the write transaction, catches a registration that committed while this one was hashing.
    if (accounts::findByEmail(ctx.db(), check.value.email))
        throw taken();
    const QString hashed = password::hash(check.value.password, st.settings.passwordCost);
    Transaction tx(ctx.db());
    if (accounts::findByEmail(ctx.db(), check.value.email))
        throw taken();
    const QString userId = accounts::create(ctx.db(), check.value, hashed);
    // The first confirmation mail is committed together with the account.
    accounts::sendVerification(ctx.db(), userId, ctx.nowSecs(), st.settings);
    tx.commit();
    return Reply::created(QJsonObject{{QStringLiteral("requiresEmailVerification"), true}});
}

Reply verifyEmail(Context &ctx)
{
    const accounts::ConfirmResult r = accounts::confirmEmail(ctx.db(), ctx.query(QStringLiteral("token")), ctx.nowSecs(),
                                                             ctx.config().autoApprove);
    // Unknown leaves the switch and falls through to the generic message below.
    switch (r.outcome) {
    case accounts::Confirmation::Confirmed:
        return Reply::ok(QJsonObject{{QStringLiteral("emailVerified"), true}, {QStringLiteral("status"), r.status}});
    case accounts::Confirmation::Expired:
        throw HttpError(400, QStringLiteral("Ce lien a expiré. Demandez un nouvel e-mail de confirmation."),
                        QStringLiteral("VERIFY_TOKEN_EXPIRED"));
    case accounts::Confirmation::Used:
        throw HttpError(400, QStringLiteral("Ce lien a déjà été utilisé."), QStringLiteral("VERIFY_TOKEN_USED"));
    case accounts::Confirmation::Unknown:
        break;
    }
    throw HttpError(400, QStringLiteral("Lien invalide ou expiré."), QStringLiteral("VERIFY_TOKEN_INVALID"));
}

// Answers the same whether the address is known, confirmed or not: nothing here tells
// which addresses have an account.
Reply resendVerification(Context &ctx, const AuthState &st)
{
    const QString email = normalizeEmail(textField(ctx.jsonObject(), "email"));
    if (!isValidEmail(email))
        throw HttpError(400, QStringLiteral("Adresse e-mail invalide."), QStringLiteral("INVALID_EMAIL"));
    const auto user = accounts::findByEmail(ctx.db(), email);
    // Confirmed and unknown addresses get the same empty success. Only an unconfirmed account gets
    // a new link, which replaces the earlier ones.
    if (user && !user->emailVerified)
        accounts::sendVerification(ctx.db(), user->id, ctx.nowSecs(), st.settings);
    return Reply::ok();
}

// Runs without the request transaction: the throttle and the account are read, the password
// checked (tens of milliseconds), and only then is the write lock taken for what follows.
Reply login(Context &ctx, const AuthState &st)
{
    const QJsonObject body = ctx.jsonObject();
    const QString email = normalizeEmail(textField(body, "email"));
    const QString pass = textField(body, "password");
    // Both fields are required before any database read.
    if (email.isEmpty() || pass.isEmpty())
        throw HttpError(400, QStringLiteral("Email et mot de passe requis"), QStringLiteral("VALIDATION_ERROR"));
    const qint64 now = ctx.nowSecs();
    // This first throttle check comes before the account lookup and the costly password check.
    if (auto refused = throttled(accounts::throttle(ctx.db(), email, now, st.settings)))
        return *refused;

    auto user = accounts::findByEmail(ctx.db(), email);
    bool ok = false;
    // For an unknown address or an account with no password, burn spends hashing time comparable
    // to verify, so the response time does not reveal which case applied.
    if (user && !user->passwordHash.isEmpty())
        ok = password::verify(pass, user->passwordHash);
    else
        password::burn(pass, st.settings.passwordCost);
    // needsRehash is reached only when ok is true, so user is present. The new hash is also
    // computed outside the transaction.
    const QString rehashed = ok && password::needsRehash(user->passwordHash, st.settings.passwordCost)
        ? password::hash(pass, st.settings.passwordCost)
        : QString();

    Transaction tx(ctx.db());
    Reply reply = [&]() -> Reply {
        // Checked again under the write lock: guesses racing in parallel get no further than
        // the count allows, even with the right password.
        if (auto refused = throttled(accounts::throttle(ctx.db(), email, now, st.settings)))
            return *refused;
        if (!ok) {
            // Only a wrong password is counted. A right password on a refused account adds no
            // failure.
            accounts::recordFailure(ctx.db(), email, now, st.settings);
            return Reply::fail(401, kInvalidCredentials, QStringLiteral("INVALID_CREDENTIALS"));
        }
        // Replaced only if nobody changed the password meanwhile.
        if (!rehashed.isEmpty())
            ctx.db().execute("UPDATE users SET password_hash = ? WHERE id = ? AND password_hash = ?",
                             {rehashed, user->id, user->passwordHash});
        // Reached only with the right password, so only someone who knows it learns the account's
        // state.
        if (auto refused = refusedState(ctx, *user))
            return *refused;

        // An empty method and NONE both mean no second factor.
        if (user->mfaMethod.isEmpty() || user->mfaMethod == QLatin1String("NONE"))
            return sessionReply(ctx, *user);

        // The password alone is not a success yet: failures stay counted until the second step.
        const QString tempToken = accounts::startPendingLogin(ctx.db(), user->id, user->mfaMethod, now, st.settings);
        // requiresTotp is true for every second-factor method; mfaMethod tells the client which
        // code to ask for.
        QJsonObject data{{QStringLiteral("requiresTotp"), true},
                         {QStringLiteral("tempToken"), tempToken},
                         {QStringLiteral("mfaMethod"), user->mfaMethod}};
        if (user->mfaMethod != QLatin1String("TOTP")) {
            // The pending login just created is read back to pass sendLoginCode its id and
            // counters. For e-mail and SMS the code is sent at once.
            const auto pending = accounts::findPendingLogin(ctx.db(), tempToken);
            data.insert(QStringLiteral("maskedTarget"),
                        accounts::sendLoginCode(ctx.db(), *pending, st.dataKey, now, st.settings));
        }
        return Reply::ok(data);
    }();
    // Failures returned as replies keep what was written (the counted failure).
    tx.commit();
    return reply;
}

struct SecondStep
{
    accounts::PendingLogin pending;
    accounts::User user;
};

// The pending login named by the body's tempToken, still open, of an account that may sign in.
std::variant<SecondStep, Reply> secondStep(Context &ctx, const QJsonObject &body, const AuthState &st)
{
    const auto invalid = [] {
        return Reply::fail(400, QStringLiteral("Session de vérification expirée. Veuillez vous reconnecter."),
                           QStringLiteral("MFA_SESSION_INVALID"));
    };
    const qint64 now = ctx.nowSecs();
    const auto pending = accounts::findPendingLogin(ctx.db(), textField(body, "tempToken"));
    // An expiresAt equal to now already counts as expired. All these refusals share one message,
    // so the client cannot tell a finished login from an unknown token.
    if (!pending || pending->done || pending->expiresAt <= now)
        return invalid();
    auto user = accounts::findById(ctx.db(), pending->userId);
    // The account is checked again because it may have been suspended or changed since the
    // password step.
    if (!user || user->status != QLatin1String(accounts::kActive) || !user->emailVerified)
        return invalid();
    // Only a lock stops the second step; a Slowed state does not delay code entry.
    if (auto refused = throttled(accounts::throttle(ctx.db(), user->email, now, st.settings));
        refused && refused->code == QLatin1String("ACCOUNT_LOCKED"))
        return *refused;
    return SecondStep{*pending, *user};
}

Reply tooManyAttempts(const QString &error)
{
    return Reply::fail(429, error, QStringLiteral("MFA_TOO_MANY_ATTEMPTS"));
}

Reply verifyTotp(Context &ctx, const AuthState &st)
{
    const QJsonObject body = ctx.jsonObject();
    const QString code = textField(body, "code").trimmed();
    auto step = secondStep(ctx, body, st);
    if (auto *reply = std::get_if<Reply>(&step))
        return *reply;
    const auto &[pending, user] = std::get<SecondStep>(step);
    if (pending.method != QLatin1String("TOTP"))
        return Reply::fail(400, QStringLiteral("Cette connexion attend le code reçu par e-mail ou SMS."),
                           QStringLiteral("MFA_METHOD_MISMATCH"));
    const QString again = QStringLiteral("Trop de tentatives. Veuillez vous reconnecter.");
    // Checked before the secret is read, so a pending login with no attempts left never reaches
    // the code comparison.
    if (pending.attempts >= st.settings.mfaMaxAttempts)
        return tooManyAttempts(again);
    const auto state = accounts::totpState(ctx.db(), user.id, st.dataKey);
    if (!state)
        throw std::runtime_error("TOTP user without a readable secret");
    const qint64 now = ctx.nowSecs();
    // totp::match receives a one-step window and the last step used; markTotpStep records the
    // matched step after a success.
    const auto matched = totp::match(state->secret, code, now, 1, state->lastStep);
    if (!matched) {
        // Both counters are written and the result is returned, not thrown, so the writes are
        // kept. pending.attempts was read before this count: with a maximum of 5 and 4 already
        // used, this fifth wrong code gets 429.
        accounts::countPendingAttempt(ctx.db(), pending.id);
        accounts::recordFailure(ctx.db(), user.email, now, st.settings);
        if (pending.attempts + 1 >= st.settings.mfaMaxAttempts)
            return tooManyAttempts(again);
        return Reply::fail(400, QStringLiteral("Code incorrect."), QStringLiteral("TOTP_INVALID"));
    }
    accounts::markTotpStep(ctx.db(), user.id, *matched);
    accounts::finishPendingLogin(ctx.db(), pending.id, now);
    return sessionReply(ctx, user);
}

Reply verifyMfaCode(Context &ctx, const AuthState &st)
{
    const QJsonObject body = ctx.jsonObject();
    const QString code = textField(body, "code").trimmed();
    auto step = secondStep(ctx, body, st);
    if (auto *reply = std::get_if<Reply>(&step))
        return *reply;
    const auto &[pending, user] = std::get<SecondStep>(step);
    const qint64 now = ctx.nowSecs();
    const QString askAgain = QStringLiteral("Trop de tentatives. Demandez un nouveau code.");
    switch (accounts::checkLoginCode(ctx.db(), pending.id, code, st.dataKey, now, st.settings)) {
    case accounts::CodeCheck::Valid:
        accounts::finishPendingLogin(ctx.db(), pending.id, now);
        return sessionReply(ctx, user);
    case accounts::CodeCheck::NoCode:
        return Reply::fail(400, QStringLiteral("Aucun code en cours pour cette connexion. Demandez un nouveau code."),
                           QStringLiteral("MFA_NO_CODE"));
    case accounts::CodeCheck::TooManyAttempts:
        return tooManyAttempts(askAgain);
    case accounts::CodeCheck::Expired:
        return Reply::fail(400, QStringLiteral("Le code a expiré. Demandez un nouveau code."), QStringLiteral("MFA_CODE_EXPIRED"));
    case accounts::CodeCheck::Exhausted:
        // Exhausted and Invalid are the only outcomes counted as login failures; NoCode, Expired
        // and TooManyAttempts add none.
        accounts::recordFailure(ctx.db(), user.email, now, st.settings);
        return tooManyAttempts(askAgain);
    case accounts::CodeCheck::Invalid:
        break;
    }
    accounts::recordFailure(ctx.db(), user.email, now, st.settings);
    return Reply::fail(400, QStringLiteral("Code incorrect."), QStringLiteral("MFA_CODE_INVALID"));
}

Reply sendCodeAgain(Context &ctx, const AuthState &st)
{
    auto step = secondStep(ctx, ctx.jsonObject(), st);
    if (auto *reply = std::get_if<Reply>(&step))
        return *reply;
    const auto &[pending, user] = std::get<SecondStep>(step);
    if (pending.method == QLatin1String("TOTP"))
        return Reply::fail(400, QStringLiteral("Aucun code à envoyer : saisissez le code de votre application d'authentification."),
                           QStringLiteral("MFA_METHOD_MISMATCH"));
    // The limit is checked against the sends counter of this pending login.
    if (pending.sends >= st.settings.mfaMaxSends)
        return tooManyAttempts(QStringLiteral("Trop de codes demandés. Veuillez vous reconnecter."));
    const QString masked = accounts::sendLoginCode(ctx.db(), pending, st.dataKey, ctx.nowSecs(), st.settings);
    return Reply::ok(QJsonObject{{QStringLiteral("maskedTarget"), masked}});
}

// Ends the renewal chain of the presented cookie, whatever its state, and clears the cookie.
Reply logout(Context &ctx)
{
    // The route is Public, so a client whose access token has expired can still end its chain.
    refresh::revokeByValue(ctx.db(), ctx.cookie(QString::fromLatin1(refresh::kCookieName)), ctx.nowSecs());
    Reply reply = Reply::ok();
    reply.header("Set-Cookie", refresh::clearCookie());
    return reply;
}

} // namespace

void registerAuthRoutes(Registry &registry)
{
    accounts::addMigrations(registry.migrations);
    auto st = std::make_shared<AuthState>();
    // Settings are read from the process environment once, at registration.
    st->settings = AuthSettings::fromProcessEnvironment();
    // The key is kept in the configured data folder, the same place the set-mfa command loads it
    // from when given that folder.
    st->dataKey = secrets::loadOrCreateDataKey(registry.config.dataDir);

    Router &r = registry.router;
    r.post(QStringLiteral("/auth/refresh"), renew, Access::Public);
    // Unlike the other routes this one is not Public, because it reads ctx.session().
    r.get(QStringLiteral("/auth/session"), currentSession);
    // Only register and login carry Transactions::Handler; each opens its own Transaction after
    // its slow hashing work.
    r.post(QStringLiteral("/auth/register"), [st](Context &c) { return registerAccount(c, *st); }, Access::Public,
           Transactions::Handler);
    r.get(QStringLiteral("/auth/verify-email"), verifyEmail, Access::Public);
    r.post(QStringLiteral("/auth/resend-verification"), [st](Context &c) { return resendVerification(c, *st); }, Access::Public);
    r.post(QStringLiteral("/auth/login"), [st](Context &c) { return login(c, *st); }, Access::Public, Transactions::Handler);
    r.post(QStringLiteral("/auth/login/2fa"), [st](Context &c) { return verifyTotp(c, *st); }, Access::Public);
    r.post(QStringLiteral("/auth/login/mfa/verify"), [st](Context &c) { return verifyMfaCode(c, *st); }, Access::Public);
    r.post(QStringLiteral("/auth/mfa/send-code-public"), [st](Context &c) { return sendCodeAgain(c, *st); }, Access::Public);
    r.post(QStringLiteral("/auth/logout"), logout, Access::Public);
    registerPasswordRecoveryRoutes(registry);
}

} // namespace veltora::service
