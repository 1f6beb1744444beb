// /employees: the company's staff register. Salaries are kept in whole hundredths; whether someone
// is active is the shared rule the client applies too (domain::hr::isActiveOn), for today.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/hr/staff.h"
#include "domain/money/money.h"
#include "service/hr/hr_common.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <QUuid>
#include <cmath>

namespace veltora::service::hr {

namespace {

// The accepted employment types. createEmployee uses FULL_TIME when the key is absent. choice()
// compares the trimmed text exactly, so any other spelling or letter case is a 400.
const QStringList kTypes{QStringLiteral("FULL_TIME"), QStringLiteral("PART_TIME"), QStringLiteral("CONTRACT"), QStringLiteral("INTERN")};
// The allowed paymentMethod values. textFields() refers to this list by pointer, so it has to live
// as long as that table does.
const QStringList kMethods{QStringLiteral("MOBILE_MONEY"), QStringLiteral("BANK_TRANSFER"), QStringLiteral("CASH"), QStringLiteral("CHECK")};
// The allowed mobileMoneyProvider values. textFields() refers to this list by pointer, like
// kMethods.
const QStringList kProviders{QStringLiteral("ORANGE"), QStringLiteral("MTN"), QStringLiteral("EU"), QStringLiteral("YUP"), QStringLiteral("OTHER")};

// Optional texts of the record: JSON name, column, label for messages, allowed values (empty: free text).
struct TextField
{
    // The key used both in the request body and in the response object.
    const char *json;
    // This is pasted straight into UPDATE statements in createEmployee and updateEmployee, so it
    // must only ever hold a fixed column name from the table below.
    const char *column;
    const char *label;
    // When set, a non-blank value must also pass choice() against this list. A null or blank value
    // still clears the column.
    const QStringList *choices = nullptr;
};

// The list is a function-local static, built once on first use. Its order is the order of the
// per-field UPDATEs and of the keys added in record().
const QList<TextField> &textFields()
{
    static const QList<TextField> fields = {
        {"email", "email", "Email"},
        {"phone", "phone", "Téléphone"},
        {"poste", "poste", "Poste"},
        {"departement", "departement", "Département"},
        {"paymentMethod", "payment_method", "Mode de paiement", &kMethods},
        {"mobileMoneyProvider", "mobile_money_provider", "Opérateur Mobile Money", &kProviders},
        {"mobileMoneyNumber", "mobile_money_number", "Numéro Mobile Money"},
        {"bankName", "bank_name", "Banque"},
        {"bankAccountHolder", "bank_account_holder", "Titulaire du compte"},
        {"bankAccountNumber", "bank_account_number", "N° de compte"},
        {"bankSwiftCode", "bank_swift_code", "Code SWIFT"},
    };
    return fields;
}

// A missing key or an SQL NULL becomes JSON null, and anything else becomes its string form. So
// optional columns appear as null, never as "".
QJsonValue textOrNull(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue(QJsonValue::Null);
}

// Activeness is worked out from the stored dates against the clock's today, not read from a stored
// flag. It can change from one day to the next with no write, which is why list filtering and
// stats compute it per row.
bool activeToday(const QVariantMap &row)
{
    return domain::hr::isActiveOn(row.value(QStringLiteral("start_date")).toString(), row.value(QStringLiteral("end_date")).toString(),
                                  domain::Clock::today());
}

// Turns one employees row into its API shape. Column names become camelCase keys, the stored
// hundredths become an amount through centsToAmount, optional columns become null, and isActive is
// computed.
QJsonObject record(const QVariantMap &row)
{
    QJsonObject out{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("firstName"), row.value(QStringLiteral("first_name")).toString()},
        {QStringLiteral("lastName"), row.value(QStringLiteral("last_name")).toString()},
        {QStringLiteral("employmentType"), row.value(QStringLiteral("employment_type")).toString()},
        {QStringLiteral("grossSalary"), domain::centsToAmount(row.value(QStringLiteral("gross_salary_cents")).toLongLong())},
        {QStringLiteral("startDate"), row.value(QStringLiteral("start_date")).toString()},
        {QStringLiteral("endDate"), textOrNull(row, "end_date")},
        {QStringLiteral("managerId"), textOrNull(row, "manager_id")},
        {QStringLiteral("agenceId"), textOrNull(row, "agence_id")},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
        {QStringLiteral("updatedAt"), row.value(QStringLiteral("updated_at")).toString()},
    };
    // Every text field from the table is added, with null when the column is empty. So every
    // response carries all the keys.
    for (const TextField &f : textFields())
        out.insert(QString::fromLatin1(f.json), textOrNull(row, f.column));
    out.insert(QStringLiteral("isActive"), activeToday(row));
    return out;
}

// A monthly gross: a number or a decimal text, in the company currency, greater than 0.
qint64 salaryCents(const QJsonValue &v)
{
    // Stays empty when neither branch produces a value, for example for a bool, an object or an
    // unparsable text. That leads to the "montant attendu" error.
    std::optional<qint64> cents;
    // A number is converted only if it is finite and below 1e13 in magnitude. NaN, infinities and
    // larger numbers fall through to the error.
    if (v.isDouble() && std::isfinite(v.toDouble()) && std::abs(v.toDouble()) < 1e13)
        cents = domain::toCents(v.toDouble());
    else if (v.isString())
        cents = domain::parseUserAmount(v.toString());
    if (!cents)
        throw invalid(QStringLiteral("Salaire brut : montant attendu."));
    // This check runs after parsing, so "0", 0 and -5 all get the "supérieur à 0" message.
    if (*cents <= 0)
        throw invalid(QStringLiteral("Le salaire brut doit être supérieur à 0."));
    return *cents;
}

// The name is trimmed and must be 1 to 120 characters long. A non-string value counts as empty and
// gets the "requis" message.
QString requiredName(const QJsonValue &v, const QString &label)
{
    const QString text = v.isString() ? v.toString().trimmed() : QString();
    if (text.isEmpty())
        throw invalid(QStringLiteral("%1 est requis.").arg(label));
    if (text.size() > 120)
        throw invalid(QStringLiteral("%1 : texte trop long.").arg(label));
    return text;
}

// The manager link: an employee of the same company, never the person itself nor one of the
// people who report to it (directly or not), so that the links stay a forest.
QVariant checkedManager(Context &c, const QString &companyId, const QString &selfId, const QJsonValue &v)
{
    // Absent, null or blank means no manager. It returns a null QVariant without any database
    // lookup.
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty()))
        return QVariant();
    if (!v.isString())
        throw invalid(QStringLiteral("Responsable : identifiant attendu."));
    const QString managerId = v.toString().trimmed();
    // selfId is empty on creation, so this test only matters on update.
    if (managerId == selfId)
        throw HttpError(409, QStringLiteral("Un employé ne peut pas être son propre responsable."), QStringLiteral("MANAGER_CYCLE"));
    // Walks up from the proposed manager through the stored manager_id links. `seen` ends the walk
    // if the stored links already loop.
    QSet<QString> seen;
    QString at = managerId;
    bool first = true;
    while (!at.isEmpty() && !seen.contains(at)) {
        seen.insert(at);
        const auto row = c.db().selectOne("SELECT manager_id FROM employees WHERE id = ? AND company_id = ?", {at, companyId});
        // Only the proposed manager itself has to exist in the company. A missing ancestor higher
        // up just ends the walk.
        if (!row) {
            if (first)
                throw invalid(QStringLiteral("Responsable introuvable."));
            break;
        }
        first = false;
        at = row->value(QStringLiteral("manager_id")).toString();
        // Reaching selfId means the proposed manager is somewhere under this employee. Example: B
        // reports to A and C reports to B. Making C A's manager walks C→B→A, reaches A and gives
        // 409.
        if (!selfId.isEmpty() && at == selfId)
            throw HttpError(409, QStringLiteral("Ce responsable est un subordonné de l'employé : le lien créerait un cycle."),
                            QStringLiteral("MANAGER_CYCLE"));
    }
    return managerId;
}

