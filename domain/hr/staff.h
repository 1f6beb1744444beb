#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace veltora::domain::hr {

// A person of the staff register as the HR screens use it. Salaries are whole hundredths.
struct Employee
{
    QString id;
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString employmentType = QStringLiteral("FULL_TIME");
    qint64 grossSalaryCents = 0;
    QString startDate;   // YYYY-MM-DD
    QString endDate;     // empty: no end of employment
    QString poste;
    QString departement;
    QString managerId;   // empty: a root of the org chart
    QString agenceId;
    QString paymentMethod;
    QString mobileMoneyProvider;
    QString mobileMoneyNumber;
    QString bankName;
    QString bankAccountHolder;
    QString bankAccountNumber;
    QString bankSwiftCode;

    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
    QString initials() const;

    static Employee fromJson(const QJsonObject &o);
};

// Employed on `day`: started on or before it, and no end date or one on or after it.
bool isActiveOn(const QString &startDate, const QString &endDate, QDate day);
inline bool isActiveOn(const Employee &e, QDate day) { return isActiveOn(e.startDate, e.endDate, day); }

struct LeaveRequest
{
    QString id;
    QString employeeId;
    QString type = QStringLiteral("CP");
    QString startDate;
    QString endDate;
    int days = 1;
    QString status = QStringLiteral("PENDING");
    QString reason;

    static LeaveRequest fromJson(const QJsonObject &o);
    QJsonObject toJson() const; // the body of a new request
};

// Calendar days from start to end, both included; at least one.
int leaveDays(QDate start, QDate end);

struct Objective
{
    QString id;
    QString title;
    QString target;
    int progress = 0;
    bool done = false;
    QString dueDate;
};

struct Review
{
    QString id;
    QString employeeId;
    int year = 0;
    QString status = QStringLiteral("DRAFT");
    QString scheduledAt;
    QString completedAt;
    std::optional<int> rating;
    QString notes;
    QList<Objective> objectives;

    static Review fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

QList<Employee> employeesFromItems(const QJsonValue &data);

} // namespace veltora::domain::hr
