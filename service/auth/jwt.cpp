/*
 * Encodes, signs and checks HS256 JSON Web Tokens. sign base64url-encodes a fixed header and the
 * compact claims, then appends an HMAC-SHA256 of "header.payload". verify splits a token into
 * three segments and decodes each through the strict base64url decoder. It then refuses in a fixed
 * order: malformed form, wrong algorithm, bad signature, expired or not yet valid. Only a Valid
 * result carries the claims.
 */
#include "service/auth/jwt.h"

#include <QJsonDocument>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace veltora::service::jwt {

namespace {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC reports the digest length in length, 32 bytes for SHA-256, and that length sizes the
    // returned array.
    HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(data.constData()),
         size_t(data.size()), out, &length);
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

std::optional<QJsonObject> jsonPart(const QByteArray &segment)
{
    const auto bytes = fromBase64url(segment);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    // A segment that decodes to valid JSON but holds an array or a scalar is refused like
    // unparsable text.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

QByteArray base64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64url(const QByteArray &text)
{
    // Refusing every character outside the URL-safe alphabet, including '=', '+' and '/', keeps
    // padded or standard-base64 segments out.
    for (char ch : text) {
        const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
            || ch == '-' || ch == '_';
        if (!allowed)
            return std::nullopt;
    }
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding
                                                                 | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QString sign(const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray header = base64url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signingInput = header + '.' + payload;
    return QString::fromLatin1(signingInput + '.' + base64url(hmacSha256(secret, signingInput)));
}

Verified verify(const QString &token, const QByteArray &secret, qint64 nowSecs)
{
    Verified result;
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    // An empty signature segment passes this test, decodes to an empty array, and then fails the
    // size comparison as Signature.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty())
        return result;
    const auto header = jsonPart(parts[0]);
    const auto claims = jsonPart(parts[1]);
    const auto signature = fromBase64url(parts[2]);
    if (!header || !claims || !signature)
        return result;
    // The algorithm is checked before any HMAC is computed, so a token naming "none" or any other
    // algorithm reports Algorithm.
    if (header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256")) {
        result.check = Check::Algorithm;
        return result;
    }
    const QByteArray expected = hmacSha256(secret, parts[0] + '.' + parts[1]);
    // The size test comes first because CRYPTO_memcmp reads expected.size() bytes from both
    // buffers. The comparison itself takes the same time wherever the bytes differ.
    if (signature->size() != expected.size()
        || CRYPTO_memcmp(signature->constData(), expected.constData(), size_t(expected.size())) != 0) {
        result.check = Check::Signature;
        return result;
    }
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    const QJsonValue nbf = claims->value(QStringLiteral("nbf"));
    // At nowSecs 1000, exp 1000 is expired and exp 1001 passes. A token with nbf 1001 is refused,
    // and a missing nbf is ignored. The qint64 cast truncates fractional seconds.
    if (!exp.isDouble() || qint64(exp.toDouble()) <= nowSecs || (nbf.isDouble() && qint64(nbf.toDouble()) > nowSecs)) {
        result.check = Check::Expired;
        return result;
    }
    result.check = Check::Valid;
    result.claims = *claims;
    return result;
}

} // namespace veltora::service::jwt
