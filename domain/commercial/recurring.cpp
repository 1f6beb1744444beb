/*
 * Works out which due dates of a recurring sale have passed and what its next due date is,
 * stepping by whole months taken from the frequency name.
 */
#include "domain/commercial/recurring.h"

namespace veltora::domain::commercial {

QDate addMonthsRunningOver(QDate date, int months)
{
    if (!date.isValid())
        return {};
    // Months are counted as a single index from year 0, so adding months carries into the year.
    // Adding day − 1 to the target month's first day lets a missing day run on: 31 January 2025 +
    // 1 month is 1 February + 30 days, which is 3 March.
    const int index = date.year() * 12 + (date.month() - 1) + months;
    const QDate first(index / 12, index % 12 + 1, 1);
    return first.addDays(date.day() - 1);
}

int frequencyMonths(const QString &frequence)
{
    if (frequence == QLatin1String("trimestriel"))
        return 3;
    if (frequence == QLatin1String("semestriel"))
        return 6;
    if (frequence == QLatin1String("annuel"))
        return 12;
    return 1;
}

CatchUp catchUp(const QString &statut, QDate nextDue, QDate end, const QString &frequence, QDate today)
{
    CatchUp out;
    out.next = nextDue;
    if (statut != QLatin1String("Actif") || !nextDue.isValid())
        return out;
    const int months = frequencyMonths(frequence);
    QDate d = nextDue;
    // A due date equal to today or to end is included. Each step starts from the previous due
    // date, so after a run-over the later dates keep the shifted day.
    while (d <= today && !(end.isValid() && d > end)) {
        out.dueDates.append(d);
        d = addMonthsRunningOver(d, months);
    }
    out.next = d;
    return out;
}

} // namespace veltora::domain::commercial
