#pragma once

#include "service/auth/auth_settings.h"
#include "service/auth/registration_rules.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace veltora::service {

class Connection;
class Migrations;

// Accounts as authentication sees them: creation, confirmation, approval, suspension,
// failed-login bookkeeping and second factors. Every function runs inside the caller's
// transaction.
namespace accounts {

// users.status
inline constexpr const char *kPendingApproval = "PENDING_APPROVAL";
inline constexpr const char *kActive = "ACTIVE";
inline constexpr const char *kSuspended = "SUSPENDED";
inline constexpr const char *kRejected = "REJECTED";

// The modules a new company's creator may open: all of them.
QStringList allModules();

void addMigrations(Migrations &m);

// Company, firm or personal account with its first user (role ADMIN for a company or firm),
// waiting for e-mail confirmation. Returns the user id.
// `passwordHash` is computed beforehand (password::hash), outside the write transaction.
QString create(Connection &c, const Registration &r, const QString &passwordHash);

// A fresh confirmation link for the user (earlier ones stop working), mailed to the outbox.
void sendVerification(Connection &c, const QString &userId, qint64 now, const AuthSettings &settings);

enum class Confirmation { Confirmed, Unknown, Used, Expired };
struct ConfirmResult
{
    Confirmation outcome = Confirmation::Unknown;
    QString userId;
    QString status;   // after confirmation
};
ConfirmResult confirmEmail(Connection &c, const QString &token, qint64 now, bool autoApprove);

struct User
{
    QString id;
    QString email;
    QString firstName;
    QString passwordHash;
    QString status;
    bool emailVerified = false;
    QString mfaMethod;   // NONE, TOTP, EMAIL, SMS
    QString phone;
};
std::optional<User> findByEmail(Connection &c, const QString &email);
std::optional<User> findById(Connection &c, const QString &userId);

// Operator approval: ACTIVE, with a welcome mail. False when already active.
bool approve(Connection &c, const QString &userId, qint64 now);
// Suspension: SUSPENDED, and every renewal chain of the user ended.
void suspend(Connection &c, const QString &userId, qint64 now);

// --- failed logins, counted per e-mail address (known or not, so that both behave alike)
struct Throttle
{
    enum class State { Open, Slowed, Locked };
    State state = State::Open;
    qint64 waitSecs = 0;
};
Throttle throttle(Connection &c, const QString &email, qint64 now, const AuthSettings &s);
void recordFailure(Connection &c, const QString &email, qint64 now, const AuthSettings &s);
void clearFailures(Connection &c, const QString &email);

// --- second factor
struct PendingLogin
{
    qint64 id = 0;
    QString userId;
    QString method;
    qint64 expiresAt = 0;
    int attempts = 0;
    int sends = 0;
    bool done = false;
};
// A new pending login (the user's earlier ones end); returns the tempToken.
QString startPendingLogin(Connection &c, const QString &userId, const QString &method, qint64 now, const AuthSettings &s);
std::optional<PendingLogin> findPendingLogin(Connection &c, const QString &tempToken);
void finishPendingLogin(Connection &c, qint64 id, qint64 now);
void countPendingAttempt(Connection &c, qint64 id);

// A new six-digit code for an e-mail or SMS pending login (earlier codes stop working), sent to
// the outbox. Returns the masked target.
QString sendLoginCode(Connection &c, const PendingLogin &p, const QByteArray &dataKey, qint64 now, const AuthSettings &s);

// Exhausted: this wrong code used the last attempt; TooManyAttempts: none was left before it.
enum class CodeCheck { Valid, Invalid, Exhausted, Expired, TooManyAttempts, NoCode };
CodeCheck checkLoginCode(Connection &c, qint64 pendingId, const QString &code, const QByteArray &dataKey, qint64 now,
                         const AuthSettings &s);

QString maskedTarget(const User &u);

// Second-factor method of a user: NONE, TOTP (returns the new base32 secret), EMAIL or SMS
// (needs a phone number, given or already stored). Throws std::invalid_argument with a reason.
QString setMfa(Connection &c, const QString &userId, const QString &method, const QString &phone,
               const QByteArray &dataKey);
// The decrypted TOTP secret and the last step used, when the user has one.
struct TotpState
{
    QByteArray secret;
    qint64 lastStep = -1;
};
std::optional<TotpState> totpState(Connection &c, const QString &userId, const QByteArray &dataKey);
void markTotpStep(Connection &c, const QString &userId, qint64 step);

// Marks a successful sign-in: failures forgotten, last login time kept.
void signedIn(Connection &c, const User &u, qint64 now);

} // namespace accounts
} // namespace veltora::service
