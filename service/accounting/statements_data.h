#pragma once

#include "domain/accounting/statements.h"
#include "domain/calendar/fiscal_year.h"

#include <QList>
#include <QString>
#include <optional>

namespace veltora::service {

class Connection;

namespace books {

// Every account of a fiscal year with its opening (the year's AN pieces) and its closing balance.
QList<domain::statements::AccountBalance> yearBalances(Connection &db, const QString &companyId, const QString &fiscalYearId);

// The company's year before `year`: the one ending the day before it starts, else the one
// numbered a year earlier.
std::optional<domain::FiscalYear> previousYear(Connection &db, const QString &companyId, const domain::FiscalYear &year);

} // namespace books
} // namespace veltora::service
