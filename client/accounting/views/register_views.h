#pragma once

namespace veltora::accounting {

// Adds the accounting views built so far (ComptesPage) to the view registry.
void registerComptesView();
// The general ledger and the trial balance (GrandLivrePage, BalancePage).
void registerLedgerViews();

} // namespace veltora::accounting
