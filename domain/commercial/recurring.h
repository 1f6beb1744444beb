#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace veltora::domain::commercial {

// Calendar month addition where a day missing from the target month runs on into the next one:
// 31 January + 1 month = 3 March (2 March in a leap year).
QDate addMonthsRunningOver(QDate date, int months);

// 1 for "mensuel", 3 "trimestriel", 6 "semestriel", 12 "annuel", 1 for anything else.
int frequencyMonths(const QString &frequence);

// What bringing an active recurring sale up to date produces: one invoice per due date passed,
// and the next due date after them.
struct CatchUp
{
    QList<QDate> dueDates;   // the periods to invoice, oldest first
    QDate next;              // the new next due date (unchanged when nothing is due)
};

// Due dates d = next, next + months, … while d ≤ today and (no end or d ≤ end). A sale that is
// not "Actif" produces nothing.
CatchUp catchUp(const QString &statut, QDate nextDue, QDate end, const QString &frequence, QDate today);

} // namespace veltora::domain::commercial
