#pragma once

#include "domain/calendar/fiscal_year.h"

#include <QString>
#include <optional>

namespace veltora::service {

class Connection;

// Every write that puts something on a date of the books asks this first: nothing may be
// written, changed or deleted in a CLOSED or LOCKED fiscal year of the company. Areas that
// write dated records link veltora_service_accounting and call it inside their transaction,
// for the new date and, when a record moves or goes away, for its old date too.
namespace fiscal_guard {

// The company's fiscal year covering `isoDate` (its first 10 characters), if any.
std::optional<domain::FiscalYear> yearOf(Connection &db, const QString &companyId, const QString &isoDate);
std::optional<domain::FiscalYear> yearById(Connection &db, const QString &companyId, const QString &fiscalYearId);
domain::FiscalYearList years(Connection &db, const QString &companyId);

// Throws HttpError 409 when the date falls in a closed or locked year:
// "L'exercice 2025 est clôturé : aucune écriture n'y est possible." (code FISCAL_YEAR_CLOSED), or
// "… est verrouillé : …" (code FISCAL_YEAR_LOCKED). A date outside every year passes; a date that
// is not one gives 400.
void requireWritableDate(Connection &db, const QString &companyId, const QString &isoDate);
// The same for a record filed under a fiscal year by its id (404 when the company has no such year).
void requireWritableYear(Connection &db, const QString &companyId, const QString &fiscalYearId);
// The same for a year already read.
void requireWritable(const domain::FiscalYear &year);
// Throws HttpError 400 DATE_OUTSIDE_FISCAL_YEAR when `day` (`isoDay` in ISO form) is not in `year`.
void requireDayInYear(const domain::FiscalYear &year, QDate day, const QString &isoDay);

} // namespace fiscal_guard
} // namespace veltora::service