// The agency of a record: one of the company's; a restricted caller may only use its own and
// gets its first one by default.
QVariant checkedAgence(Context &c, const StaffScope &scope, const QJsonValue &v, const QVariant &current, bool present)
{
    // Starts from the stored agency (null on creation) and replaces it only when agenceId is in
    // the body.
    QVariant agence = current;
    if (present) {
        // Null or blank clears the agency. A non-string is a 400. Otherwise the trimmed id is
        // used.
        if (v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
            agence = QVariant();
        else if (!v.isString())
            throw invalid(QStringLiteral("Agence : identifiant attendu."));
        else
            agence = v.toString().trimmed();
    }
    // Any non-null agency must belong to the caller's company, whether it came from the body or
    // from the stored row.
    if (agence.isValid() && !agence.isNull()
        && !c.db().selectOne("SELECT 1 FROM agences WHERE id = ? AND company_id = ?", {agence, scope.companyId}))
        throw invalid(QStringLiteral("Agence introuvable."));
    // The default applies only when the key is absent and nothing is stored. It picks the first of
    // the caller's agencies, which staffScope orders head office first, then by name. An explicit
    // null is kept, and allows() then turns it into a 403 for a restricted caller.
    if (scope.restricted && (!agence.isValid() || agence.isNull()) && !scope.agenceIds.isEmpty() && !present)
        agence = scope.agenceIds.first();
    // A restricted caller may only end up with one of its own agencies. Unrestricted callers
    // always pass.
    if (!scope.allows(agence))
        throw HttpError(403, QStringLiteral("Vous ne pouvez gérer que le personnel de vos agences."), QStringLiteral("AGENCE_FORBIDDEN"));
    return agence;
}

// An end date may precede the start by one day at most: a hire stopped before its first day.
void checkDates(const QString &start, const QVariant &end)
{
    // Compares parsed dates. With a start on day D, an end on D−1 is accepted and an end on D−2 is
    // refused.
    if (end.isValid() && !end.isNull()
        && QDate::fromString(end.toString(), Qt::ISODate) < QDate::fromString(start, Qt::ISODate).addDays(-1))
        throw invalid(QStringLiteral("La date de fin ne peut pas précéder la date d'entrée."));
}

// created_at and updated_at are stored as UTC ISO timestamps.
QString nowStamp()
{
    return domain::isoTimestamp(QDateTime::currentDateTimeUtc());
}

Reply listEmployees(Context &c)
{
    const StaffScope scope = staffScope(c);
    QVariantList params{scope.companyId};
    // The scope clause appends its agency ids to params after the company id, so the values line
    // up with the placeholders in order.
    QByteArray sql = "SELECT e.* FROM employees e WHERE e.company_id = ?" + scope.clause("e", params);
    std::optional<bool> wanted;
    // The active filter runs in memory after the query, because it depends on today's date. So
    // `total` counts the filtered items.
    if (c.hasQuery(QStringLiteral("active"))) {
        const QString flag = c.query(QStringLiteral("active"));
        if (flag != QLatin1String("true") && flag != QLatin1String("false"))
            throw invalid(QStringLiteral("Le filtre « active » vaut true ou false."));
        // "true" keeps only active employees and "false" only inactive ones. Any other text, such
        // as "1", is a 400.
        wanted = flag == QLatin1String("true");
    }
    // seq is the per-company creation number, so the list comes out in creation order.
    sql += " ORDER BY e.seq";
    QJsonArray items;
    for (const QVariantMap &row : c.db().select(sql.constData(), params))
        if (!wanted || activeToday(row) == *wanted)
            items.append(record(row));
    return Reply::ok(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), items.size()}});
}

