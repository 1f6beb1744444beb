/*
 * Formats an amount in cents for a PDF according to an AmountStyle. It first rounds to whole units
 * if the style asks for that, then picks the zero rendering, then adds the sign or parentheses and
 * the optional unit.
 */
#include "client/frame/output/pdf_amounts.h"

#include "domain/money/money.h"
#include "domain/money/rounding.h"

namespace veltora::output {

QString PdfAmounts::format(qint64 cents, const AmountStyle &style)
{
    using veltora::domain::Medium;
    // Example with wholeUnits: −40 cents rounds to 0 units and takes the zero branch. 125 050
    // cents rounds to 1 251 units and is kept as 125 100 cents, so the formatter still receives
    // cents.
    const qint64 shown = style.wholeUnits ? veltora::domain::centsToUnitsHalfAwayFromZero(cents) * 100 : cents;
    // What counts as zero is what the reader sees: −0,4 shown without decimals is zero.
    if (shown == 0) {
        switch (style.zero) {
        case AmountStyle::Zero::Dash: return QStringLiteral("—");
        case AmountStyle::Zero::Blank: return QString();
        case AmountStyle::Zero::Digit: return QStringLiteral("0");
        case AmountStyle::Zero::Amount: break;
        }
    }
    // Only the magnitude is formatted; the sign is added here, with the unit inside the
    // parentheses, as in "(1 250 F CFA)".
    const qint64 magnitude = shown < 0 ? -shown : shown;
    const QString digits = veltora::domain::frenchAmount(magnitude, domain::Medium::Document);
    const QString unit = style.unit ? QString::fromLatin1(kUnit) : QString();
    if (shown < 0)
        return style.negativeInParentheses ? u'(' + digits + unit + u')' : u'-' + digits + unit;
    return digits + unit;
}

} // namespace veltora::output
