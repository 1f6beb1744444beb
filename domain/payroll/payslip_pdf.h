#pragma once

#include "domain/payroll/payroll_rules.h"

#include <QByteArray>
#include <QString>

// The payslip as a one-page PDF, written without any graphics library so that the service (which
// has no GUI) and the client produce the same document.
namespace veltora::domain::payroll {

struct PayslipDocument
{
    QString companyName;     // "Votre Entreprise" when empty
    QString employeeName;
    QString email;
    QString contractLabel;
    QString period;          // "juin 2026"
    Payslip payslip;
    bool indicative = true;  // the client's payslip says so; the run's does not
};

// The run's payslip: the shared computation plus its CAC line, which comes off the net.
void addCacLine(Payslip &payslip);

// "CDI – Temps plein", "CDI – Temps partiel", "CDD", "Stage"; unknown → as is.
QString contractLabel(const QString &employmentType);

QByteArray payslipPdf(const PayslipDocument &doc);

} // namespace veltora::domain::payroll
