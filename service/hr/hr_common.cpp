/*
 * Holds the helpers shared by the HR routes. staffScope reads the caller's restriction and
 * agencies from the database on every request. The resulting StaffScope supplies clause() for
 * narrowing queries by agency and allows() for checking an agency chosen in a write. The
 * validation helpers turn malformed JSON values into 400 HttpErrors for the handlers to throw.
 * employeeRow and listStaffRecords combine a lookup with that scope, so out-of-scope rows behave
 * as if they were absent.
 */
#include "service/hr/hr_common.h"

#include "domain/calendar/french_date.h"
#include "service/storage/database.h"

namespace veltora::service::hr {

// An unrestricted caller gets an empty string. A restricted caller with no agency gets a condition
// that is always false, so it sees nothing. Otherwise there is one placeholder per agency, with
// values appended in the same order. Example: two agencies give " AND e.agence_id IN (?, ?)".
QByteArray StaffScope::clause(const char *alias, QVariantList &params) const
{
    if (!restricted)
        return {};
    if (agenceIds.isEmpty())
        return QByteArray(" AND 0 = 1");
    QByteArray sql = QByteArray(" AND ") + alias + ".agence_id IN (";
    for (int i = 0; i < agenceIds.size(); ++i) {
        sql += i ? ", ?" : "?";
        params.append(agenceIds.at(i));
    }
    return sql + ")";
}

bool StaffScope::allows(const QVariant &agenceId) const
{
    // For a restricted caller a null agency is never allowed. Only an id from its own list passes.
    return !restricted || (agenceId.isValid() && !agenceId.isNull() && agenceIds.contains(agenceId.toString()));
}

StaffScope staffScope(Context &c)
{
    StaffScope scope;
    scope.companyId = c.companyId();
    // Read from the database, not the token: a restriction set a minute ago already applies.
    const auto user = c.db().selectOne("SELECT is_restricted FROM users WHERE id = ? AND company_id = ?",
                                       {c.session().userId, scope.companyId});
    // Any non-zero is_restricted marks the caller as restricted.
    scope.restricted = user && user->value(QStringLiteral("is_restricted")).toLongLong() != 0;
    if (scope.restricted) {
        // Lists the head office first, then agencies by name. This order decides which agency
        // checkedAgence picks as the default.
        for (const QVariantMap &row : c.db().select("SELECT m.agence_id FROM agence_members m JOIN agences a ON a.id = m.agence_id"
                                                    " WHERE m.user_id = ? AND a.company_id = ? ORDER BY a.is_siege DESC, a.nom",
                                                    {c.session().userId, scope.companyId}))
            scope.agenceIds.append(row.value(QStringLiteral("agence_id")).toString());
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

QDate dateValue(const QJsonValue &v, const QString &label)
{
    // Only the first ten characters are parsed, so a full timestamp keeps its date. A non-string
    // gives an invalid date and therefore a 400.
    const QDate d = v.isString() ? domain::parseIsoDate(QStringView(v.toString()).left(10)) : QDate();
    if (!d.isValid())
        throw invalid(QStringLiteral("%1 : date attendue au format AAAA-MM-JJ.").arg(label));
    return d;
}

QVariant optionalText(const QJsonValue &v, const QString &label, int maxLength)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (!v.isString())
        throw invalid(QStringLiteral("%1 : texte attendu.").arg(label));
    const QString text = v.toString().trimmed();
    // The length is checked after trimming, against 300 characters unless the caller passes
    // another limit.
    if (text.size() > maxLength)
        throw invalid(QStringLiteral("%1 : texte trop long.").arg(label));
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString choice(const QJsonValue &v, const QStringList &allowed, const QString &label)
{
    // A non-string is refused even if its text form would match a value in the list.
    const QString text = v.toString().trimmed();
    if (!v.isString() || !allowed.contains(text))
        throw invalid(QStringLiteral("%1 : valeur non reconnue.").arg(label));
    return text;
}

QVariantMap employeeRow(Context &c, const StaffScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    // The company and id values come before any scope values in params, matching the placeholder
    // order.
    const QByteArray sql = "SELECT e.* FROM employees e WHERE e.company_id = ? AND e.id = ?" + scope.clause("e", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw notFound(QStringLiteral("Employé introuvable."));
    return *row;
}

Reply listStaffRecords(Context &c, const char *table, QJsonObject (*record)(const QVariantMap &))
{
    const StaffScope scope = staffScope(c);
    QVariantList params{scope.companyId};
    // Joins on employees so that the scope applies through each record's employee agency. `table`
    // is pasted in directly, and the query filters are bound as parameters.
    QByteArray sql = QByteArray("SELECT t.* FROM ") + table + " t JOIN employees e ON e.id = t.employee_id WHERE t.company_id = ?" + scope.clause("e", params);
    if (c.hasQuery(QStringLiteral("employeeId"))) {
        sql += " AND t.employee_id = ?";
        params << c.query(QStringLiteral("employeeId"));
    }
    if (c.hasQuery(QStringLiteral("status"))) {
        sql += " AND t.status = ?";
        params << c.query(QStringLiteral("status"));
    }
    sql += " ORDER BY t.seq";
    QJsonArray items;
    for (const QVariantMap &row : c.db().select(sql.constData(), params))
        items.append(record(row));
    return Reply::ok(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), items.size()}});
}

} // namespace veltora::service::hr
