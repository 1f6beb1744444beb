// /reviews: annual reviews with their objectives, scoped like the employees they belong to.
#include "domain/calendar/french_date.h"
#include "service/hr/hr_common.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>

namespace veltora::service::hr {

namespace {

// Passed to choice(). It holds the same values that the reviews status CHECK allows.
const QStringList kReviewStatuses{QStringLiteral("DRAFT"), QStringLiteral("SCHEDULED"), QStringLiteral("COMPLETED"), QStringLiteral("CANCELLED")};

// A NULL or missing column becomes JSON null. Other values go through QJsonValue::fromVariant, so
// the rating stays a number and the dates stay strings.
QJsonValue nullable(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? QJsonValue::fromVariant(v) : QJsonValue(QJsonValue::Null);
}

// The objectives column holds JSON text that is parsed back here. If that text is not an array,
// QJsonDocument::array() yields an empty list.
QJsonObject reviewRecord(const QVariantMap &row)
{
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("employeeId"), row.value(QStringLiteral("employee_id")).toString()},
        {QStringLiteral("year"), row.value(QStringLiteral("year")).toLongLong()},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("scheduledAt"), nullable(row.value(QStringLiteral("scheduled_at")))},
        {QStringLiteral("completedAt"), nullable(row.value(QStringLiteral("completed_at")))},
        {QStringLiteral("rating"), nullable(row.value(QStringLiteral("rating")))},
        {QStringLiteral("notes"), nullable(row.value(QStringLiteral("notes")))},
        {QStringLiteral("objectives"), QJsonDocument::fromJson(row.value(QStringLiteral("objectives")).toString().toUtf8()).array()},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

// Scoped lookup of one review by id through its employee, with the same join and scope clause as
// for leaves.
QVariantMap reviewRow(Context &c, const StaffScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    const QByteArray sql = "SELECT r.* FROM reviews r JOIN employees e ON e.id = r.employee_id"
                           " WHERE r.company_id = ? AND r.id = ?" + scope.clause("e", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw notFound(QStringLiteral("Entretien introuvable."));
    return *row;
}

qint64 wholeNumber(const QJsonValue &v, double low, double high, const QString &label)
{
    const double d = v.toDouble(NAN);
    if (!v.isDouble() || d != std::floor(d) || d < low || d > high)
        throw invalid(QStringLiteral("%1 : nombre entier entre %2 et %3 attendu.").arg(label).arg(low).arg(high));
    return qint64(d);
}

// The objectives kept as one JSON list, each checked and given an id when it has none.
QString objectivesValue(const QJsonValue &v)
{
    // A null or absent value stores "[]", the same as the column default.
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("[]");
    // Anything that is not an array, and any array of more than 100 items, is refused.
    if (!v.isArray() || v.toArray().size() > 100)
        throw invalid(QStringLiteral("Objectifs : liste attendue."));
    QJsonArray out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isObject())
            throw invalid(QStringLiteral("Objectifs : liste attendue."));
        const QJsonObject o = item.toObject();
        // An id the client sends back, of up to 80 characters, is kept. Otherwise a new UUID is
        // created, so objectives keep their ids across updates when clients return them.
        const QVariant id = optionalText(o.value(QStringLiteral("id")), QStringLiteral("Objectif"), 80);
        // A null, absent or empty dueDate becomes null. Any other value must pass dateValue and is
        // stored as an ISO date.
        const QVariant due = o.value(QStringLiteral("dueDate")).isNull() || o.value(QStringLiteral("dueDate")).isUndefined()
                || o.value(QStringLiteral("dueDate")).toString().isEmpty()
            ? QVariant() : QVariant(domain::isoDate(dateValue(o.value(QStringLiteral("dueDate")), QStringLiteral("Échéance"))));
        // When done is present it must be a boolean. An absent or null done is stored as false.
        const QJsonValue done = o.value(QStringLiteral("done"));
        if (!done.isUndefined() && !done.isNull() && !done.isBool())
            throw invalid(QStringLiteral("Objectif atteint : vrai ou faux attendu."));
        out.append(QJsonObject{
            {QStringLiteral("id"), id.isValid() ? id.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("title"), optionalText(o.value(QStringLiteral("title")), QStringLiteral("Titre de l'objectif"), 500).toString()},
            {QStringLiteral("target"), optionalText(o.value(QStringLiteral("target")), QStringLiteral("Cible"), 500).toString()},
            {QStringLiteral("progress"), o.contains(QStringLiteral("progress"))
                 ? wholeNumber(o.value(QStringLiteral("progress")), 0, 100, QStringLiteral("Avancement")) : 0},
            {QStringLiteral("done"), done.toBool(false)},
            {QStringLiteral("dueDate"), due.isValid() ? QJsonValue(due.toString()) : QJsonValue(QJsonValue::Null)},
        });
    }
    // The list is stored as compact JSON text and replaces the whole previous list.
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// A null, absent or blank value stores NULL. A string must parse with parseIsoDateTime and is
// stored as the trimmed text the client sent, without reformatting.
QVariant optionalDateTime(const QJsonValue &v, const QString &label)
{
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty()))
        return QVariant();
    if (!v.isString() || !domain::parseIsoDateTime(v.toString().trimmed()).isValid())
        throw invalid(QStringLiteral("%1 : date attendue.").arg(label));
    return v.toString().trimmed();
}

