/*
 * Keeps user accounts and their sign-in state in the database. Registration writes a company or
 * cabinet with its user pending approval; email confirmation and approval then move that user's
 * flags and status. Sign-in uses login_failures for throttling, which throttle reads,
 * recordFailure writes and signedIn clears. A second factor goes through a pending login:
 * startPendingLogin returns a temporary token, findPendingLogin finds it again, and sendLoginCode
 * and checkLoginCode issue and test codes tied to its id. Tokens are stored as SHA-256 hashes and
 * codes as HMACs under the data key. Every mail or SMS is queued to the outbox on the same
 * connection as the writes.
 */
#include "service/auth/account_store.h"

#include "domain/country/country_profile.h"
#include "service/auth/jwt.h"
#include "service/auth/password.h"
#include "service/auth/secrets.h"
#include "service/auth/totp.h"
#include "service/storage/database.h"
#include "service/storage/migrations.h"
#include "service/storage/outbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <openssl/crypto.h>
#include <stdexcept>

namespace veltora::service::accounts {

namespace {

// A random UUID in text form without braces.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// 32 random bytes in base64url. The raw token goes to the user, and only hashToken's digest is
// stored.
QString newToken()
{
    return QString::fromLatin1(jwt::base64url(secrets::randomBytes(32)));
}

// The token is base64url text, so Latin-1 conversion keeps every character.
QString hashToken(const QString &token)
{
    return secrets::sha256Hex(token.toLatin1());
}

// An empty string becomes a null QVariant, so the column is stored as NULL rather than ''.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

// Six decimal digits, uniform (rejection sampling over 32-bit values).
QString sixDigits()
{
    // This is 4294 × 1 000 000. The 967296 values from here up to 2^32 − 1 are redrawn, about
    // 0.02% of draws, so every remainder has exactly 4294 preimages.
    constexpr quint32 limit = 4'294'000'000u; // a multiple of 1 000 000
    for (;;) {
        const QByteArray b = secrets::randomBytes(4);
        // Assembles the four bytes big-endian. The quint8 casts stop a signed char from
        // sign-extending into the upper bits.
        const quint32 v = (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8)
            | quint32(quint8(b[3]));
        if (v < limit)
            return QStringLiteral("%1").arg(v % 1'000'000u, 6, 10, QLatin1Char('0'));
    }
}

QString veltoraNumber(Connection &c)
{
    for (;;) {
        // "VLT-" followed by eight digits, six from one draw and two from another. A candidate
        // already held by a company is drawn again.
        const QString candidate = QStringLiteral("VLT-") + sixDigits() + sixDigits().left(2);
        if (!c.selectOne("SELECT 1 FROM companies WHERE veltora_number = ?", {candidate}))
            return candidate;
    }
}

// Maps a row selected with kUserColumns. email_verified counts as true for any nonzero integer.
User userFrom(const QVariantMap &row)
{
    User u;
    const auto v = [&row](const char *k) { return row.value(QLatin1String(k)).toString(); };
    u.id = v("id");
    u.email = v("email");
    u.firstName = v("first_name");
    u.passwordHash = v("password_hash");
    u.status = v("status");
    u.emailVerified = row.value(QStringLiteral("email_verified")).toLongLong() != 0;
    u.mfaMethod = v("mfa_method");
    u.phone = v("phone");
    return u;
}

// The shared column list; findByEmail and findById append their WHERE clause to it.
const char *kUserColumns = "SELECT id, email, first_name, password_hash, status, email_verified, mfa_method, phone FROM users";

} // namespace

// The module list given to a company's first user.
QStringList allModules()
{
    return {QStringLiteral("gestion"), QStringLiteral("comptabilite"), QStringLiteral("rh"),
            QStringLiteral("juridique"), QStringLiteral("esg"), QStringLiteral("fiscalite")};
}

// Auth schema version 1. login_failures is keyed by email without case, and mfa_codes rows go with
// their pending login through ON DELETE CASCADE.
void addMigrations(Migrations &m)
{
    m.add(QStringLiteral("auth"), 1, R"sql(
ALTER TABLE users ADD COLUMN country TEXT;
ALTER TABLE users ADD COLUMN approved_at INTEGER;
ALTER TABLE users ADD COLUMN last_login_at INTEGER;
ALTER TABLE users ADD COLUMN mfa_method TEXT NOT NULL DEFAULT 'NONE' CHECK (mfa_method IN ('NONE', 'TOTP', 'EMAIL', 'SMS'));
ALTER TABLE users ADD COLUMN totp_secret TEXT;
ALTER TABLE users ADD COLUMN totp_last_step INTEGER;
ALTER TABLE companies ADD COLUMN siren TEXT;
ALTER TABLE companies ADD COLUMN niu TEXT;
ALTER TABLE companies ADD COLUMN secteur TEXT;
ALTER TABLE companies ADD COLUMN taille TEXT;
ALTER TABLE cabinets ADD COLUMN country TEXT;
ALTER TABLE cabinets ADD COLUMN siret TEXT;
ALTER TABLE cabinets ADD COLUMN niu TEXT;
CREATE TABLE email_verifications (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX email_verifications_user ON email_verifications(user_id);
CREATE TABLE login_failures (
  email TEXT PRIMARY KEY COLLATE NOCASE,
  failures INTEGER NOT NULL,
  last_failure_at INTEGER NOT NULL,
  locked_until INTEGER
);
CREATE TABLE pending_logins (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  method TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  sends INTEGER NOT NULL DEFAULT 0,
  done_at INTEGER
);
CREATE INDEX pending_logins_user ON pending_logins(user_id);
CREATE TABLE mfa_codes (
  id INTEGER PRIMARY KEY,
  pending_login_id INTEGER NOT NULL REFERENCES pending_logins(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used_at INTEGER,
  replaced_at INTEGER
);
CREATE INDEX mfa_codes_pending ON mfa_codes(pending_login_id);
)sql");
}

// COMPANY creates a company and an ADMIN with every module. CABINET creates a cabinet and an ADMIN
// with no modules. Any other type creates neither and leaves role NULL and modules "[]". Every
// user starts unverified and pending approval. Returns the new user's id.
QString create(Connection &c, const Registration &r, const QString &passwordHash)
{
    const QString userId = newId();
    const domain::CountryProfile profile = domain::countryProfile(r.country);
    QVariant companyId;
    QVariant cabinetId;
    QVariant role;
    QStringList modules;
    if (r.accountType == QLatin1String("COMPANY")) {
        companyId = newId();
        c.execute("INSERT INTO companies (id, name, country, currency, currency_symbol, veltora_number, siren, niu, secteur, taille)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {companyId, r.companyName, r.country, profile.currencyCode, profile.currencySymbol, veltoraNumber(c),
                   orNull(r.siren), orNull(r.niu), orNull(r.secteur), r.taille});
        role = QStringLiteral("ADMIN");
        modules = allModules();
    } else if (r.accountType == QLatin1String("CABINET")) {
        cabinetId = newId();
        c.execute("INSERT INTO cabinets (id, name, country, siret, niu) VALUES (?, ?, ?, ?, ?)",
                  {cabinetId, r.cabinetName, r.country, orNull(r.siret), orNull(r.niu)});
        role = QStringLiteral("ADMIN");
    }
    c.execute("INSERT INTO users (id, email, password_hash, first_name, last_name, account_type, role, modules,"
              " company_id, cabinet_id, country, email_verified, status)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
              {userId, r.email, passwordHash, r.firstName, r.lastName,
               r.accountType, role, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(modules)).toJson(QJsonDocument::Compact)),
               companyId, cabinetId, r.country, QString::fromLatin1(kPendingApproval)});
    return userId;
}

