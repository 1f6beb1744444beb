/*
 * Turns the claims of a JWT access token into a SessionUser. decodeToken Base64url-decodes the
 * payload segment and parses it as JSON, then fromClaims copies the known claims field by field.
 * Missing or mistyped claims give empty strings, false or zero rather than a failure. The
 * remaining helpers derive display text and the landing path.
 */
#include "client/core/session_user.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltora::core {

namespace {
// Any non-string value, such as JSON null, gives an empty string, so a null companyId becomes "".
QString str(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
} // namespace

std::optional<SessionUser> SessionUser::fromClaims(const QJsonObject &c)
{
    SessionUser u;
    u.sub = str(c, "sub");
    u.email = str(c, "email");
    u.firstName = str(c, "firstName");
    u.lastName = str(c, "lastName");
    u.accountType = str(c, "accountType");
    u.platformRole = str(c, "platformRole");
    u.role = str(c, "role");
    // Non-string entries are dropped; a missing or non-array value gives an empty list.
    for (const QJsonValue &m : c.value(QLatin1String("modules")).toArray()) {
        if (m.isString())
            u.modules.append(m.toString());
    }
    u.companyId = str(c, "companyId");
    u.cabinetId = str(c, "cabinetId");
    u.companyName = str(c, "companyName");
    u.country = str(c, "country");
    u.currencySymbol = str(c, "currencySymbol");
    u.veltoraNumber = str(c, "veltoraNumber");
    u.agenceNom = str(c, "agenceNom");
    u.isRestricted = c.value(QLatin1String("isRestricted")).toBool(false);
    // Read as a double and truncated; a missing claim gives 0.
    u.iat = static_cast<qint64>(c.value(QLatin1String("iat")).toDouble(0));
    u.claims = c;
    return u;
}

QString SessionUser::displayName() const
{
    // For example, "Ana" and "" give "Ana" after trimming; both empty give the e-mail address.
    const QString name = (firstName + QLatin1Char(' ') + lastName).trimmed();
    return name.isEmpty() ? email : name;
}

QString SessionUser::initial() const
{
    const QString source = firstName.isEmpty() ? email : firstName;
    return source.isEmpty() ? QString() : source.left(1).toUpper();
}

QString SessionUser::homePath() const
{
    // The operator check comes first, so it wins over any account type.
    if (isSuperAdmin())
        return QStringLiteral("/admin");
    if (isPersonal())
        return QStringLiteral("/personal/dashboard");
    if (isCabinet())
        return QStringLiteral("/cabinet/dashboard");
    return QStringLiteral("/app");
}

QString homePath(const std::optional<SessionUser> &user)
{
    return user ? user->homePath() : QStringLiteral("/app");
}

std::optional<SessionUser> decodeToken(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // Only the second segment is read; "a.b" splits into two parts and passes this check.
    if (parts.size() < 2 || parts.at(1).isEmpty())
        return std::nullopt;
    QByteArray segment = parts.at(1).toLatin1();
    segment.replace('-', '+').replace('_', '/');
    // For example, a 10-character segment gets two '=' to reach 12.
    while (segment.size() % 4 != 0)
        segment.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(segment, QByteArray::AbortOnBase64DecodingErrors);
    // Aborting on decoding errors makes any invalid character give no user.
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return SessionUser::fromClaims(doc.object());
}

} // namespace veltora::core