// A null rating clears it. Otherwise the rating is a whole number from 1 to 5.
QVariant optionalRating(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    return wholeNumber(v, 1, 5, QStringLiteral("Note"));
}

Reply listReviews(Context &c)
{
    return listStaffRecords(c, "reviews", reviewRecord);
}

Reply getReview(Context &c)
{
    return Reply::ok(reviewRecord(reviewRow(c, staffScope(c), c.param(QStringLiteral("id")))));
}

Reply createReview(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QJsonObject body = c.jsonObject();
    const QString employeeId = body.value(QStringLiteral("employeeId")).toString();
    if (employeeId.isEmpty())
        throw invalid(QStringLiteral("L'employé est requis."));
    try {
        employeeRow(c, scope, employeeId);
    } catch (const HttpError &) {
        throw invalid(QStringLiteral("Employé introuvable."));
    }
    // The year is required and must be a whole number from 1900 to 2200.
    const qint64 year = wholeNumber(body.value(QStringLiteral("year")), 1900, 2200, QStringLiteral("Année"));
    const QString status = body.contains(QStringLiteral("status"))
        ? choice(body.value(QStringLiteral("status")), kReviewStatuses, QStringLiteral("Statut")) : QStringLiteral("DRAFT");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Same seq scheme as for leaves: the company's highest review seq plus one.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM reviews WHERE company_id = ?", {scope.companyId});
    c.db().execute("INSERT INTO reviews (id, company_id, seq, employee_id, year, status, scheduled_at, completed_at, rating, notes,"
                   " objectives, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, scope.companyId, seq->value(QStringLiteral("next")), employeeId, year, status,
                    optionalDateTime(body.value(QStringLiteral("scheduledAt")), QStringLiteral("Date planifiée")),
                    optionalDateTime(body.value(QStringLiteral("completedAt")), QStringLiteral("Date de fin")),
                    optionalRating(body.value(QStringLiteral("rating"))),
                    optionalText(body.value(QStringLiteral("notes")), QStringLiteral("Notes"), 20000),
                    objectivesValue(body.value(QStringLiteral("objectives"))), domain::isoTimestamp(QDateTime::currentDateTimeUtc())});
    return Reply::created(reviewRecord(reviewRow(c, scope, id)));
}

Reply updateReview(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = reviewRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    // When the body holds the key, its value is parsed by read, so a null clears the optional
    // fields. An absent key keeps the stored column value. For example, {"rating": null} clears
    // the rating and keeps the rest.
    const auto pick = [&](const char *key, const char *column, const std::function<QVariant(const QJsonValue &)> &read) {
        return body.contains(QLatin1String(key)) ? read(body.value(QLatin1String(key))) : row.value(QString::fromLatin1(column));
    };
    const QVariant year = pick("year", "year", [](const QJsonValue &v) { return QVariant(wholeNumber(v, 1900, 2200, QStringLiteral("Année"))); });
    const QVariant status = pick("status", "status", [](const QJsonValue &v) { return QVariant(choice(v, kReviewStatuses, QStringLiteral("Statut"))); });
    const QVariant scheduled = pick("scheduledAt", "scheduled_at", [](const QJsonValue &v) { return optionalDateTime(v, QStringLiteral("Date planifiée")); });
    const QVariant completed = pick("completedAt", "completed_at", [](const QJsonValue &v) { return optionalDateTime(v, QStringLiteral("Date de fin")); });
    const QVariant rating = pick("rating", "rating", optionalRating);
    const QVariant notes = pick("notes", "notes", [](const QJsonValue &v) { return optionalText(v, QStringLiteral("Notes"), 20000); });
    // A given objectives list replaces the whole stored list and goes through the same checks and
    // id assignment as at creation.
    const QVariant objectives = pick("objectives", "objectives", [](const QJsonValue &v) { return QVariant(objectivesValue(v)); });
    // Every column is rewritten on each update, with the stored values standing in for keys the
    // body left out.
    c.db().execute("UPDATE reviews SET year = ?, status = ?, scheduled_at = ?, completed_at = ?, rating = ?, notes = ?, objectives = ?"
                   " WHERE id = ? AND company_id = ?",
                   {year, status, scheduled, completed, rating, notes, objectives, id, scope.companyId});
    return Reply::ok(reviewRecord(reviewRow(c, scope, id)));
}

Reply deleteReview(Context &c)
{
    const StaffScope scope = staffScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // Called only for its check. It throws notFound when the review is outside the caller's scope,
    // so the delete runs only on a visible row.
    reviewRow(c, scope, id);
    c.db().execute("DELETE FROM reviews WHERE id = ? AND company_id = ?", {id, scope.companyId});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
}

} // namespace

void registerReviewRoutes(Router &r)
{
    r.get(QStringLiteral("/reviews"), listReviews);
    r.post(QStringLiteral("/reviews"), createReview);
    r.get(QStringLiteral("/reviews/{id}"), getReview);
    r.patch(QStringLiteral("/reviews/{id}"), updateReview);
    r.del(QStringLiteral("/reviews/{id}"), deleteReview);
}

} // namespace veltora::service::hr
