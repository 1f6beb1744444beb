#pragma once

#include "domain/text/json_stream_reader.h"

#include <optional>

namespace veltora::domain {

// The next value of a stream as an amount in hundredths, exactly as readStrictCents() reads the
// same value from a document: numbers times 100 rounded half up, strict decimal texts, null as
// 0; anything else is no amount (and is skipped).
std::optional<qint64> readStrictCents(JsonStreamReader &reader);

// The next value as toCents(QJsonValue) reads it: numbers and texts, the rest 0.
qint64 readCents(JsonStreamReader &reader);

// A JSON number's text in hundredths, as toCents(double) gives it for the number's value;
// none when the text is no finite number.
std::optional<qint64> centsOfNumber(QByteArrayView number);

} // namespace veltora::domain