// Does nothing for an unknown user.
void sendVerification(Connection &c, const QString &userId, qint64 now, const AuthSettings &settings)
{
    const auto user = findById(c, userId);
    if (!user)
        return;
    // Earlier links end as expired ones: their reader is told to ask for a new mail.
    c.execute("UPDATE email_verifications SET expires_at = ? WHERE user_id = ? AND used_at IS NULL AND expires_at > ?",
              {now, userId, now});
    // The raw token appears only in the link, and the row keeps its hash.
    const QString token = newToken();
    c.execute("INSERT INTO email_verifications (user_id, token_hash, created_at, expires_at) VALUES (?, ?, ?, ?)",
              {userId, hashToken(token), now, now + settings.verificationTtlSecs});

    const QString path = QStringLiteral("/auth/verify-email?token=") + token;
    const QString link = QStringLiteral("veltora:/") + path;
    const QString hello = user->firstName.isEmpty() ? QStringLiteral("Bonjour,") : QStringLiteral("Bonjour %1,").arg(user->firstName);
    outbox::Message m;
    m.kind = QStringLiteral("mail");
    m.recipient = user->email;
    m.subject = QStringLiteral("Confirmez votre adresse e-mail");
    m.body = hello + QStringLiteral("\n\nMerci de votre inscription sur Veltora. Pour confirmer votre adresse e-mail, "
                                    "ouvrez ce lien (valable 24 heures) :\n")
        + link
        + QStringLiteral("\n\nVotre compte sera ensuite examiné par notre équipe ; vous recevrez un e-mail dès son activation.\n"
                         "Si vous n'êtes pas à l'origine de cette inscription, ignorez ce message.\n\nL'équipe Veltora");
    // Every interpolated part of the HTML body is escaped.
    m.html = QStringLiteral("<p>") + html(hello) + QStringLiteral("</p><p>Merci de votre inscription sur Veltora. Pour confirmer "
             "votre adresse e-mail, ouvrez ce lien (valable 24 heures) :</p><p><a href=\"") + html(link) + QStringLiteral("\">")
        + html(link) + QStringLiteral("</a></p><p>Si vous n'êtes pas à l'origine de cette inscription, ignorez ce message.</p>");
    // The message metadata carries the link, its path and the token.
    m.meta = QJsonObject{{QStringLiteral("purpose"), QStringLiteral("verify-email")},
                         {QStringLiteral("link"), link},
                         {QStringLiteral("path"), path},
                         {QStringLiteral("token"), token}};
    outbox::add(c, m);
}

