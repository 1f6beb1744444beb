/*
 * Decides what an uploaded file is from its leading bytes, and where each file lives on disk. Each
 * company gets a folder under the data folder named from its filtered id, and each file gets a
 * random 32-hex-digit name with the detected type's extension. storedPath accepts only names of
 * exactly that shape, so a name read back from a record can never climb out of the company folder.
 */
#include "service/documents/attachment_store.h"

#include "domain/files/file_name.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace veltora::service::documents {

std::optional<FileType> AttachmentStore::sniff(const QByteArray &bytes)
{
    if (bytes.startsWith("%PDF-"))
        return FileType{QStringLiteral("application/pdf"), QStringLiteral("pdf")};
    if (bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return FileType{QStringLiteral("image/png"), QStringLiteral("png")};
    if (bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return FileType{QStringLiteral("image/jpeg"), QStringLiteral("jpg")};
    // WebP needs two checks: the RIFF prefix and the four bytes at offset 8. The size test makes
    // sure those bytes exist.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return FileType{QStringLiteral("image/webp"), QStringLiteral("webp")};
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return FileType{QStringLiteral("image/gif"), QStringLiteral("gif")};
    return std::nullopt;
}

QString AttachmentStore::cleanFileName(const QString &name)
{
    return domain::safeFileName(name, QStringLiteral("fichier"), 180);
}

QString AttachmentStore::companyFolder(const QString &dataDir, const QString &companyId)
{
    // Company ids come from the signed token; still, only their safe characters make a folder.
    QString safe = companyId;
    // Every character outside letters, digits, underscore and hyphen is dropped, so separators and
    // dots can never form a path. An id left empty maps to the "_" folder.
    safe.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    const QString folder = QDir(dataDir).filePath(QStringLiteral("attachments/") + (safe.isEmpty() ? QStringLiteral("_") : safe));
    QDir().mkpath(folder);
    return folder;
}

QString AttachmentStore::randomStoredName(const FileType &type)
{
    quint32 words[4];
    // 128 random bits from the system generator, each word zero-padded to 8 hex digits, so the
    // name is always exactly 32 lowercase digits.
    QRandomGenerator::system()->fillRange(words);
    QString hex;
    for (const quint32 w : words)
        hex += QStringLiteral("%1").arg(w, 8, 16, QChar(u'0'));
    return hex + u'.' + type.extension;
}

QString AttachmentStore::storedPath(const QString &dataDir, const QString &companyId, const QString &storedName)
{
    // The pattern matches exactly what randomStoredName produces for the five sniffed types. Any
    // other name yields an empty path.
    static const QRegularExpression ours(QStringLiteral("^[0-9a-f]{32}\\.(pdf|png|jpg|webp|gif)$"));
    if (!ours.match(storedName).hasMatch())
        return {};
    return QDir(companyFolder(dataDir, companyId)).filePath(storedName);
}

} // namespace veltora::service::documents
