#pragma once

#include "client/core/api_operation.h"

// Reads of the financial statements, the closing dialog and the notes.
namespace veltora::accounting {

inline const core::ReadOperation kFinancialStatements{QStringLiteral("/accounting/financial-statements"),
                                                      {QStringLiteral("financial-statements")}, 120'000};
// The year's lines (interim statement) and accounts with their balances (notes, closing dialog).
inline const core::ReadOperation kYearJournal{QStringLiteral("/accounting/journal"), {QStringLiteral("journal")}, 120'000};
inline const core::ReadOperation kYearAccounts{QStringLiteral("/accounting/comptes"), {QStringLiteral("comptes")}, 30'000};
inline const core::ReadOperation kEmployeeStats{QStringLiteral("/employees/stats"), {QStringLiteral("employees"), QStringLiteral("stats")}};

inline core::CallArgs yearArgs(const QString &fiscalYearId)
{
    core::CallArgs args;
    args.params.append({QStringLiteral("fiscalYearId"), fiscalYearId});
    return args;
}

} // namespace veltora::accounting
