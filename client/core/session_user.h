#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace veltora::core {

// The claims of the access token that the client reads. The client never checks the token's
// signature or expiry: the service does.
struct SessionUser
{
    QString sub;
    QString email;
    QString firstName;
    QString lastName;
    QString accountType;   // PERSONAL, COMPANY or CABINET
    QString platformRole;  // SUPER_ADMIN for the platform operator
    QString role;
    QStringList modules;
    QString companyId;     // empty when null
    QString cabinetId;     // empty when null
    QString companyName;
    QString country;
    QString currencySymbol;
    QString veltoraNumber;
    QString agenceNom;     // empty when null
    bool isRestricted = false;
    qint64 iat = 0;
    QJsonObject claims;    // everything, for the few views that read more

    bool isSuperAdmin() const { return platformRole == QLatin1String("SUPER_ADMIN"); }
    bool isPersonal() const { return accountType == QLatin1String("PERSONAL"); }
    bool isCompany() const { return accountType == QLatin1String("COMPANY"); }
    bool isCabinet() const { return accountType == QLatin1String("CABINET"); }
    // An accounting firm working inside a client company's books.
    bool isViewingAsCompany() const { return isCompany() && !cabinetId.isEmpty(); }

    QString displayName() const;   // "first last", else the e-mail address
    QString initial() const;       // avatar letter
    QString homePath() const;

    static std::optional<SessionUser> fromClaims(const QJsonObject &claims);
};

// Reads the claims of a JWT (second segment, Base64url with or without padding).
std::optional<SessionUser> decodeToken(const QString &token);

// Where a user lands: /admin for the operator, else by account type.
QString homePath(const std::optional<SessionUser> &user);

} // namespace veltora::core
