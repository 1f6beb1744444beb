#pragma once

#include <QString>
#include <optional>

// The monthly run's states and what each allows, for the service (which enforces them) and the
// view (which enables its buttons from them).
namespace veltora::domain::payroll {

// "Brouillon", "Comptabilisée"…; an unknown status reads as itself.
QString statusLabel(const QString &status);
// 1 DRAFT, 2 POSTED, 3 PAID, 4 SENT, 0 CANCELLED or unknown.
int statusStep(const QString &status);

// The step a run must be at for each action; none when allowed, else the French refusal.
std::optional<QString> refuseCalculate(const std::optional<QString> &currentStatus);
std::optional<QString> refusePost(const QString &status);
std::optional<QString> refusePay(const QString &status);
std::optional<QString> refuseSend(const QString &status);
std::optional<QString> refuseCancel(const QString &status);

// "📱 Mobile Money", "🏦 Virement", "💵 Espèces", "📄 Chèque", an unlisted method unchanged,
// "⚠ aucun défini" when empty.
QString paymentMethodLabel(const QString &method);

// "Janv" … "Déc".
QString monthButtonLabel(int month);
// "juin 2026".
QString periodInWords(int year, int month);

// The step buttons: 2 post, 3 pay, 4 send. Active when the run's step is the button's minus one.
struct StepButton
{
    bool enabled = false;
    QString text;
    QString hover;
};
StepButton stepButton(int buttonStep, const QString &label, const QString &hint, const QString &status);

} // namespace veltora::domain::payroll