ConfirmResult confirmEmail(Connection &c, const QString &token, qint64 now, bool autoApprove)
{
    // An empty token returns the default result with no user id.
    ConfirmResult result;
    if (token.isEmpty())
        return result;
    const QString hash = hashToken(token);
    // The first statement writes, so that this also works in a reading request's transaction.
    const bool taken = c.execute("UPDATE email_verifications SET used_at = ? WHERE token_hash = ? AND used_at IS NULL"
                                 " AND expires_at > ?",
                                 {now, hash, now}) == 1;
    // The row is read even when the claim failed, to tell an unknown token from a used or expired
    // one.
    const auto row = c.selectOne("SELECT user_id, used_at, expires_at FROM email_verifications WHERE token_hash = ?", {hash});
    if (!row)
        return result;
    result.userId = row->value(QStringLiteral("user_id")).toString();
    if (!taken) {
        // A set used_at means Used. Anything else is Expired, which includes a link superseded by
        // a later sendVerification.
        result.outcome = row->value(QStringLiteral("used_at")).isValid() ? Confirmation::Used : Confirmation::Expired;
        return result;
    }
    c.execute("UPDATE users SET email_verified = 1 WHERE id = ?", {result.userId});
    // Auto-approval only moves a pending user to active. Any other status is left as it is.
    if (autoApprove)
        c.execute("UPDATE users SET status = ?, approved_at = ? WHERE id = ? AND status = ?",
                  {QString::fromLatin1(kActive), now, result.userId, QString::fromLatin1(kPendingApproval)});
    // The status returned is whatever the user has after the updates.
    result.status = c.selectOne("SELECT status FROM users WHERE id = ?", {result.userId})->value(QStringLiteral("status")).toString();
    result.outcome = Confirmation::Confirmed;
    return result;
}

