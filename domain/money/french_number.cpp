/*
 * Writes doubles and integers as French number texts and reads numbers back from text.
 * frenchNumber() and frenchFixed() both go through frenchDecimal(), which rounds the value, takes
 * the shortest fixed-notation digits of the result, trims or pads the fraction, groups the whole
 * part with the separator of the chosen Medium and joins the parts with a comma. On the reading
 * side, parseLeadingNumber() scans a lenient numeric prefix and parseUserNumber() accepts only a
 * whole typed number; both build a plain ASCII text and hand it to readAscii().
 */
#include "domain/money/french_number.h"

#include "domain/money/rounding.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace veltora::domain {

namespace {

// Puts the separator before each group of three digits counted from the right: "1234567" gives "1
// 234 567", and three digits or fewer get none. The input must be bare ASCII digits with no sign.
QString groupDigitString(const std::string &digits, QChar separator)
{
    QString out;
    out.reserve(int(digits.size() + digits.size() / 3));
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QLatin1Char(digits[i]);
    }
    return out;
}

// Shortest plain-notation text of |x| that reads back as x, split at the point.
void shortestDigits(double x, std::string &whole, std::string &fraction)
{
    // With the fixed format and no precision, to_chars writes the shortest digits that read back
    // as the same double; 400 characters hold both the roughly 309 whole digits of the largest
    // double and the long fraction of the smallest subnormal.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    const std::string text(buf, res.ptr);
    const auto point = text.find('.');
    whole = text.substr(0, point);
    // An integral value has no point, which gives an empty fraction.
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
}

QString frenchDecimal(double value, int decimals, bool keepZeros, Medium medium)
{
    if (!std::isfinite(value))
        return QString();
    decimals = qBound(0, decimals, 15);
    const double rounded = roundHalfAwayFromZeroTo(value, decimals);
    std::string whole, fraction;
    shortestDigits(rounded, whole, fraction);
    // The cut keeps the fraction within `decimals` places even when the shortest digits of the
    // rounded double run past them.
    if (fraction.size() > size_t(decimals))
        fraction.resize(decimals);
    // frenchFixed(3, 2) pads the empty fraction to "00" and gives "3,00"; frenchNumber(2.50)
    // strips "50" down to "5" and gives "2,5".
    if (keepZeros)
        fraction.append(decimals - fraction.size(), '0');
    else
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    QString out = groupDigitString(whole, groupSeparator(medium));
    if (!fraction.empty())
        out += QLatin1Char(',') + QString::fromLatin1(fraction.data(), int(fraction.size()));
    // The test is on the rounded double, not on the text: -0.0004 at three places rounds to a
    // zero, which is not below 0, so no minus is written.
    if (rounded < 0) // never "-0"
        out.prepend(QLatin1Char('-'));
    return out;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isJsWhiteSpace(QChar c)
{
    // QChar::isSpace already covers tabs, line breaks and the Unicode spaces; U+FEFF is added
    // because ECMAScript also counts it as white space.
    return c.isSpace() || c == QChar(0xFEFF);
}

std::optional<double> readAscii(const std::string &number, bool negativeExponent)
{
    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    // Out of range means too large or too small for a double; the exponent's sign decides between
    // 0 and +∞, and the caller applies the number's own sign.
    if (res.ec == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : HUGE_VAL;
    else if (res.ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

QChar groupSeparator(Medium medium)
{
    return medium == Medium::Screen ? kScreenGroupSeparator : kDocumentGroupSeparator;
}

QString groupDigits(qint64 value, Medium medium)
{
    // The negation is done in unsigned arithmetic, so the lowest qint64 value still gives its full
    // magnitude.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString out = groupDigitString(std::to_string(magnitude), groupSeparator(medium));
    if (value < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString frenchNumber(double value, int maxDecimals, Medium medium)
{
    return frenchDecimal(value, maxDecimals, false, medium);
}

QString frenchFixed(double value, int decimals, Medium medium)
{
    return frenchDecimal(value, decimals, true, medium);
}

std::optional<double> parseLeadingNumber(QStringView text)
{
    // For "  -3.5e2kg": the spaces are skipped, the sign is taken, "3.5" and then "e2" are
    // collected, and the result is -350. For "12,50" the scan stops at the comma and gives 12.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isJsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Only the exact word "Infinity" is accepted after the optional sign; other words give none,
    // since no digit follows.
    if (text.mid(i).startsWith(u"Infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;

    std::string number;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        number += char(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            number += char(text[i++].unicode());
            ++digits;
        }
    }
    // A lone point or a lone sign gives none, while ".5" passes with one digit and reads as 0.5.
    if (digits == 0)
        return std::nullopt;
    // An exponent without digits is left out of the text, so "1e" reads as 1.
    bool negativeExponent = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            negativeExponent = text[j] == u'-';
            exponent += char(text[j++].unicode());
        }
        const qsizetype firstDigit = j;
        while (j < n && isAsciiDigit(text[j]))
            exponent += char(text[j++].unicode());
        if (j > firstDigit) // "1e" and "1e+" stop before the e
            number += exponent;
    }
    const auto value = readAscii(number, negativeExponent);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

std::optional<double> parseUserNumber(QStringView text)
{
    std::string number;
    bool seenSign = false, seenPoint = false, seenDigit = false;
    // Spaces are skipped anywhere, even between digits. The first comma or point becomes the
    // decimal point and a second one fails. A sign is only taken while nothing has been kept yet,
    // so "5-" and "+-5" fail; the Unicode minus sign U+2212 counts as a minus.
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (isAsciiDigit(c)) {
            number += char(c.unicode());
            seenDigit = true;
        } else if ((c == u',' || c == u'.') && !seenPoint) {
            number += '.';
            seenPoint = true;
        } else if ((c == u'-' || c == u'+' || c == QChar(0x2212)) && number.empty() && !seenSign) {
            seenSign = true;
            if (c != u'+')
                number += '-';
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    return readAscii(number, false);
}

} // namespace veltora::domain
