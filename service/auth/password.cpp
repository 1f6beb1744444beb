#include "service/auth/password.h"

#include "service/auth/secrets.h"

#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <optional>
#include <stdexcept>

namespace veltora::service::password {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return std::nullopt;
    Parsed p;
    bool ok = false;
    p.iterations = parts.at(1).toInt(&ok);
    if (!ok || p.iterations < 1)
        return std::nullopt;
    p.salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    p.hash = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (p.salt.isEmpty() || p.hash.size() != kHashBytes)
        return std::nullopt;
    return p;
}

} // namespace

QString hash(const QString &password, int iterations)
{
    const QByteArray salt = secrets::randomBytes(kSaltBytes);
    const QByteArray derived = derive(password, salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(derived.toBase64());
}

bool verify(const QString &password, const QString &stored)
{
    const auto p = parse(stored);
    if (!p)
        return false;
    const QByteArray derived = derive(password, p->salt, p->iterations);
    return CRYPTO_memcmp(derived.constData(), p->hash.constData(), std::size_t(kHashBytes)) == 0;
}

int iterationsOf(const QString &stored)
{
    const auto p = parse(stored);
    return p ? p->iterations : 0;
}

void burn(const QString &password, int iterations)
{
    (void)derive(password, QByteArray(kSaltBytes, '\x5a'), iterations);
}

QString policyError(const QString &password)
{
    bool upper = false;
    bool digit = false;
    for (const QChar ch : password) {
        upper = upper || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
        digit = digit || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    }
    if (password.size() > kMaxLength)
        return QStringLiteral("Mot de passe trop long (128 caractères maximum).");
    if (password.size() < kMinLength || !upper || !digit)
        return QStringLiteral("Le mot de passe doit contenir au moins 8 caractères, dont 1 majuscule et 1 chiffre.");
    return {};
}

} // namespace veltora::service::password
