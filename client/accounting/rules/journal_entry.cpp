/*
 * Turns the entry dialog's typed draft into totals, a status text, a save verdict and a JSON
 * request body, and builds drafts for a new piece or for correcting stored lines. Totals and the
 * balance check read the typed text as doubles through typedAmount, while entryBody reads the same
 * text again into whole cents, so the amounts sent are rounded to the cent from the digits and not
 * from a double. entryBody checks nothing itself, so every check lives in entrySaveError. newEntry
 * and entryFromLines both go through chooseJournal, so a code that is not offered becomes "Autre…"
 * with the code kept as custom text.
 */
#include "client/accounting/rules/journal_entry.h"

#include "client/accounting/rules/journal_rows.h"
#include "domain/accounting/account_number.h"
#include "domain/accounting/posting.h"
#include "domain/calendar/french_date.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"
#include "domain/money/strict_amount.h"

#include <QJsonArray>
#include <cmath>

namespace veltora::accounting {

namespace {
// The typed text as a plain decimal ("1 250,5" → "1250.5"); empty when it is none.
QString plainDecimal(const QString &typed)
{
    // Every whitespace character is dropped and every comma becomes a point, and nothing else is
    // checked: "1,2,3" becomes "1.2.3", and domain::readStrictCents judges the result.
    QString t;
    for (QChar c : typed)
        if (!c.isSpace())
            t.append(c == QLatin1Char(',') ? QLatin1Char('.') : c);
    return t;
}

// Cents from the typed digits, for the body that is sent. Empty text gives 0 without calling the
// parser, and text that readStrictCents refuses also gives 0. For example, "1 250,5" is passed on
// as "1250.5".
qint64 typedCents(const QString &typed)
{
    const QString t = plainDecimal(typed);
    if (t.isEmpty())
        return 0;
    return domain::readStrictCents(QJsonValue(t)).value_or(0);
}

// Point decimal with exactly two places. Only the save error uses it; the dialog's own totals use
// the French form from entryAmount.
QString fixed2(double v)
{
    return QString::number(v, 'f', 2);
}

// A side counts as filled only when it reads above 0. A zero, negative or unreadable amount counts
// as empty, so such a line can end in "débit ou crédit requis".
bool positive(const QString &typed)
{
    return typedAmount(typed) > 0;
}
} // namespace

// value_or(0) turns unreadable text into 0, so totals never fail on bad input; that line simply
// adds nothing.
double typedAmount(const QString &text)
{
    return domain::parseUserNumber(text).value_or(0);
}

bool EntryTotals::balanced() const
{
    // The 0.001 tolerance absorbs the rounding left by adding doubles: a debit of 0.1 + 0.2
    // against a credit of 0.3 still counts as balanced. Requiring debit > 0 keeps an empty or
    // all-zero draft from counting as balanced.
    return std::abs(debit - credit) < 0.001 && debit > 0;
}

EntryTotals entryTotals(const QList<EntryLine> &lines)
{
    // Adds both sides of every line as parsed, with no check of which side is filled.
    EntryTotals t;
    for (const EntryLine &l : lines) {
        t.debit += typedAmount(l.debit);
        t.credit += typedAmount(l.credit);
    }
    return t;
}

QString entryAmount(double value)
{
    // Only an exact 0 becomes the dash; a tiny leftover from double sums is still written as a
    // number.
    if (value == 0)
        return QStringLiteral("—");
    // When the French text with up to 3 decimals already has at least 2 digits after its comma, it
    // is kept. When it has fewer digits or no comma, frenchFixed writes exactly 2 decimals, so the
    // total always shows at least two.
    const QString shown = domain::frenchNumber(value, 3);
    const qsizetype comma = shown.indexOf(QLatin1Char(','));
    if (comma >= 0 && shown.size() - comma - 1 >= 2)
        return shown;
    return domain::frenchFixed(value, 2);
}

EntryStatus entryStatus(const EntryTotals &totals)
{
    // Balanced is tested first. Then totals that are both 0 give Empty, and anything else gives
    // Unbalanced: debit 0 with credit 5 is Unbalanced, because empty() needs both sides at 0.
    if (totals.balanced())
        return EntryStatus::Balanced;
    return totals.empty() ? EntryStatus::Empty : EntryStatus::Unbalanced;
}

QString entryStatusText(const EntryTotals &t)
{
    switch (entryStatus(t)) {
    case EntryStatus::Balanced:
        return QStringLiteral("✓ Écriture équilibrée — Débit = Crédit = %1").arg(entryAmount(t.debit));
    case EntryStatus::Empty:
        return QStringLiteral("Saisissez les montants (au moins 2 lignes, débit = crédit obligatoires)");
    // Unbalanced leaves the switch, so the mismatch text, with the absolute gap, is built after
    // it.
    case EntryStatus::Unbalanced:
        break;
    }
    return QStringLiteral("⚠ Déséquilibre : débit %1 / crédit %2 — écart %3")
        .arg(entryAmount(t.debit), entryAmount(t.credit), entryAmount(std::abs(t.debit - t.credit)));
}

QString entryJournalCode(const EntryDraft &draft)
{
    // Only with the "Autre…" marker is the typed code used, trimmed and upper-cased, so " ab "
    // becomes "AB". Any other journal value passes unchanged.
    return draft.journal == kOtherJournal ? draft.customJournal.trimmed().toUpper() : draft.journal;
}

std::optional<QString> entrySaveError(const EntryDraft &draft, bool yearReadOnly, int year, const QString &state)
{
    // The checks return the first failure in this order: read-only year, AN journal, empty code,
    // fewer than 2 lines, then each line's account, label and sides in line order, and last the
    // balance.
    if (yearReadOnly)
        return QStringLiteral("L'exercice %1 est %2. Aucune écriture ne peut être saisie.").arg(year).arg(state);
    const QString code = entryJournalCode(draft);
    // AN is tested on the canonical form of the code, so a custom code that canonicalises to AN is
    // refused too. This test runs before the empty-code check.
    if (domain::canonicalJournalCode(code) == QLatin1String("AN"))
        return QStringLiteral("Le journal AN (À-nouveaux) est généré automatiquement à la clôture — saisie manuelle interdite.");
    if (code.isEmpty())
        return QStringLiteral("Veuillez saisir un code journal.");
    if (draft.lines.size() < 2)
        return QStringLiteral("Au moins 2 lignes sont requises.");
    for (const EntryLine &l : draft.lines) {
        const QString compte = l.compte.trimmed();
        const QString libelle = l.libelle.trimmed();
        if (compte.isEmpty())
            return QStringLiteral("Ligne \"%1\" : numéro de compte manquant.").arg(libelle.isEmpty() ? QStringLiteral("?") : libelle);
        if (libelle.isEmpty())
            return QStringLiteral("Ligne compte %1 : libellé manquant.").arg(compte);
        // Both sides go through positive(), so a line with 0 on one side and an amount on the
        // other passes the "pas les deux" check.
        const bool d = positive(l.debit), c = positive(l.credit);
        if (!d && !c)
            return QStringLiteral("Ligne %1 : débit ou crédit requis.").arg(compte);
        if (d && c)
            return QStringLiteral("Ligne %1 : saisissez débit OU crédit, pas les deux.").arg(compte);
    }
    // Reached only when every line has exactly one positive side. The balance uses the double
    // totals, and the message writes them with a point and two decimals.
    const EntryTotals t = entryTotals(draft.lines);
    if (!t.balanced())
        return QStringLiteral("Écriture déséquilibrée : débit %1 ≠ crédit %2.").arg(fixed2(t.debit), fixed2(t.credit));
    return std::nullopt;
}

QJsonObject entryBody(const EntryDraft &draft)
{
    QJsonArray lines;
    for (const EntryLine &l : draft.lines) {
        // Account numbers are normalised, and each side is read again as cents from the typed
        // text, so an empty side is sent as centsToAmount(0).
        QJsonObject o{{QStringLiteral("compte"), domain::normalizeAccountNumber(l.compte.trimmed())},
                      {QStringLiteral("libelle"), l.libelle.trimmed()},
                      {QStringLiteral("debit"), domain::centsToAmount(typedCents(l.debit))},
                      {QStringLiteral("credit"), domain::centsToAmount(typedCents(l.credit))}};
        // intituleCompte is sent only when the picker filled it; otherwise the key is left out.
        if (!l.intituleCompte.isEmpty())
            o.insert(QStringLiteral("intituleCompte"), l.intituleCompte);
        lines.append(o);
    }
    QJsonObject body{{QStringLiteral("date"), domain::isoDate(draft.date)},
                     {QStringLiteral("journal"), entryJournalCode(draft)},
                     {QStringLiteral("lines"), lines}};
    const QString reference = draft.reference.trimmed();
    // A blank reference leaves the key out instead of sending empty text.
    if (!reference.isEmpty())
        body.insert(QStringLiteral("reference"), reference);
    return body;
}

namespace {
void chooseJournal(EntryDraft &d, const QString &code, const QList<domain::Journal> &offered)
{
    // A code found among the offered journals is chosen directly, and any custom text is cleared.
    // Otherwise the draft shows "Autre…" and keeps the code as custom text, so an unknown code is
    // not lost. An empty offered list always leads to "Autre…".
    for (const domain::Journal &j : offered)
        if (j.code == code) {
            d.journal = code;
            d.customJournal.clear();
            return;
        }
    d.journal = kOtherJournal;
    d.customJournal = code;
}
} // namespace

EntryDraft newEntry(QDate today, const std::optional<domain::FiscalYear> &year, const QList<domain::Journal> &offered,
                    const std::optional<QString> &requestedJournal)
{
    EntryDraft d;
    d.date = today;
    // The year's start replaces today only when both bounds are valid dates and today lies outside
    // them. With no year, or with an invalid bound, the date stays today.
    if (year && year->start().isValid() && year->end().isValid() && (today < year->start() || today > year->end()))
        d.date = year->start();
    // A requested journal wins even when it is empty text. Without one, the first offered code is
    // used; VTE is used only when nothing is offered, and it then lands on "Autre…" through
    // chooseJournal.
    const QString code = requestedJournal ? *requestedJournal
                                          : (offered.isEmpty() ? QStringLiteral("VTE") : offered.first().code);
    chooseJournal(d, code, offered);
    // Two blank lines, which is the minimum entrySaveError asks for.
    d.lines = {EntryLine{}, EntryLine{}};
    return d;
}

EntryDraft entryFromLines(const QList<JournalLine> &lines, const QList<domain::Journal> &offered)
{
    EntryDraft d;
    if (lines.isEmpty())
        return d;
    // Date, journal and reference are taken from the first line only; the other lines' values for
    // these fields are not read.
    d.date = QDate::fromString(lines.first().day(), Qt::ISODate);
    chooseJournal(d, lines.first().journal, offered);
    d.reference = lines.first().reference;
    // Cents written back as text: 0 gives empty text, 125050 gives "1250.50", 1200 gives "12" and
    // 5 gives "0.05".
    auto amount = [](qint64 cents) {
        if (cents == 0)
            return QString();
        // The stored cents written back as a plain decimal the dialog reads again.
        QString t = QString::number(cents / 100);
        if (cents % 100)
            t += QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
        return t;
    };
    for (const JournalLine &l : lines)
        d.lines.append({l.account, l.label, amount(l.debit), amount(l.credit), {}});
    return d;
}

QString entryDateHint(const domain::FiscalYear &year)
{
    // The dates come from the year's raw start and end texts, written in French form.
    return QStringLiteral("Doit être dans l'exercice %1 : %2 → %3")
        .arg(year.year)
        .arg(domain::frenchDate(QStringView(year.startDate)), domain::frenchDate(QStringView(year.endDate)));
}

} // namespace veltora::accounting
