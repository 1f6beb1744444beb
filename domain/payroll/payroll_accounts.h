#pragma once

#include "domain/country/country_profile.h"

#include <QList>
#include <QString>

// The accounts a payroll run posts to, by the company's accounting zone. Wages are not the same
// number everywhere: in SYSCOHADA révisé they are 661 (641 is a tax account there), in the French
// PCG and the IFRS chart they are 641 (661 is interest there).
namespace veltora::domain::payroll {

struct PayrollAccounts
{
    QString journal;          // PAY
    QString wages;            // gross pay: OHADA 661, else 641
    QString employerCharges;  // employer contributions: OHADA 664, else 645
    QString social;           // contributions owed to the social bodies: 431
    QString tax;              // income tax withheld: 447
    QString netDue;           // net pay owed to the staff: OHADA 422, else 421
    QString treasury;         // the account the net is paid from, offered by default: 521
    QString socialPersonal, socialEmployer, taxIrpp, taxCac; // detailed split: 4311, 4312, 4471, 4472
};

// The defaults of the zone: the one place these numbers are written.
PayrollAccounts payrollAccounts(AccountingZone zone);

// One line of the zone's reference shown in the payroll settings.
struct ReferenceLine
{
    QString account;
    QString text;
};
// "Référence SYSCOHADA révisé (Cameroun)" or "Référence PCG France" (FRANCE and IFRS).
QString referenceTitle(AccountingZone zone);
QList<ReferenceLine> referenceLines(AccountingZone zone);
// The description of the wages row: "Rémunérations directes versées (SYSCOHADA 661)".
QString wagesDescription(AccountingZone zone);

} // namespace veltora::domain::payroll
