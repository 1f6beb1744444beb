#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace veltora::service {

class Connection;

namespace books {

// One account's sums over a fiscal year, in cents. `debitBefore`/`creditBefore` hold the lines of
// the year dated before the range's first day (the account's opening for a range), `debit`/`credit`
// the lines inside the range.
struct AccountTotal
{
    QString account;
    qint64 debitBefore = 0;
    qint64 creditBefore = 0;
    qint64 debit = 0;
    qint64 credit = 0;
    int lines = 0;         // lines inside the range
    int matchedLines = 0;  // of which carry a matching code
    qint64 openingDebit = 0;  // the year's opening pieces (AN), whatever the range
    qint64 openingCredit = 0;

    qint64 balanceBefore() const { return debitBefore - creditBefore; }
    qint64 balance() const { return debitBefore + debit - creditBefore - credit; } // at the range's end
};

struct TotalsQuery
{
    QString fiscalYearId;
    QDate from;                      // invalid: from the year's first line
    QDate to;                        // invalid: to the year's last line
    bool withoutOpeningPieces = false; // leave out the AN pieces (they repeat the previous year)
    QString account;                 // one account only (stored form); empty: every account
};

// Every account with at least one line in the year (inside or before the range), by account number.
// Sums are exact integers from SQLite; one query, served by the balance index.
std::vector<AccountTotal> accountTotals(Connection &db, const QString &companyId, const TotalsQuery &query);

} // namespace books
} // namespace veltora::service
