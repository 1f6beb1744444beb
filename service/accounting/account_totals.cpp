/*
 * Sums each account's debits and credits over a fiscal year in one grouped query, splitting each
 * account's lines into those before a date range and those inside it. A missing end of the range
 * becomes the earliest or latest possible ISO day. One of two prepared texts is chosen, depending
 * on whether a single account is asked for.
 */
#include "service/accounting/account_totals.h"

#include "service/storage/database.h"

#include <string>

namespace veltora::service::books {

namespace {
// ?1 is the range's first day and ?4 its last. Lines after ?4 are filtered out, so "date >= ?1"
// selects the inside of the range. Setting ?5 to 1 removes the AN journal's lines from every
// column, which then makes the two AN sums zero.
constexpr const char *kTotals = "SELECT account,"
                                " SUM(CASE WHEN date < ?1 THEN debit ELSE 0 END),"
                                " SUM(CASE WHEN date < ?1 THEN credit ELSE 0 END),"
                                " SUM(CASE WHEN date >= ?1 THEN debit ELSE 0 END),"
                                " SUM(CASE WHEN date >= ?1 THEN credit ELSE 0 END),"
                                " SUM(CASE WHEN date >= ?1 THEN 1 ELSE 0 END),"
                                " SUM(CASE WHEN date >= ?1 AND lettrage IS NOT NULL THEN 1 ELSE 0 END),"
                                " SUM(CASE WHEN journal_code = 'AN' THEN debit ELSE 0 END),"
                                " SUM(CASE WHEN journal_code = 'AN' THEN credit ELSE 0 END)"
                                " FROM journal_lines"
                                " WHERE company_id = ?2 AND fiscal_year_id = ?3 AND date <= ?4"
                                " AND (?5 = 0 OR journal_code <> 'AN')";
} // namespace

std::vector<AccountTotal> accountTotals(Connection &db, const QString &companyId, const TotalsQuery &query)
{
    // Days are stored as ISO text, so text comparison orders them.
    const QString from = query.from.isValid() ? query.from.toString(Qt::ISODate) : QStringLiteral("0000-01-01");
    const QString to = query.to.isValid() ? query.to.toString(Qt::ISODate) : QStringLiteral("9999-12-31");
    // One account reads only its own run of the index: an "either every account or this one"
    // test would make the whole year's index be read for it.
    static const std::string allAccounts = std::string(kTotals) + " GROUP BY account ORDER BY account";
    // Both texts are built once per process and reused on every call.
    static const std::string oneAccount = std::string(kTotals) + " AND account = ?6 GROUP BY account";
    auto stmt = db.prepare(query.account.isEmpty() ? allAccounts.c_str() : oneAccount.c_str());
    stmt->bind(1, from).bind(2, companyId).bind(3, query.fiscalYearId).bind(4, to)
        .bind(5, query.withoutOpeningPieces ? 1 : 0);
    if (!query.account.isEmpty())
        stmt->bind(6, query.account);
    std::vector<AccountTotal> totals;
    while (stmt->step()) {
        AccountTotal t;
        t.account = stmt->text(0);
        t.debitBefore = stmt->integer(1);
        t.creditBefore = stmt->integer(2);
        t.debit = stmt->integer(3);
        t.credit = stmt->integer(4);
        // Counts are narrowed to int, while the sums stay 64-bit cents.
        t.lines = int(stmt->integer(5));
        t.matchedLines = int(stmt->integer(6));
        t.openingDebit = stmt->integer(7);
        t.openingCredit = stmt->integer(8);
        totals.push_back(std::move(t));
    }
    return totals;
}

} // namespace veltora::service::books
