/*
 * Hashes and checks passwords, and tests new ones against the length and character rule. hash and
 * burn both go through argon2, which sizes a buffer with argon2_encodedlen and fills it with the
 * encoded Argon2id string. verify picks the scheme from the stored prefix: Argon2id strings go to
 * libargon2, and anything else goes through parse and derive as PBKDF2-HMAC-SHA256. needsRehash
 * reads m, t and p back out of an encoded string and compares them with the current Cost.
 */
#include "service/auth/password.h"

#include "service/auth/secrets.h"

#include <QRegularExpression>
#include <QStringList>
#include <argon2.h>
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
    // derive always yields kHashBytes, the same length parse demands of a stored hash. This lets
    // verify compare a fixed 32 bytes from both buffers.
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

// Accepts only "pbkdf2-sha256$ITER$SALT$HASH" with exactly four parts, a positive iteration count,
// a non-empty salt and a hash that decodes to 32 bytes. For example, an iteration count of 0 or a
// hash decoding to 31 bytes gives nullopt.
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

QString hashPbkdf2(const QString &password, int iterations)
{
    // Each call draws a fresh 16-byte random salt, so two hashes of the same password differ.
    const QByteArray salt = secrets::randomBytes(kSaltBytes);
    const QByteArray derived = derive(password, salt, iterations);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(derived.toBase64());
}

namespace {

QString argon2(const QString &password, const QByteArray &salt, const Cost &cost)
{
    const QByteArray utf8 = password.toUtf8();
    const std::size_t length = argon2_encodedlen(uint32_t(cost.iterations), uint32_t(cost.memoryKib),
                                                 uint32_t(cost.parallelism), uint32_t(salt.size()), kHashBytes,
                                                 Argon2_id);
    // The buffer starts zero-filled and argon2 writes NUL-terminated text into it. fromLatin1 on
    // constData therefore stops at the end of the encoded string.
    QByteArray encoded(qsizetype(length), '\0');
    const int rc = argon2id_hash_encoded(uint32_t(cost.iterations), uint32_t(cost.memoryKib), uint32_t(cost.parallelism),
                                         utf8.constData(), std::size_t(utf8.size()), salt.constData(),
                                         std::size_t(salt.size()), kHashBytes, encoded.data(), length);
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("Argon2id failed: ") + argon2_error_message(rc));
    return QString::fromLatin1(encoded.constData());
}

} // namespace

QString hash(const QString &password, const Cost &cost)
{
    return argon2(password, secrets::randomBytes(kSaltBytes), cost);
}

bool needsRehash(const QString &stored, const Cost &cost)
{
    // Only version-19 Argon2id strings are read; anything else, every PBKDF2 hash included, needs
    // a rehash. A stored m=19456,t=2,p=1 compared with a Cost of iterations 3 returns true. A
    // stored hash costlier than the current Cost returns false, so it is kept.
    static const QRegularExpression re(QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d+),t=(\\d+),p=(\\d+)\\$"));
    const QRegularExpressionMatch m = re.match(stored);
    if (!m.hasMatch())
        return true;
    return m.captured(1).toLongLong() < cost.memoryKib || m.captured(2).toLongLong() < cost.iterations
        || m.captured(3).toLongLong() < cost.parallelism;
}

void burn(const QString &password, const Cost &cost)
{
    (void)argon2(password, QByteArray(kSaltBytes, '\x5a'), cost);
}

bool verify(const QString &password, const QString &stored)
{
    // A value starting "$argon2id$" is never tried as PBKDF2. An empty or unknown value fails
    // parse and gives false.
    if (stored.startsWith(QLatin1String("$argon2id$"))) {
        const QByteArray encoded = stored.toLatin1();
        const QByteArray utf8 = password.toUtf8();
        // argon2id_verify compares in constant time.
        return argon2id_verify(encoded.constData(), utf8.constData(), std::size_t(utf8.size())) == ARGON2_OK;
    }
    const auto p = parse(stored);
    if (!p)
        return false;
    const QByteArray derived = derive(password, p->salt, p->iterations);
    // derive throws when PBKDF2 fails, so this path can throw rather than return false.
    return CRYPTO_memcmp(derived.constData(), p->hash.constData(), std::size_t(kHashBytes)) == 0;
}

int iterationsOf(const QString &stored)
{
    const auto p = parse(stored);
    return p ? p->iterations : 0;
}


QString policyError(const QString &password)
{
    bool upper = false;
    bool digit = false;
    // Only ASCII A–Z and 0–9 count, so an accented capital or a non-ASCII digit does not meet the
    // rule. size() counts UTF-16 units, so a character outside the BMP counts twice toward the 8
    // and 128 limits.
    for (const QChar ch : password) {
        upper = upper || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
        digit = digit || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    }
    // The length limit is tested before the composition rule, so an overlong password gets its own
    // message.
    if (password.size() > kMaxLength)
        return QStringLiteral("Mot de passe trop long (128 caractères maximum).");
    if (password.size() < kMinLength || !upper || !digit)
        return QStringLiteral("Le mot de passe doit contenir au moins 8 caractères, dont 1 majuscule et 1 chiffre.");
    return {};
}

} // namespace veltora::service::password
