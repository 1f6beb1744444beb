/*
 * Computes the Cameroonian payslip in integer hundredths. computePayslip applies the contribution
 * rates to the gross capped at the CNPS ceiling, derives the yearly net, allowance, tax base and
 * progressive IRPP, and brings the IRPP back to a whole monthly amount. applyItems then moves the
 * totals for bonuses and deductions. computeRunPayslip chains working-day proration, the payslip
 * and the CAC, and the text helpers format rates and amounts for display.
 */
#include "domain/payroll/payroll_rules.h"

#include "domain/money/french_number.h"
#include "domain/money/rounding.h"
#include "domain/tax/cameroon_tax.h"

#include <QDate>
#include <cmath>

namespace veltora::domain::payroll {

qint64 applyRate(qint64 cents, qint64 rate)
{
    // The rate is in thousandths of a percent, so dividing by 100 000 yields hundredths, and
    // adding 50 000 rounds halves up. For 100 000 cents at 4 200: (420 000 000 + 50 000) / 100 000
    // = 4 200.
    return (cents * rate + 50'000) / 100'000;
}

qint64 roundToUnit(qint64 cents)
{
    return centsToUnitsHalfUp(cents) * 100;
}

qint64 divideToUnit(qint64 cents, qint64 n)
{
    // units = cents / (100 n), halves up: floor((2 cents + 100 n) / (200 n))
    return (2 * cents + 100 * n) / (200 * n) * 100;
}

qint64 yearlyIrpp(qint64 baseCents)
{
    if (baseCents <= 0)
        return 0;
    // Σ portion × rate in hundredths × basis points, divided once at the end.
    qint64 total = 0;
    qint64 lower = 0;
    for (const tax::IrppBand &band : tax::irppBareme()) {
        // band.taux × 10 000 becomes basis points and band.max × 100 becomes the band's upper
        // bound in hundredths. Both are rounded half up.
        const qint64 bp = roundHalfUp(band.taux * 10'000);
        const bool open = !std::isfinite(band.max);
        const qint64 upper = open ? baseCents : roundHalfUp(band.max * 100);
        // Each band taxes only the part of the base between the previous bound and its own, capped
        // at the base. A band with a non-finite max is open and ends the loop.
        const qint64 portion = qMin(baseCents, upper) - lower;
        if (portion > 0)
            total += portion * bp;
        if (open || baseCents <= upper)
            break;
        lower = upper;
    }
    // total is hundredths × basis points. Dividing by 10 000 after adding 5 000 brings it back to
    // hundredths, halves up.
    return (total + 5'000) / 10'000;
}

Payslip computePayslip(qint64 grossCents)
{
    Payslip p;
    const qint64 s = qMax<qint64>(0, grossCents);
    p.grossCents = s;
    p.cappedBaseCents = qMin(s, kCnpsCeilingCents);
    p.pensionEmployeeCents = applyRate(p.cappedBaseCents, kPensionEmployeeRate);
    p.pensionEmployerCents = applyRate(p.cappedBaseCents, kPensionEmployerRate);
    p.occupationalRiskCents = applyRate(p.cappedBaseCents, kOccupationalRiskRate);
    p.familyAllowanceCents = applyRate(p.cappedBaseCents, kFamilyAllowanceRate);

    // The yearly net is twelve months of gross less the employee pension. The allowance is 30 % of
    // that net clamped between the floor and the ceiling, and only the excess is taxed.
    p.yearlyNetCents = 12 * s - 12 * p.pensionEmployeeCents;
    p.yearlyAllowanceCents =
        qBound(kAllowanceFloorCents, applyRate(qMax<qint64>(0, p.yearlyNetCents), kAllowanceRate), kAllowanceCeilingCents);
    p.yearlyTaxBaseCents = qMax<qint64>(0, p.yearlyNetCents - p.yearlyAllowanceCents);
    p.yearlyIrppCents = yearlyIrpp(p.yearlyTaxBaseCents);
    p.irppCents = divideToUnit(p.yearlyIrppCents, 12);
    // The shown rate is irpp / gross in thousandths of a percent, rounded half up by adding s
    // before dividing by 2s. An IRPP of 10 000 on a gross of 100 000 gives (2 000 000 000 + 100
    // 000) / 200 000 = 10 000, which is 10 %.
    p.irppRate = s == 0 ? 0 : (p.irppCents * 100'000 * 2 + s) / (2 * s);
    p.monthlyAllowanceCents = divideToUnit(p.yearlyAllowanceCents, 12);

    p.lines = {
        {QStringLiteral("CNPS — Vieillesse / Invalidité / Décès"), p.cappedBaseCents, kPensionEmployeeRate,
         p.pensionEmployeeCents, kPensionEmployerRate, p.pensionEmployerCents},
        {QStringLiteral("AT/MP — Accidents du travail"), p.cappedBaseCents, 0, 0, kOccupationalRiskRate,
         p.occupationalRiskCents},
        {QStringLiteral("CNPS — Allocations familiales"), p.cappedBaseCents, 0, 0, kFamilyAllowanceRate,
         p.familyAllowanceCents},
        {QStringLiteral("IRPP — Impôt sur le revenu"), s, p.irppRate, p.irppCents, 0, 0},
    };
    p.totalSalariale = p.pensionEmployeeCents + p.irppCents;
    p.totalPatronale = p.pensionEmployerCents + p.occupationalRiskCents + p.familyAllowanceCents;
    p.netBeforeTax = s - p.pensionEmployeeCents;
    p.csgDeductible = -p.monthlyAllowanceCents;
    // The monthly taxable figure deducts the monthly allowance and is floored at 0 for small
    // grosses.
    p.netImposable = qMax<qint64>(0, s - p.pensionEmployeeCents - p.monthlyAllowanceCents);
    p.netToPay = s - p.pensionEmployeeCents - p.irppCents;
    p.totalCost = s + p.totalPatronale;
    return p;
}

void applyItems(Payslip &p, const QList<VariableItem> &items)
{
    for (const VariableItem &item : items) {
        const qint64 amount = qMax<qint64>(0, item.montantCents);
        // A Prime adds to pay and any other type subtracts. The line stores −signedPay, so a bonus
        // shows as a negative deduction by PayslipLine's sign rule. Negative amounts count as 0.
        const qint64 signedPay = item.type == ItemType::Prime ? amount : -amount;
        p.lines.append({item.label, 0, 0, -signedPay, 0, 0});
        p.totalSalariale -= signedPay;
        p.netToPay += signedPay;
        p.totalCost += signedPay;
    }
}

qint64 cacCents(qint64 irppCents)
{
    return roundToUnit(applyRate(irppCents, kCacRate));
}

int workingDays(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    int n = 0;
    // Walks day by day until the month changes, counting dayOfWeek 1 to 5 (Monday to Friday). An
    // invalid year or month gives 0.
    for (QDate d = first; d.month() == month; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            ++n;
    return n;
}

qint64 proratedGross(qint64 grossCents, int days, int absent)
{
    // Zero working days or no absence leaves the gross untouched, which also avoids dividing by
    // zero.
    if (days <= 0 || absent <= 0)
        return grossCents;
    const qint64 worked = qMax(0, days - absent);
    // Gross × worked / days, rounded half up: 100 000 cents with 22 days and 2 absent gives (4 000
    // 000 + 22) / 44 = 90 909.
    return (2 * grossCents * worked + days) / (2 * days);
}

RunFigures computeRunPayslip(qint64 monthlyGrossCents, int year, int month, int daysAbsentUnpaid)
{
    const Payslip p = computePayslip(proratedGross(monthlyGrossCents, workingDays(year, month), daysAbsentUnpaid));
    RunFigures f;
    f.grossCents = p.grossCents;
    f.cnpsSalCents = p.pensionEmployeeCents;
    f.cnpsEmpCents = p.totalPatronale;
    f.irppCents = p.irppCents;
    f.cacCents = cacCents(p.irppCents);
    // The run's net also removes the CAC, which the payslip's netToPay does not.
    f.netCents = p.grossCents - f.cnpsSalCents - f.irppCents - f.cacCents;
    return f;
}

QString rateText(qint64 rate)
{
    if (rate == 0)
        return QStringLiteral("—");
    // rate / 1000 is the whole percent and rate % 1000 gives three zero-padded decimals. Trailing
    // zeros and a bare point are then cut: 4 200 → "4.200" → "4.2", and 16 228 → "16.228".
    QString text = QString::number(rate / 1000) + u'.' + QStringLiteral("%1").arg(rate % 1000, 3, 10, QChar(u'0'));
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + QStringLiteral(" %");
}

QString fcfa(qint64 cents)
{
    return groupDigits(centsToUnitsHalfAwayFromZero(cents)) + QStringLiteral(" FCFA");
}

QString lineAmount(qint64 cents)
{
    return centsToUnitsHalfAwayFromZero(cents) == 0 ? QStringLiteral("—") : fcfa(cents);
}

QString employeeAmount(qint64 cents)
{
    const qint64 units = centsToUnitsHalfAwayFromZero(cents);
    if (units == 0)
        return QStringLiteral("—");
    // The sign is reversed because a positive amount is deducted from pay, so it is shown with the
    // minus sign U+2212.
    return (units > 0 ? QStringLiteral("−") : QStringLiteral("+")) + groupDigits(qAbs(units));
}

} // namespace veltora::domain::payroll
