#include "service/auth/secrets.h"

#include "service/storage/database.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace veltora::service::secrets {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("random generator unavailable");
    return bytes;
}

QString sha256Hex(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

void prepareDataDir(const QString &dataDir)
{
    if (!QDir().mkpath(dataDir))
        throw std::runtime_error("cannot create data folder " + dataDir.toStdString());
    ::chmod(QFile::encodeName(dataDir).constData(), 0700);
}

namespace {

QByteArray readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read signing key " + path.toStdString());
    const QByteArray hex = file.readAll().trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    if (key.size() < 32 || key.toHex() != hex.toLower())
        throw std::runtime_error("signing key " + path.toStdString() + " must hold at least 64 hex digits");
    return key;
}

} // namespace

QByteArray loadOrCreateSigningKey(const QString &dataDir, const QString &overrideFile)
{
    if (!overrideFile.isEmpty())
        return readKey(overrideFile);

    const QString path = QDir(dataDir).filePath(QString::fromLatin1(kSigningKeyFile));
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        if (errno != EEXIST)
            throw std::runtime_error("cannot create signing key " + path.toStdString() + ": " + std::strerror(errno));
        ::chmod(native.constData(), 0600);
        return readKey(path);
    }
    const QByteArray key = randomBytes(32);
    const QByteArray hex = key.toHex() + '\n';
    const bool written = ::write(fd, hex.constData(), size_t(hex.size())) == hex.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced) {
        ::unlink(native.constData());
        throw std::runtime_error("cannot write signing key " + path.toStdString());
    }
    return key;
}

} // namespace veltora::service::secrets
