/*
 * Turns JSON number texts and streamed JSON values into whole hundredths. centsOfNumber() reads
 * short plain decimals straight from their digits and sends everything else through the double and
 * toCents(). The two stream readers branch on the kind of the next value and match the
 * document-based readers of the same names; each branch reads or skips exactly one value, which
 * keeps the stream in step for the caller.
 */
#include "domain/money/json_cents.h"

#include "domain/money/money.h"
#include "domain/money/strict_amount.h"

#include <QJsonValue>
#include <charconv>
#include <cmath>

namespace veltora::domain {

namespace {
std::optional<double> numberValue(QByteArrayView number)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be consumed, and NaN or infinite results are refused.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<qint64> centsOfNumber(QByteArrayView number)
{
    // The service writes hundredths as "-1234.5" or "1234.56": read from the digits, which is
    // what the double gives for them once rounded to the cent.
    qsizetype i = 0;
    // Only "-" is taken as a sign; a text starting with "+" goes to the double path, where
    // from_chars refuses it.
    const bool negative = !number.isEmpty() && number[0] == '-';
    if (negative)
        ++i;
    qint64 whole = 0;
    int digits = 0;
    // The digit cap stops the loop, and with the test below only up to 14 whole digits take the
    // direct path; longer values go through the double.
    while (i < number.size() && number[i] >= '0' && number[i] <= '9' && digits < 15) {
        whole = whole * 10 + (number[i] - '0');
        ++i;
        ++digits;
    }
    int decimals = 0;
    qint64 fraction = 0;
    if (digits > 0 && i < number.size() && number[i] == '.') {
        ++i;
        // A third fraction digit is read only so that decimals becomes 3 and the direct path is
        // refused: "1234.567" goes through the double and gives roundHalfUp(123456.7) = 123457.
        while (i < number.size() && number[i] >= '0' && number[i] <= '9' && decimals < 3) {
            fraction = fraction * 10 + (number[i] - '0');
            ++i;
            ++decimals;
        }
    }
    if (digits > 0 && digits < 15 && i == number.size() && decimals <= 2) {
        // One fraction digit counts as tens of hundredths: "1234.5" gives 123450, "1234.56" gives
        // 123456, and "12." gives 1200.
        const qint64 cents = whole * 100 + (decimals == 1 ? fraction * 10 : fraction);
        return negative ? -cents : cents;
    }
    // Exponents, long fractions, huge values: through the double, as a document reads them.
    const auto value = numberValue(number);
    if (!value)
        return std::nullopt;
    return toCents(*value);
}

std::optional<qint64> readStrictCents(JsonStreamReader &reader)
{
    switch (reader.peek()) {
    case JsonStreamReader::Kind::Number: {
        const QByteArrayView text = reader.readNumber();
        const auto value = numberValue(text);
        // Magnitudes of 1e13 and more (1e15 hundredths) are no amount; accepted values are then
        // read again from the same text so that the hundredths come from its digits.
        if (!value || std::fabs(*value) >= 1e13)
            return std::nullopt;
        return centsOfNumber(text);
    }
    case JsonStreamReader::Kind::String:
        // Wrapping the text in a QJsonValue lets the document reader decide, so streamed and
        // document strings give the same result.
        return domain::readStrictCents(QJsonValue(reader.readString()));
    case JsonStreamReader::Kind::Null:
        reader.readNull();
        // Null is the only non-number, non-string kind that counts as an amount, and it counts as
        // 0.
        return qint64(0);
    default:
        reader.skipValue();
        return std::nullopt;
    }
}

qint64 readCents(JsonStreamReader &reader)
{
    switch (reader.peek()) {
    case JsonStreamReader::Kind::Number:
        // A number text that cannot be read gives 0 rather than none.
        return centsOfNumber(reader.readNumber()).value_or(0);
    case JsonStreamReader::Kind::String:
        // Strings go through parseLeadingNumber(), so "12,50" gives 1200 and a text with no
        // leading number gives 0.
        return toCents(QStringView(reader.readString()));
    default:
        // Null, booleans, arrays and objects are skipped whole and give 0.
        reader.skipValue();
        return 0;
    }
}

} // namespace veltora::domain
