#pragma once

#include <QJsonValue>
#include <optional>

namespace veltora::domain {

// An amount that goes into the books, read straight into whole hundredths: a JSON number
// (times 100, rounded half up as every amount is), or a strict decimal text ("1250", "-3.5",
// "0.125") rounded half up to the cent from its digits, without passing through a double.
// Null and absent read as 0. Anything else — "12,50", "1 000", "12abc", "1e3", booleans,
// non-finite numbers, more than 13 integer digits — is no amount.
std::optional<qint64> readStrictCents(const QJsonValue &value);

} // namespace veltora::domain