std::optional<User> findByEmail(Connection &c, const QString &email)
{
    // The email is normalized before comparison, as in every other lookup by email here.
    const auto row = c.selectOne((QByteArray(kUserColumns) + " WHERE email = ?").constData(), {normalizeEmail(email)});
    return row ? std::optional<User>(userFrom(*row)) : std::nullopt;
}

std::optional<User> findById(Connection &c, const QString &userId)
{
    const auto row = c.selectOne((QByteArray(kUserColumns) + " WHERE id = ?").constData(), {userId});
    return row ? std::optional<User>(userFrom(*row)) : std::nullopt;
}

// Returns false for an unknown or already active user. Any other status, suspended included, is
// set active and the user is sent an approval mail.
bool approve(Connection &c, const QString &userId, qint64 now)
{
    const auto user = findById(c, userId);
    if (!user || user->status == QLatin1String(kActive))
        return false;
    c.execute("UPDATE users SET status = ?, approved_at = ? WHERE id = ?", {QString::fromLatin1(kActive), now, userId});
    const QString hello = user->firstName.isEmpty() ? QStringLiteral("Bonjour,") : QStringLiteral("Bonjour %1,").arg(user->firstName);
    outbox::Message m;
    m.kind = QStringLiteral("mail");
    m.recipient = user->email;
    m.subject = QStringLiteral("Votre compte Veltora est activé");
    m.body = hello + QStringLiteral("\n\nBienvenue sur Veltora ! Votre compte vient d'être activé : vous pouvez dès maintenant "
                                    "vous connecter avec votre adresse e-mail et votre mot de passe.\n\nL'équipe Veltora");
    m.html = QStringLiteral("<p>") + html(hello) + QStringLiteral("</p><p>Bienvenue sur Veltora ! Votre compte vient d'être activé : "
             "vous pouvez dès maintenant vous connecter avec votre adresse e-mail et votre mot de passe.</p>");
    m.meta = QJsonObject{{QStringLiteral("purpose"), QStringLiteral("account-approved")}};
    outbox::add(c, m);
    return true;
}

// Besides the status change, revokes all of the user's refresh tokens and closes open pending
// logins, so that a code already sent cannot finish a sign-in.
void suspend(Connection &c, const QString &userId, qint64 now)
{
    c.execute("UPDATE users SET status = ? WHERE id = ?", {QString::fromLatin1(kSuspended), userId});
    c.execute("UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL", {now, userId});
    c.execute("UPDATE pending_logins SET done_at = ? WHERE user_id = ? AND done_at IS NULL", {now, userId});
}

// With no failure row the default Throttle is returned. An unexpired lock reports the seconds
// left.
Throttle throttle(Connection &c, const QString &email, qint64 now, const AuthSettings &s)
{
    Throttle t;
    const auto row = c.selectOne("SELECT failures, last_failure_at, locked_until FROM login_failures WHERE email = ?",
                                 {normalizeEmail(email)});
    if (!row)
        return t;
    const qint64 lockedUntil = row->value(QStringLiteral("locked_until")).toLongLong();
    if (lockedUntil > now) {
        t.state = Throttle::State::Locked;
        t.waitSecs = lockedUntil - now;
        return t;
    }
    const qint64 last = row->value(QStringLiteral("last_failure_at")).toLongLong();
    const int failures = row->value(QStringLiteral("failures")).toInt();
    // No slowdown after any lock has been set, even an expired one, once the last failure is
    // lockSecs old, or below slowdownAfter failures.
    if (lockedUntil > 0 || now - last >= s.lockSecs || failures < s.slowdownAfter)
        return t;
    // The wait doubles with each failure past slowdownAfter, capped at a shift of 20. With
    // slowdownSecs 2 and slowdownAfter 3, the fifth failure asks for 2 << 2 = 8 seconds after the
    // last one.
    const qint64 wait = qint64(s.slowdownSecs) << qMin(failures - s.slowdownAfter, 20);
    if (last + wait > now) {
        t.state = Throttle::State::Slowed;
        t.waitSecs = last + wait - now;
    }
    return t;
}

