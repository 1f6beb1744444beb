/*
 * Sorts the month's sales pieces into the four collected rows of the VAT return. The three account
 * tests pick lines by prefix: 445 deductible, 443 collected VAT, 70 revenue. collectedRows totals
 * each piece's revenue and VAT, decides how much of that revenue the VAT covers using lineVat and
 * kVatRateBasisPoints, then spreads the taxed share and the VAT over the piece's revenue lines.
 * isServices and isExport then choose the row that each line's share goes to.
 */
#include "domain/tax/vat_books.h"

#include "domain/tax/cameroon_tax.h"
#include "domain/tax/vat_return.h"

#include <cstdlib>

namespace veltora::domain::tax {

bool isDeductibleVatAccount(const QString &account)
{
    return account.startsWith(QLatin1String("445"));
}

bool isCollectedVatAccount(const QString &account)
{
    return account.startsWith(QLatin1String("443"));
}

bool isRevenueAccount(const QString &account)
{
    return account.startsWith(QLatin1String("70"));
}

namespace {
bool isServices(const QString &account)
{
    return account.startsWith(QLatin1String("705")) || account.startsWith(QLatin1String("706"));
}
bool isExport(const QString &account)
{
    // The fourth character decides export: for "7024…" it is '4', so the line's untaxed part goes
    // to the zero-rated row. Accounts shorter than four characters never count as exports.
    return account.size() >= 4 && (account[3] == u'2' || account[3] == u'4');
}
// a × b ÷ c rounded half away from zero, in 128 bits so large pieces never overflow.
qint64 scaled(qint64 a, qint64 b, qint64 c)
{
    // A zero divisor gives 0 instead of a division fault.
    if (c == 0)
        return 0;
    const __int128 p = __int128(a) * b;
    const __int128 m = p < 0 ? -p : p;
    const __int128 cm = c < 0 ? -__int128(c) : __int128(c);
    // Adding half the divisor before dividing the magnitudes rounds halves up: 7 × 1 ÷ 2 gives (14
    // + 2) / 4 = 4, so 3.5 becomes 4.
    const __int128 r = (m * 2 + cm) / (cm * 2);
    // The result is negative when exactly one of the product and the divisor is negative.
    return qint64(((p < 0) != (c < 0)) ? -r : r);
}
} // namespace

QList<VatBookRow> collectedRows(const QList<VatBookPiece> &pieces)
{
    VatBookRow goods{QString::fromUtf8(kGoodsRow)}, services{QString::fromUtf8(kServicesRow)},
        zero{QString::fromUtf8(kZeroRatedRow)}, exempt{QString::fromUtf8(kExemptRow)};
    for (const VatBookPiece &piece : pieces) {
        qint64 revenue = 0, vat = 0;
        int revenueLines = 0;
        for (const VatBookLine &l : piece) {
            if (isRevenueAccount(l.account)) {
                revenue += l.credit - l.debit;
                ++revenueLines;
            } else if (isCollectedVatAccount(l.account)) {
                vat += l.credit - l.debit;
            }
        }
        // A piece with no revenue line adds nothing to any row, even if it carries 443 VAT.
        if (revenueLines == 0)
            continue;
        qint64 taxed = 0;
        // With no VAT or no revenue, taxed stays 0 and the whole revenue goes to the zero-rated or
        // exempt row.
        if (vat != 0 && revenue != 0) {
            const qint64 expected = lineVat(revenue, kVatRateBasisPoints);
            // Rounding tolerance of 100 per revenue line plus 100: with two revenue lines, a gap
            // of up to 300 still counts as fully taxed.
            const qint64 slack = 100 * qint64(revenueLines + 1);
            if (std::abs(vat - expected) <= slack)
                taxed = revenue;
            else {
                // Otherwise the base is worked back from the VAT as VAT × 10 000 ÷ rate, capped in
                // size at the revenue.
                taxed = scaled(vat, 10'000, kVatRateBasisPoints);
                if (std::abs(taxed) > std::abs(revenue))
                    taxed = revenue;
            }
        }
        // Spread the taxed share (and the piece's VAT) over the revenue lines by their weight.
        qint64 taxedLeft = taxed, vatLeft = vat;
        int seen = 0;
        for (const VatBookLine &l : piece) {
            if (!isRevenueAccount(l.account))
                continue;
            ++seen;
            const qint64 amount = l.credit - l.debit;
            const bool last = seen == revenueLines;
            // The last revenue line takes what is left, so the line shares add up exactly to taxed
            // and vat. For example, 100 over three equal lines gives 33, 33, then 34.
            const qint64 lineTaxed = last ? taxedLeft : (revenue == 0 ? 0 : scaled(amount, taxed, revenue));
            const qint64 lineVatShare = last ? vatLeft : (revenue == 0 ? 0 : scaled(amount, vat, revenue));
            taxedLeft -= lineTaxed;
            vatLeft -= lineVatShare;
            VatBookRow &taxedRow = isServices(l.account) ? services : goods;
            taxedRow.base += lineTaxed;
            taxedRow.vat += lineVatShare;
            // Whatever part of the line is not taxed goes to the zero-rated or exempt row, chosen
            // by the line's account.
            const qint64 untaxed = amount - lineTaxed;
            (isExport(l.account) ? zero : exempt).base += untaxed;
        }
    }
    // All four rows are returned in this order, even those left at zero.
    return {goods, services, zero, exempt};
}

} // namespace veltora::domain::tax
