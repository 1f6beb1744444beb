/*
 * Links the employee form to the HR service: fills form texts from a stored employee, decides
 * whether the form may be sent, builds the JSON body for a create or an edit, and picks which
 * payment sections show. The register's search and active head count work on stored records. The
 * gross salary is held in cents in a record and as typed text in the form, parsed by
 * parseUserAmount both for the check and for the body.
 */
#include "domain/hr/employee_form.h"

#include "domain/money/money.h"

namespace veltora::domain::hr {

EmployeeFormValues EmployeeFormValues::fromEmployee(const Employee &e)
{
    EmployeeFormValues v;
    v.firstName = e.firstName;
    v.lastName = e.lastName;
    v.email = e.email;
    // A record without a contract type opens as full time, matching the form's default.
    v.employmentType = e.employmentType.isEmpty() ? QStringLiteral("FULL_TIME") : e.employmentType;
    // Whole amounts show without decimals, 250000 cents as "2500"; others as two decimals with a
    // point as separator.
    v.grossSalary = e.grossSalaryCents % 100 == 0 ? QString::number(e.grossSalaryCents / 100)
                                                  : QString::number(domain::centsToAmount(e.grossSalaryCents), 'f', 2);
    // Keeps only the YYYY-MM-DD part of a longer date-time text.
    v.startDate = e.startDate.left(10);
    v.phone = e.phone;
    v.paymentMethod = e.paymentMethod;
    v.mobileMoneyProvider = e.mobileMoneyProvider;
    v.mobileMoneyNumber = e.mobileMoneyNumber;
    v.bankName = e.bankName;
    v.bankAccountHolder = e.bankAccountHolder;
    v.bankAccountNumber = e.bankAccountNumber;
    v.bankSwiftCode = e.bankSwiftCode;
    return v;
}

std::optional<qint64> typedSalaryCents(const QString &text)
{
    return domain::parseUserAmount(text);
}

bool canSubmit(const EmployeeFormValues &v)
{
    const auto cents = typedSalaryCents(v.grossSalary);
    // A gross that fails to parse, or parses to zero or less, blocks submission; the start date is
    // only checked for being non-empty.
    return !v.firstName.trimmed().isEmpty() && !v.lastName.trimmed().isEmpty() && cents && *cents > 0 && !v.startDate.isEmpty();
}

QJsonObject employeeBody(const EmployeeFormValues &v, bool editing)
{
    QJsonObject body{{QStringLiteral("firstName"), v.firstName.trimmed()},
                     {QStringLiteral("lastName"), v.lastName.trimmed()},
                     {QStringLiteral("employmentType"), v.employmentType},
                     {QStringLiteral("grossSalary"), domain::centsToAmount(typedSalaryCents(v.grossSalary).value_or(0))},
                     {QStringLiteral("startDate"), v.startDate}};
    const QList<QPair<const char *, QString>> optional{
        {"email", v.email}, {"phone", v.phone}, {"paymentMethod", v.paymentMethod},
        {"mobileMoneyNumber", v.mobileMoneyNumber}, {"mobileMoneyProvider", v.mobileMoneyProvider},
        {"bankName", v.bankName}, {"bankAccountHolder", v.bankAccountHolder},
        {"bankAccountNumber", v.bankAccountNumber}, {"bankSwiftCode", v.bankSwiftCode}};
    for (const auto &[key, value] : optional) {
        const QString trimmed = value.trimmed();
        // Values are trimmed before the empty test, so a field of spaces counts as empty: omitted
        // on create, null on edit.
        if (!trimmed.isEmpty())
            body.insert(QLatin1String(key), trimmed);
        else if (editing)
            body.insert(QLatin1String(key), QJsonValue::Null);
    }
    return body;
}

bool showsMobileMoney(const EmployeeFormValues &v)
{
    // A section stays visible while it holds a provider or number, even when another payment
    // method is selected.
    return v.paymentMethod == QLatin1String("MOBILE_MONEY") || !v.mobileMoneyProvider.isEmpty() || !v.mobileMoneyNumber.isEmpty();
}

bool showsBank(const EmployeeFormValues &v)
{
    return v.paymentMethod == QLatin1String("BANK_TRANSFER") || !v.bankName.isEmpty() || !v.bankAccountNumber.isEmpty();
}

bool matchesSearch(const Employee &e, const QString &search)
{
    if (search.isEmpty())
        return true;
    // Fields are joined with spaces, so a search like "marie dupont" matches across first and last
    // name.
    const QString haystack = QStringLiteral("%1 %2 %3").arg(e.firstName, e.lastName, e.email).toLower();
    return haystack.contains(search.toLower());
}

QList<Employee> filterBySearch(const QList<Employee> &all, const QString &search)
{
    QList<Employee> out;
    for (const Employee &e : all)
        if (matchesSearch(e, search))
            out.append(e);
    return out;
}

int activeCount(const QList<Employee> &all, QDate day)
{
    int n = 0;
    for (const Employee &e : all)
        n += isActiveOn(e, day) ? 1 : 0;
    return n;
}

} // namespace veltora::domain::hr
