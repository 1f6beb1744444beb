#pragma once

#include <QByteArray>
#include <QString>

namespace veltora::service::secrets {

// Random bytes from the system's generator (OpenSSL); throws when it cannot deliver.
QByteArray randomBytes(int count);
QString sha256Hex(const QByteArray &data);

// The token-signing key: the file named by `overrideFile` when set, else `<dataDir>/signing.key`,
// created at first start (256 random bits, hex, owner-only). Never built in.
QByteArray loadOrCreateSigningKey(const QString &dataDir, const QString &overrideFile);

inline constexpr const char *kSigningKeyFile = "signing.key";

// Makes the folder exist with owner-only permissions.
void prepareDataDir(const QString &dataDir);

} // namespace veltora::service::secrets
