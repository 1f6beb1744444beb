/*
 * Holds the display and workflow rules for a payroll run's status chain DRAFT → POSTED → PAID →
 * SENT, with CANCELLED outside the chain. statusLabel gives the French labels. Each refuse*
 * function returns a French refusal message, or none when the action may go ahead from the current
 * status. stepButton uses statusStep to mark done steps and enable only the next one, and the
 * remaining helpers turn payment methods and months into labels.
 */
#include "domain/payroll/payroll_run.h"

#include <QStringList>

namespace veltora::domain::payroll {

QString statusLabel(const QString &status)
{
    if (status == u"DRAFT")
        return QStringLiteral("Brouillon");
    if (status == u"POSTED")
        return QStringLiteral("Comptabilisée");
    if (status == u"PAID")
        return QStringLiteral("Payée");
    if (status == u"SENT")
        return QStringLiteral("Envoyée");
    if (status == u"CANCELLED")
        return QStringLiteral("Annulée");
    // Unknown statuses are shown as they stand.
    return status;
}

int statusStep(const QString &status)
{
    static const QStringList chain{QStringLiteral("DRAFT"), QStringLiteral("POSTED"), QStringLiteral("PAID"),
                                   QStringLiteral("SENT")};
    // indexOf returns −1 for a status outside the chain, so CANCELLED and unknown values give step
    // 0. DRAFT gives 1 and SENT gives 4.
    return int(chain.indexOf(status)) + 1;
}

static std::optional<QString> needs(const QString &status, const char *wanted, const QString &action)
{
    // No value means the action is allowed. Otherwise the message names the action and the current
    // status label.
    if (status == QLatin1String(wanted))
        return std::nullopt;
    return QStringLiteral("%1 impossible : la paie est au statut %2.").arg(action, statusLabel(status));
}

std::optional<QString> refuseCalculate(const std::optional<QString> &current)
{
    // Calculation is allowed when there is no run yet, or when the run is a draft or cancelled.
    // Any status further along is refused.
    if (!current || *current == u"DRAFT" || *current == u"CANCELLED")
        return std::nullopt;
    return QStringLiteral("Déjà au statut %1").arg(statusLabel(*current));
}

std::optional<QString> refusePost(const QString &status)
{
    return needs(status, "DRAFT", QStringLiteral("Comptabilisation"));
}

std::optional<QString> refusePay(const QString &status)
{
    return needs(status, "POSTED", QStringLiteral("Paiement"));
}

std::optional<QString> refuseSend(const QString &status)
{
    return needs(status, "PAID", QStringLiteral("Envoi"));
}

std::optional<QString> refuseCancel(const QString &status)
{
    // Cancelling is accepted only from POSTED, so a paid or sent run is refused.
    return needs(status, "POSTED", QStringLiteral("Annulation"));
}

QString paymentMethodLabel(const QString &method)
{
    const QString m = method.trimmed();
    // A blank or whitespace-only method gives a warning label. Matching uses the upper-cased
    // trimmed text, and an unmatched value comes back trimmed but in its original case.
    if (m.isEmpty())
        return QStringLiteral("⚠ aucun défini");
    const QString key = m.toUpper();
    if (key == u"MOBILE_MONEY")
        return QStringLiteral("📱 Mobile Money");
    if (key == u"VIREMENT" || key == u"BANK_TRANSFER" || key == u"TRANSFER")
        return QStringLiteral("🏦 Virement");
    if (key == u"ESPECES" || key == u"CASH")
        return QStringLiteral("💵 Espèces");
    if (key == u"CHEQUE" || key == u"CHECK")
        return QStringLiteral("📄 Chèque");
    return m;
}

QString monthButtonLabel(int month)
{
    static const char *const names[] = {"Janv", "Févr", "Mars", "Avril", "Mai", "Juin",
                                        "Juil", "Août", "Sept", "Oct", "Nov", "Déc"};
    // A month outside 1–12 gives an empty label, whereas periodInWords falls back to the year
    // alone.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString periodInWords(int year, int month)
{
    static const char *const names[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    if (month < 1 || month > 12)
        return QString::number(year);
    return QString::fromUtf8(names[month - 1]) + u' ' + QString::number(year);
}

StepButton stepButton(int buttonStep, const QString &label, const QString &hint, const QString &status)
{
    const int step = statusStep(status);
    StepButton b;
    // A step is done once the run's step has reached the button's step, and step > 0 keeps a
    // cancelled or unknown status from marking anything done. For POSTED (step 2), button 2 is
    // checked, button 3 is enabled, and button 4 is disabled with the prerequisite hint.
    if (step >= buttonStep && step > 0) {
        b.text = QStringLiteral("✓ ") + label;
        b.hover = hint;
        return b;
    }
    b.text = label;
    b.enabled = step == buttonStep - 1;
    b.hover = b.enabled ? hint : QStringLiteral("Étape précédente requise");
    return b;
}

} // namespace veltora::domain::payroll
