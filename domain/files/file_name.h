#pragma once

#include <QString>

namespace veltora::domain {

// A file name that is safe to offer in a save dialog or to keep as a record's name: only the last
// path component, no control characters or characters Windows refuses, no "..", no leading dots,
// no trailing dots or spaces; cut to `maxLength` characters (its end kept) when that is set;
// `fallback` when nothing is left. Client and service share it.
QString safeFileName(const QString &name, const QString &fallback, int maxLength = 0);

} // namespace veltora::domain
