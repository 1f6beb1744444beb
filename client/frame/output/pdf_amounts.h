#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace veltora::output {

// How an amount reads on a document.
struct AmountStyle
{
    // Digit: a bare "0"; Amount: zero written like any other amount ("0 F CFA").
    enum class Zero { Digit, Dash, Blank, Amount };

    Zero zero = Zero::Digit;
    bool negativeInParentheses = false;
    bool unit = true;

    // Tax forms: "0", "-1 250 F CFA", "1 250 F CFA".
    static AmountStyle taxForm() { return {Zero::Digit, false, true}; }
    // Financial statements: "—", "(1 250)", "1 250".
    static AmountStyle statement() { return {Zero::Dash, true, false}; }
    // Other documents and QR texts: French grouping and " F CFA" everywhere, zero included.
    static AmountStyle document() { return {Zero::Amount, false, true}; }
    // Grouping only (scale tables of tax forms): "0", "-1 250", "1 250".
    static AmountStyle plain() { return {Zero::Digit, false, false}; }
};

// The amount conventions of documents on top of the shared money formatter, which owns the
// rounding to whole units and the WinAnsi-safe French digit grouping.
class PdfAmounts
{
public:
    // Signed grouped digits of an amount in hundredths, as the money rules write them for PDFs
    // ("-1 250"); no unit.
    using Formatter = std::function<QString(qint64 hundredths)>;

    static constexpr const char *kUnit = " F CFA";

    explicit PdfAmounts(Formatter formatter);

    QString format(qint64 hundredths, const AmountStyle &style) const;

    QString taxForm(qint64 hundredths) const { return format(hundredths, AmountStyle::taxForm()); }
    QString statement(qint64 hundredths) const { return format(hundredths, AmountStyle::statement()); }
    QString document(qint64 hundredths) const { return format(hundredths, AmountStyle::document()); }

private:
    Formatter m_formatter;
};

} // namespace veltora::output
