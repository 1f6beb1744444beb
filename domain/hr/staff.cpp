/*
 * Turns the service's JSON objects into Employee, LeaveRequest and Review values and back, and
 * holds the leave-day count and the employment-date test. Every read goes through the helpers in
 * the anonymous namespace: text() gives an empty string for a missing or non-string field, day()
 * keeps the first ten characters so a timestamp becomes its YYYY-MM-DD day, and orNull() sends
 * empty texts as JSON null. employeesFromItems() reads a list reply, and salaries pass through
 * toCents so that either a number or a numeric text becomes whole hundredths.
 */
#include "domain/hr/staff.h"

#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

namespace veltora::domain::hr {

namespace {
// Numbers, booleans, null and an absent key all read as an empty string, so a field sent as a
// number comes back empty.
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
// A timestamp of the form YYYY-MM-DDThh:mm:ss keeps only its day part; a text shorter than ten
// characters is kept whole.
QString day(const QJsonObject &o, const char *key)
{
    return text(o, key).left(10);
}
// Used by the toJson() methods so that a cleared optional field goes to the service as null rather
// than as "".
QJsonValue orNull(const QString &s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}
} // namespace

QString Employee::initials() const
{
    // Each name gives at most its first non-space character; an empty or blank name gives nothing,
    // so the result has zero to two letters.
    return (firstName.trimmed().left(1) + lastName.trimmed().left(1)).toUpper();
}

Employee Employee::fromJson(const QJsonObject &o)
{
    Employee e;
    e.id = text(o, "id");
    e.firstName = text(o, "firstName");
    e.lastName = text(o, "lastName");
    e.email = text(o, "email");
    e.phone = text(o, "phone");
    // A missing employmentType reads as empty, replacing the struct's "FULL_TIME" default rather
    // than keeping it.
    e.employmentType = text(o, "employmentType");
    // grossSalary may come as a number or as a numeric text; any other kind gives 0.
    e.grossSalaryCents = domain::toCents(o.value(QStringLiteral("grossSalary")));
    e.startDate = day(o, "startDate");
    e.endDate = day(o, "endDate");
    e.poste = text(o, "poste");
    e.departement = text(o, "departement");
    e.managerId = text(o, "managerId");
    e.agenceId = text(o, "agenceId");
    e.paymentMethod = text(o, "paymentMethod");
    e.mobileMoneyProvider = text(o, "mobileMoneyProvider");
    e.mobileMoneyNumber = text(o, "mobileMoneyNumber");
    e.bankName = text(o, "bankName");
    e.bankAccountHolder = text(o, "bankAccountHolder");
    e.bankAccountNumber = text(o, "bankAccountNumber");
    e.bankSwiftCode = text(o, "bankSwiftCode");
    return e;
}

// An unreadable start date counts as not employed, while an unreadable end date counts as no end
// at all. Both bounds are inclusive: a person starting or leaving on `day` is active on it.
bool isActiveOn(const QString &startDate, const QString &endDate, QDate day)
{
    const QDate start = domain::localDate(startDate);
    if (!start.isValid() || start > day)
        return false;
    if (endDate.isEmpty())
        return true;
    const QDate end = domain::localDate(endDate);
    return !end.isValid() || end >= day;
}

LeaveRequest LeaveRequest::fromJson(const QJsonObject &o)
{
    LeaveRequest l;
    l.id = text(o, "id");
    l.employeeId = text(o, "employeeId");
    l.type = text(o, "type");
    l.startDate = day(o, "startDate");
    l.endDate = day(o, "endDate");
    // A missing or non-numeric "days" gives 0 here, replacing the struct's default of 1.
    l.days = o.value(QStringLiteral("days")).toInt();
    l.status = text(o, "status");
    l.reason = text(o, "reason");
    return l;
}

QJsonObject LeaveRequest::toJson() const
{
    // No id is written, since this is the body of a new request; the reason is sent trimmed and
    // only when it is not blank.
    QJsonObject o{{QStringLiteral("employeeId"), employeeId}, {QStringLiteral("type"), type},
                  {QStringLiteral("startDate"), startDate}, {QStringLiteral("endDate"), endDate},
                  {QStringLiteral("days"), days}, {QStringLiteral("status"), status}};
    if (!reason.trimmed().isEmpty())
        o.insert(QStringLiteral("reason"), reason.trimmed());
    return o;
}

int leaveDays(QDate start, QDate end)
{
    // daysTo is negative when the end comes before the start, and 0 when either date is invalid;
    // both cases are raised to 1. A start on the 1st and an end on the 3rd give 2 + 1 = 3 days.
    return int(std::max<qint64>(1, start.daysTo(end) + 1));
}

Review Review::fromJson(const QJsonObject &o)
{
    Review r;
    r.id = text(o, "id");
    r.employeeId = text(o, "employeeId");
    r.year = o.value(QStringLiteral("year")).toInt();
    r.status = text(o, "status");
    r.scheduledAt = text(o, "scheduledAt");
    r.completedAt = text(o, "completedAt");
    // A rating of any other kind leaves the optional empty, and toJson() then writes it back as
    // null.
    if (o.value(QStringLiteral("rating")).isDouble())
        r.rating = o.value(QStringLiteral("rating")).toInt();
    r.notes = text(o, "notes");
    // A missing or non-array "objectives" gives no objectives; each entry is read with the same
    // helpers as the review itself.
    for (const QJsonValue &v : o.value(QStringLiteral("objectives")).toArray()) {
        const QJsonObject j = v.toObject();
        r.objectives.append({text(j, "id"), text(j, "title"), text(j, "target"), j.value(QStringLiteral("progress")).toInt(),
                             j.value(QStringLiteral("done")).toBool(), day(j, "dueDate")});
    }
    return r;
}

QJsonObject Review::toJson() const
{
    QJsonArray objectiveList;
    for (const Objective &o : objectives) {
        QJsonObject j{{QStringLiteral("title"), o.title}, {QStringLiteral("target"), o.target},
                      {QStringLiteral("progress"), o.progress}, {QStringLiteral("done"), o.done},
                      {QStringLiteral("dueDate"), orNull(o.dueDate)}};
        // An objective without an id is sent without one, which lets the service tell new
        // objectives from existing ones; an empty due date goes as null.
        if (!o.id.isEmpty())
            j.insert(QStringLiteral("id"), o.id);
        objectiveList.append(j);
    }
    // The review's own id is not part of the body; an empty rating, schedule, completion date or
    // notes is written as null.
    return {{QStringLiteral("employeeId"), employeeId}, {QStringLiteral("year"), year}, {QStringLiteral("status"), status},
            {QStringLiteral("scheduledAt"), orNull(scheduledAt)}, {QStringLiteral("completedAt"), orNull(completedAt)},
            {QStringLiteral("rating"), rating ? QJsonValue(*rating) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("notes"), orNull(notes)}, {QStringLiteral("objectives"), objectiveList}};
}

QList<Employee> employeesFromItems(const QJsonValue &data)
{
    QList<Employee> out;
    // A value that is not an object, or has no "items" array, gives an empty list; an item that is
    // not an object becomes an Employee with empty texts.
    for (const QJsonValue &v : data.toObject().value(QStringLiteral("items")).toArray())
        out.append(Employee::fromJson(v.toObject()));
    return out;
}

} // namespace veltora::domain::hr
