/*
 * Reads a company's fiscal years and refuses writes into years that are read-only by throwing
 * HttpError. Listings go through fromRow, which reads a row map by column name. Single-year
 * lookups go through firstYear, which reads a prepared statement by column position. yearOf and
 * yearById must therefore both select id, year, start_date, end_date, status in that order. Every
 * require function ends in refuse, which builds the 409 from the year's status.
 */
#include "service/accounting/fiscal_year_guard.h"

#include "domain/calendar/french_date.h"
#include "service/http/reply.h"
#include "service/storage/database.h"

namespace veltora::service::fiscal_guard {

namespace {
// Reads by column name, so it fits the SELECT * in years; a missing column leaves an empty string
// or 0.
domain::FiscalYear fromRow(const QVariantMap &row)
{
    domain::FiscalYear y;
    y.id = row.value(QStringLiteral("id")).toString();
    y.year = row.value(QStringLiteral("year")).toInt();
    y.startDate = row.value(QStringLiteral("start_date")).toString();
    y.endDate = row.value(QStringLiteral("end_date")).toString();
    y.status = domain::fiscalYearStatusFromKey(row.value(QStringLiteral("status")).toString());
    return y;
}

// Every posting reads its year: typed columns, no row map.
std::optional<domain::FiscalYear> firstYear(Statement &st)
{
    // Only the first row is read; with no row the result is nullopt, which callers turn into 404
    // or "no year".
    if (!st.step())
        return std::nullopt;
    domain::FiscalYear y;
    y.id = st.text(0);
    y.year = int(st.integer(1));
    y.startDate = st.text(2);
    y.endDate = st.text(3);
    y.status = domain::fiscalYearStatusFromKey(st.text(4));
    return y;
}

// Always throws. FISCAL_YEAR_LOCKED is used only for Locked; any other read-only status is
// reported as FISCAL_YEAR_CLOSED.
void refuse(const domain::FiscalYear &y)
{
    const bool locked = y.status == domain::FiscalYearStatus::Locked;
    throw HttpError(409,
                    QStringLiteral("L'exercice %1 est %2 : aucune écriture n'y est possible.").arg(y.year).arg(domain::fiscal::readOnlyWord(y.status)),
                    locked ? QStringLiteral("FISCAL_YEAR_LOCKED") : QStringLiteral("FISCAL_YEAR_CLOSED"));
}
} // namespace

domain::FiscalYearList years(Connection &db, const QString &companyId)
{
    domain::FiscalYearList out;
    // Newest year first, the order the listing route returns them in.
    for (const QVariantMap &row : db.select("SELECT * FROM fiscal_years WHERE company_id = ? ORDER BY year DESC", {companyId}))
        out.append(fromRow(row));
    return out;
}

std::optional<domain::FiscalYear> yearOf(Connection &db, const QString &companyId, const QString &isoDate)
{
    // Parsing and reformatting the first 10 characters gives the same text form as the stored
    // dates; when that yields an empty string no year is looked up.
    const QString day = domain::isoDate(domain::parseIsoDate(QStringView(isoDate).left(10)));
    if (day.isEmpty())
        return std::nullopt;
    // Dates are compared as ISO text, which sorts like dates; if ranges overlap, the highest year
    // number wins.
    auto st = db.prepare("SELECT id, year, start_date, end_date, status FROM fiscal_years"
                         " WHERE company_id = ? AND start_date <= ? AND end_date >= ? ORDER BY year DESC LIMIT 1");
    st->bind(1, companyId).bind(2, day).bind(3, day);
    return firstYear(*st);
}

std::optional<domain::FiscalYear> yearById(Connection &db, const QString &companyId, const QString &fiscalYearId)
{
    auto st = db.prepare("SELECT id, year, start_date, end_date, status FROM fiscal_years WHERE company_id = ? AND id = ?");
    st->bind(1, companyId).bind(2, fiscalYearId);
    return firstYear(*st);
}

void requireWritableDate(Connection &db, const QString &companyId, const QString &isoDate)
{
    // Checked before the lookup because yearOf returns nullopt for a bad date, which would
    // otherwise pass as "outside every year".
    if (!domain::parseIsoDate(QStringView(isoDate).left(10)).isValid())
        throw HttpError(400, QStringLiteral("Date invalide (format AAAA-MM-JJ attendu)."), QStringLiteral("INVALID_DATE"));
    // A date covered by no year passes; only a covering read-only year refuses.
    if (const auto y = yearOf(db, companyId, isoDate); y && domain::fiscal::isReadOnly(y->status))
        refuse(*y);
}

void requireWritableYear(Connection &db, const QString &companyId, const QString &fiscalYearId)
{
    const auto y = yearById(db, companyId, fiscalYearId);
    if (!y)
        throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
    requireWritable(*y);
}

void requireDayInYear(const domain::FiscalYear &year, QDate day, const QString &isoDay)
{
    // Plain string comparison of ISO texts, bounds included: with a year ending "2025-12-31", that
    // day passes and "2026-01-01" throws.
    if (isoDay < year.startDate || isoDay > year.endDate)
        throw HttpError(400,
                        QStringLiteral("La date %1 est hors de l'exercice %2 (%3 → %4).")
                            .arg(domain::frenchDate(day))
                            .arg(year.year)
                            .arg(domain::frenchDate(QStringView(year.startDate)), domain::frenchDate(QStringView(year.endDate))),
                        QStringLiteral("DATE_OUTSIDE_FISCAL_YEAR"));
}

void requireWritable(const domain::FiscalYear &year)
{
    if (domain::fiscal::isReadOnly(year.status))
        refuse(year);
}

} // namespace veltora::service::fiscal_guard
