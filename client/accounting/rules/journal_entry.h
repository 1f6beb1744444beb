#pragma once

#include "domain/accounting/journals.h"
#include "domain/calendar/fiscal_year.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace veltora::accounting {

struct JournalLine;

// The marker of the journal choice "Autre…".
inline const QString kOtherJournal = QStringLiteral("AUTRE");

// One line of the entry dialog, as typed.
struct EntryLine
{
    QString compte;
    QString libelle;
    QString debit;           // typed text; empty means 0
    QString credit;
    QString intituleCompte;  // the title of the account chosen in the picker, when known
};

// The piece being typed or corrected.
struct EntryDraft
{
    QDate date;
    QString journal;         // a journal code or kOtherJournal
    QString customJournal;   // the code typed with "Autre…"
    QString reference;
    QList<EntryLine> lines;
};

// A typed amount read as a decimal number: spaces ignored, comma or point; empty or unreadable is 0.
double typedAmount(const QString &text);

struct EntryTotals
{
    double debit = 0;
    double credit = 0;
    // |D − C| < 0.001 and D > 0.
    bool balanced() const;
    bool empty() const { return debit == 0 && credit == 0; }
};
EntryTotals entryTotals(const QList<EntryLine> &lines);

// A total as the dialog writes it: French format with at least 2 decimals; "—" for 0.
QString entryAmount(double value);

enum class EntryStatus { Balanced, Empty, Unbalanced };
EntryStatus entryStatus(const EntryTotals &totals);
// "✓ Écriture équilibrée — …", "Saisissez les montants (…)" (shown behind "○") or "⚠ Déséquilibre : …".
QString entryStatusText(const EntryTotals &totals);

// The journal code the piece goes to: the custom code (trimmed, upper case) with "Autre…", else the choice.
QString entryJournalCode(const EntryDraft &draft);

// The first reason not to send, in the order the user reads them; none when the piece may go.
// A read-only year is named by its state ("clôturé", or "verrouillé" for a locked one).
std::optional<QString> entrySaveError(const EntryDraft &draft, bool yearReadOnly, int year,
                                      const QString &state = QStringLiteral("clôturé"));

// The body of the batch and replace calls; amounts as numbers rounded to the cent from the typed digits.
QJsonObject entryBody(const EntryDraft &draft);

// A new piece: today, or the year's first day when today lies outside the year; the requested
// journal when offered, else "Autre…" with it as code; the first journal offered when none is
// requested (VTE when none is offered); two empty lines.
EntryDraft newEntry(QDate today, const std::optional<domain::FiscalYear> &year, const QList<domain::Journal> &offered,
                    const std::optional<QString> &requestedJournal);

// A piece opened for correction, from its lines (amounts of 0 left empty).
EntryDraft entryFromLines(const QList<JournalLine> &lines, const QList<domain::Journal> &offered);

// "Doit être dans l'exercice {year} : {start} → {end}".
QString entryDateHint(const domain::FiscalYear &year);

} // namespace veltora::accounting
