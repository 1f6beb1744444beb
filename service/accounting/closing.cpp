// POST /accounting/fiscal-years/{id}/close: closes a year and writes the opening piece (AN) of
// the next one through the posting engine, in the request's one transaction.
#include "domain/accounting/account_number.h"
#include "domain/accounting/posting.h"
#include "domain/accounting/statements.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"
#include "service/accounting/account_totals.h"
#include "service/accounting/books.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QJsonObject>
#include <QUuid>

namespace veltora::service {

namespace {

// Formats cents as an amount with exactly two decimals, for the text of the unbalanced-year
// refusal.
QString amountText(qint64 cents)
{
    return QString::number(domain::centsToAmount(cents), 'f', 2);
}

// The year that follows `year`: numbered one more, else starting the day after it ends.
std::optional<domain::FiscalYear> nextYear(const domain::FiscalYearList &years, const domain::FiscalYear &year)
{
    // Start dates are compared on their first ten characters, so a start stored with a time part
    // still matches. For example, a year ending 2024-12-31 looks for a start of 2025-01-01.
    const QString dayAfter = year.end().addDays(1).toString(Qt::ISODate);
    for (const domain::FiscalYear &y : years)
        if (y.startDate.left(10) == dayAfter)
            return y;
    for (const domain::FiscalYear &y : years)
        if (y.year == year.year + 1)
            return y;
    return std::nullopt;
}

// Closes one year in the request's transaction. It checks the transition, the earlier years and
// the balance, then marks the year closed. It then finds or creates the next year and replaces
// that year's opening piece with one posted through books::post.
Reply closeYear(Context &c)
{
    Connection &db = c.db();
    const QString companyId = c.companyId();
    const auto found = fiscal_guard::yearById(db, companyId, c.param(QStringLiteral("id")));
    if (!found)
        throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
    domain::FiscalYear year = *found;
    domain::FiscalYearList years = fiscal_guard::years(db, companyId);

    const domain::fiscal::Transition t = domain::fiscal::transition(year, domain::fiscal::Action::Close, years);
    if (!t.to)
        throw HttpError(409, t.refusal.message, t.refusal.code);

    // Out of order, the earlier year's closing would carry balances this one's AN never saw.
    const domain::FiscalYear *earliestOpen = nullptr;
    // Of the earlier-starting years not yet closed, the one with the earliest start is named in
    // the refusal.
    for (const domain::FiscalYear &y : years)
        if (y.startDate < year.startDate && y.status != domain::FiscalYearStatus::Closed
            && (!earliestOpen || y.startDate < earliestOpen->startDate))
            earliestOpen = &y;
    if (earliestOpen)
        throw HttpError(409,
                        QStringLiteral("Clôturez d'abord l'exercice %1 : les exercices se clôturent dans l'ordre.").arg(earliestOpen->year),
                        QStringLiteral("EARLIER_YEAR_OPEN"));

    books::TotalsQuery query;
    query.fiscalYearId = year.id;
    const std::vector<books::AccountTotal> totals = books::accountTotals(db, companyId, query);
    qint64 debit = 0, credit = 0;
    // The totals include what came before the period as well as the year's own moves. Total debit
    // must equal total credit, or nothing is closed.
    for (const books::AccountTotal &a : totals) {
        debit += a.debitBefore + a.debit;
        credit += a.creditBefore + a.credit;
    }
    if (debit != credit)
        throw HttpError(409,
                        QStringLiteral("La balance de l'exercice %1 est déséquilibrée (débit %2 ≠ crédit %3) : clôture impossible.")
                            .arg(year.year)
                            .arg(amountText(debit), amountText(credit)),
                        QStringLiteral("UNBALANCED_BOOKS"));

    // The status is changed in memory, in the table and in the list copy. This way nextYear and
    // checkNewYear both see this year as closed.
    year.status = domain::FiscalYearStatus::Closed;
    db.execute("UPDATE fiscal_years SET status = 'CLOSED', closed_at = strftime('%Y-%m-%dT%H:%M:%SZ','now') WHERE id = ? AND company_id = ?",
               {year.id, companyId});
    for (domain::FiscalYear &y : years)
        if (y.id == year.id)
            y.status = domain::FiscalYearStatus::Closed;

    std::optional<domain::FiscalYear> next = nextYear(years, year);
    // With no following year, a new one is created starting the next day. For example, a year
    // ending 2024-12-31 gives 2025-01-01 to 2025-12-31, numbered year + 1, unless checkNewYear
    // refuses it.
    if (!next) {
        const QDate start = year.end().addDays(1);
        const QDate end = start.addYears(1).addDays(-1);
        const int number = year.year + 1;
        const domain::fiscal::Refusal refusal = domain::fiscal::checkNewYear(years, number, start, end);
        if (!refusal.ok())
            throw HttpError(409, refusal.message, refusal.code);
        domain::FiscalYear y;
        y.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        y.year = number;
        y.startDate = domain::isoDate(start);
        y.endDate = domain::isoDate(end);
        y.status = domain::FiscalYearStatus::Open;
        db.execute("INSERT INTO fiscal_years (id, company_id, year, start_date, end_date, status) VALUES (?, ?, ?, ?, ?, ?)",
                   {y.id, companyId, y.year, y.startDate, y.endDate, domain::fiscalYearStatusKey(y.status)});
        next = y;
    }
    if (domain::fiscal::isReadOnly(next->status))
        throw HttpError(409,
                        QStringLiteral("L'exercice %1 est %2 : ses à-nouveaux ne peuvent pas être écrits.")
                            .arg(next->year)
                            .arg(domain::fiscal::readOnlyWord(next->status)),
                        QStringLiteral("NEXT_YEAR_READ_ONLY"));

    // A year closed again (after a reopening) replaces its opening piece instead of adding one.
    const QVariantList old{companyId, next->id, year.id};
    // The old opening piece is found by source 'closing' with this year's id as source_id, the
    // same pair set on the request below. Its lines are deleted first, then the piece.
    db.execute("DELETE FROM journal_lines WHERE piece_id IN (SELECT id FROM journal_pieces WHERE company_id = ? AND fiscal_year_id = ?"
               " AND source = 'closing' AND source_id = ?)",
               old);
    db.execute("DELETE FROM journal_pieces WHERE company_id = ? AND fiscal_year_id = ? AND source = 'closing' AND source_id = ?", old);
    // The next year's AN counter is set back to the highest AN number still present. For example,
    // with AN 1 and 2 where 2 was this year's, last becomes 1 and the new piece takes 2.
    db.execute("UPDATE piece_sequences SET last = (SELECT COALESCE(MAX(seq), 0) FROM journal_pieces p WHERE p.company_id = ?"
               " AND p.fiscal_year_id = ? AND p.journal_code = 'AN') WHERE company_id = ? AND fiscal_year_id = ? AND journal_code = 'AN'",
               {companyId, next->id, companyId, next->id});

    const domain::AccountingZone zone = books::companyZone(db, companyId);
    domain::PieceDraft piece;
    piece.fiscalYearId = next->id;
    piece.date = next->start();
    piece.journal = QStringLiteral("AN");
    piece.reference = QStringLiteral("AN-%1").arg(year.year);
    const QString label = QStringLiteral("À-nouveau %1").arg(year.year);
    qint64 carried = 0;      // Σ debit − credit of the lines so far
    qint64 comprehensive = 0; // other comprehensive income (IFRS class 8), kept in equity
    // Each balance is carried on the side of its sign; for example, −30000 becomes a credit of
    // 30000. Zero balances and accounts that carriedForward rejects are skipped. Under IFRS, class
    // 8 balances are summed into one line on 105 instead.
    for (const books::AccountTotal &a : totals) {
        const qint64 balance = a.balance();
        if (zone == domain::AccountingZone::Ifrs && domain::accountClass(a.account) == 8) {
            comprehensive += balance;
            continue;
        }
        if (balance == 0 || !domain::statements::carriedForward(a.account))
            continue;
        domain::PostingLine line;
        line.account = a.account;
        line.label = label;
        (balance > 0 ? line.debit : line.credit) = balance > 0 ? balance : -balance;
        piece.lines.append(line);
        carried += balance;
    }
    auto addLine = [&](const QString &account, qint64 debitMinusCredit, const QString &text) {
        domain::PostingLine line;
        line.account = account;
        line.label = text;
        (debitMinusCredit > 0 ? line.debit : line.credit) = debitMinusCredit > 0 ? debitMinusCredit : -debitMinusCredit;
        piece.lines.append(line);
        carried += debitMinusCredit;
    };
    if (comprehensive != 0)
        addLine(domain::normalizeAccountNumber(u"105"), comprehensive, QStringLiteral("Autres éléments du résultat global %1").arg(year.year));
    // What balances the piece is the year's result: a credit (profit) or a debit (loss).
    const qint64 result = carried;
    // The result line takes the opposite of carried, so the piece sums to zero. For example,
    // carried +5000 gives a credit of 5000 and a result of 5000, which is a profit.
    if (result != 0)
        addLine(domain::statements::resultAccount(zone, result), -result, QStringLiteral("Résultat de l'exercice %1").arg(year.year));

    int generated = 0;
    qsizetype lines = 0;
    QString pieceNumber;
    // With fewer than two lines nothing is posted: generated stays 0 and pieceNumber is answered
    // as null.
    if (piece.lines.size() >= 2) {
        books::PostingRequest request;
        request.piece = piece;
        request.source = domain::PieceSource::Closing;
        request.sourceId = year.id;
        // The source and sourceId set here are what a later closing of the same year deletes
        // above.
        pieceNumber = books::post(db, companyId, request).pieceNumber;
        generated = 1;
        lines = piece.lines.size();
    }

    QJsonObject out = year.toJson();
    out.insert(QStringLiteral("generated"), generated);
    out.insert(QStringLiteral("generatedLines"), qint64(lines));
    out.insert(QStringLiteral("pieceNumber"), pieceNumber.isEmpty() ? QJsonValue() : QJsonValue(pieceNumber));
    out.insert(QStringLiteral("result"), domain::centsToAmount(result));
    out.insert(QStringLiteral("nextFiscalYear"), next->toJson());
    return Reply::ok(out);
}

} // namespace

void registerClosing(Registry &registry)
{
    registry.router.post(QStringLiteral("/accounting/fiscal-years/{id}/close"), closeYear);
}

} // namespace veltora::service
