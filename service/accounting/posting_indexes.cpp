// Indexes of the journal lines chosen for the cost of posting: every index whose insert point is
// random (by account, by date) costs a page written per line once the year is large, so one
// index serves all reads of an account.
#include "service/registry.h"

namespace veltora::service {

void registerPostingIndexes(Registry &registry)
{
    // The ledger of an account is read within a year, which the totals index orders by account
    // then date; the one read across years (is the account used at all?) goes through the years.
    registry.migrations.add(QStringLiteral("posting_indexes"), 1, R"sql(
DROP INDEX IF EXISTS journal_lines_ledger;
)sql");
}

} // namespace veltora::service
