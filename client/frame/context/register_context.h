#pragma once

#include <QString>

namespace veltora::frame {

// Adds the company and fiscal-year contexts to every company frame, and the year selector and
// read-only banner to the accounting routes. Called once at start; calling again does nothing.
void registerContext();

// Routes that get the accounting frame's selector and banner.
bool isAccountingPath(const QString &path);

} // namespace veltora::frame
