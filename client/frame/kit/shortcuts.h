#pragma once

#include <functional>

class QWidget;

namespace veltora::kit {

// The standard keys of a view. Each hook left empty installs nothing; the keys act while focus is
// anywhere inside `page`, so two views side by side do not fight over them.
struct StandardShortcuts
{
    std::function<void()> find;    // Ctrl+F: usually DataTable::focusSearch
    std::function<void()> print;   // Ctrl+P
    std::function<void()> create;  // Ctrl+N, where the view creates records
    std::function<void()> refresh; // F5
};

void installShortcuts(QWidget *page, const StandardShortcuts &hooks);

} // namespace veltora::kit
