// Indexes of the books chosen for the cost of posting: every index of the journal lines whose
// insert point is random (by account, by date) costs a page written per line once the year is
// large, so one index serves all reads of an account and the journal order is kept per piece.
#include "service/registry.h"

namespace veltora::service {

void registerPostingIndexes(Registry &registry)
{
    // The ledger of an account is read within a year, which the totals index orders by account
    // then date; the one read across years (is the account used at all?) goes through the years.
    registry.migrations.add(QStringLiteral("posting_indexes"), 1, R"sql(
DROP INDEX IF EXISTS journal_lines_ledger;
)sql");
    // The journal order (date, journal, number) is kept on the pieces, a third as many rows as
    // lines: their lines follow through the piece index, which grows at its end.
    registry.migrations.add(QStringLiteral("posting_indexes"), 2, R"sql(
CREATE INDEX journal_pieces_year ON journal_pieces(company_id, fiscal_year_id, date, journal_code, seq);
DROP INDEX IF EXISTS journal_lines_year;
)sql");
}

} // namespace veltora::service