Reply stats(Context &c)
{
    const StaffScope scope = staffScope(c);
    QVariantList params{scope.companyId};
    const QByteArray sql = "SELECT e.start_date, e.end_date, e.employment_type, e.gross_salary_cents FROM employees e"
                           " WHERE e.company_id = ?" + scope.clause("e", params);
    qint64 count = 0;
    qint64 total = 0;
    // `all` counts every employee in scope. `count`, `total` and `types` count only those active
    // today.
    qint64 all = 0;
    QMap<QString, qint64> types;
    for (const QVariantMap &row : c.db().select(sql.constData(), params)) {
        ++all;
        if (!activeToday(row))
            continue;
        ++count;
        // Sums the hundredths as 64-bit integers and converts once at the end, so rounding does
        // not build up across employees.
        total += row.value(QStringLiteral("gross_salary_cents")).toLongLong();
        ++types[row.value(QStringLiteral("employment_type")).toString()];
    }
    QJsonArray byType;
    // A QMap iterates in key order, so byType is sorted by type name. Types with no active
    // employee do not appear.
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        byType.append(QJsonObject{{QStringLiteral("employmentType"), it.key()}, {QStringLiteral("_count"), it.value()}});
    return Reply::ok(QJsonObject{
        {QStringLiteral("active"), QJsonObject{{QStringLiteral("count"), count}, {QStringLiteral("totalMonthly"), domain::centsToAmount(total)}}},
        {QStringLiteral("byType"), byType},
        {QStringLiteral("total"), all},
    });
}

