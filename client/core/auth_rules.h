#pragma once

#include "client/core/api_error.h"
#include "client/core/session_user.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace veltora::core::auth {

inline constexpr int kCodeLength = 6;

// What POST /auth/login answered, read from its payload.
struct LoginPayload
{
    QString accessToken;
    bool requiresTotp = false;
    QString tempToken;
    QString mfaMethod = QStringLiteral("TOTP"); // TOTP, EMAIL or SMS
    QString maskedTarget;

    bool needsSecondFactor() const { return requiresTotp; }
};
LoginPayload readLoginPayload(const QJsonValue &data);

// The login step's outcome as the views see it.
struct LoginOutcome
{
    enum class Kind { LoggedIn, SecondFactor, Failed };
    Kind kind = Kind::Failed;
    QString tempToken;
    QString mfaMethod = QStringLiteral("TOTP");
    QString maskedTarget;
    std::optional<SessionUser> user;
    ApiError error;          // for Failed
    QString token;           // the access token when logged in

    bool requires2fa() const { return kind == Kind::SecondFactor; }
};

// Decides from a login reply. A reply asking for a code without the pending login's handle
// cannot be continued: it is a failure, not a login.
LoginOutcome interpretLogin(const ApiReply &reply);

inline constexpr const char *kMissingTempTokenText =
    "La vérification en 2 étapes n'a pas pu démarrer. Veuillez réessayer.";

// The code field keeps digits only, at most six, in the order typed.
QString filterCode(const QString &typed);

bool isEmailNotVerified(const ApiError &error);
// The credentials step's message for a failure other than an unverified address.
QString loginFailureText(const ApiError &error);
// The code step's message for a refused code.
QString codeFailureText(const ApiError &error);

// A sentence with one part in bold; the bold part may come from outside (a masked address).
struct EmphasisedText
{
    QString before;
    QString bold;
    QString after;

    QString plain() const { return before + bold + after; }
    // Rich text with every part escaped.
    QString html() const;
};

// The line under "Vérification en 2 étapes" for a method and an optional masked target.
EmphasisedText codeStepLine(const QString &mfaMethod, const QString &maskedTarget);
bool methodSendsCode(const QString &mfaMethod); // EMAIL and SMS

// After a registration: the confirmation view waiting for the e-mail, or the account's dashboard.
QString verifyPendingPath(const QString &email);
// The confirmation page after a confirmed address: an account already active (automatic
// approval) can sign in at once; any other status waits for the team's approval.
bool verifiedAccountIsActive(const QJsonValue &data);
// Checks of a new password before any request, in this order, the first failing one shown:
// current password (when asked), length, capital, digit, confirmation, different from the
// current one. Empty when the passwords may be sent.
QString newPasswordError(const QString &current, const QString &next, const QString &confirmation, bool askCurrent = true);

// The heading of a refused confirmation link, from the refusal's code.
QString verifyFailureTitle(const QString &code);
QString dashboardOf(const QString &accountType);

} // namespace veltora::core::auth
