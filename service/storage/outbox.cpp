/*
 * Writes mail and SMS messages into the outbox table and reads them back as JSON objects. add
 * turns absent optional fields into SQL NULL and returns the new row id; list turns NULL columns
 * back into JSON null, or an empty object for meta.
 */
#include "service/storage/outbox.h"

#include "service/storage/database.h"

#include <QJsonDocument>

namespace veltora::service::outbox {

qint64 add(Connection &c, const Message &m)
{
    // A default QVariant is invalid and binds as NULL.
    const QVariant none;
    // subject and html become NULL only when null, so an empty but set string is stored as '';
    // company id and meta become NULL whenever empty.
    c.execute("INSERT INTO outbox (kind, recipient, subject, body, html, company_id, meta) VALUES (?, ?, ?, ?, ?, ?, ?)",
              {m.kind, m.recipient, m.subject.isNull() ? none : QVariant(m.subject), m.body,
               m.html.isNull() ? none : QVariant(m.html), m.companyId.isEmpty() ? none : QVariant(m.companyId),
               m.meta.isEmpty() ? none : QVariant(QString::fromUtf8(QJsonDocument(m.meta).toJson(QJsonDocument::Compact)))});
    // Read right after the insert on the same connection, so it is this message's id.
    return c.lastInsertId();
}

QList<QJsonObject> list(Connection &c)
{
    QList<QJsonObject> out;
    // Oldest first by id.
    const auto rows = c.select("SELECT id, kind, recipient, subject, body, html, company_id, meta, created_at FROM outbox ORDER BY id");
    for (const QVariantMap &r : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), r.value(QStringLiteral("id")).toLongLong());
        o.insert(QStringLiteral("kind"), r.value(QStringLiteral("kind")).toString());
        o.insert(QStringLiteral("to"), r.value(QStringLiteral("recipient")).toString());
        // NULL columns come back as invalid QVariants, mapped to JSON null rather than an empty
        // string.
        const auto optional = [&](const char *column, const char *key) {
            const QVariant v = r.value(QLatin1String(column));
            o.insert(QLatin1String(key), v.isValid() ? QJsonValue(v.toString()) : QJsonValue(QJsonValue::Null));
        };
        optional("subject", "subject");
        o.insert(QStringLiteral("body"), r.value(QStringLiteral("body")).toString());
        optional("html", "html");
        optional("company_id", "companyId");
        const QVariant meta = r.value(QStringLiteral("meta"));
        // Stored text that does not parse as a JSON object gives an empty object, the same as
        // NULL.
        o.insert(QStringLiteral("meta"), meta.isValid() ? QJsonDocument::fromJson(meta.toString().toUtf8()).object() : QJsonObject());
        o.insert(QStringLiteral("createdAt"), r.value(QStringLiteral("created_at")).toString());
        out.append(o);
    }
    return out;
}

} // namespace veltora::service::outbox