Reply getEmployee(Context &c)
{
    // employeeRow returns 404 both for an unknown id and for an employee outside the caller's
    // agencies.
    return Reply::ok(record(employeeRow(c, staffScope(c), c.param(QStringLiteral("id")))));
}

Reply createEmployee(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QJsonObject body = c.jsonObject();
    // The id is always generated on the server. An id in the body is ignored.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString firstName = requiredName(body.value(QStringLiteral("firstName")), QStringLiteral("Le prénom"));
    const QString lastName = requiredName(body.value(QStringLiteral("lastName")), QStringLiteral("Le nom"));
    const QString type = body.contains(QStringLiteral("employmentType"))
        ? choice(body.value(QStringLiteral("employmentType")), kTypes, QStringLiteral("Type de contrat"))
        : QStringLiteral("FULL_TIME");
    // Checked separately so that a missing salary gets the "requis" message rather than the
    // generic amount message.
    if (!body.contains(QStringLiteral("grossSalary")))
        throw invalid(QStringLiteral("Le salaire brut est requis."));
    const qint64 salary = salaryCents(body.value(QStringLiteral("grossSalary")));
    if (!body.contains(QStringLiteral("startDate")))
        throw invalid(QStringLiteral("La date d'entrée est requise."));
    const QString start = domain::isoDate(dateValue(body.value(QStringLiteral("startDate")), QStringLiteral("Date d'entrée")));
    const QJsonValue endValue = body.value(QStringLiteral("endDate"));
    // On creation only null or a missing key leaves the end date open. A blank string goes to
    // dateValue and is a 400, unlike in updateEmployee.
    const QVariant end = endValue.isNull() || endValue.isUndefined() ? QVariant()
                                                                     : QVariant(domain::isoDate(dateValue(endValue, QStringLiteral("Date de fin"))));
    checkDates(start, end);
    // An empty selfId means only existence in the company is checked, since a new record has no
    // reports yet.
    const QVariant manager = checkedManager(c, scope.companyId, {}, body.value(QStringLiteral("managerId")));
    // Passing whether the key is present lets an explicit null skip the default agency.
    const QVariant agence = checkedAgence(c, scope, body.value(QStringLiteral("agenceId")), QVariant(), body.contains(QStringLiteral("agenceId")));
    // The next number is the company's highest seq plus 1. The first employee gets 1.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM employees WHERE company_id = ?", {scope.companyId});
    const QString stamp = nowStamp();
    c.db().execute("INSERT INTO employees (id, company_id, seq, first_name, last_name, employment_type, gross_salary_cents,"
                   " start_date, end_date, manager_id, agence_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, scope.companyId, seq->value(QStringLiteral("next")), firstName, lastName, type, salary, start, end,
                    manager, agence, stamp, stamp});
    for (const TextField &f : textFields()) {
        const QJsonValue v = body.value(QLatin1String(f.json));
        QVariant value = optionalText(v, QString::fromUtf8(f.label));
        // The allowed-value check runs only for a non-blank value. Null and blank both stay NULL.
        if (f.choices && value.isValid())
            value = choice(v, *f.choices, QString::fromUtf8(f.label));
        // Only non-blank values are written. Other text columns stay as the INSERT left them.
        if (value.isValid()) {
            // Column names come from the fixed table above, never from the request.
            const QByteArray sql = QByteArray("UPDATE employees SET ") + f.column + " = ? WHERE id = ?";
            c.db().execute(sql.constData(), {value, id});
        }
    }
    // Re-reads the row so the response shows the stored values together with the computed
    // isActive.
    return Reply::created(record(employeeRow(c, scope, id)));
}

