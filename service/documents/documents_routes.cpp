/*
 * Registers the documents schema and the routes for mailing a document and for uploading, listing,
 * serving and deleting attachments. Every query filters on the caller's company id, and
 * ownAttachment gives the same 404 for a foreign row as for a missing one. Files and rows are kept
 * in step through the request context. An upload removes its written file if the request rolls
 * back, and a delete removes the file only after the row's removal commits. Mailing counts sends
 * per company in document_mails over the last hour before queuing the message in the outbox.
 */
#include "service/documents/attachment_store.h"
#include "service/registry.h"
#include "service/service_config.h"
#include "service/storage/database.h"
#include "service/storage/outbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace veltora::service {

namespace {

using documents::AttachmentStore;

// Mails leave from the service's own address, whatever the request says.
const QString kSender = QStringLiteral("Veltora <no-reply@veltora.local>");
// Counted in characters of the HTML body. Larger bodies get a 413 before anything is counted or
// queued.
constexpr qsizetype kMaxMailHtmlChars = 1024 * 1024;
const QString kNotFound = QStringLiteral("Pièce jointe introuvable.");

// UTC with milliseconds, stored in created_at. Values in this one format sort correctly as text,
// which the list query's ORDER BY relies on.
QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// SQL NULL or missing invoice and expense ids become JSON null rather than an empty string. The
// url is always built from the row id, never from the stored name.
QJsonObject attachmentJson(const QVariantMap &row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("fileName"), row.value(QStringLiteral("file_name")).toString()},
        {QStringLiteral("size"), row.value(QStringLiteral("size")).toLongLong()},
        {QStringLiteral("mimeType"), row.value(QStringLiteral("mime_type")).toString()},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
        {QStringLiteral("url"), QStringLiteral("/api/attachments/%1/file").arg(id)},
    };
    const QVariant invoice = row.value(QStringLiteral("invoice_id"));
    const QVariant expense = row.value(QStringLiteral("expense_id"));
    o.insert(QStringLiteral("invoiceId"), invoice.isValid() && !invoice.isNull() ? QJsonValue(invoice.toString()) : QJsonValue());
    o.insert(QStringLiteral("expenseId"), expense.isValid() && !expense.isNull() ? QJsonValue(expense.toString()) : QJsonValue());
    return o;
}

// The column name is pasted into the SQL text. Here it is only ever one of the two literal names
// passed by the list routes. Ties on created_at fall back to rowid, so insertion order is kept.
Reply list(Context &ctx, const char *column)
{
    const QString sql = QStringLiteral("SELECT * FROM attachments WHERE company_id = ?1 AND %1 = ?2 ORDER BY created_at, rowid")
                            .arg(QLatin1String(column));
    QJsonArray out;
    for (const QVariantMap &row : ctx.db().select(sql.toUtf8().constData(), {ctx.companyId(), ctx.param(QStringLiteral("id"))}))
        out.append(attachmentJson(row));
    return Reply::ok(out);
}

// The record of the caller's company; the same 404 whether it does not exist or belongs to another.
QVariantMap ownAttachment(Context &ctx)
{
    const auto row = ctx.db().selectOne("SELECT * FROM attachments WHERE id = ?1 AND company_id = ?2",
                                        {ctx.param(QStringLiteral("id")), ctx.companyId()});
    if (!row)
        throw HttpError(404, kNotFound);
    return *row;
}

// The same 404 covers a foreign row, a stored name storedPath rejects, and a file missing from
// disk.
Reply fileReply(Context &ctx, bool download)
{
    const QVariantMap row = ownAttachment(ctx);
    const QString path = AttachmentStore::storedPath(ctx.config().dataDir, ctx.companyId(),
                                                     row.value(QStringLiteral("stored_name")).toString());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw HttpError(404, kNotFound);
    Reply reply;
    reply.raw = file.readAll();
    reply.contentType = row.value(QStringLiteral("mime_type")).toString().toStdString();
    const QString name = AttachmentStore::cleanFileName(row.value(QStringLiteral("file_name")).toString());
    QString ascii;
    // The quoted filename keeps only printable ASCII, and quote, backslash and semicolon become
    // '_', so the header cannot be broken. For example, "Facture n°1.pdf" becomes "Facture
    // n_1.pdf". filename* carries the full name percent-encoded as UTF-8.
    for (const QChar c : name)
        ascii.append(c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\' && c != u';' ? c : QChar(u'_'));
    const std::string disposition = std::string(download ? "attachment" : "inline") + "; filename=\"" + ascii.toStdString()
        + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name).toStdString();
    reply.header("Content-Disposition", disposition);
    // The stored mime type comes from sniffing at upload, and nosniff stops the browser from
    // overriding it.
    reply.header("X-Content-Type-Options", "nosniff");
    reply.header("Cache-Control", "private, no-store");
    return reply;
}

// A line of an e-mail header: no line breaks, so that nothing can add headers.
QString headerLine(const QString &text)
{
    QString out = text;
    // Each run of CR, LF or tab collapses to one space. "a\r\nBcc: x" becomes "a Bcc: x", so no
    // second header line can form.
    out.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return out.trimmed();
}

