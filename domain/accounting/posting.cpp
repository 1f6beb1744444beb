/*
 * Reads and checks accounting entries ("pièces") before posting. It covers journal-code aliases,
 * piece numbers, source keys, parsing a JSON body into a PieceDraft, and the business rules a
 * draft must pass. pieceFromJson only parses and refuses unreadable input. checkPiece then applies
 * the rules, so a draft needs both steps. Every refusal carries status 400, a code and a French
 * message.
 */
#include "domain/accounting/posting.h"

#include "domain/accounting/account_number.h"
#include "domain/calendar/french_date.h"
#include "domain/money/strict_amount.h"

#include <QJsonArray>

namespace veltora::domain {

// Aliases map to the canonical codes; for example " bq " becomes "BNQ". Unknown codes come back
// trimmed and upper-cased.
QString canonicalJournalCode(QStringView code)
{
    const QString c = code.trimmed().toString().toUpper();
    if (c == u"AC" || c == u"NDF")
        return QStringLiteral("ACH");
    if (c == u"VT")
        return QStringLiteral("VTE");
    if (c == u"BQ")
        return QStringLiteral("BNQ");
    if (c == u"CA")
        return QStringLiteral("CAI");
    if (c == u"SA")
        return QStringLiteral("PAY");
    return c;
}

// The counter is zero-padded to six digits, so n = 42 prints as "000042" after the journal and
// year. Larger counters print in full.
QString pieceNumber(const QString &journal, int year, qint64 n)
{
    return QStringLiteral("%1-%2-%3").arg(journal).arg(year).arg(n, 6, 10, QLatin1Char('0'));
}

QString pieceSourceKey(PieceSource source)
{
    switch (source) {
    case PieceSource::Manual: return QStringLiteral("manual");
    case PieceSource::Invoice: return QStringLiteral("invoice");
    case PieceSource::Purchase: return QStringLiteral("purchase");
    case PieceSource::Payroll: return QStringLiteral("payroll");
    case PieceSource::Treasury: return QStringLiteral("treasury");
    case PieceSource::Accrual: return QStringLiteral("accrual");
    case PieceSource::Depreciation: return QStringLiteral("depreciation");
    case PieceSource::Closing: return QStringLiteral("closing");
    }
    return {};
}

namespace {
PostingRefusal bad(const QString &code, const QString &message)
{
    return {400, code, message};
}

// Always writes two decimals, unlike plainAmount: 150 gives "1.50" and -5 gives "-0.05".
QString twoDecimals(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// A valid journal code has 1 to 10 characters, all upper-case ASCII letters or digits.
bool validJournal(const QString &code)
{
    if (code.isEmpty() || code.size() > 10)
        return false;
    for (QChar ch : code)
        if (!((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')))
            return false;
    return true;
}
} // namespace

DraftOrRefusal pieceFromJson(const QJsonObject &body)
{
    PieceDraft p;
    const QJsonValue year = body.value(QStringLiteral("fiscalYearId"));
    // fiscalYearId may arrive as a JSON number or a string; the number 3 becomes "3".
    p.fiscalYearId = year.isDouble() ? QString::number(year.toInteger()) : year.toString().trimmed();
    const QString dateText = body.value(QStringLiteral("date")).toString();
    // Only the first 10 characters are parsed, so a value carrying a time after the date is read
    // by its date alone.
    p.date = parseIsoDate(QStringView(dateText).left(10));
    if (!p.date.isValid())
        return {std::nullopt, bad(QStringLiteral("INVALID_DATE"), QStringLiteral("Date invalide (format AAAA-MM-JJ attendu)."))};
    p.journal = canonicalJournalCode(body.value(QStringLiteral("journal")).toString());
    p.reference = body.value(QStringLiteral("reference")).toString().trimmed();
    const QJsonValue lines = body.value(QStringLiteral("lines"));
    // A missing or non-array "lines" is refused here. An array with fewer than two lines passes,
    // and checkPiece refuses it later.
    if (!lines.isArray())
        return {std::nullopt, bad(QStringLiteral("TOO_FEW_LINES"), QStringLiteral("Au moins 2 lignes sont requises."))};
    int index = 0;
    for (const QJsonValue &v : lines.toArray()) {
        ++index;
        // A non-object element reads as an empty object. Its empty account then fails the
        // INVALID_ACCOUNT check.
        const QJsonObject o = v.toObject();
        PostingLine l;
        const QString typed = o.value(QStringLiteral("compte")).toString();
        l.account = normalizeAccountNumber(typed);
        // The message quotes the text as typed, cut to 40 characters, rather than its normalised
        // form.
        if (!isValidAccountNumber(l.account))
            return {std::nullopt, bad(QStringLiteral("INVALID_ACCOUNT"),
                                      QStringLiteral("Ligne %1 : numéro de compte invalide « %2 ».").arg(index).arg(typed.left(40)))};
        l.label = o.value(QStringLiteral("libelle")).toString().trimmed();
        l.accountTitle = o.value(QStringLiteral("intituleCompte")).toString().trimmed();
        const auto debit = readStrictCents(o.value(QStringLiteral("debit")));
        const auto credit = readStrictCents(o.value(QStringLiteral("credit")));
        // A line is refused when either amount cannot be read by readStrictCents.
        if (!debit || !credit)
            return {std::nullopt, bad(QStringLiteral("INVALID_AMOUNT"), QStringLiteral("Ligne %1 (compte %2) : montant invalide.").arg(index).arg(l.account))};
        l.debit = *debit;
        l.credit = *credit;
        p.lines.append(l);
    }
    return {p, std::nullopt};
}

std::optional<PostingRefusal> checkPiece(const PieceDraft &piece, PieceSource source)
{
    // The checks run in a fixed order: journal, date, line count, then each line in turn, then the
    // balance. The first failure is the only one reported.
    if (piece.journal.isEmpty())
        return bad(QStringLiteral("JOURNAL_REQUIRED"), QStringLiteral("Veuillez saisir un code journal."));
    if (!validJournal(piece.journal))
        return bad(QStringLiteral("INVALID_JOURNAL"), QStringLiteral("Code journal invalide : lettres et chiffres, 10 caractères au plus."));
    // Pieces in the AN journal are accepted only from the Closing source.
    if (piece.journal == u"AN" && source != PieceSource::Closing)
        return bad(QStringLiteral("AN_JOURNAL_FORBIDDEN"),
                   QStringLiteral("Le journal AN (À-nouveaux) est généré automatiquement à la clôture — saisie manuelle interdite."));
    if (!piece.date.isValid())
        return bad(QStringLiteral("INVALID_DATE"), QStringLiteral("Date invalide (format AAAA-MM-JJ attendu)."));
    if (piece.lines.size() < 2)
        return bad(QStringLiteral("TOO_FEW_LINES"), QStringLiteral("Au moins 2 lignes sont requises."));
    // Each amount stays under 10^15 cents, so 5 000 lines can never overflow the totals.
    if (piece.lines.size() > 5000)
        return bad(QStringLiteral("TOO_MANY_LINES"), QStringLiteral("Une écriture compte 5 000 lignes au plus."));
    // The totals are summed only over lines that passed every per-line check.
    qint64 debit = 0, credit = 0;
    for (const PostingLine &l : piece.lines) {
        if (!isValidAccountNumber(l.account))
            return bad(QStringLiteral("INVALID_ACCOUNT"), QStringLiteral("Numéro de compte invalide « %1 ».").arg(l.account.left(40)));
        if (l.debit < 0 || l.credit < 0)
            return bad(QStringLiteral("NEGATIVE_AMOUNT"), QStringLiteral("Ligne %1 : les montants négatifs sont interdits.").arg(l.account));
        if (l.debit == 0 && l.credit == 0)
            return bad(QStringLiteral("LINE_WITHOUT_AMOUNT"), QStringLiteral("Ligne %1 : débit ou crédit requis.").arg(l.account));
        if (l.debit > 0 && l.credit > 0)
            return bad(QStringLiteral("LINE_BOTH_SIDES"), QStringLiteral("Ligne %1 : saisissez débit OU crédit, pas les deux.").arg(l.account));
        debit += l.debit;
        credit += l.credit;
    }
    // The entry must balance to the cent. For example, debit 10000 and credit 9998 give "débit
    // 100.00 ≠ crédit 99.98".
    if (debit != credit)
        return bad(QStringLiteral("UNBALANCED"),
                   QStringLiteral("Écriture déséquilibrée : débit %1 ≠ crédit %2.").arg(twoDecimals(debit), twoDecimals(credit)));
    return std::nullopt;
}

} // namespace veltora::domain
