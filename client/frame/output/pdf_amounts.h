#pragma once

#include <QString>
#include <QtGlobal>

namespace veltora::output {

// How an amount reads on a document.
struct AmountStyle
{
    // Digit: a bare "0"; Amount: zero written like any other amount ("0 F CFA").
    enum class Zero { Digit, Dash, Blank, Amount };

    Zero zero = Zero::Digit;
    bool negativeInParentheses = false;
    bool unit = true;
    bool wholeUnits = true; // rounded to the unit, halves away from zero; else decimals when any

    // Tax forms: "0", "-1 250 F CFA", "1 250 F CFA".
    static AmountStyle taxForm() { return {Zero::Digit, false, true, true}; }
    // Financial statements: "—", "(1 250)", "1 250".
    static AmountStyle statement() { return {Zero::Dash, true, false, true}; }
    // Other documents and QR texts: the shared document amount, zero included ("0 F CFA").
    static AmountStyle document() { return {Zero::Amount, false, true, false}; }
    // Grouping only (scale tables of tax forms): "0", "-1 250", "1 250".
    static AmountStyle plain() { return {Zero::Digit, false, false, true}; }
};

// The amount conventions of documents, on top of the shared money rules (French grouping with
// the WinAnsi-safe separator, rounding to the unit).
class PdfAmounts
{
public:
    static constexpr const char *kUnit = " F CFA";

    static QString format(qint64 cents, const AmountStyle &style);

    static QString taxForm(qint64 cents) { return format(cents, AmountStyle::taxForm()); }
    static QString statement(qint64 cents) { return format(cents, AmountStyle::statement()); }
    static QString document(qint64 cents) { return format(cents, AmountStyle::document()); }
};

} // namespace veltora::output
