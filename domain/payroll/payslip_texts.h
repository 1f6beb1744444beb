#pragma once

#include "domain/payroll/payroll_rules.h"

#include <QString>
#include <QStringList>
#include <optional>

// The indicative payslip's editor rules and the texts of its mail and print page.
namespace veltora::domain::payroll {

inline constexpr const char *kOtherLabel = "Autre…";

// The preset labels of a type, ending with "Autre…".
QStringList presetLabels(ItemType type);

// The amount of a new item: spaces removed, read as a decimal number, above 0; none otherwise.
std::optional<qint64> itemAmount(const QString &typed);
// The label to keep: the preset, or the free label when "Autre…" is chosen; empty when none.
QString itemLabel(const QString &preset, const QString &freeLabel);

// The gross used: the override when its text is not empty (read as a decimal number), else the
// register's gross. An override that does not read as a number keeps the register's.
qint64 grossInUse(qint64 registerGrossCents, const QString &overrideText);

struct PayslipPeople
{
    QString company;       // "Votre Entreprise" when empty
    QString firstName, lastName, email, employmentType;
    QString period;        // "juin 2026"
};

QString mailSubject(const PayslipPeople &p);
QString mailMessage(const PayslipPeople &p);
// The mail's HTML: every value escaped, the message's line breaks kept.
QString mailHtml(const PayslipPeople &p, const QString &message, const Payslip &payslip);
// The print page's HTML, values escaped.
QString printHtml(const PayslipPeople &p, const Payslip &payslip);

// "Virement salaire — Awa Ngono — 2026-06".
QString transferLabel(const PayslipPeople &p, const QString &monthKey);

} // namespace veltora::domain::payroll
