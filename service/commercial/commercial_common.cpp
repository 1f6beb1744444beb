/*
 * Shared helpers for the commercial routes: they limit queries and writes to the caller's
 * agencies, validate request JSON into text, ISO days, integer cents, thousandths and rates,
 * number records from per-company sequences, page lists, and convert document lines between
 * request and storage. A request typically builds an AgencyScope first with agencyScope, then
 * passes it to clause, agencyFor and listPage. Line values go in through readLines, which uses
 * cents and milli, and are stored as JSON decimals. storedLines turns them back into integer cents
 * and thousandths for posting.
 */
#include "service/commercial/commercial_common.h"

#include "domain/calendar/french_date.h"
#include "domain/commercial/commercial_totals.h"
#include "domain/commercial/numbering.h"
#include "domain/money/money.h"
#include "domain/money/strict_amount.h"
#include "domain/money/rounding.h"
#include "domain/text/typed_text.h"
#include "service/storage/database.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>

namespace veltora::service::commercial {

namespace tt = domain::typed_text;

// An unrestricted scope adds no filter. A restricted caller with no agency gets a condition that
// matches nothing, since "IN ()" would not be valid SQL. With names {A, B} this yields " AND col
// IN (?, ?)" and appends A then B, so the caller must append params in the order their
// placeholders appear.
QByteArray AgencyScope::clause(const char *column, QVariantList &params) const
{
    if (!restricted)
        return {};
    if (names.isEmpty())
        return QByteArray(" AND 0 = 1");
    QByteArray sql = QByteArray(" AND ") + column + " IN (";
    for (int i = 0; i < names.size(); ++i) {
        sql += i ? ", ?" : "?";
        params.append(names.at(i));
    }
    return sql + ")";
}

QString AgencyScope::agencyFor(const QJsonValue &given, const QString &current) const
{
    // Takes either an object carrying "nom" or a plain string; any other JSON type becomes empty
    // and falls to the default.
    QString name = given.isObject() ? given.toObject().value(QStringLiteral("nom")).toString() : given.toString();
    name = tt::normalized(name, tt::Kind::SingleLine);
    // Defaults in this order: the record's current agency, then a restricted caller's first agency
    // (the head office first, from agencyScope's ordering), then "Siège".
    if (name.isEmpty())
        name = !current.isEmpty() ? current : restricted && !names.isEmpty() ? names.first() : QStringLiteral("Siège");
    // The defaulted name is checked too, so a restricted caller editing a record whose current
    // agency is not theirs is refused.
    if (!allows(name))
        throw HttpError(403, QStringLiteral("Vous ne pouvez gérer que les enregistrements de vos agences."), QStringLiteral("AGENCE_FORBIDDEN"));
    return name;
}

// The restriction and memberships are read on every call. The agency names are sorted head office
// first, then by name.
AgencyScope agencyScope(Context &c)
{
    AgencyScope scope;
    scope.companyId = c.companyId();
    const auto user = c.db().selectOne("SELECT is_restricted FROM users WHERE id = ? AND company_id = ?",
                                       {c.session().userId, scope.companyId});
    scope.restricted = user && user->value(QStringLiteral("is_restricted")).toLongLong() != 0;
    if (scope.restricted) {
        for (const QVariantMap &row : c.db().select("SELECT a.nom FROM agence_members m JOIN agences a ON a.id = m.agence_id"
                                                    " WHERE m.user_id = ? AND a.company_id = ? ORDER BY a.is_siege DESC, a.nom",
                                                    {c.session().userId, scope.companyId}))
            scope.names.append(row.value(QStringLiteral("nom")).toString());
    }
    return scope;
}

HttpError invalid(const QString &text)
{
    return HttpError(400, text, QStringLiteral("VALIDATION_ERROR"));
}

HttpError notFound(const QString &text)
{
    return HttpError(404, text, QStringLiteral("NOT_FOUND"));
}

// The insert creates the row at 0 only when it is absent, then the increment and read-back give
// the new value, so the first call returns 1. The row always exists by the time selectOne runs.
qint64 nextSequence(Connection &db, const QString &companyId, const QString &name)
{
    db.execute("INSERT INTO commercial_sequences (company_id, name, last_number) VALUES (?, ?, 0)"
               " ON CONFLICT (company_id, name) DO NOTHING",
               {companyId, name});
    db.execute("UPDATE commercial_sequences SET last_number = last_number + 1 WHERE company_id = ? AND name = ?", {companyId, name});
    return db.selectOne("SELECT last_number FROM commercial_sequences WHERE company_id = ? AND name = ?", {companyId, name})
        ->value(QStringLiteral("last_number"))
        .toLongLong();
}

// Problems are checked on the raw string, but maxLength (300 by default) applies to the normalized
// result.
QString text(const QJsonValue &v, const QString &label, const QString &fallback, int maxLength)
{
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isString())
        throw invalid(QStringLiteral("%1 : texte attendu.").arg(label));
    const QString problem = tt::problem(v.toString(), tt::Kind::SingleLine);
    if (!problem.isEmpty())
        throw invalid(QStringLiteral("%1 : %2").arg(label, problem));
    const QString out = tt::normalized(v.toString(), tt::Kind::SingleLine);
    if (out.size() > maxLength)
        throw invalid(QStringLiteral("%1 : texte trop long.").arg(label));
    return out;
}

