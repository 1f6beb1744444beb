#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace veltora::service {

class Connection;

// The caller of a request, as its verified access token says. Business rows take their
// company from here, never from the request body.
struct Session
{
    QString userId;        // `sub`
    QString companyId;     // empty when the token names no company
    QString cabinetId;
    QString accountType;
    QString role;
    QString platformRole;
    QJsonObject claims;

    static Session fromClaims(const QJsonObject &claims);
};

// The access-token claims of a user as the database has them now (null when the user is
// unknown or not active), with `iat` and `exp` set.
std::optional<QJsonObject> sessionClaims(Connection &c, const QString &userId, qint64 nowSecs, qint64 ttlSecs);

} // namespace veltora::service
