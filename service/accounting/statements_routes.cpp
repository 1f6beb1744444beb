// /accounting/financial-statements: the statements of a fiscal year with the previous year's
// figures beside them, computed from the books through the zone's mapping table.
#include "domain/accounting/statements.h"
#include "service/accounting/account_totals.h"
#include "service/accounting/books.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/accounting/statements_data.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QJsonObject>

namespace veltora::service {

namespace books {

// Turns each account total of the year into a balance. The closing balance comes from
// AccountTotal::balance. The opening is the AN debits less the AN credits, so 500 debit and 200
// credit give an opening of 300.
QList<domain::statements::AccountBalance> yearBalances(Connection &db, const QString &companyId, const QString &fiscalYearId)
{
    // One pass: the opening is what the year's AN pieces carried in.
    TotalsQuery all;
    // Only the year is set, so every other TotalsQuery field keeps its default.
    all.fiscalYearId = fiscalYearId;
    QList<domain::statements::AccountBalance> out;
    for (const AccountTotal &t : accountTotals(db, companyId, all)) {
        domain::statements::AccountBalance b;
        b.account = t.account;
        b.closing = t.balance();
        b.opening = t.openingDebit - t.openingCredit;
        out.append(b);
    }
    return out;
}

std::optional<domain::FiscalYear> previousYear(Connection &db, const QString &companyId, const domain::FiscalYear &year)
{
    // The year ending right before this one starts, else the one numbered a year earlier.
    const domain::FiscalYearList years = fiscal_guard::years(db, companyId);
    // Works from the year's start minus one day. A year starting on 2024-07-01 looks for one
    // ending on 2024-06-30. left(10) compares only the date part of endDate, so a stored time
    // after it does not prevent the match.
    const QString dayBefore = year.start().addDays(-1).toString(Qt::ISODate);
    for (const domain::FiscalYear &y : years)
        if (y.endDate.left(10) == dayBefore)
            return y;
    // This fallback handles years with a gap between them. ISO date strings compare in date order,
    // so the startDate test also rules out a year that starts later. The first match in list order
    // wins.
    for (const domain::FiscalYear &y : years)
        if (y.year == year.year - 1 && y.startDate < year.startDate)
            return y;
    return std::nullopt;
}

} // namespace books

namespace {

// Returns 400 without fiscalYearId and 404 when the id is not a year of the caller's company.
// Otherwise it computes the current figures, the previous year's when one exists, and the year's
// header fields.
Reply financialStatements(Context &c)
{
    const QString companyId = c.companyId();
    const QString wanted = c.query(QStringLiteral("fiscalYearId"));
    if (wanted.isEmpty())
        throw HttpError(400, QStringLiteral("Paramètre fiscalYearId requis."), QStringLiteral("FISCAL_YEAR_REQUIRED"));
    const auto year = fiscal_guard::yearById(c.db(), companyId, wanted);
    if (!year)
        throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
    const domain::AccountingZone zone = books::companyZone(c.db(), companyId);

    // Both years are computed with the company's present zone.
    const domain::statements::Figures current =
        domain::statements::compute(zone, books::yearBalances(c.db(), companyId, year->id));
    const auto prev = books::previousYear(c.db(), companyId, *year);
    std::optional<domain::statements::Figures> previous;
    // With no previous year, no figures are computed and toJson gets a null pointer.
    if (prev)
        previous = domain::statements::compute(zone, books::yearBalances(c.db(), companyId, prev->id));

    // entryCount counts pieces, not lines.
    const auto count = c.db().selectOne("SELECT COUNT(*) AS n FROM journal_pieces WHERE company_id = ? AND fiscal_year_id = ?",
                                        {companyId, year->id});
    QJsonObject out = domain::statements::toJson(current, previous ? &*previous : nullptr);
    out.insert(QStringLiteral("zone"), domain::accountingZoneKey(zone));
    out.insert(QStringLiteral("fiscalYearId"), year->id);
    out.insert(QStringLiteral("year"), year->year);
    // prevYear falls back to the year minus one even when no such year exists. hasPrevYear tells
    // the two cases apart.
    out.insert(QStringLiteral("prevYear"), prev ? prev->year : year->year - 1);
    out.insert(QStringLiteral("hasPrevYear"), bool(prev));
    out.insert(QStringLiteral("status"), domain::fiscalYearStatusKey(year->status));
    out.insert(QStringLiteral("startDate"), year->startDate);
    out.insert(QStringLiteral("endDate"), year->endDate);
    // A missing count row gives 0.
    out.insert(QStringLiteral("entryCount"), count ? count->value(QStringLiteral("n")).toLongLong() : 0);
    return Reply::ok(out);
}

} // namespace

void registerStatements(Registry &registry)
{
    registry.router.get(QStringLiteral("/accounting/financial-statements"), financialStatements);
}

} // namespace veltora::service
