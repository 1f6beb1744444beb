/*
 * Implements the named rounding rules on doubles and on whole hundredths. Any result that must fit
 * a qint64 goes through saturate, which maps non-finite values to 0 and clamps to
 * ±kMaxExactInteger. halfUpWhole does the halves-towards-+∞ step shared by the whole-number and
 * fixed-place variants. roundHalfAwayFromZeroTo works on the decimal text of the number instead of
 * its binary value, and the cents helpers use integer arithmetic only.
 */
#include "domain/money/rounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace veltora::domain {

namespace {

constexpr double kMaxExact = double(kMaxExactInteger);
constexpr double kTwoTo52 = 4503599627370496.0; // from here on every double is a whole number

qint64 saturate(double whole)
{
    if (!std::isfinite(whole))
        return 0;
    if (whole > kMaxExact)
        return kMaxExactInteger;
    if (whole < -kMaxExact)
        return -kMaxExactInteger;
    return qint64(whole);
}

// Takes the floor and rounds up when the fraction is at least 0.5, so −2.5 → floor −3, fraction
// 0.5 → −2. At or above 2^52 every double is already whole, so x is returned unchanged.
double halfUpWhole(double x)
{
    if (std::fabs(x) >= kTwoTo52)
        return x;
    double r = std::floor(x);
    if (x - r >= 0.5) // exact: x − floor(x) loses nothing below 2^52
        r += 1.0;
    return r;
}

// Integer division rounded towards −∞, since C++ division truncates towards zero: floorDiv(−199,
// 100) gives q = −1, the remainder is nonzero and the signs differ, so the result is −2.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

qint64 roundHalfUp(double x)
{
    return std::isfinite(x) ? saturate(halfUpWhole(x)) : 0;
}

qint64 roundHalfAwayFromZero(double x)
{
    if (!std::isfinite(x))
        return 0;
    // Rounding the magnitude half up and then restoring the sign gives halves away from zero: −2.5
    // → 3 → −3.
    const double magnitude = halfUpWhole(std::fabs(x));
    return saturate(x < 0 ? -magnitude : magnitude);
}

qint64 roundDown(double x)
{
    return std::isfinite(x) ? saturate(std::floor(x)) : 0;
}

qint64 roundUp(double x)
{
    return std::isfinite(x) ? saturate(std::ceil(x)) : 0;
}

double roundHalfUpTo(double x, int decimals)
{
    if (!std::isfinite(x))
        return 0.0;
    const double scale = std::pow(10.0, decimals);
    const double scaled = x * scale;
    // When the scaled value reaches 2^52, x has no fractional digits at that precision, so x is
    // returned as is.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kTwoTo52)
        return x;
    return halfUpWhole(scaled) / scale;
}

double roundHalfAwayFromZeroTo(double x, int decimals)
{
    if (!std::isfinite(x))
        return 0.0;
    if (decimals < 0)
        decimals = 0;
    // Shortest text that reads back as x, in plain notation (at most ~330 characters).
    char buf[400];
    // to_chars without a precision writes the shortest text that reads back as the value, so 1.005
    // appears as "1.005" rather than its binary expansion. The sign is dropped here and restored
    // at the end.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    std::string text(buf, res.ptr);
    const auto point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= size_t(decimals))
        return x;
    // Only the digit right after the kept places decides. A digit of 5 or more rounds the
    // magnitude up, which is away from zero once the sign is restored.
    const bool up = text[point + 1 + decimals] >= '5';
    text.resize(point + 1 + decimals);
    if (decimals == 0)
        text.pop_back(); // drop the point
    // The carry moves left through 9s and skips the point: "9.99" at one place is cut to "9.9",
    // rounded up to "0.0", and the carry runs past the first digit, so a leading 1 gives "10.0".
    if (up) {
        int i = int(text.size()) - 1;
        for (; i >= 0; --i) {
            if (text[i] == '.')
                continue;
            if (text[i] == '9') {
                text[i] = '0';
            } else {
                ++text[i];
                break;
            }
        }
        if (i < 0)
            text.insert(text.begin(), '1');
    }
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return x < 0 ? -value : value;
}

qint64 roundUpToMultiple(double x, qint64 step)
{
    if (step <= 0 || !std::isfinite(x))
        return 0;
    // x is divided by step, rounded up and scaled back: roundUpToMultiple(1200.5, 1000) gives
    // ceil(1.2005) = 2, so 2000.
    return saturate(std::ceil(x / double(step)) * double(step));
}

qint64 centsToUnitsHalfUp(qint64 cents)
{
    // Adding 50 and then flooring rounds halves up: −250 + 50 = −200 → −2, and 249 + 50 = 299 → 2.
    return floorDiv(cents + 50, 100);
}

qint64 centsToUnitsHalfAwayFromZero(qint64 cents)
{
    // Working on the magnitude with truncating division rounds the half away from zero: −250 gives
    // (250 + 50) / 100 = 3, so −3.
    const qint64 units = (std::abs(cents) + 50) / 100;
    return cents < 0 ? -units : units;
}

} // namespace veltora::domain
