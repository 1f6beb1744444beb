#pragma once

namespace veltora::accounting {

// Adds the accounting views built so far (ComptesPage) to the view registry.
void registerComptesView();

} // namespace veltora::accounting
