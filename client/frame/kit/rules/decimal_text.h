#pragma once

#include <QString>

#include <functional>

namespace veltora::kit::decimal {

// A fixed-point number as typed in a form: "1 250 000,50" with `decimals` = 2 is 125000050.
enum class State {
    Empty,   // nothing typed
    Partial, // on its way to a number ("-", "12,")
    Valid,
    Invalid,
};

struct Parsed
{
    State state = State::Empty;
    qint64 value = 0; // scaled by 10^decimals; meaningful for Valid and for Partial with digits
    bool hasDigits = false;
};

// Spaces of any kind (typed or left by the grouping) are ignored; the decimal mark is "," or ".",
// since French keypads type either. More fractional digits than `decimals` is Invalid, never rounded.
Parsed parse(const QString &text, int decimals, bool allowNegative = true);

// 10^decimals, decimals in 0..6.
qint64 scaleOf(int decimals);

// Writes a scaled value with digit grouping and exactly `decimals` fractional digits.
// Goes through the formatter hook so that every screen groups digits with one helper.
QString format(qint64 scaled, int decimals);

// The same without grouping, for a field being edited or for exports: "-1250000,50".
QString formatPlain(qint64 scaled, int decimals);

using Formatter = std::function<QString(qint64 scaled, int decimals)>;
// Replaces the grouping formatter (the frame wires the country-aware one here); empty restores the default.
void setFormatter(Formatter formatter);
// The built-in one: French grouping with the narrow no-break space, decimal comma.
QString defaultFormat(qint64 scaled, int decimals);

// Amounts in whole hundredths as the current company shows them. The kit does not know the
// company's currency: the frame installs its money format here; until then amounts show two decimals.
using MoneyFormatter = std::function<QString(qint64 cents)>;
void setMoneyFormatter(MoneyFormatter formatter);
QString formatMoney(qint64 cents);

} // namespace veltora::kit::decimal
