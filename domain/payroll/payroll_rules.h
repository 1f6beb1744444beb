#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Cameroonian payroll: one rule set for the monthly run (service) and the indicative payslip
// (client). Money in hundredths of F CFA; rates in thousandths of a percent (4.2 % = 4200).
namespace veltora::domain::payroll {

inline constexpr qint64 kCnpsCeilingCents = 75'000'000;      // 750 000 a month
inline constexpr qint64 kPensionEmployeeRate = 4'200;         // 4.2 %
inline constexpr qint64 kPensionEmployerRate = 7'000;         // 7 %
inline constexpr qint64 kOccupationalRiskRate = 1'750;        // 1.75 %
inline constexpr qint64 kFamilyAllowanceRate = 7'000;         // 7 %
inline constexpr qint64 kAllowanceRate = 30'000;              // 30 % of the yearly net
inline constexpr qint64 kAllowanceFloorCents = 50'000'000;    // 500 000 a year
inline constexpr qint64 kAllowanceCeilingCents = 350'000'000; // 3 500 000 a year
inline constexpr qint64 kCacRate = 10'000;                    // 10 % of the IRPP

struct PayslipLine
{
    QString label;
    qint64 baseCents = 0;  // 0: no base shown
    qint64 salRate = 0;    // thousandths of a percent; 0: none
    qint64 salCents = 0;   // > 0 deducted from pay, < 0 added to pay
    qint64 empRate = 0;
    qint64 empCents = 0;
};

enum class ItemType { Prime, Retenue };
struct VariableItem
{
    QString id;
    QString label;
    ItemType type = ItemType::Prime;
    qint64 montantCents = 0; // > 0
};

struct Payslip
{
    qint64 grossCents = 0;
    qint64 cappedBaseCents = 0;
    qint64 pensionEmployeeCents = 0, pensionEmployerCents = 0, occupationalRiskCents = 0, familyAllowanceCents = 0;
    qint64 yearlyNetCents = 0, yearlyAllowanceCents = 0, yearlyTaxBaseCents = 0, yearlyIrppCents = 0;
    qint64 irppCents = 0;            // monthly, whole F CFA
    qint64 irppRate = 0;             // shown rate, thousandths of a percent
    qint64 monthlyAllowanceCents = 0; // whole F CFA
    QList<PayslipLine> lines;
    qint64 totalSalariale = 0, totalPatronale = 0, netBeforeTax = 0, csgDeductible = 0, netImposable = 0,
           netToPay = 0, totalCost = 0;
};

// x × rate / 100 000, halves towards +∞ at the hundredth (x ≥ 0).
qint64 applyRate(qint64 cents, qint64 rate);
// Whole F CFA, halves towards +∞.
qint64 roundToUnit(qint64 cents);
// Hundredths divided by n and rounded to whole F CFA, halves towards +∞ (cents ≥ 0).
qint64 divideToUnit(qint64 cents, qint64 n);

// Yearly IRPP on a yearly base (the progressive scale of the tax rules).
qint64 yearlyIrpp(qint64 baseCents);

// The payslip of a monthly gross, without variable items. A negative gross counts as 0.
// The monthly IRPP base never goes below 0 (a small gross does not get a negative base).
Payslip computePayslip(qint64 grossCents);
// Adds the items' lines and moves the totals: bonuses raise the net and the cost, deductions
// lower them; the IRPP and the contributions stay.
void applyItems(Payslip &payslip, const QList<VariableItem> &items);

// CAC: 10 % of the monthly IRPP, to the unit.
qint64 cacCents(qint64 irppCents);

// Monday to Friday of the month.
int workingDays(int year, int month);
// Gross less the unpaid absence days, pro rata of the month's working days (to the hundredth).
qint64 proratedGross(qint64 grossCents, int workingDaysOfMonth, int daysAbsentUnpaid);

// One payslip of the monthly run.
struct RunFigures
{
    qint64 grossCents = 0, cnpsSalCents = 0, cnpsEmpCents = 0, irppCents = 0, cacCents = 0, netCents = 0;
};
RunFigures computeRunPayslip(qint64 monthlyGrossCents, int year, int month, int daysAbsentUnpaid);

// "16.228 %", "4.2 %", "1.75 %"; 0 → "—".
QString rateText(qint64 rate);
// Whole F CFA with French grouping and " FCFA" ("1 000 000 FCFA").
QString fcfa(qint64 cents);
// A payslip amount: 0 → "—", else the amount.
QString lineAmount(qint64 cents);
// An employee amount: "−31 500" deducted, "+50 000" added, "—" for 0 (without the currency).
QString employeeAmount(qint64 cents);

} // namespace veltora::domain::payroll
