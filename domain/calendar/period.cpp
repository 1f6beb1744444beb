/*
 * Builds the date ranges of the period bar and of the period presets as inclusive local
 * "YYYY-MM-DD" texts, and the short French labels of a week. PeriodBarState::initial fills the
 * year, month and week start; period() turns the current mode into a Period; stepWeek moves the
 * week start. Every bound comes from isoDate, so inPeriod can compare bounds and item dates as
 * plain text.
 */
#include "domain/calendar/period.h"

#include "domain/calendar/french_date.h"

namespace veltora::domain {

QDate mondayOf(QDate day)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so going back dayOfWeek − 1 days lands on the
    // Monday: Sunday 8 March 2026 has 7, and addDays(-6) gives 2 March.
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : QDate();
}

QString shortFrenchDay(QDate day)
{
    static const char *const kMonths[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                          "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    if (!day.isValid())
        return {};
    // A valid date has a month from 1 to 12, which indexes kMonths safely after subtracting 1.
    return QString::number(day.day()) + u' ' + QString::fromUtf8(kMonths[day.month() - 1]);
}

PeriodBarState PeriodBarState::initial(int year, QDate today)
{
    // The year comes from the caller and the month and Monday from `today`, so they can belong to
    // different years.
    PeriodBarState s;
    s.year = year;
    s.month = today.month();
    s.weekStart = mondayOf(today);
    return s;
}

Period PeriodBarState::period() const
{
    switch (mode) {
    case PeriodMode::Month: {
        // qBound keeps an out-of-range month usable; the last day is the first plus daysInMonth −
        // 1, so February 2024 ends on the 29th.
        const QDate first(year, qBound(1, month, 12), 1);
        return {isoDate(first), isoDate(first.addDays(first.daysInMonth() - 1))};
    }
    case PeriodMode::Week:
        // The week is independent of `year` and may straddle two years.
        return {isoDate(weekStart), isoDate(weekStart.addDays(6))};
    case PeriodMode::Full:
        break;
    }
    return {isoDate(QDate(year, 1, 1)), isoDate(QDate(year, 12, 31))};
}

void PeriodBarState::stepWeek(int direction)
{
    // Any negative direction goes back a week, zero or positive goes forward; seven days keep
    // weekStart on a Monday.
    weekStart = weekStart.addDays(direction < 0 ? -7 : 7);
}

QString PeriodBarState::weekLabel() const
{
    return shortFrenchDay(weekStart) + QStringLiteral(" – ") + shortFrenchDay(weekStart.addDays(6)) + u' '
           + QString::number(year);
}

Period presetPeriod(PeriodPreset preset, QDate today)
{
    switch (preset) {
    case PeriodPreset::Month: {
        const QDate first(today.year(), today.month(), 1);
        return {isoDate(first), isoDate(first.addDays(first.daysInMonth() - 1))};
    }
    case PeriodPreset::Quarter: {
        // Integer division picks the quarter's first month: August gives (8 − 1) / 3 × 3 + 1 = 7,
        // July, and the quarter ends on the last day of September.
        const int firstMonth = (today.month() - 1) / 3 * 3 + 1;
        const QDate first(today.year(), firstMonth, 1);
        const QDate lastMonth = first.addMonths(2);
        return {isoDate(first), isoDate(lastMonth.addDays(lastMonth.daysInMonth() - 1))};
    }
    case PeriodPreset::Year:
        break;
    }
    return {isoDate(QDate(today.year(), 1, 1)), isoDate(QDate(today.year(), 12, 31))};
}

bool inPeriod(QStringView date, QStringView from, QStringView to)
{
    if (from.isEmpty() && to.isEmpty())
        return true;
    if (date.isEmpty())
        return false;
    // Only the first ten characters count, with no time zone conversion, so a time stamp is judged
    // by the day written in it; text order matches date order for ISO dates.
    const QStringView day = date.left(10);
    if (!from.isEmpty() && day.compare(from) < 0)
        return false;
    if (!to.isEmpty() && day.compare(to) > 0)
        return false;
    return true;
}

} // namespace veltora::domain
