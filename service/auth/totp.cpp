/*
 * Implements one-time codes: base32 for sharing a secret, HOTP with a choice of hash, and TOTP
 * codes taken from the time step. match compares a submitted code with every step in a window
 * around now. It returns the earliest matching step later than lastUsedStep, which a caller can
 * keep and pass back to refuse the same code twice. otpauthUri builds the enrolment address from
 * the secret and labels, always announcing SHA-1, six digits and 30 seconds.
 */
#include "service/auth/totp.h"

#include "service/auth/secrets.h"

#include <QUrl>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace veltora::service::totp {

namespace {

// A symbol's index in this alphabet is its 5-bit value.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Sha1 falls through to the SHA-1 return after the switch.
const EVP_MD *digestOf(Algorithm a)
{
    switch (a) {
    case Algorithm::Sha256:
        return EVP_sha256();
    case Algorithm::Sha512:
        return EVP_sha512();
    case Algorithm::Sha1:
        break;
    }
    return EVP_sha1();
}

} // namespace

QString toBase32(const QByteArray &bytes)
{
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        // Each byte adds 8 bits, and each full 5 bits emits a symbol. Leftover bits are padded
        // with zeros on the right: 1 byte gives 2 symbols, and 20 bytes give exactly 32.
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        while (bits >= 5) {
            out.append(QLatin1Char(kAlphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    if (bits > 0)
        out.append(QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 31]));
    return out;
}

std::optional<QByteArray> fromBase32(const QString &text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('='))
            continue;
        const char upper = char(ch.toUpper().unicode());
        // A non-ASCII character or one outside the alphabet, such as '0', '1', '8' or '9', rejects
        // the whole text. The `upper` test keeps a NUL from matching strchr's terminator.
        const char *at = ch.unicode() < 128 && upper ? std::strchr(kAlphabet, upper) : nullptr;
        if (!at)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(at - kAlphabet);
        bits += 5;
        // Fewer than 8 bits left at the end are dropped, so 32 symbols give back 20 bytes.
        if (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

QByteArray newSecret()
{
    return secrets::randomBytes(20);
}

QString hotp(const QByteArray &key, quint64 counter, int digits, Algorithm algorithm)
{
    unsigned char message[8];
    // The counter is written big-endian into 8 bytes.
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<unsigned char>(counter & 0xff);
        counter >>= 8;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(digestOf(algorithm), key.constData(), int(key.size()), message, sizeof message, mac, &length);
    // The low nibble of the last MAC byte picks 4 bytes, and the top bit is cleared to keep 31
    // bits. The offset is at most 15, so offset + 3 is at most 18, which stays inside even a
    // 20-byte SHA-1 MAC.
    const int offset = mac[length - 1] & 0x0f;
    const quint32 binary = (quint32(mac[offset] & 0x7f) << 24) | (quint32(mac[offset + 1]) << 16)
        | (quint32(mac[offset + 2]) << 8) | quint32(mac[offset + 3]);
    quint64 modulo = 1;
    for (int i = 0; i < digits; ++i)
        modulo *= 10;
    // Zero-padded, so a remainder of 42 with six digits gives "000042".
    return QStringLiteral("%1").arg(quint64(binary) % modulo, digits, 10, QLatin1Char('0'));
}

qint64 stepOf(qint64 unixSecs, int periodSecs)
{
    // A negative time gives step -1, which code() turns into the largest counter and which match()
    // skips.
    return unixSecs >= 0 ? unixSecs / periodSecs : -1;
}

QString code(const QByteArray &key, qint64 unixSecs, int digits, Algorithm algorithm, int periodSecs)
{
    return hotp(key, quint64(stepOf(unixSecs, periodSecs)), digits, algorithm);
}

std::optional<qint64> match(const QByteArray &key, const QString &candidate, qint64 nowSecs, int drift, qint64 lastUsedStep)
{
    // Anything other than exactly six characters is refused before any hashing.
    if (candidate.size() != kDigits)
        return std::nullopt;
    const QByteArray given = candidate.toLatin1();
    const qint64 now = stepOf(nowSecs);
    std::optional<qint64> found;
    // Every step is computed and compared, so the time spent says nothing of which one matched.
    for (qint64 step = now - drift; step <= now + drift; ++step) {
        if (step < 0)
            continue;
        const QByteArray expected = hotp(key, quint64(step)).toLatin1();
        const bool same = CRYPTO_memcmp(expected.constData(), given.constData(), std::size_t(kDigits)) == 0;
        // Only the first matching step above lastUsedStep is kept, but the loop still runs through
        // every step.
        if (same && step > lastUsedStep && !found)
            found = step;
    }
    return found;
}

QString otpauthUri(const QByteArray &key, const QString &account, const QString &issuer)
{
    // Concatenated, not arg()-ed: the percent-encoded label holds "%3A".
    const QString label = QString::fromLatin1(QUrl::toPercentEncoding(issuer + QLatin1Char(':') + account, "@"));
    return QStringLiteral("otpauth://totp/") + label + QStringLiteral("?secret=") + toBase32(key)
        + QStringLiteral("&issuer=") + QString::fromLatin1(QUrl::toPercentEncoding(issuer))
        + QStringLiteral("&algorithm=SHA1&digits=") + QString::number(kDigits) + QStringLiteral("&period=")
        + QString::number(kPeriodSecs);
}

} // namespace veltora::service::totp