// Unlike text(), the 10000 limit is measured on the raw string, before normalization.
QString multiLineText(const QJsonValue &v, const QString &label)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isString())
        throw invalid(QStringLiteral("%1 : texte attendu.").arg(label));
    const QString problem = tt::problem(v.toString(), tt::Kind::MultiLine);
    if (!problem.isEmpty())
        throw invalid(QStringLiteral("%1 : %2").arg(label, problem));
    if (v.toString().size() > 10000)
        throw invalid(QStringLiteral("%1 : texte trop long.").arg(label));
    return tt::normalized(v.toString(), tt::Kind::MultiLine);
}

// A blank string passes only when optional; otherwise it fails to parse and is refused.
// "YYYY-MM-DDThh:mm" is read by its first ten characters.
QString day(const QJsonValue &v, const QString &label, bool optional)
{
    if (optional && (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty())))
        return {};
    const QDate d = v.isString() ? domain::parseIsoDate(QStringView(v.toString()).left(10)) : QDate();
    if (!d.isValid())
        throw invalid(QStringLiteral("%1 : date attendue au format AAAA-MM-JJ.").arg(label));
    return domain::isoDate(d);
}

// An unreadable amount gets its own error code, INVALID_AMOUNT, rather than VALIDATION_ERROR.
qint64 cents(const QJsonValue &v, const QString &label)
{
    const auto c = domain::readStrictCents(v);
    if (!c)
        throw HttpError(400, QStringLiteral("%1 : montant invalide.").arg(label), QStringLiteral("INVALID_AMOUNT"));
    return *c;
}

// Null or undefined leaves d at 0, giving 0. A blank or non-numeric string sets ok to false. The
// 1e12 bound keeps d × 1000 well inside qint64. For example, "1.5" gives 1500.
qint64 milli(const QJsonValue &v, const QString &label)
{
    double d = 0;
    bool ok = true;
    if (v.isDouble())
        d = v.toDouble();
    else if (v.isString())
        d = v.toString().trimmed().toDouble(&ok);
    else if (!v.isNull() && !v.isUndefined())
        ok = false;
    if (!ok || !std::isfinite(d) || std::abs(d) > 1e12)
        throw invalid(QStringLiteral("%1 : quantité invalide.").arg(label));
    return domain::roundHalfUp(d * 1000.0);
}

// A percentage from 0 to 100 inclusive, kept as a double. The fallback is returned unchecked.
double rate(const QJsonValue &v, const QString &label, double fallback)
{
    if (v.isNull() || v.isUndefined())
        return fallback;
    double d = 0;
    bool ok = true;
    if (v.isDouble())
        d = v.toDouble();
    else if (v.isString())
        d = v.toString().trimmed().toDouble(&ok);
    else
        ok = false;
    if (!ok || !std::isfinite(d) || d < 0 || d > 100)
        throw invalid(QStringLiteral("%1 : taux invalide.").arg(label));
    return d;
}