void recordFailure(Connection &c, const QString &email, qint64 now, const AuthSettings &s)
{
    const QString key = normalizeEmail(email);
    const auto row = c.selectOne("SELECT failures, last_failure_at, locked_until FROM login_failures WHERE email = ?", {key});
    int failures = 1;
    // A lock that has run out, or failures long past, start the count again.
    if (row && row->value(QStringLiteral("locked_until")).toLongLong() == 0
        && now - row->value(QStringLiteral("last_failure_at")).toLongLong() < s.lockSecs)
        failures = row->value(QStringLiteral("failures")).toInt() + 1;
    // Reaching maxFailures sets a lock for lockSecs. When the count restarts, the upsert writes
    // locked_until as NULL, which clears an expired lock.
    const QVariant lockedUntil = failures >= s.maxFailures ? QVariant(now + s.lockSecs) : QVariant();
    // One row per normalized email, replaced on each failure.
    c.execute("INSERT INTO login_failures (email, failures, last_failure_at, locked_until) VALUES (?, ?, ?, ?)"
              " ON CONFLICT(email) DO UPDATE SET failures = excluded.failures, last_failure_at = excluded.last_failure_at,"
              " locked_until = excluded.locked_until",
              {key, failures, now, lockedUntil});
}

void clearFailures(Connection &c, const QString &email)
{
    c.execute("DELETE FROM login_failures WHERE email = ?", {normalizeEmail(email)});
}

QString startPendingLogin(Connection &c, const QString &userId, const QString &method, qint64 now, const AuthSettings &s)
{
    // Closes the user's earlier open pending logins, so only the newest temporary token is live.
    c.execute("UPDATE pending_logins SET done_at = ? WHERE user_id = ? AND done_at IS NULL", {now, userId});
    const QString token = newToken();
    c.execute("INSERT INTO pending_logins (user_id, token_hash, method, created_at, expires_at) VALUES (?, ?, ?, ?, ?)",
              {userId, hashToken(token), method, now, now + s.pendingLoginTtlSecs});
    // The caller gets the raw token, and only its hash is stored. attempts and sends start at 0.
    return token;
}

std::optional<PendingLogin> findPendingLogin(Connection &c, const QString &tempToken)
{
    // An empty token returns nullopt. Expiry is returned in expiresAt, not checked here.
    if (tempToken.isEmpty())
        return std::nullopt;
    const auto row = c.selectOne("SELECT id, user_id, method, expires_at, attempts, sends, done_at FROM pending_logins"
                                 " WHERE token_hash = ?",
                                 {hashToken(tempToken)});
    if (!row)
        return std::nullopt;
    PendingLogin p;
    p.id = row->value(QStringLiteral("id")).toLongLong();
    p.userId = row->value(QStringLiteral("user_id")).toString();
    p.method = row->value(QStringLiteral("method")).toString();
    p.expiresAt = row->value(QStringLiteral("expires_at")).toLongLong();
    p.attempts = row->value(QStringLiteral("attempts")).toInt();
    p.sends = row->value(QStringLiteral("sends")).toInt();
    // done is true once done_at is set, by finishPendingLogin, a newer pending login or suspend.
    p.done = row->value(QStringLiteral("done_at")).isValid();
    return p;
}

void finishPendingLogin(Connection &c, qint64 id, qint64 now)
{
    c.execute("UPDATE pending_logins SET done_at = ? WHERE id = ?", {now, id});
}

void countPendingAttempt(Connection &c, qint64 id)
{
    c.execute("UPDATE pending_logins SET attempts = attempts + 1 WHERE id = ?", {id});
}

