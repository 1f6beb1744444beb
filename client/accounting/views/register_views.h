#pragma once

namespace veltora::accounting {

// Adds the accounting views built so far (ComptesPage) to the view registry.
void registerComptesView();
// The financial statements, the statement sample routes and the fiscal-years settings tab.
void registerStatementsViews();
void registerSettingsTab();

} // namespace veltora::accounting
