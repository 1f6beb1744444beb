#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

// Dates travel as ISO texts ("2026-03-05" or full time stamps) and are shown the French way.
// Every calendar date here is a local date: a time stamp is read in the machine's time zone.
namespace veltora::domain {

// "05/03/2026"; empty for an invalid date.
QString frenchDate(QDate date);
// The same from an ISO date or time stamp; empty when the text is not one.
QString frenchDate(QStringView iso);
// The same, or "—" when the text is not a date (a table cell is never left blank).
QString frenchDateOrDash(QStringView iso);
// "05/03/2026 14:03:09", in local time.
QString frenchDateTime(const QDateTime &at);
// "5 mars 2026".
QString frenchLongDate(QDate date);

// Month 1–12: "janvier", "Janvier", and the short labels "Jan", "Fév", "Mar", "Avr", "Mai", "Juin",
// "Juil", "Aoû", "Sep", "Oct", "Nov", "Déc". Out of range → empty.
QString frenchMonthName(int month);
QString frenchMonthTitle(int month);
QString frenchMonthAbbreviation(int month);
// The first three letters of the title ("Jan", "Fév", … "Jui", "Jui", "Aoû" …).
QString frenchMonthFirstThree(int month);

// Strict "YYYY-MM-DD" (a real calendar day); else an invalid date.
QDate parseIsoDate(QStringView text);
// "YYYY-MM-DD[(T| )HH:MM[:SS[.fff…]]][Z|±HH[:MM]]", in local time. Without a zone the time is
// local; a date alone is local midnight. Else an invalid date-time.
QDateTime parseIsoDateTime(QStringView text);
// The local calendar date of an ISO date or time stamp ("2026-01-15T23:30:00Z" is 16 January in
// Douala). A date alone is taken as written, never shifted by a time zone.
QDate localDate(QStringView iso);
// A French short date typed or imported ("05/03/2026", also "5/3/2026"); else invalid.
QDate parseFrenchDate(QStringView text);

QString isoDate(QDate date);  // "2026-03-05"
QString isoMonth(QDate date); // "2026-03"
// UTC with milliseconds: "2026-03-05T13:03:09.000Z".
QString isoTimestamp(const QDateTime &at);

} // namespace veltora::domain
