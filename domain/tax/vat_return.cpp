/*
 * Covers the monthly VAT return's fixed lines and the arithmetic around them. liquidate turns a
 * VatForm's bases and deductions into VatLiquidation totals, applying lineVat with each collected
 * line's rate. prefill fills a form from the figures the books send, matching row labels. Periods
 * are counted as year × 12 + month − 1, so shifting crosses year ends. The rest maps month numbers
 * and status keys to French display text.
 */
#include "domain/tax/vat_return.h"

#include "domain/calendar/french_date.h"
#include "domain/tax/cameroon_tax.h"

#include <algorithm>

namespace veltora::domain::tax {

QString collectedLabel(int i)
{
    static const char *const labels[kCollectedLines] = {"Ventes de marchandises", "Prestations de services", "Importations taxables",
                                                        "Autres opérations imposables", "Opérations au taux zéro (exports)",
                                                        "Opérations exonérées"};
    // An index outside 0–5 gives an empty string.
    return i >= 0 && i < kCollectedLines ? QString::fromUtf8(labels[i]) : QString();
}

qint64 collectedRateBasisPoints(int i)
{
    // Indexes 0–3 carry the standard rate. The zero-rated index 4 and the exempt index 5 carry 0.
    return i >= 0 && i < 4 ? kVatRateBasisPoints : 0;
}

bool collectedExempt(int i)
{
    // Only index 5 is exempt. Index 4 still goes through lineVat, and its rate of 0 gives no VAT.
    return i == 5;
}

QString deductibleLabel(int i)
{
    static const char *const labels[kDeductibleLines] = {"TVA sur achats locaux biens/services", "TVA sur importations (douanes)",
                                                         "TVA retenue à la source subie", "Crédit TVA reporté (mois précédent)"};
    return i >= 0 && i < kDeductibleLines ? QString::fromUtf8(labels[i]) : QString();
}

qint64 lineVat(qint64 base, qint64 rateBasisPoints)
{
    // base × bp / 10 000, halves away from zero, without going through a double.
    const qint64 product = base * rateBasisPoints;
    const qint64 magnitude = (product < 0 ? -product : product);
    // Adding 5 000 before dividing rounds the magnitude half up. Base 3 at 1925 is 5 775, and (5
    // 775 + 5 000) / 10 000 = 1, while base 2 (3 850) gives 0.
    const qint64 rounded = (magnitude + 5'000) / 10'000;
    return product < 0 ? -rounded : rounded;
}

VatLiquidation liquidate(const VatForm &form)
{
    VatLiquidation l;
    for (int i = 0; i < kCollectedLines; ++i) {
        // totalBase counts all six bases, including the zero-rated and exempt ones that add no
        // VAT.
        l.lineVat[i] = collectedExempt(i) ? 0 : lineVat(form.bases[i], collectedRateBasisPoints(i));
        l.totalCollected += l.lineVat[i];
        l.totalBase += form.bases[i];
    }
    for (qint64 d : form.deductible)
        l.totalDeductible += d;
    l.net = l.totalCollected - l.totalDeductible;
    l.penalties = form.penalties;
    // Penalties are due even when the return shows a credit. For example, net −500 with penalties
    // 200 gives toPay 200 and credit 500.
    l.toPay = std::max<qint64>(0, l.net) + form.penalties;
    l.credit = l.net < 0 ? -l.net : 0;
    return l;
}

void prefill(VatForm &form, const VatMonthFigures &figures)
{
    form.bases.fill(0);
    for (const VatCollectedRow &row : figures.collectee) {
        const QString label = row.label.toLower();
        if (label.contains(QLatin1String("prest")))
            form.bases[1] = row.baseHT;
        else if (label.contains(QLatin1String("vente")))
            form.bases[0] = row.baseHT;
    }
    form.deductible[0] = figures.totalDeductible > 0 ? figures.totalDeductible - figures.creditReporte : 0;
    form.deductible[1] = 0;
    form.deductible[2] = 0;
    form.deductible[3] = figures.creditReporte;
}

VatPeriod defaultVatPeriod(const QDate &today)
{
    return shiftPeriod({today.year(), today.month()}, -1);
}

VatPeriod shiftPeriod(VatPeriod p, int months)
{
    // January 2026 shifted by −1 gives index 2026 × 12 + 0 − 1 = 24 311, which yields year 2025
    // and month 11 + 1 = 12.
    const int index = p.year * 12 + (p.month - 1) + months;
    return {index / 12, index % 12 + 1};
}

QString periodLabel(VatPeriod p)
{
    return frenchMonthTitle(p.month) + QLatin1Char(' ') + QString::number(p.year);
}

QDate vatDueDate(VatPeriod p)
{
    const VatPeriod next = shiftPeriod(p, 1);
    // Shifting by one rolls December into January of the following year.
    return QDate(next.year, next.month, 15);
}

QString vatStatusChip(const QString &status)
{
    if (status.isEmpty())
        return {};
    if (status == QLatin1String("PAID"))
        return QStringLiteral("✓ Payée");
    if (status == QLatin1String("DECLARED"))
        return QStringLiteral("Déclarée");
    if (status == QLatin1String("LATE"))
        return QStringLiteral("En retard");
    // Any other non-empty key shows as still to be declared.
    return QStringLiteral("À déclarer");
}

QString vatHistoryStatus(const QString &status)
{
    if (status == QLatin1String("PENDING"))
        return QStringLiteral("En attente");
    if (status == QLatin1String("DECLARED"))
        return QStringLiteral("Déclarée");
    if (status == QLatin1String("PAID"))
        return QStringLiteral("Payée ✓");
    if (status == QLatin1String("LATE"))
        return QStringLiteral("En retard");
    if (status == QLatin1String("EXEMPTED"))
        return QStringLiteral("Exonérée");
    // An unknown key is shown as it stands.
    return status;
}

QString shortMonth(int month)
{
    static const char *const names[12] = {"Jan", "Fév", "Mar", "Avr", "Mai", "Jun", "Jul", "Aoû", "Sep", "Oct", "Nov", "Déc"};
    // Months outside 1–12 give an empty string.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

} // namespace veltora::domain::tax
