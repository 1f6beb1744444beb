#pragma once

#include "service/http/context.h"
#include "service/http/router.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace veltora::service::hr {

// Which employees the caller may see: the whole company, or only the staff of its agencies when
// the user is restricted to them.
struct StaffScope
{
    QString companyId;
    bool restricted = false;
    QStringList agenceIds; // the caller's agencies (restricted users see only these)

    // " AND <alias>.agence_id IN (…)" for a restricted caller (values appended to `params`).
    QByteArray clause(const char *alias, QVariantList &params) const;
    bool allows(const QVariant &agenceId) const;
};

StaffScope staffScope(Context &c);

HttpError invalid(const QString &text);
HttpError notFound(const QString &text);

// A date field: "YYYY-MM-DD" (a longer time stamp keeps its first ten characters).
QDate dateValue(const QJsonValue &v, const QString &label);
// Optional trimmed text: null, absent and blank give NULL.
QVariant optionalText(const QJsonValue &v, const QString &label, int maxLength = 300);
QString choice(const QJsonValue &v, const QStringList &allowed, const QString &label);

// `{items, total}` of a per-employee table (leaves, reviews) within the caller's scope, filtered by
// the optional `employeeId` and `status` queries, in creation order. `table` is a fixed name.
Reply listStaffRecords(Context &c, const char *table, QJsonObject (*record)(const QVariantMap &));

// The employee row as seen by the caller; 404 when absent or out of scope.
QVariantMap employeeRow(Context &c, const StaffScope &scope, const QString &id);

void registerEmployeeRoutes(Router &router);
void registerLeaveRoutes(Router &router);
void registerReviewRoutes(Router &router);

} // namespace veltora::service::hr
