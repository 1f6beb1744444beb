#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace veltora::service::secrets {

// Random bytes from the system's generator (OpenSSL); throws when it cannot deliver.
QByteArray randomBytes(int count);
QString sha256Hex(const QByteArray &data);

// The token-signing key: the file named by `overrideFile` when set, else `<dataDir>/signing.key`,
// created at first start (256 random bits, hex, owner-only). Never built in.
QByteArray loadOrCreateSigningKey(const QString &dataDir, const QString &overrideFile);

inline constexpr const char *kSigningKeyFile = "signing.key";

// The key that encrypts secrets kept in the database (second-factor secrets, code hashes):
// `<dataDir>/secret.key`, created at first start like the signing key. Never built in.
QByteArray loadOrCreateDataKey(const QString &dataDir);
inline constexpr const char *kDataKeyFile = "secret.key";

// AES-256-GCM with a random 96-bit nonce; `context` binds the result to its owner (e.g. a user
// id) so that a sealed value copied to another row does not open. Text form: "v1:" + base64.
QString seal(const QByteArray &key, const QByteArray &plain, const QByteArray &context);
std::optional<QByteArray> open(const QByteArray &key, const QString &sealed, const QByteArray &context);

// HMAC-SHA256 in hex: hashes of short values (six-digit codes) that cannot be reversed by
// trying every value without the key.
QString hmacHex(const QByteArray &key, const QByteArray &data);

// Makes the folder exist with owner-only permissions.
void prepareDataDir(const QString &dataDir);

} // namespace veltora::service::secrets
