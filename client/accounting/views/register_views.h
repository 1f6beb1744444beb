#pragma once

namespace veltora::accounting {

// Adds the accounting views built so far (ComptesPage) to the view registry.
void registerComptesView();
// The general ledger and the trial balance (GrandLivrePage, BalancePage).
void registerLedgerViews();
// JournalPage.
void registerJournalView();
// The financial statements, the statement sample routes and the fiscal-years settings tab.
void registerStatementsViews();
void registerSettingsTab();

} // namespace veltora::accounting
