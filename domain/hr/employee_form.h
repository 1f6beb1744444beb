#pragma once

#include "domain/hr/staff.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltora::domain::hr {

// What the employee form holds, as typed.
struct EmployeeFormValues
{
    QString firstName;
    QString lastName;
    QString email;
    QString employmentType = QStringLiteral("FULL_TIME");
    QString grossSalary;   // typed text
    QString startDate;     // YYYY-MM-DD, empty when unset
    QString phone;
    QString paymentMethod;
    QString mobileMoneyProvider;
    QString mobileMoneyNumber;
    QString bankName;
    QString bankAccountHolder;
    QString bankAccountNumber;
    QString bankSwiftCode;

    static EmployeeFormValues fromEmployee(const Employee &e);
};

// The gross as typed, in hundredths; none when it does not parse.
std::optional<qint64> typedSalaryCents(const QString &text);
// Names present after trimming, a gross above 0 and a start date.
bool canSubmit(const EmployeeFormValues &v);
// The body sent. A new employee carries an optional field only when it holds text; an edit
// sends every optional field, null for an emptied one, so that clearing it really clears it.
QJsonObject employeeBody(const EmployeeFormValues &v, bool editing);

bool showsMobileMoney(const EmployeeFormValues &v);
bool showsBank(const EmployeeFormValues &v);

// The register's search: "{firstName} {lastName} {email}" contains the text, both lowered.
bool matchesSearch(const Employee &e, const QString &search);
QList<Employee> filterBySearch(const QList<Employee> &all, const QString &search);
int activeCount(const QList<Employee> &all, QDate day);

} // namespace veltora::domain::hr