QString maskedTarget(const User &u)
{
    // Masks the phone for SMS and the email for every other method.
    return u.mfaMethod == QLatin1String("SMS") ? maskPhone(u.phone) : maskEmail(u.email);
}

QString sendLoginCode(Connection &c, const PendingLogin &p, const QByteArray &dataKey, qint64 now, const AuthSettings &s)
{
    const auto user = findById(c, p.userId);
    // A pending login whose user is gone throws instead of sending.
    if (!user)
        throw std::runtime_error("pending login without its user");
    // Marks earlier codes replaced, so checkLoginCode only ever sees the newest one.
    c.execute("UPDATE mfa_codes SET replaced_at = ? WHERE pending_login_id = ? AND replaced_at IS NULL", {now, p.id});
    const QString code = sixDigits();
    c.execute("INSERT INTO mfa_codes (pending_login_id, code_hash, created_at, expires_at) VALUES (?, ?, ?, ?)",
              {p.id, secrets::hmacHex(dataKey, QByteArray::number(p.id) + ':' + code.toLatin1()), now, now + s.mfaCodeTtlSecs});
    c.execute("UPDATE pending_logins SET sends = sends + 1 WHERE id = ?", {p.id});

    outbox::Message m;
    m.meta = QJsonObject{{QStringLiteral("purpose"), QStringLiteral("login-code")}, {QStringLiteral("code"), code}};
    // The channel follows the method saved on the pending login.
    if (p.method == QLatin1String("SMS")) {
        m.kind = QStringLiteral("sms");
        m.recipient = user->phone;
        m.body = QStringLiteral("Veltora : votre code de connexion est %1. Il expire dans 10 minutes.").arg(code);
    } else {
        m.kind = QStringLiteral("mail");
        m.recipient = user->email;
        m.subject = QStringLiteral("Votre code de connexion Veltora");
        m.body = QStringLiteral("Votre code de connexion : %1\n\nIl expire dans 10 minutes. Si vous n'avez pas demandé "
                                "à vous connecter, changez votre mot de passe.\n\nL'équipe Veltora").arg(code);
        m.html = QStringLiteral("<p>Votre code de connexion : <strong>%1</strong></p><p>Il expire dans 10 minutes. Si vous "
                                "n'avez pas demandé à vous connecter, changez votre mot de passe.</p>").arg(code);
    }
    outbox::add(c, m);
    // The masked target follows the user's current MFA method.
    return maskedTarget(*user);
}

CodeCheck checkLoginCode(Connection &c, qint64 pendingId, const QString &code, const QByteArray &dataKey, qint64 now,
                         const AuthSettings &s)
{
    // Takes the newest code that is neither replaced nor used. Without one, NoCode is returned.
    const auto row = c.selectOne("SELECT id, code_hash, expires_at, attempts FROM mfa_codes"
                                 " WHERE pending_login_id = ? AND replaced_at IS NULL AND used_at IS NULL"
                                 " ORDER BY id DESC LIMIT 1",
                                 {pendingId});
    if (!row)
        return CodeCheck::NoCode;
    const qint64 id = row->value(QStringLiteral("id")).toLongLong();
    // The attempt limit is checked before expiry, and both before the code is compared.
    if (row->value(QStringLiteral("attempts")).toInt() >= s.mfaMaxAttempts)
        return CodeCheck::TooManyAttempts;
    if (row->value(QStringLiteral("expires_at")).toLongLong() <= now)
        return CodeCheck::Expired;
    const QString expected = row->value(QStringLiteral("code_hash")).toString();
    const QString given = secrets::hmacHex(dataKey, QByteArray::number(pendingId) + ':' + code.toLatin1());
    const QByteArray a = expected.toLatin1();
    const QByteArray b = given.toLatin1();
    // Compares the two hex digests in constant time after checking their sizes. A match marks the
    // code used so it cannot be replayed. The pending login is left to finishPendingLogin.
    if (a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), std::size_t(a.size())) == 0) {
        c.execute("UPDATE mfa_codes SET used_at = ? WHERE id = ?", {now, id});
        return CodeCheck::Valid;
    }
    c.execute("UPDATE mfa_codes SET attempts = attempts + 1 WHERE id = ?", {id});
    // Exhausted when this failure reaches the limit. With mfaMaxAttempts 5 and 4 earlier attempts,
    // this call returns Exhausted and later calls return TooManyAttempts.
    return row->value(QStringLiteral("attempts")).toInt() + 1 >= s.mfaMaxAttempts ? CodeCheck::Exhausted
                                                                                  : CodeCheck::Invalid;
}

