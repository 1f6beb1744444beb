#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace veltora::service::documents {

// What the service accepts as a piece of evidence, judged on the bytes, not on the name the
// client gave: PDF, PNG, JPEG, WebP and GIF.
struct FileType
{
    QString mimeType;
    QString extension;
};

class AttachmentStore
{
public:
    static constexpr qint64 kMaxFileBytes = 10LL * 1024 * 1024;
    static constexpr int kMaxFilesPerUpload = 10;

    static std::optional<FileType> sniff(const QByteArray &bytes);

    // The name kept for display and downloads: last path component only, no control or
    // reserved characters, at most 180 characters; never empty.
    static QString cleanFileName(const QString &name);

    // The folder of a company's files under the data folder; created when missing.
    static QString companyFolder(const QString &dataDir, const QString &companyId);
    // A fresh random name (32 hex digits) with the type's extension.
    static QString randomStoredName(const FileType &type);
    // The stored path of a record; empty when the stored name is not one of ours (never a path).
    static QString storedPath(const QString &dataDir, const QString &companyId, const QString &storedName);
};

} // namespace veltora::service::documents
