#include "client/frame/output/pdf_amounts.h"

namespace veltora::output {

PdfAmounts::PdfAmounts(Formatter formatter)
    : m_formatter(std::move(formatter))
{
}

QString PdfAmounts::format(qint64 hundredths, const AmountStyle &style) const
{
    QString digits = m_formatter ? m_formatter(hundredths) : QString();
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'\u2212')) {
        negative = true;
        digits.remove(0, 1);
    }
    // What counts as zero is what the reader sees: an amount that rounds to 0 is written as zero.
    bool zero = true;
    for (const QChar c : std::as_const(digits)) {
        if (c.isDigit() && c != u'0') {
            zero = false;
            break;
        }
    }
    if (zero) {
        negative = false;
        switch (style.zero) {
        case AmountStyle::Zero::Dash: return QStringLiteral("—");
        case AmountStyle::Zero::Blank: return QString();
        case AmountStyle::Zero::Digit: return QStringLiteral("0");
        case AmountStyle::Zero::Amount: break;
        }
    }
    const QString unit = style.unit ? QString::fromLatin1(kUnit) : QString();
    if (negative && style.negativeInParentheses)
        return u'(' + digits + unit + u')';
    return (negative ? QStringLiteral("-") : QString()) + digits + unit;
}

} // namespace veltora::output
