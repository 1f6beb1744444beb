#pragma once

namespace veltora::accounting {

// Adds the accounting views built so far (ComptesPage) to the view registry.
void registerComptesView();
// JournalPage.
void registerJournalView();

} // namespace veltora::accounting
