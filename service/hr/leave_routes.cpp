// /leaves: leave requests of the staff, scoped like the employees they belong to.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "service/hr/hr_common.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QUuid>

namespace veltora::service::hr {

namespace {

// Passed to choice() to check a leave type or status against the same values that the leaves CHECK
// constraints allow.
const QStringList kLeaveTypes{QStringLiteral("CP"), QStringLiteral("RTT"), QStringLiteral("SICK"), QStringLiteral("MATERNITY"), QStringLiteral("UNPAID")};
const QStringList kLeaveStatuses{QStringLiteral("PENDING"), QStringLiteral("APPROVED"), QStringLiteral("REJECTED"), QStringLiteral("CANCELLED")};

// Maps a leaves row with snake_case columns to the camelCase JSON the routes send back. A NULL or
// absent reason becomes JSON null rather than an empty string.
QJsonObject leaveRecord(const QVariantMap &row)
{
    const QVariant reason = row.value(QStringLiteral("reason"));
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("employeeId"), row.value(QStringLiteral("employee_id")).toString()},
        {QStringLiteral("type"), row.value(QStringLiteral("type")).toString()},
        {QStringLiteral("startDate"), row.value(QStringLiteral("start_date")).toString()},
        {QStringLiteral("endDate"), row.value(QStringLiteral("end_date")).toString()},
        {QStringLiteral("days"), row.value(QStringLiteral("days")).toLongLong()},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("reason"), reason.isValid() && !reason.isNull() ? QJsonValue(reason.toString()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

QVariantMap leaveRow(Context &c, const StaffScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    const QByteArray sql = "SELECT l.* FROM leaves l JOIN employees e ON e.id = l.employee_id"
                           " WHERE l.company_id = ? AND l.id = ?" + scope.clause("e", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw notFound(QStringLiteral("Demande de congé introuvable."));
    return *row;
}

// Calendar days from start to end, both included; at least one.
qint64 countDays(const QDate &start, const QDate &end)
{
    // For example, a start on the 3rd and an end on the 7th of the same month gives 4 + 1 = 5. An
    // end before the start gives a negative difference, which is raised to 1.
    return std::max<qint64>(1, start.daysTo(end) + 1);
}

// An absent or null value keeps the fallback, which is the computed or stored count. Otherwise the
// value must be a JSON number, whole, and from 1 to 3660. For example, 2.5 fails the floor test
// and the string "3" fails isDouble.
qint64 daysValue(const QJsonValue &v, qint64 fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d != std::floor(d) || d < 1 || d > 3660)
        throw invalid(QStringLiteral("Jours : nombre entier positif attendu."));
    return qint64(d);
}

Reply listLeaves(Context &c)
{
    return listStaffRecords(c, "leaves", leaveRecord);
}

Reply leaveStats(Context &c)
{
    const StaffScope scope = staffScope(c);
    QVariantList params{scope.companyId};
    // Counts the leaves and sums their days per status in one grouped query, under the same
    // company and staff scope as the single-leave lookup.
    const QByteArray sql = "SELECT l.status AS s, COUNT(*) AS n, COALESCE(SUM(l.days), 0) AS d FROM leaves l"
                           " JOIN employees e ON e.id = l.employee_id WHERE l.company_id = ?" + scope.clause("e", params)
        + " GROUP BY l.status";
    // Every key starts at zero so that a status with no rows still appears. Each returned row
    // overwrites its lowercased status key: a row with s=APPROVED, n=3 and d=12 sets approved to 3
    // and approvedDays to 12. The total adds up n over all groups.
    QJsonObject out{{QStringLiteral("pending"), 0}, {QStringLiteral("approved"), 0}, {QStringLiteral("rejected"), 0},
                    {QStringLiteral("cancelled"), 0}, {QStringLiteral("approvedDays"), 0}, {QStringLiteral("total"), 0}};
    qint64 total = 0;
    for (const QVariantMap &row : c.db().select(sql.constData(), params)) {
        const qint64 n = row.value(QStringLiteral("n")).toLongLong();
        total += n;
        out.insert(row.value(QStringLiteral("s")).toString().toLower(), n);
        if (row.value(QStringLiteral("s")).toString() == QLatin1String("APPROVED"))
            out.insert(QStringLiteral("approvedDays"), row.value(QStringLiteral("d")).toLongLong());
    }
    out.insert(QStringLiteral("total"), total);
    return Reply::ok(out);
}

Reply getLeave(Context &c)
{
    return Reply::ok(leaveRecord(leaveRow(c, staffScope(c), c.param(QStringLiteral("id")))));
}

Reply createLeave(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QJsonObject body = c.jsonObject();
    const QString employeeId = body.value(QStringLiteral("employeeId")).toString();
    if (employeeId.isEmpty())
        throw invalid(QStringLiteral("L'employé est requis."));
    // employeeRow runs only to prove that the employee exists within the scope. Any HttpError it
    // throws becomes a validation error, because the bad id came in the body and not in the path.
    try {
        employeeRow(c, scope, employeeId);
    } catch (const HttpError &) {
        throw invalid(QStringLiteral("Employé introuvable."));
    }
    // An absent type defaults to CP. A type that is present goes through choice() even when it is
    // empty.
    const QString type = body.contains(QStringLiteral("type")) ? choice(body.value(QStringLiteral("type")), kLeaveTypes, QStringLiteral("Type"))
                                                               : QStringLiteral("CP");
    const QDate start = dateValue(body.value(QStringLiteral("startDate")), QStringLiteral("Début"));
    const QDate end = dateValue(body.value(QStringLiteral("endDate")), QStringLiteral("Fin"));
    // Days default to the calendar span, and the body may give another whole count instead.
    const qint64 days = daysValue(body.value(QStringLiteral("days")), countDays(start, end));
    // Any status, including APPROVED, may be set at creation. After that, the status changes only
    // through reviewLeave or cancelLeave.
    const QString status = body.contains(QStringLiteral("status"))
        ? choice(body.value(QStringLiteral("status")), kLeaveStatuses, QStringLiteral("Statut"))
        : QStringLiteral("PENDING");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The next seq is one more than the company's highest, so the company's first leave gets 1.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM leaves WHERE company_id = ?", {scope.companyId});
    c.db().execute("INSERT INTO leaves (id, company_id, seq, employee_id, type, start_date, end_date, days, status, reason, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, scope.companyId, seq->value(QStringLiteral("next")), employeeId, type, domain::isoDate(start),
                    domain::isoDate(end), days, status, optionalText(body.value(QStringLiteral("reason")), QStringLiteral("Motif"), 2000),
                    domain::isoTimestamp(QDateTime::currentDateTimeUtc())});
    // The leave is read back through leaveRow so that the reply shows the stored row.
    return Reply::created(leaveRecord(leaveRow(c, scope, id)));
}

// Changes of the request itself (type, dates, days, reason); the status moves through review and cancel.
Reply updateLeave(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    QVariantMap row = leaveRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    QString type = row.value(QStringLiteral("type")).toString();
    // The stored ISO dates are parsed back so they serve as defaults when the body leaves one of
    // them out.
    QDate start = QDate::fromString(row.value(QStringLiteral("start_date")).toString(), Qt::ISODate);
    QDate end = QDate::fromString(row.value(QStringLiteral("end_date")).toString(), Qt::ISODate);
    QVariant reason = row.value(QStringLiteral("reason"));
    if (body.contains(QStringLiteral("type")))
        type = choice(body.value(QStringLiteral("type")), kLeaveTypes, QStringLiteral("Type"));
    if (body.contains(QStringLiteral("startDate")))
        start = dateValue(body.value(QStringLiteral("startDate")), QStringLiteral("Début"));
    if (body.contains(QStringLiteral("endDate")))
        end = dateValue(body.value(QStringLiteral("endDate")), QStringLiteral("Fin"));
    if (body.contains(QStringLiteral("reason")))
        reason = optionalText(body.value(QStringLiteral("reason")), QStringLiteral("Motif"), 2000);
    // When either date moves and no days are given, the days are recounted from the new span.
    // Otherwise the stored count stays: changing only the reason keeps 5 days at 5.
    const bool datesMoved = body.contains(QStringLiteral("startDate")) || body.contains(QStringLiteral("endDate"));
    const qint64 days = daysValue(body.value(QStringLiteral("days")),
                                  datesMoved ? countDays(start, end) : row.value(QStringLiteral("days")).toLongLong());
    // A status in the body is accepted only when it equals the stored one, so a client can send
    // back the whole record unchanged.
    if (body.contains(QStringLiteral("status")) && body.value(QStringLiteral("status")).toString() != row.value(QStringLiteral("status")).toString())
        throw invalid(QStringLiteral("Le statut change par validation ou annulation."));
    // The status, employee and seq are never written here.
    c.db().execute("UPDATE leaves SET type = ?, start_date = ?, end_date = ?, days = ?, reason = ? WHERE id = ? AND company_id = ?",
                   {type, domain::isoDate(start), domain::isoDate(end), days, reason, id, scope.companyId});
    return Reply::ok(leaveRecord(leaveRow(c, scope, id)));
}

// A pending request is approved or refused; an approved one stays open to cancellation only.
Reply reviewLeave(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = leaveRow(c, scope, id);
    // The decision is read and checked before the current status, and only APPROVED or REJECTED
    // may be given.
    const QString decision = choice(c.jsonObject().value(QStringLiteral("status")), {QStringLiteral("APPROVED"), QStringLiteral("REJECTED")},
                                    QStringLiteral("Décision"));
    // Any leave that is not PENDING, including one already approved, gets 409 INVALID_TRANSITION.
    if (row.value(QStringLiteral("status")).toString() != QLatin1String("PENDING"))
        throw HttpError(409, QStringLiteral("Seule une demande en attente peut être approuvée ou refusée."), QStringLiteral("INVALID_TRANSITION"));
    c.db().execute("UPDATE leaves SET status = ? WHERE id = ? AND company_id = ?", {decision, id, scope.companyId});
    return Reply::ok(leaveRecord(leaveRow(c, scope, id)));
}

Reply cancelLeave(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QString status = leaveRow(c, scope, id).value(QStringLiteral("status")).toString();
    // A REJECTED or already CANCELLED leave gets 409, so cancelling the same leave twice fails the
    // second time.
    if (status != QLatin1String("PENDING") && status != QLatin1String("APPROVED"))
        throw HttpError(409, QStringLiteral("Seule une demande en attente ou approuvée peut être annulée."), QStringLiteral("INVALID_TRANSITION"));
    c.db().execute("UPDATE leaves SET status = 'CANCELLED' WHERE id = ? AND company_id = ?", {id, scope.companyId});
    return Reply::ok(leaveRecord(leaveRow(c, scope, id)));
}

} // namespace

void registerLeaveRoutes(Router &r)
{
    r.get(QStringLiteral("/leaves"), listLeaves);
    r.post(QStringLiteral("/leaves"), createLeave);
    r.get(QStringLiteral("/leaves/stats"), leaveStats);
    r.get(QStringLiteral("/leaves/{id}"), getLeave);
    r.patch(QStringLiteral("/leaves/{id}"), updateLeave);
    r.patch(QStringLiteral("/leaves/{id}/review"), reviewLeave);
    r.post(QStringLiteral("/leaves/{id}/cancel"), cancelLeave);
}

} // namespace veltora::service::hr
