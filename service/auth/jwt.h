#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace veltora::service::jwt {

QByteArray base64url(const QByteArray &bytes);
// Strict: the URL-safe alphabet, no padding; nullopt otherwise.
std::optional<QByteArray> fromBase64url(const QByteArray &text);

// HS256 only: the one algorithm this service signs with and accepts.
QString sign(const QJsonObject &claims, const QByteArray &secret);

enum class Check { Valid, Malformed, Algorithm, Signature, Expired };

struct Verified
{
    Check check = Check::Malformed;
    QJsonObject claims;
    bool ok() const { return check == Check::Valid; }
};

// Checks form, algorithm (exactly HS256: never "none", never another), signature (constant
// time) and expiry (`exp` required, `nbf` honoured) at `nowSecs`.
Verified verify(const QString &token, const QByteArray &secret, qint64 nowSecs);

} // namespace veltora::service::jwt