// Throws for an unknown user or an unknown method. The method name is matched without case. Only
// TOTP returns something: the new secret in base32. Every other method returns an empty string.
QString setMfa(Connection &c, const QString &userId, const QString &method, const QString &phone, const QByteArray &dataKey)
{
    const auto user = findById(c, userId);
    if (!user)
        throw std::invalid_argument("unknown user");
    const QString m = method.toUpper();
    if (m == QLatin1String("NONE")) {
        c.execute("UPDATE users SET mfa_method = 'NONE', totp_secret = NULL, totp_last_step = NULL WHERE id = ?", {userId});
        return {};
    }
    if (m == QLatin1String("TOTP")) {
        const QByteArray secret = totp::newSecret();
        // The secret is sealed with the data key and the user id. totpState opens it with the same
        // two values.
        c.execute("UPDATE users SET mfa_method = 'TOTP', totp_secret = ?, totp_last_step = NULL WHERE id = ?",
                  {secrets::seal(dataKey, secret, userId.toUtf8()), userId});
        return totp::toBase32(secret);
    }
    if (m == QLatin1String("EMAIL")) {
        c.execute("UPDATE users SET mfa_method = 'EMAIL', totp_secret = NULL WHERE id = ?", {userId});
        return {};
    }
    if (m == QLatin1String("SMS")) {
        // Uses the phone passed in, or else the one stored. A number that normalizePhone rejects
        // throws.
        const QString number = normalizePhone(phone.isEmpty() ? user->phone : phone);
        if (number.isEmpty())
            throw std::invalid_argument("SMS needs a phone number in international form (+ and 8 to 15 digits): pass --phone");
        c.execute("UPDATE users SET mfa_method = 'SMS', phone = ?, totp_secret = NULL WHERE id = ?", {number, userId});
        return {};
    }
    throw std::invalid_argument("method must be totp, email, sms or none");
}

std::optional<TotpState> totpState(Connection &c, const QString &userId, const QByteArray &dataKey)
{
    const auto row = c.selectOne("SELECT totp_secret, totp_last_step FROM users WHERE id = ?", {userId});
    // nullopt for an unknown user, a user without a secret, or a secret that fails to open.
    if (!row || !row->value(QStringLiteral("totp_secret")).isValid())
        return std::nullopt;
    const auto secret = secrets::open(dataKey, row->value(QStringLiteral("totp_secret")).toString(), userId.toUtf8());
    if (!secret)
        return std::nullopt;
    TotpState s;
    s.secret = *secret;
    const QVariant last = row->value(QStringLiteral("totp_last_step"));
    // lastStep is the step saved by markTotpStep, or -1 when none has been saved.
    s.lastStep = last.isValid() ? last.toLongLong() : -1;
    return s;
}

void markTotpStep(Connection &c, const QString &userId, qint64 step)
{
    c.execute("UPDATE users SET totp_last_step = ? WHERE id = ?", {step, userId});
}

// A successful sign-in clears the email's failure count and stamps last_login_at.
void signedIn(Connection &c, const User &u, qint64 now)
{
    clearFailures(c, u.email);
    c.execute("UPDATE users SET last_login_at = ? WHERE id = ?", {now, u.id});
}

} // namespace veltora::service::accounts
