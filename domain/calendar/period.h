#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

// Periods chosen by the period bar (a year, a month or a week of a year) and by the period
// filter (a free range with presets). Everything works on local calendar dates, never on
// instants, so that a zone east of UTC cannot shift a Monday to a Sunday.
namespace veltora::domain {

// Both bounds inclusive, as local "YYYY-MM-DD" texts.
struct Period
{
    QString from;
    QString to;
    bool operator==(const Period &) const = default;
};

enum class PeriodMode { Full, Month, Week };

struct PeriodBarState
{
    int year = 0;
    PeriodMode mode = PeriodMode::Full;
    int month = 1;     // 1..12
    QDate weekStart;   // always a Monday

    // The year given by the view, the month of `today`, the Monday of today's week.
    static PeriodBarState initial(int year, QDate today);

    Period period() const;
    // ‹ / › of the week stepper: exactly seven days.
    void stepWeek(int direction);
    // "2 mars – 8 mars 2026": the Monday and the Sunday in short French form, then the bar's year.
    QString weekLabel() const;
};

// The Monday of the week of `day` (Sunday is the last day of its week).
QDate mondayOf(QDate day);
// "2 mars", "9 févr.", "1 sept.".
QString shortFrenchDay(QDate day);
// The year stepper's "›" is only enabled below the current year the view passes.
inline bool canStepYearForward(int year, int currentYear)
{
    return year < currentYear;
}

enum class PeriodPreset { Month, Quarter, Year };
// From today's local date: the current month, calendar quarter or year.
Period presetPeriod(PeriodPreset preset, QDate today);

// Whether an item dated `date` passes the filter [from, to]: with both bounds empty, yes;
// otherwise an item without a date is dropped, and its first 10 characters are compared as
// text with the bounds (an empty bound does not limit).
bool inPeriod(QStringView date, QStringView from, QStringView to);

template<class T, class DateOf>
QList<T> filterByPeriod(const QList<T> &items, DateOf dateOf, const QString &from, const QString &to)
{
    if (from.isEmpty() && to.isEmpty())
        return items;
    QList<T> out;
    for (const T &item : items) {
        if (inPeriod(QString(dateOf(item)), from, to))
            out.append(item);
    }
    return out;
}

} // namespace veltora::domain
