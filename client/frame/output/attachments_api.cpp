/*
 * Wraps the service's attachment endpoints: JSON replies become Attachment lists, and uploads
 * become multipart forms. Each call goes through the given API client, or through
 * core::ApiClient::current() when none was given. With no client at all, the callback runs at once
 * with a "service unavailable" error. Stored file paths go through clientPath() before they are
 * fetched, and open() chains fetch(), writeForViewing() and the external opener.
 */
#include "client/frame/output/attachments_api.h"

#include "client/core/external_opener.h"
#include "client/frame/output/document_viewing.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace veltora::output {

Attachment Attachment::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    Attachment a;
    // Going through QVariant turns a numeric id into text as well as a string one.
    a.id = o.value(QStringLiteral("id")).toVariant().toString();
    a.fileName = o.value(QStringLiteral("fileName")).toString();
    // The size can arrive as a number or a numeric string; a missing size gives 0.
    a.size = o.value(QStringLiteral("size")).toVariant().toLongLong();
    a.mimeType = o.value(QStringLiteral("mimeType")).toString();
    a.createdAt = o.value(QStringLiteral("createdAt")).toString();
    return a;
}

QList<Attachment> Attachment::listFromJson(const QJsonValue &value)
{
    QList<Attachment> out;
    // A value that is not an array gives an empty list.
    for (const QJsonValue &v : value.toArray())
        out.append(fromJson(v));
    return out;
}

AttachmentsApi::AttachmentsApi(core::ApiClient *client)
    : m_client(client)
{
}

core::ApiClient *AttachmentsApi::client() const
{
    return m_client ? m_client : core::ApiClient::current();
}

namespace {

QString segment(const QString &id)
{
    // The whole id is percent-encoded, so a "/" inside it becomes %2F and the id stays one path
    // segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

core::ReplyCallback listCallback(AttachmentsApi::ListDone done)
{
    // The error pointer points into the reply and is only valid during the callback.
    return [done = std::move(done)](const core::ApiReply &r) {
        if (r.ok)
            done(Attachment::listFromJson(r.data), nullptr);
        else
            done({}, &r.error);
    };
}

core::ApiError noClient()
{
    // Only the network message is set, so the error reads like a connection failure.
    core::ApiError e;
    e.networkMessage = QStringLiteral("Service indisponible.");
    return e;
}

} // namespace

void AttachmentsApi::listForInvoice(const QString &invoiceId, QObject *context, ListDone done)
{
    if (core::ApiClient *c = client()) {
        c->get(QStringLiteral("/attachments/invoice/") + segment(invoiceId), context, listCallback(std::move(done)));
        return;
    }
    // Without a client the callback runs before this method returns, not later from the event
    // loop.
    const core::ApiError e = noClient();
    done({}, &e);
}

void AttachmentsApi::listForExpense(const QString &expenseId, QObject *context, ListDone done)
{
    if (core::ApiClient *c = client()) {
        c->get(QStringLiteral("/attachments/expense/") + segment(expenseId), context, listCallback(std::move(done)));
        return;
    }
    const core::ApiError e = noClient();
    done({}, &e);
}

QList<core::FormPart> AttachmentsApi::uploadForm(const QList<UploadFile> &files, const QString &invoiceId,
                                                 const QString &expenseId)
{
    QList<core::FormPart> form;
    for (const UploadFile &f : files)
        form.append(core::FormPart::file(QStringLiteral("files"), f.fileName, f.data, f.contentType));
    // An empty id adds no field, so an upload with neither id sends files only.
    if (!invoiceId.isEmpty())
        form.append(core::FormPart::field(QStringLiteral("invoiceId"), invoiceId));
    if (!expenseId.isEmpty())
        form.append(core::FormPart::field(QStringLiteral("expenseId"), expenseId));
    return form;
}

void AttachmentsApi::upload(const QList<UploadFile> &files, const QString &invoiceId, const QString &expenseId,
                            QObject *context, ListDone done, Progress progress)
{
    core::ApiClient *c = client();
    if (!c) {
        const core::ApiError e = noClient();
        done({}, &e);
        return;
    }
    core::RequestOptions options;
    // An empty progress callback is passed on as it is.
    options.onUploadProgress = std::move(progress);
    c->upload(QStringLiteral("/attachments/upload"), uploadForm(files, invoiceId, expenseId), context,
              listCallback(std::move(done)), options);
}

void AttachmentsApi::remove(const QString &id, QObject *context, Done done)
{
    core::ApiClient *c = client();
    if (!c) {
        const core::ApiError e = noClient();
        done(&e);
        return;
    }
    c->del(QStringLiteral("/attachments/") + segment(id), context, [done = std::move(done)](const core::ApiReply &r) {
        // A null error tells the caller the removal succeeded.
        done(r.ok ? nullptr : &r.error);
    });
}

void AttachmentsApi::fetch(const QString &id, bool download, QObject *context, BytesDone done)
{
    core::ApiClient *c = client();
    if (!c) {
        const core::ApiError e = noClient();
        done({}, &e);
        return;
    }
    // For id "a1" with download false, the stored path "/api/attachments/a1/file" becomes the
    // client path "/attachments/a1/file".
    const QString path = clientPath(download ? downloadUrl(id) : fileUrl(id));
    c->get(path, context, [done = std::move(done)](const core::ApiReply &r) {
        if (r.ok)
            done(r.body, nullptr);
        else
            done({}, &r.error);
    });
}

QString AttachmentsApi::fileUrl(const QString &id)
{
    return QStringLiteral("/api/attachments/%1/file").arg(segment(id));
}

QString AttachmentsApi::downloadUrl(const QString &id)
{
    return QStringLiteral("/api/attachments/%1/download").arg(segment(id));
}

QString AttachmentsApi::clientPath(const QString &storedPath)
{
    // Only the service's own paths: nothing that could point the token elsewhere.
    static const QString prefix = QStringLiteral("/api/");
    // The path is refused when it lacks the "/api/" prefix or contains "..", or "//" anywhere, and
    // then the result is empty.
    if (!storedPath.startsWith(prefix) || storedPath.contains(QStringLiteral("..")) || storedPath.contains(QStringLiteral("//")))
        return {};
    // Cutting four characters drops "/api" but keeps the slash that follows.
    return storedPath.mid(4);
}

void AttachmentsApi::open(const Attachment &attachment, QObject *context, Done done)
{
    // The attachment is captured by value, so its name and type are still there when the reply
    // comes back.
    fetch(attachment.id, false, context, [attachment, done](const QByteArray &bytes, const core::ApiError *error) {
        if (error) {
            done(error);
            return;
        }
        const QString path = writeForViewing(bytes, attachment.fileName, attachment.mimeType);
        // A failure to write the file and a failure to launch the viewer give the same message,
        // set in the error field.
        if (path.isEmpty() || !core::ExternalOpener::openLocalDocument(path)) {
            core::ApiError failed;
            failed.error = QStringLiteral("Impossible d'ouvrir ce document.");
            done(&failed);
            return;
        }
        done(nullptr);
    });
}

} // namespace veltora::output
