#pragma once

#include <QtGlobal>

// Every rounding rule the product states, once, by name. Use these instead of qRound,
// std::round, printf or QString::number, whose tie rules differ from ours.
namespace veltora::domain {

// Nearest whole number, halves towards +∞: 2.5 → 3, −2.5 → −2, 0.49999999999999994 → 0.
// The rule of "rounded", "rounded to the unit" and "nearest(x)"; floor(x + 0.5) without that
// formula's slips next to halves. Non-finite values give 0; results saturate at ±2^53 − 1.
qint64 roundHalfUp(double x);

// Nearest whole number, halves away from zero: 2.5 → 3, −2.5 → −3. The rule of amounts shown
// without decimals and of fixed-decimal display.
qint64 roundHalfAwayFromZero(double x);

// Rounded down (floor) and up (ceiling), as in "whole days, rounded down/up".
qint64 roundDown(double x);
qint64 roundUp(double x);

// x rounded to `decimals` places, halves towards +∞, computed as roundHalfUp(x × 10^d) / 10^d
// in binary (1.005 → 1.00 at two places, since 1.005 × 100 is 100.4999…).
double roundHalfUpTo(double x, int decimals);

// x rounded to `decimals` places, halves away from zero, on the shortest decimal text that
// reads back as x (1.005 → 1.01, −3.25 → −3.3): what a reader of the number expects.
double roundHalfAwayFromZeroTo(double x, int decimals);

// The smallest multiple of `step` (> 0) that is ≥ x: "rounded up to the next thousand".
qint64 roundUpToMultiple(double x, qint64 step);

// Whole units from hundredths.
qint64 centsToUnitsHalfUp(qint64 cents);           // 250 → 3, −250 → −2
qint64 centsToUnitsHalfAwayFromZero(qint64 cents); // 250 → 3, −250 → −3

// Largest whole number a double holds exactly; amounts beyond it are clamped.
inline constexpr qint64 kMaxExactInteger = 9007199254740991LL;

} // namespace veltora::domain
