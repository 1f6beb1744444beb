/*
 * Maps the accounting zone to the account numbers a payroll run posts to, and builds the settings'
 * reference text from them. payrollAccounts fills the accounts common to all zones, then picks the
 * wages, employer-charges and net-due accounts by whether the zone is Ohada. referenceLines and
 * wagesDescription read their numbers from payrollAccounts, so the shown numbers follow the same
 * choice.
 */
#include "domain/payroll/payroll_accounts.h"

namespace veltora::domain::payroll {

PayrollAccounts payrollAccounts(AccountingZone zone)
{
    PayrollAccounts a;
    a.journal = QStringLiteral("PAY");
    a.social = QStringLiteral("431");
    a.tax = QStringLiteral("447");
    a.treasury = QStringLiteral("521");
    a.socialPersonal = QStringLiteral("4311");
    a.socialEmployer = QStringLiteral("4312");
    a.taxIrpp = QStringLiteral("4471");
    a.taxCac = QStringLiteral("4472");
    // Every zone other than Ohada takes the 641 / 645 / 421 numbers.
    if (zone == AccountingZone::Ohada) {
        a.wages = QStringLiteral("661");
        a.employerCharges = QStringLiteral("664");
        a.netDue = QStringLiteral("422");
    } else {
        a.wages = QStringLiteral("641");
        a.employerCharges = QStringLiteral("645");
        a.netDue = QStringLiteral("421");
    }
    return a;
}

QString referenceTitle(AccountingZone zone)
{
    return zone == AccountingZone::Ohada ? QStringLiteral("Référence SYSCOHADA révisé (Cameroun)") : QStringLiteral("Référence PCG France");
}

QList<ReferenceLine> referenceLines(AccountingZone zone)
{
    const PayrollAccounts a = payrollAccounts(zone);
    // The bank lines are written here rather than read from the struct: 521 for Ohada and 512
    // otherwise. The non-Ohada list shows 437 where the Ohada list shows the tax account.
    if (zone == AccountingZone::Ohada)
        return {{a.wages, QStringLiteral("Rémunérations directes versées au personnel national")},
                {a.social, QStringLiteral("Sécurité sociale (CNPS, CFC, FNE)")},
                {a.tax, QStringLiteral("État, impôts retenus à la source (IRPP, CAC)")},
                {a.netDue, QStringLiteral("Personnel — Rémunérations dues (net à payer)")},
                {QStringLiteral("521"), QStringLiteral("Banques (paiement du net)")}};
    return {{a.wages, QStringLiteral("Rémunérations du personnel")},
            {a.social, QStringLiteral("Sécurité sociale")},
            {QStringLiteral("437"), QStringLiteral("Autres organismes sociaux")},
            {a.netDue, QStringLiteral("Personnel — Rémunérations dues")},
            {QStringLiteral("512"), QStringLiteral("Banques")}};
}

QString wagesDescription(AccountingZone zone)
{
    const QString wages = payrollAccounts(zone).wages;
    // arg puts the zone's wages number in place of %1, giving "(PCG 641)" outside Ohada.
    return zone == AccountingZone::Ohada ? QStringLiteral("Rémunérations directes versées (SYSCOHADA %1)").arg(wages)
                                         : QStringLiteral("Rémunérations du personnel (PCG %1)").arg(wages);
}

} // namespace veltora::domain::payroll
