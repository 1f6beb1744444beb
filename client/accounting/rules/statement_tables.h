#pragma once

#include <QList>
#include <QString>

// The fixed layout of the financial statements on screen: the tabs of each zone and the line
// tables (reference, label, the reply field each row reads), kept as data.
namespace veltora::accounting::statements {

struct StatementTab
{
    QString key;
    QString label;
};

// OHADA, FRANCE, IFRS; any other zone reads as FRANCE.
QString normalizedZone(const QString &zone);
QList<StatementTab> tabsFor(const QString &zone);
// The remembered tab when the zone has it, else the zone's first tab.
QString tabOrFirst(const QString &zone, const QString &remembered);

enum class RowKind {
    Section, // heading, no value
    Line,
    Total,   // bold sub-total
    Grand    // grand total
};

struct StatementRow
{
    RowKind kind = RowKind::Line;
    QString ref;
    QString label;
    QString field; // path in the reply: "bilan.actif.terrains"
};

struct StatementTable
{
    QString title;
    QString currencyTag;   // "FCFA", "€" or empty
    bool variation = false; // income statements show a variation column
    QList<StatementRow> rows;
};

// The tables a tab shows (empty for the tabs drawn otherwise: notes, situation, allocation…).
QList<StatementTable> tablesFor(const QString &zone, const QString &tab);

// "États financiers SYSCOHADA révisé", "États financiers — Plan Comptable Général (PCG)",
// "Financial Statements (IFRS / IAS 1)".
QString headingFor(const QString &zone);
// "En cours", "Clôturé", "Verrouillé", else "Brouillon".
QString statusBadge(const QString &status);

} // namespace veltora::accounting::statements
