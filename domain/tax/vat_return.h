#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>

// The monthly VAT return: its lines, its liquidation and its pre-fill from the month's figures.
// Amounts are whole F CFA.
namespace veltora::domain::tax {

inline constexpr int kCollectedLines = 6;  // lines 1 to 6
inline constexpr int kDeductibleLines = 4; // lines 7 to 10

// Collected line i (0-based: line i + 1).
QString collectedLabel(int i);
// Rate in hundredths of a percent (1925 = 19.25 %); 0 for the zero-rated line 5 and the exempt line 6.
qint64 collectedRateBasisPoints(int i);
bool collectedExempt(int i); // line 6
// Deductible line i (0-based: line i + 7).
QString deductibleLabel(int i);

inline constexpr const char *kPaymentVirement = "virement";
inline constexpr const char *kPaymentCheque = "cheque";
inline constexpr const char *kPaymentEspeces = "especes";

// What the user types on the form.
struct VatForm
{
    std::array<qint64, kCollectedLines> bases{};
    std::array<qint64, kDeductibleLines> deductible{};
    qint64 penalties = 0;
    QString paymentMode = QString::fromLatin1(kPaymentVirement);

    bool operator==(const VatForm &) const = default;
};

struct VatLiquidation
{
    std::array<qint64, kCollectedLines> lineVat{};
    qint64 totalCollected = 0;  // (A)
    qint64 totalDeductible = 0; // (B)
    qint64 net = 0;             // line 11, A − B (may be negative)
    qint64 penalties = 0;       // line 12
    qint64 toPay = 0;           // max(0, A − B) + penalties
    qint64 credit = 0;          // line 13, B − A when A < B
    qint64 totalBase = 0;       // the six bases
};

// base × rate ÷ 100 rounded to the unit (halves away from zero), exactly.
qint64 lineVat(qint64 base, qint64 rateBasisPoints);
VatLiquidation liquidate(const VatForm &form);

// The month's figures from the books, as the service sends them.
struct VatCollectedRow
{
    QString label;
    qint64 baseHT = 0;
};
struct VatMonthFigures
{
    QList<VatCollectedRow> collectee;
    qint64 totalDeductible = 0; // carried credit included
    qint64 creditReporte = 0;
};

// Bases back to 0, then "prest…" rows to line 2 and "vente…" rows to line 1 (a later row wins);
// line 7 = deductible without the carried credit, line 10 = the carried credit; penalties kept.
void prefill(VatForm &form, const VatMonthFigures &figures);

// A return's month.
struct VatPeriod
{
    int year = 0;
    int month = 0; // 1–12
    bool operator==(const VatPeriod &) const = default;
};
// The month before `today`'s (December of the previous year in January).
VatPeriod defaultVatPeriod(const QDate &today);
VatPeriod shiftPeriod(VatPeriod p, int months);
// "Mars 2026".
QString periodLabel(VatPeriod p);
// The 15th of the following month: after it, an undeclared return is late.
QDate vatDueDate(VatPeriod p);

// Status keys and the chip's text ("" when the status is empty: no chip).
QString vatStatusChip(const QString &status);
// The history's status texts.
QString vatHistoryStatus(const QString &status);
// "Jan" … "Déc".
QString shortMonth(int month);

} // namespace veltora::domain::tax