bool plausibleAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s@<>,;\"]+@[^\\s@<>,;\"]+\\.[^\\s@<>,;\"]+$"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

QString plainText(const QString &html)
{
    QString text = html;
    // The order matters. Block ends become newlines before all tags are stripped, and "&amp;" is
    // decoded last, so "&amp;lt;" ends as the text "&lt;" and not as "<".
    text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>|</p>|</div>|</tr>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

} // namespace

void register_documents(Registry &registry)
{
    // Invoice and expense ids are nullable. The two indexes match the list routes' filter of
    // company plus one of those ids.
    registry.migrations.add(QStringLiteral("documents"), 1, R"sql(
        CREATE TABLE attachments (
            id TEXT PRIMARY KEY,
            company_id TEXT NOT NULL,
            invoice_id TEXT,
            expense_id TEXT,
            file_name TEXT NOT NULL,
            stored_name TEXT NOT NULL,
            size INTEGER NOT NULL,
            mime_type TEXT NOT NULL,
            created_by TEXT,
            created_at TEXT NOT NULL
        );
        CREATE INDEX attachments_invoice ON attachments(company_id, invoice_id);
        CREATE INDEX attachments_expense ON attachments(company_id, expense_id);
    )sql");
    // sent_at holds epoch seconds, compared against a one-hour window by the mail route.
    registry.migrations.add(QStringLiteral("documents"), 2, R"sql(
        CREATE TABLE document_mails (
            company_id TEXT NOT NULL,
            sent_at INTEGER NOT NULL
        );
        CREATE INDEX document_mails_company ON document_mails(company_id, sent_at);
    )sql");

    Router &r = registry.router;

    r.post(QStringLiteral("/mail/send-document"), [](Context &ctx) {
        const QJsonObject body = ctx.jsonObject();
        const QString companyId = ctx.companyId();
        const QString to = headerLine(body.value(QStringLiteral("to")).toString());
        const QString subject = headerLine(body.value(QStringLiteral("subject")).toString());
        const QString html = body.value(QStringLiteral("html")).toString();
        // Checks run before any counting, so a rejected request never uses up the company's hourly
        // allowance.
        if (to.isEmpty())
            return Reply::fail(400, QStringLiteral("L'adresse e-mail du destinataire est requise."));
        if (!plausibleAddress(to))
            return Reply::fail(400, QStringLiteral("Adresse e-mail du destinataire invalide."));
        if (html.trimmed().isEmpty())
            return Reply::fail(400, QStringLiteral("Le contenu de l'e-mail est vide."));
        if (html.size() > kMaxMailHtmlChars)
            return Reply::fail(413, QStringLiteral("Le document est trop volumineux pour être envoyé par e-mail."));
        // Mails a user sends to outside addresses are limited per company; the service's own
        // mails (confirmations, codes, payslips) do not go through here and are not counted.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const int limit = ctx.config().mailsPerHour;
        // COUNT always yields a row. The wait is measured from the oldest send in the window. For
        // example, with the limit reached and the oldest send at now-3000, the wait is 600 s,
        // reported as (600+59)/60 = 10 min. qMax keeps Retry-After at least 1.
        const auto sent = ctx.db().selectOne("SELECT COUNT(*) AS n, MIN(sent_at) AS first FROM document_mails"
                                             " WHERE company_id = ?1 AND sent_at > ?2",
                                             {companyId, now - 3600});
        if (sent && sent->value(QStringLiteral("n")).toLongLong() >= limit) {
            const qint64 waitSecs = qMax<qint64>(1, sent->value(QStringLiteral("first")).toLongLong() + 3600 - now);
            Reply refused = Reply::fail(429,
                                        QStringLiteral("Limite d'envoi atteinte : %1 e-mails par heure pour votre entreprise. "
                                                       "Réessayez dans %2 min.")
                                            .arg(limit)
                                            .arg((waitSecs + 59) / 60),
                                        QStringLiteral("MAIL_RATE_LIMITED"));
            refused.header("Retry-After", std::to_string(waitSecs));
            return refused;
        }
        // Recorded before queuing, so this send counts against later requests in the same hour.
        ctx.db().execute("INSERT INTO document_mails (company_id, sent_at) VALUES (?1, ?2)", {companyId, now});
        outbox::Message m;
        m.kind = QStringLiteral("mail");
        m.recipient = to;
        // An empty subject becomes "Document"; any other is cut to 250 characters.
        m.subject = subject.isEmpty() ? QStringLiteral("Document") : subject.left(250);
        m.html = html;
        m.body = plainText(html);
        m.companyId = companyId;
        // The sender is the fixed service address, and the requesting user's id is recorded
        // alongside it.
        m.meta = {{QStringLiteral("from"), kSender}, {QStringLiteral("sentBy"), ctx.session().userId}};
        const qint64 id = outbox::add(ctx.db(), m);
        return Reply::ok(QJsonObject{{QStringLiteral("sent"), true}, {QStringLiteral("id"), id}});
    });

    r.get(QStringLiteral("/attachments/invoice/{id}"), [](Context &ctx) { return list(ctx, "invoice_id"); });
    r.get(QStringLiteral("/attachments/expense/{id}"), [](Context &ctx) { return list(ctx, "expense_id"); });

    r.post(QStringLiteral("/attachments/upload"), [](Context &ctx) {
        const QString companyId = ctx.companyId();
        if (!ctx.isMultipart())
            return Reply::fail(400, QStringLiteral("Envoi de fichiers attendu (multipart/form-data)."));
        // All the request's files travel under the single field "files". More than
        // kMaxFilesPerUpload of them is refused as a whole.
        const auto files = ctx.files(QStringLiteral("files"));
        if (files.isEmpty())
            return Reply::fail(400, QStringLiteral("Aucun fichier reçu."));
        if (files.size() > AttachmentStore::kMaxFilesPerUpload)
            return Reply::fail(400, QStringLiteral("Trop de fichiers (10 au plus par envoi)."));
        const QString invoiceId = ctx.formField(QStringLiteral("invoiceId")).trimmed();
        const QString expenseId = ctx.formField(QStringLiteral("expenseId")).trimmed();

        // Every file is checked before any is kept.
        struct Accepted
        {
            QByteArray bytes;
            documents::FileType type;
            QString name;
        };
        QList<Accepted> accepted;
        for (const MultipartFormData *f : files) {
            // The size check follows cleaning so the error can name the file. The first oversized
            // or unrecognised file rejects the whole request before anything is written.
            const QByteArray bytes(f->content.data(), qsizetype(f->content.size()));
            const QString name = AttachmentStore::cleanFileName(QString::fromStdString(f->filename));
            if (bytes.size() > AttachmentStore::kMaxFileBytes)
                return Reply::fail(413, QStringLiteral("Fichier trop volumineux (10 Mo au plus) : %1").arg(name));
            const auto type = AttachmentStore::sniff(bytes);
            if (!type)
                return Reply::fail(415, QStringLiteral("Format non accepté (PDF, PNG, JPEG, WebP ou GIF) : %1").arg(name));
            accepted.append({bytes, *type, name});
        }

        const QString folder = AttachmentStore::companyFolder(ctx.config().dataDir, companyId);
        QJsonArray out;
        for (const Accepted &a : accepted) {
            const QString stored = AttachmentStore::randomStoredName(a.type);
            const QString path = QDir(folder).filePath(stored);
            // If the request's rows are not stored, its files go too.
            ctx.onRollback([path] { QFile::remove(path); });
            // QSaveFile writes to a temporary file and puts it in place only at commit, so a
            // failure leaves no partial file under the stored name.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(a.bytes) != a.bytes.size() || !file.commit())
                throw HttpError(500, QStringLiteral("Le fichier n'a pas pu être enregistré."));
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Empty invoice or expense ids are stored as NULL, which attachmentJson turns back
            // into JSON null.
            ctx.db().execute("INSERT INTO attachments (id, company_id, invoice_id, expense_id, file_name, stored_name, size,"
                             " mime_type, created_by, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                             {id, companyId, invoiceId.isEmpty() ? QVariant() : QVariant(invoiceId),
                              expenseId.isEmpty() ? QVariant() : QVariant(expenseId), a.name, stored,
                              qint64(a.bytes.size()), a.type.mimeType, ctx.session().userId, nowIso()});
            // The row is read back so the reply shows exactly what was stored, including
            // created_at.
            const auto row = ctx.db().selectOne("SELECT * FROM attachments WHERE id = ?1", {id});
            out.append(attachmentJson(*row));
        }
        return Reply::created(out);
    });

    // Both routes go through fileReply and differ only in inline or attachment disposition.
    r.get(QStringLiteral("/attachments/{id}/file"), [](Context &ctx) { return fileReply(ctx, false); });
    r.get(QStringLiteral("/attachments/{id}/download"), [](Context &ctx) { return fileReply(ctx, true); });

    r.del(QStringLiteral("/attachments/{id}"), [](Context &ctx) {
        // Throws 404 for a missing or foreign id before anything is deleted.
        const QVariantMap row = ownAttachment(ctx);
        ctx.db().execute("DELETE FROM attachments WHERE id = ?1 AND company_id = ?2",
                         {row.value(QStringLiteral("id")), ctx.companyId()});
        // A stored name that storedPath rejects gives an empty path. The row is still deleted, but
        // no file removal is scheduled.
        const QString path = AttachmentStore::storedPath(ctx.config().dataDir, ctx.companyId(),
                                                         row.value(QStringLiteral("stored_name")).toString());
        // The file goes once the row's removal is stored, never before.
        if (!path.isEmpty())
            ctx.afterCommit([path] { QFile::remove(path); });
        return Reply::ok(QJsonObject{{QStringLiteral("deleted"), true}});
    });
}

} // namespace veltora::service
