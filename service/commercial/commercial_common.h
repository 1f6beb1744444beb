#pragma once

#include "service/http/context.h"
#include "service/http/router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace veltora::service::commercial {

// Which agencies' records the caller sees: all, or only those of the agencies it belongs to
// when the user is restricted (read from the database, so that a new restriction applies at once).
struct AgencyScope
{
    QString companyId;
    bool restricted = false;
    QStringList names; // the caller's agency names

    // " AND <column> IN (…)" for a restricted caller (values appended to `params`).
    QByteArray clause(const char *column, QVariantList &params) const;
    bool allows(const QString &agence) const { return !restricted || names.contains(agence); }
    // The agency a new or changed record gets: the one given (trimmed), else the caller's first
    // agency, else "Siège"; a restricted caller naming another agency gets 403.
    QString agencyFor(const QJsonValue &given, const QString &current = {}) const;
};

AgencyScope agencyScope(Context &c);

HttpError invalid(const QString &text);
HttpError notFound(const QString &text);

// The next number of a company's sequence, taken inside the write transaction: never reused,
// even after the record that had it is deleted.
qint64 nextSequence(Connection &db, const QString &companyId, const QString &name);

// A single-line text (trimmed, NFC); absent or null give `fallback`; another type is refused.
QString text(const QJsonValue &v, const QString &label, const QString &fallback = {}, int maxLength = 300);
QString multiLineText(const QJsonValue &v, const QString &label);
// "YYYY-MM-DD" (a time stamp keeps its first ten characters); null/blank → empty when `optional`.
QString day(const QJsonValue &v, const QString &label, bool optional);
// A money amount read strictly into hundredths (number or decimal text); absent/null → 0.
qint64 cents(const QJsonValue &v, const QString &label);
// A quantity (number or decimal text) in thousandths.
qint64 milli(const QJsonValue &v, const QString &label);
double rate(const QJsonValue &v, const QString &label, double fallback);

QString nowStamp();
QString newId();

// A stored column as JSON: its text, or null when the column is null.
QJsonValue textOrNull(const QVariantMap &row, const char *column);
// A text to store: null when empty.
QVariant optional(const QString &s);

// A document's lines as a request gives them (absent or null: none; another type is refused),
// read strictly: quantity and unit price, the amount recomputed from them, an id "L{n}" each, the
// unit ("pièce" when absent), and the article id only when it names an article of the company.
// `complete` adds what the document kind keeps besides (a description, a VAT rate…) and may
// refuse a line by throwing.
using LineFields = std::function<void(const QJsonObject &given, qint64 quantityMilli, qint64 priceCents, QJsonObject &line)>;
QJsonArray readLines(Context &c, const QString &companyId, const QJsonValue &value, const LineFields &complete);

// A kept line as the posting reads it back from the stored document.
struct StoredLine
{
    QJsonObject line;
    QString articleId;        // empty: none
    qint64 quantityMilli = 0;
    qint64 amountCents = 0;   // HT
    qint64 priceCents = 0;    // unit price HT
};
QList<StoredLine> storedLines(const QVariantMap &row);

// `{items, total, limit, offset}`; `limit` (default and maximum 500) and `offset` from the query.
struct Page
{
    int limit = 500;
    int offset = 0;
};
Page page(Context &c);
QJsonObject pageReply(const QJsonArray &items, qint64 total, const Page &p);
// One page of the caller's records of `table` (a fixed name, never from the request) in the
// caller's agencies, newest first; when the query has `filterKey`, only rows whose `filterColumn`
// (fixed too) equals it.
QJsonObject listPage(Context &c, const AgencyScope &scope, const char *table, std::function<QJsonObject(const QVariantMap &)> record,
                     const char *filterColumn = nullptr, const QString &filterKey = {});

void registerRecordRoutes(Router &router);
void registerArticleRoutes(Router &router);
void registerInvoiceRoutes(Router &router);
void registerPurchaseRoutes(Router &router);

// A movement of stock on an article (positive in, negative out), kept as a numbered movement;
// refused with 409 when the stock would fall below zero. Weighted average cost follows an entry
// at `unitCostCents` (≥ 0). The movement is kept in the article's agency unless `agence` names
// another one the caller may use. Returns the movement record.
QJsonObject moveStock(Context &c, const AgencyScope &scope, const QString &articleId, qint64 quantityMilli, const QString &type,
                      const QString &reference, const QString &date, const QString &notes, qint64 unitCostCents = -1,
                      const QJsonValue &agence = QJsonValue(QJsonValue::Undefined));

// Keeps a stock movement record (numbered MVT-…) with these fields.
QJsonObject moveStockRecord(Context &c, const AgencyScope &scope, const QJsonObject &data, const QString &agence);

// The client of that name (case-insensitive), created when unknown; returns its record id.
QString clientNamed(Context &c, const AgencyScope &scope, const QString &name);

// Creates a sales invoice from a body as POST /invoices reads it; returns its id.
QString insertInvoice(Context &c, const AgencyScope &scope, const QJsonObject &body, const QString &recurringId = {},
                      const QString &period = {});
QJsonObject invoiceRecord(Context &c, const QString &id);

} // namespace veltora::service::commercial
