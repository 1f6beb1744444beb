/*
 * Provides the auth service's cryptographic building blocks on top of OpenSSL: random bytes,
 * SHA-256 and HMAC-SHA256 in hex, and sealing and opening with AES-256-GCM. Both key loaders go
 * through loadOrCreateKeyFile, which creates a new 32-byte key only when the file does not exist
 * yet and otherwise reads the existing one through readKey. readKey rejects short or malformed
 * hex. The data folder must exist before a key file can be created there, and prepareDataDir
 * ensures that while also making its files and subfolders owner-only.
 */
#include "service/auth/secrets.h"

#include "service/storage/database.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace veltora::service::secrets {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // RAND_bytes returns 1 on success. Any other result throws instead of handing back the
    // zero-filled buffer.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("random generator unavailable");
    return bytes;
}

QString sha256Hex(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 writes 32 bytes, so the result is 64 lower-case hex characters.
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

void prepareDataDir(const QString &dataDir)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dataDir))
        throw std::runtime_error("cannot create data folder " + dataDir.toStdString());
    ::chmod(QFile::encodeName(dataDir).constData(), 0700);
    // Files made by an earlier version, a copy or a restore may be readable by others: the
    // database, its journal and the keys become owner-only again at every start.
    QDirIterator it(dataDir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray native = QFile::encodeName(it.next());
        struct stat st{};
        // Only regular files and folders that carry any group or other bit are changed, and the
        // owner bits are kept: 0644 becomes 0600 and 0755 becomes 0700.
        if (::lstat(native.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && (st.st_mode & 077) != 0)
            ::chmod(native.constData(), st.st_mode & 0700);
    }
}

namespace {

QByteArray readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read key " + path.toStdString());
    // Surrounding whitespace, such as the trailing newline the writer adds, is trimmed.
    const QByteArray hex = file.readAll().trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    // fromHex skips characters it cannot read, so re-encoding and comparing against the
    // lower-cased input catches any stray character. Requiring 32 bytes means requiring at least
    // 64 hex digits.
    if (key.size() < 32 || key.toHex() != hex.toLower())
        throw std::runtime_error("key " + path.toStdString() + " must hold at least 64 hex digits");
    return key;
}

QByteArray loadOrCreateKeyFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT with O_EXCL creates the file only when it is absent, in a single step, so only one
    // creator can succeed. Mode 0600 applies from the moment of creation.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        // EEXIST means a key is already there: its mode is reset to 0600 and it is read. Any other
        // error throws.
        if (errno != EEXIST)
            throw std::runtime_error("cannot create key " + path.toStdString() + ": " + std::strerror(errno));
        ::chmod(native.constData(), 0600);
        return readKey(path);
    }
    const QByteArray key = randomBytes(32);
    // Stored as 64 hex digits and a newline, the format readKey expects.
    const QByteArray hex = key.toHex() + '\n';
    const bool written = ::write(fd, hex.constData(), size_t(hex.size())) == hex.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // After a short write or a failed fsync the file is removed, so the next start creates a fresh
    // key instead of reading a truncated one.
    if (!written || !synced) {
        ::unlink(native.constData());
        throw std::runtime_error("cannot write key " + path.toStdString());
    }
    return key;
}

} // namespace

QByteArray loadOrCreateSigningKey(const QString &dataDir, const QString &overrideFile)
{
    if (!overrideFile.isEmpty()) {
        // As ssh does with private keys: a key others can read is not a secret any more.
        struct stat st{};
        const QByteArray native = QFile::encodeName(overrideFile);
        if (::stat(native.constData(), &st) != 0)
            throw std::runtime_error("cannot read key " + overrideFile.toStdString() + ": " + std::strerror(errno));
        // The override file is never created or repaired. For a mode of 0640, "%04o" puts "0640"
        // into the error message.
        if ((st.st_mode & 077) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 0777));
            throw std::runtime_error("permissions " + std::string(mode) + " for key " + overrideFile.toStdString()
                                     + " are too open: it must not be readable by group or others (chmod 600)");
        }
        return readKey(overrideFile);
    }
    return loadOrCreateKeyFile(QDir(dataDir).filePath(QString::fromLatin1(kSigningKeyFile)));
}

QByteArray loadOrCreateDataKey(const QString &dataDir)
{
    return loadOrCreateKeyFile(QDir(dataDir).filePath(QString::fromLatin1(kDataKeyFile)));
}

QString seal(const QByteArray &key, const QByteArray &plain, const QByteArray &context)
{
    if (key.size() < 32)
        throw std::runtime_error("encryption key too short");
    // A fresh nonce for each call, so sealing the same plaintext twice gives different text.
    const QByteArray nonce = randomBytes(12);
    QByteArray cipher(plain.size(), '\0');
    unsigned char tag[16];
    int length = 0;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The first update, with no output buffer, feeds `context` as additional authenticated data:
    // it is not stored but must match when opening. GCM keeps the ciphertext the same length as
    // the plaintext, and Final writes nothing.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(context.constData()),
                             int(context.size())) == 1
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &length,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), nullptr, &length) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1;
    if (!ok)
        throw std::runtime_error("encryption failed");
    // Layout is the 12-byte nonce, the ciphertext, then the 16-byte tag, base64-encoded after
    // "v1:". A 10-byte plaintext gives a 38-byte box.
    const QByteArray box = nonce + cipher + QByteArray(reinterpret_cast<const char *>(tag), sizeof tag);
    return QStringLiteral("v1:") + QString::fromLatin1(box.toBase64());
}

std::optional<QByteArray> open(const QByteArray &key, const QString &sealed, const QByteArray &context)
{
    // A short key, a wrong prefix, a box that is too small, a wrong context and changed bytes all
    // give nullopt, so a caller cannot tell them apart.
    if (key.size() < 32 || !sealed.startsWith(QLatin1String("v1:")))
        return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(sealed.mid(3).toLatin1());
    if (box.size() < 12 + 16)
        return std::nullopt;
    const QByteArray nonce = box.left(12);
    // The box size minus 28 is the ciphertext length. A box of exactly 28 bytes opens to an empty
    // value.
    const QByteArray cipher = box.mid(12, box.size() - 28);
    QByteArray tag = box.right(16);
    QByteArray plain(cipher.size(), '\0');
    int length = 0;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(context.constData()),
                             int(context.size())) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), nullptr, &length) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

QString hmacHex(const QByteArray &key, const QByteArray &data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 gives a 32-byte MAC, which is 64 hex characters.
    HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(data.constData()),
         std::size_t(data.size()), mac, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), int(length)).toHex());
}

} // namespace veltora::service::secrets
