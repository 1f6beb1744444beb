#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace veltora::service::totp {

enum class Algorithm { Sha1, Sha256, Sha512 };

inline constexpr int kDigits = 6;
inline constexpr int kPeriodSecs = 30;

// RFC 4648 base32 without padding, as authenticator apps take a secret.
QString toBase32(const QByteArray &bytes);
// Case, spaces and padding ignored; nullopt on any other character.
std::optional<QByteArray> fromBase32(const QString &text);

// A new shared secret: 160 random bits.
QByteArray newSecret();

// RFC 4226 (HOTP) with dynamic truncation, zero-padded to `digits`.
QString hotp(const QByteArray &key, quint64 counter, int digits = kDigits, Algorithm algorithm = Algorithm::Sha1);

// RFC 6238: the code of the time step holding `unixSecs`.
QString code(const QByteArray &key, qint64 unixSecs, int digits = kDigits, Algorithm algorithm = Algorithm::Sha1,
             int periodSecs = kPeriodSecs);

qint64 stepOf(qint64 unixSecs, int periodSecs = kPeriodSecs);

// The time step whose code `candidate` is, looking `drift` steps either side of now and only at
// steps after `lastUsedStep` (a code is accepted once); nullopt when none matches.
std::optional<qint64> match(const QByteArray &key, const QString &candidate, qint64 nowSecs, int drift = 1,
                            qint64 lastUsedStep = -1);

// The enrolment address an authenticator app reads (usually from a QR code).
QString otpauthUri(const QByteArray &key, const QString &account, const QString &issuer = QStringLiteral("Veltora"));

} // namespace veltora::service::totp