QString nowStamp()
{
    return domain::isoTimestamp(QDateTime::currentDateTimeUtc());
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Absent parameters keep the defaults of 500 and 0. A limit above 500 is clamped to 500, not
// refused. ok is reset by each toInt call.
Page page(Context &c)
{
    Page p;
    bool ok = false;
    if (c.hasQuery(QStringLiteral("limit"))) {
        const int limit = c.query(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1)
            throw invalid(QStringLiteral("Le paramètre « limit » doit être un entier positif."));
        p.limit = std::min(limit, 500);
    }
    if (c.hasQuery(QStringLiteral("offset"))) {
        const int offset = c.query(QStringLiteral("offset")).toInt(&ok);
        if (!ok || offset < 0)
            throw invalid(QStringLiteral("Le paramètre « offset » doit être un entier positif ou nul."));
        p.offset = offset;
    }
    return p;
}

QJsonObject pageReply(const QJsonArray &items, qint64 total, const Page &p)
{
    return {{QStringLiteral("items"), items}, {QStringLiteral("total"), total}, {QStringLiteral("limit"), p.limit},
            {QStringLiteral("offset"), p.offset}};
}

// table and filterColumn are pasted into the SQL, so they must be fixed names; only the filter
// value is bound. The count runs before limit and offset are appended, so total counts every
// matching row. Params follow the placeholder order: company, agency names, filter, limit, offset.
QJsonObject listPage(Context &c, const AgencyScope &scope, const char *table, std::function<QJsonObject(const QVariantMap &)> record,
                     const char *filterColumn, const QString &filterKey)
{
    const Page p = page(c);
    QVariantList params{scope.companyId};
    QByteArray where = QByteArray("FROM ") + table + " WHERE company_id = ?" + scope.clause("agence", params);
    if (filterColumn && c.hasQuery(filterKey)) {
        where += QByteArray(" AND ") + filterColumn + " = ?";
        params << c.query(filterKey);
    }
    const qint64 total = c.db().selectOne(("SELECT COUNT(*) AS n " + where).constData(), params)->value(QStringLiteral("n")).toLongLong();
    params << p.limit << p.offset;
    QJsonArray items;
    for (const QVariantMap &row : c.db().select(("SELECT * " + where + " ORDER BY seq DESC LIMIT ? OFFSET ?").constData(), params))
        items.append(record(row));
    return pageReply(items, total, p);
}

// A missing column (invalid QVariant) and an SQL null both map to JSON null.
QJsonValue textOrNull(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue(QJsonValue::Null);
}

QVariant optional(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QJsonArray readLines(Context &c, const QString &companyId, const QJsonValue &value, const LineFields &complete)
{
    // Only an actual non-array value is refused; absent or null iterate as an empty array.
    if (!value.isUndefined() && !value.isNull() && !value.isArray())
        throw invalid(QStringLiteral("Lignes : liste attendue."));
    QJsonArray out;
    int n = 0;
    for (const QJsonValue &v : value.toArray()) {
        // A non-object element becomes an empty object, and its fields are then validated like any
        // other.
        const QJsonObject given = v.toObject();
        const qint64 price = cents(given.value(QStringLiteral("prixUnitaireHT")), QStringLiteral("Prix unitaire"));
        const qint64 q = milli(given.value(QStringLiteral("quantite")), QStringLiteral("Quantité"));
        // Ids are renumbered L1, L2… in array order on every read. montantHT is recomputed from
        // quantity and price, so any amount the client sends is ignored.
        QJsonObject line{{QStringLiteral("id"), QStringLiteral("L%1").arg(++n)},
                         {QStringLiteral("quantite"), double(q) / 1000.0},
                         {QStringLiteral("prixUnitaireHT"), domain::centsToAmount(price)},
                         {QStringLiteral("montantHT"), domain::centsToAmount(domain::commercial::lineAmountCents(double(q) / 1000.0, price))}};
        // complete runs before unite and articleId are inserted, so those two keys override
        // anything complete sets under them.
        complete(given, q, price, line);
        line.insert(QStringLiteral("unite"), text(given.value(QStringLiteral("unite")), QStringLiteral("Unité"), QStringLiteral("pièce"), 40));
        const QString articleId = given.value(QStringLiteral("articleId")).toString();
        // Provisional article ids skip the lookup and are not kept on the line. Other ids must
        // belong to this company.
        if (!articleId.isEmpty() && !domain::commercial::isProvisionalArticleId(articleId)) {
            if (!c.db().selectOne("SELECT 1 FROM articles WHERE id = ? AND company_id = ?", {articleId, companyId}))
                throw invalid(QStringLiteral("Article introuvable."));
            line.insert(QStringLiteral("articleId"), articleId);
        }
        out.append(line);
    }
    return out;
}

QList<StoredLine> storedLines(const QVariantMap &row)
{
    QList<StoredLine> out;
    // Invalid stored JSON yields an empty array through QJsonDocument, so the result is an empty
    // list.
    for (const QJsonValue &v : QJsonDocument::fromJson(row.value(QStringLiteral("lines")).toByteArray()).array()) {
        StoredLine l;
        l.line = v.toObject();
        l.articleId = l.line.value(QStringLiteral("articleId")).toString();
        // Decimals stored by readLines are converted back with rounding, e.g. a stored quantity of
        // 1.5 becomes 1500.
        l.quantityMilli = domain::roundHalfUp(l.line.value(QStringLiteral("quantite")).toDouble() * 1000.0);
        l.amountCents = domain::toCents(l.line.value(QStringLiteral("montantHT")).toDouble());
        l.priceCents = domain::toCents(l.line.value(QStringLiteral("prixUnitaireHT")).toDouble());
        out.append(l);
    }
    return out;
}

} // namespace veltora::service::commercial
