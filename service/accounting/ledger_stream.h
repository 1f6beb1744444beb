#pragma once

#include "domain/calendar/fiscal_year.h"
#include "service/accounting/account_totals.h"
#include "service/http/reply.h"

namespace veltora::service {

class Database;

namespace books {

// GET /accounting/grand-livre-journal's reply, written in pieces from one read snapshot:
// `fiscalYearId`, `year`, `comptes` [{`account`, `label`, `ouverture`, `totalDebit`,
// `totalCredit`, `solde`, `lignes`}], inside the usual envelope.
Reply streamedGrandLivre(Database &database, const QString &companyId, const domain::FiscalYear &year, const TotalsQuery &query);

// GET /accounting/journal's reply for a year, likewise: `year`, `fiscalYearId`, `entries` (every
// line as books::lineJson gives it, in journal order).
Reply streamedJournal(Database &database, const QString &companyId, const domain::FiscalYear &year);

} // namespace books
} // namespace veltora::service