// Only the fields present change; null (or a blank text) clears an optional one.
Reply updateEmployee(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // Settles existence and the caller's scope before the body is read. A missing or out-of-scope
    // id is a 404.
    const QVariantMap current = employeeRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    const auto has = [&](const char *key) { return body.contains(QLatin1String(key)); };

    // Every column starts from the stored row, so the single UPDATE below writes unchanged values
    // back as they were.
    QString firstName = current.value(QStringLiteral("first_name")).toString();
    QString lastName = current.value(QStringLiteral("last_name")).toString();
    QString type = current.value(QStringLiteral("employment_type")).toString();
    qint64 salary = current.value(QStringLiteral("gross_salary_cents")).toLongLong();
    QString start = current.value(QStringLiteral("start_date")).toString();
    QVariant end = current.value(QStringLiteral("end_date"));
    QVariant manager = current.value(QStringLiteral("manager_id"));
    if (has("firstName"))
        firstName = requiredName(body.value(QStringLiteral("firstName")), QStringLiteral("Le prénom"));
    if (has("lastName"))
        lastName = requiredName(body.value(QStringLiteral("lastName")), QStringLiteral("Le nom"));
    if (has("employmentType"))
        type = choice(body.value(QStringLiteral("employmentType")), kTypes, QStringLiteral("Type de contrat"));
    if (has("grossSalary"))
        salary = salaryCents(body.value(QStringLiteral("grossSalary")));
    if (has("startDate"))
        start = domain::isoDate(dateValue(body.value(QStringLiteral("startDate")), QStringLiteral("Date d'entrée")));
    if (has("endDate")) {
        const QJsonValue v = body.value(QStringLiteral("endDate"));
        // Here null or a blank text clears the end date, which reactivates the employee if the
        // start date allows it.
        end = v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())
            ? QVariant() : QVariant(domain::isoDate(dateValue(v, QStringLiteral("Date de fin"))));
    }
    // Runs on the merged values, so changing only the start date is still checked against the
    // stored end date.
    checkDates(start, end);
    if (has("managerId"))
        manager = checkedManager(c, scope.companyId, id, body.value(QStringLiteral("managerId")));
    // Called even without agenceId, so the stored agency is checked again against the company and
    // the caller's scope.
    const QVariant agence = checkedAgence(c, scope, body.value(QStringLiteral("agenceId")), current.value(QStringLiteral("agence_id")), has("agenceId"));

    c.db().execute("UPDATE employees SET first_name = ?, last_name = ?, employment_type = ?, gross_salary_cents = ?, start_date = ?,"
                   " end_date = ?, manager_id = ?, agence_id = ?, updated_at = ? WHERE id = ? AND company_id = ?",
                   {firstName, lastName, type, salary, start, end, manager, agence, nowStamp(), id, scope.companyId});
    for (const TextField &f : textFields()) {
        // Only keys present in the body touch their column. A present null or blank writes NULL.
        if (!has(f.json))
            continue;
        const QJsonValue v = body.value(QLatin1String(f.json));
        QVariant value = optionalText(v, QString::fromUtf8(f.label));
        if (f.choices && value.isValid())
            value = choice(v, *f.choices, QString::fromUtf8(f.label));
        const QByteArray sql = QByteArray("UPDATE employees SET ") + f.column + " = ? WHERE id = ?";
        c.db().execute(sql.constData(), {value, id});
    }
    return Reply::ok(record(employeeRow(c, scope, id)));
}

Reply deleteEmployee(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // Called only for its 404 when the employee is missing or out of scope. The returned row is
    // not used.
    employeeRow(c, scope, id);
    // People who reported to the departed become roots; their leaves and reviews go with them.
    c.db().execute("UPDATE employees SET manager_id = NULL WHERE manager_id = ? AND company_id = ?", {id, scope.companyId});
    // Runs after the detach, so no remaining manager_id points at the removed id.
    c.db().execute("DELETE FROM employees WHERE id = ? AND company_id = ?", {id, scope.companyId});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
}

// Deactivating ends the employment yesterday, so that the person is no longer active today;
// reactivating clears the end date.
Reply toggleStatus(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = employeeRow(c, scope, id);
    // With today as D, an active employee gets an end date of D−1, and an inactive one has its end
    // date cleared. Both the result and the order depend on activeToday being read before the
    // write.
    const QVariant newEnd = activeToday(row) ? QVariant(domain::isoDate(domain::Clock::today().addDays(-1))) : QVariant();
    c.db().execute("UPDATE employees SET end_date = ?, updated_at = ? WHERE id = ? AND company_id = ?",
                   {newEnd, nowStamp(), id, scope.companyId});
    return Reply::ok(record(employeeRow(c, scope, id)));
}

} // namespace

// Binds each handler to its path. Every handler computes the caller's scope itself.
void registerEmployeeRoutes(Router &r)
{
    r.get(QStringLiteral("/employees"), listEmployees);
    r.post(QStringLiteral("/employees"), createEmployee);
    r.get(QStringLiteral("/employees/stats"), stats);
    r.get(QStringLiteral("/employees/{id}"), getEmployee);
    r.patch(QStringLiteral("/employees/{id}"), updateEmployee);
    r.del(QStringLiteral("/employees/{id}"), deleteEmployee);
    r.post(QStringLiteral("/employees/{id}/toggle-status"), toggleStatus);
}

} // namespace veltora::service::hr
