/*
 * Holds the pure rules behind the sign-in, second-factor, password and address-confirmation
 * screens. These rules read the login payload and choose the outcome, filter typed codes, and map
 * refusal codes to French messages. They also build the code step's line, validate a new password
 * and choose destination routes. Nothing here sends a request: inputs are ApiReply, ApiError or
 * JSON values already received.
 */
#include "client/core/auth_rules.h"

#include <QJsonObject>
#include <algorithm>
#include <QUrl>

namespace veltora::core::auth {

LoginPayload readLoginPayload(const QJsonValue &data)
{
    const QJsonObject o = data.toObject();
    LoginPayload p;
    p.accessToken = o.value(QStringLiteral("accessToken")).toString();
    p.requiresTotp = o.value(QStringLiteral("requiresTotp")).toBool(false);
    p.tempToken = o.value(QStringLiteral("tempToken")).toString();
    const QString method = o.value(QStringLiteral("mfaMethod")).toString();
    // Overwritten only when non-empty, so an absent or empty mfaMethod keeps the default "TOTP".
    if (!method.isEmpty())
        p.mfaMethod = method;
    p.maskedTarget = o.value(QStringLiteral("maskedTarget")).toString();
    return p;
}

LoginOutcome interpretLogin(const ApiReply &reply)
{
    // Starts as Failed, so every early return below that does not set `kind` reports a failure.
    LoginOutcome out;
    if (!reply.ok) {
        out.error = reply.error;
        return out;
    }
    const LoginPayload p = readLoginPayload(reply.data);
    // The handle check comes first. Example: requiresTotp true with no tempToken gives Failed,
    // carrying the reply's status and the fixed text, never SecondFactor.
    if (p.needsSecondFactor()) {
        if (p.tempToken.isEmpty()) {
            out.error.status = reply.status;
            out.error.error = QString::fromUtf8(kMissingTempTokenText);
            return out;
        }
        out.kind = LoginOutcome::Kind::SecondFactor;
        out.tempToken = p.tempToken;
        out.mfaMethod = p.mfaMethod;
        out.maskedTarget = p.maskedTarget;
        return out;
    }
    // A successful reply without a second factor counts as logged in even when accessToken is
    // empty; `user` then stays unset.
    out.kind = LoginOutcome::Kind::LoggedIn;
    out.token = p.accessToken;
    if (!p.accessToken.isEmpty())
        out.user = decodeToken(p.accessToken);
    return out;
}

// Example: "12 3-45a678" gives "123456": separators and letters are dropped, and the loop stops at
// six digits, so 7 and 8 are never read. Only ASCII digits count.
QString filterCode(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
            if (digits.size() == kCodeLength)
                break;
        }
    }
    return digits;
}

bool isEmailNotVerified(const ApiError &error)
{
    return error.code == QLatin1String("EMAIL_NOT_VERIFIED");
}

QString loginFailureText(const ApiError &error)
{
    // Unlike displayText, `message` is ignored and a fixed text replaces it.
    if (!error.error.isEmpty())
        return error.error;
    return QStringLiteral("Identifiants incorrects");
}

QString codeFailureText(const ApiError &error)
{
    if (error.code == QLatin1String("MFA_CODE_EXPIRED"))
        return QStringLiteral("Le code a expiré. Demande un nouveau code.");
    if (error.code == QLatin1String("MFA_TOO_MANY_ATTEMPTS"))
        return QStringLiteral("Trop de tentatives. Demande un nouveau code.");
    return QStringLiteral("Code incorrect ou expiré");
}

QString EmphasisedText::html() const
{
    // Each part is escaped separately, so a masked target containing '<' shows as text. The bold
    // tags are added only when `bold` is not empty.
    QString out = before.toHtmlEscaped();
    if (!bold.isEmpty())
        out += QStringLiteral("<b>") + bold.toHtmlEscaped() + QStringLiteral("</b>");
    return out + after.toHtmlEscaped();
}

EmphasisedText codeStepLine(const QString &mfaMethod, const QString &maskedTarget)
{
    // Comparisons are case-sensitive: "email" falls through to the authenticator-app line, like
    // TOTP or any unknown method.
    if (mfaMethod == QLatin1String("EMAIL")) {
        if (maskedTarget.isEmpty())
            return {QStringLiteral("Un code a été envoyé à votre adresse e-mail"), {}, {}};
        return {QStringLiteral("Un code a été envoyé à "), maskedTarget, {}};
    }
    if (mfaMethod == QLatin1String("SMS")) {
        if (maskedTarget.isEmpty())
            return {QStringLiteral("Un code a été envoyé à votre numéro"), {}, {}};
        return {QStringLiteral("Un code a été envoyé au "), maskedTarget, {}};
    }
    return {QStringLiteral("Entrez le code de votre application d'authentification"), {}, {}};
}

bool methodSendsCode(const QString &mfaMethod)
{
    return mfaMethod == QLatin1String("EMAIL") || mfaMethod == QLatin1String("SMS");
}

QString newPasswordError(const QString &current, const QString &next, const QString &confirmation, bool askCurrent)
{
    if (askCurrent && current.isEmpty())
        return QStringLiteral("Mot de passe actuel requis");
    // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two toward 8 and 128.
    if (next.size() < 8)
        return QStringLiteral("Au moins 8 caractères");
    if (next.size() > 128)
        return QStringLiteral("Trop long (128 max)");
    const auto has = [&next](QChar from, QChar to) {
        return std::any_of(next.begin(), next.end(), [from, to](QChar c) { return c >= from && c <= to; });
    };
    // Only ASCII A–Z and 0–9 satisfy these checks. Example: "abcdefg1" fails on the capital;
    // "Abcdefg1" with a matching confirmation passes.
    if (!has(QLatin1Char('A'), QLatin1Char('Z')))
        return QStringLiteral("Doit contenir au moins une majuscule");
    if (!has(QLatin1Char('0'), QLatin1Char('9')))
        return QStringLiteral("Doit contenir au moins un chiffre");
    if (confirmation != next)
        return QStringLiteral("Les deux mots de passe ne correspondent pas");
    if (askCurrent && next == current)
        return QStringLiteral("Le nouveau mot de passe doit être différent de l'actuel");
    return {};
}

bool verifiedAccountIsActive(const QJsonValue &data)
{
    return data.toObject().value(QStringLiteral("status")).toString() == QLatin1String("ACTIVE");
}

QString verifyFailureTitle(const QString &code)
{
    if (code == QLatin1String("VERIFY_TOKEN_USED"))
        return QStringLiteral("Lien déjà utilisé");
    if (code == QLatin1String("VERIFY_TOKEN_EXPIRED"))
        return QStringLiteral("Lien expiré");
    return QStringLiteral("Lien invalide ou expiré");
}

QString verifyPendingPath(const QString &email)
{
    // The e-mail is percent-encoded so '@' and '+' cannot break the query string.
    return QStringLiteral("/auth/verify-email?pending=1&email=") + QString::fromLatin1(QUrl::toPercentEncoding(email));
}

QString dashboardOf(const QString &accountType)
{
    if (accountType == QLatin1String("PERSONAL"))
        return QStringLiteral("/personal/dashboard");
    if (accountType == QLatin1String("CABINET"))
        return QStringLiteral("/cabinet/dashboard");
    // Any other account type, including empty, lands on the generic dashboard.
    return QStringLiteral("/app/dashboard");
}

} // namespace veltora::core::auth
