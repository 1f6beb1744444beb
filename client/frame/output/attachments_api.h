#pragma once

#include "client/core/api_client.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>

namespace veltora::output {

// A file stored by the service as a piece of evidence.
struct Attachment
{
    QString id;
    QString fileName;
    qint64 size = 0;
    QString mimeType;
    QString createdAt;

    static Attachment fromJson(const QJsonValue &value);
    static QList<Attachment> listFromJson(const QJsonValue &value);
};

struct UploadFile
{
    QString fileName;
    QByteArray data;
    QString contentType = QStringLiteral("application/octet-stream");
};

// The attachment calls, all through the one service API client so the token goes with them.
class AttachmentsApi
{
public:
    using ListDone = std::function<void(const QList<Attachment> &, const core::ApiError *error)>;
    using BytesDone = std::function<void(const QByteArray &, const core::ApiError *error)>;
    using Done = std::function<void(const core::ApiError *error)>;
    using Progress = std::function<void(const core::UploadProgress &)>;

    explicit AttachmentsApi(core::ApiClient *client = nullptr);

    void listForInvoice(const QString &invoiceId, QObject *context, ListDone done);
    void listForExpense(const QString &expenseId, QObject *context, ListDone done);
    // One `files` field per file, then `invoiceId` and/or `expenseId` when given.
    void upload(const QList<UploadFile> &files, const QString &invoiceId, const QString &expenseId, QObject *context,
                ListDone done, Progress progress = {});
    void remove(const QString &id, QObject *context, Done done);
    // The file's bytes, to show (file) or to save (download).
    void fetch(const QString &id, bool download, QObject *context, BytesDone done);

    // Fetches the file and opens it with the system's viewer (from the program's own folder).
    void open(const Attachment &attachment, QObject *context, Done done);

    // Paths as the service stores them in records (relative to its origin).
    static QString fileUrl(const QString &id);
    static QString downloadUrl(const QString &id);
    // A stored path ("/api/attachments/…") as a path for the API client, whose base address
    // already ends in /api; empty when the path is not one of the service's.
    static QString clientPath(const QString &storedPath);
    // The form sent by upload(), in order.
    static QList<core::FormPart> uploadForm(const QList<UploadFile> &files, const QString &invoiceId,
                                            const QString &expenseId);

private:
    core::ApiClient *client() const;
    core::ApiClient *m_client;
};

} // namespace veltora::output
