/*
 * Builds the eight-person staff used by the HR tests, first as JSON objects and then as Employee
 * values parsed by Employee::fromJson, so tests can use either form. Managers form a tree: hr-1
 * has none, and every other row points to hr-1, hr-2 or hr-3. Only hr-5 and hr-6 carry an end
 * date.
 */
#pragma once

#include "domain/hr/staff.h"

#include <QJsonObject>
#include <QList>

// The reference staff of eight used by the HR tests (titles, departments, dates and salaries of
// the reference set; the names are ours).
namespace veltora::testing {

inline QList<QJsonObject> sampleStaffJson()
{
    // Each row turns the lower-cased first name into an exemple.test email, and the salary goes in
    // as a JSON number.
    const auto row = [](const char *id, const char *first, const char *last, const char *poste, const char *dep, const char *type,
                        const char *start, const char *end, double salary, const char *manager) {
        QJsonObject o{{"id", id}, {"firstName", QString::fromUtf8(first)}, {"lastName", QString::fromUtf8(last)},
                      {"email", QStringLiteral("%1@exemple.test").arg(QString::fromUtf8(first).toLower())},
                      {"poste", QString::fromUtf8(poste)}, {"departement", dep}, {"employmentType", type},
                      {"startDate", start}, {"grossSalary", salary}};
        // Testing the first character turns an empty end date or manager into JSON null rather
        // than an empty string.
        o.insert("endDate", *end ? QJsonValue(end) : QJsonValue(QJsonValue::Null));
        o.insert("managerId", *manager ? QJsonValue(manager) : QJsonValue(QJsonValue::Null));
        return o;
    };
    return {
        row("hr-1", "Samuel", "Eyenga", "Directeur Général", "Direction", "FULL_TIME", "2019-01-15", "", 2500000, ""),
        row("hr-2", "Clarisse", "Mbida", "Directrice Commerciale", "Commercial", "FULL_TIME", "2022-03-01", "", 1200000, "hr-1"),
        row("hr-3", "Hervé", "Tchoumi", "Directeur Administratif et Financier", "Finance", "FULL_TIME", "2020-06-15", "", 1350000, "hr-1"),
        row("hr-4", "Nadège", "Fouda", "Assistante Commerciale", "Commercial", "FULL_TIME", "2023-01-10", "", 450000, "hr-2"),
        row("hr-5", "Ibrahim", "Moussa", "Développeur Web", "Informatique", "CONTRACT", "2024-01-01", "2026-12-31", 680000, "hr-1"),
        row("hr-6", "Estelle", "Ngono", "Stagiaire RH", "Administration", "INTERN", "2026-01-15", "2026-07-15", 120000, "hr-3"),
        row("hr-7", "Blaise", "Kouam", "Comptable Senior", "Finance", "FULL_TIME", "2021-09-01", "", 780000, "hr-3"),
        row("hr-8", "Solange", "Atangana", "Assistante Administrative", "Administration", "PART_TIME", "2023-06-01", "", 300000, "hr-3"),
    };
}

inline QList<domain::hr::Employee> sampleStaff()
{
    QList<domain::hr::Employee> out;
    // Employees keep the JSON order, so index i holds hr-(i+1).
    for (const QJsonObject &o : sampleStaffJson())
        out.append(domain::hr::Employee::fromJson(o));
    return out;
}

} // namespace veltora::testing
