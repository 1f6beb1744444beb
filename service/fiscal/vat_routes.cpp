// /fiscal/tva: the month's VAT figures from the books, the declaration and the year's history.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/money/rounding.h"
#include "domain/money/strict_amount.h"
#include "domain/tax/vat_books.h"
#include "domain/tax/vat_return.h"
#include "service/accounting/account_totals.h"
#include "service/fiscal/fiscal_common.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>

namespace veltora::service::fiscal {

namespace tax = domain::tax;

namespace {

// The month's figures taken from the books. The rows are the sales rows that feed the form's
// collected lines. The two totals are the balances of the deductible and collected VAT accounts
// over the month.
struct MonthBooks
{
    QList<tax::VatBookRow> rows;   // cents
    qint64 deductibleCents = 0;    // 445 of the month
    qint64 collectedCents = 0;     // 443 of the month, every journal
};

// Turns a year and month into a period, answering 400 outside 1900–2999 or 1–12.
tax::VatPeriod periodOf(int year, int month)
{
    if (year < 1900 || year > 2999 || month < 1 || month > 12)
        throw invalid(QStringLiteral("Période invalide."));
    return {year, month};
}

// The month is parsed before the year is read, so a bad month is reported first. Both failures
// answer 400.
tax::VatPeriod periodQuery(Context &c)
{
    bool ok = false;
    const int month = c.query(QStringLiteral("month")).toInt(&ok);
    if (!ok)
        throw invalid(QStringLiteral("Période invalide."));
    return periodOf(yearQuery(c), month);
}

// first and last bound the month inclusively. addMonths(1).addDays(-1) lands on the month's last
// day whatever its length, for example day 29 in February of a leap year. Only VTE journal pieces
// dated inside the month are read. Their fiscal year must overlap the month.
MonthBooks monthBooks(Context &c, tax::VatPeriod p)
{
    const QDate first(p.year, p.month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    MonthBooks out;

    // The sales pieces of the month, line by line, piece by piece.
    QList<tax::VatBookPiece> pieces;
    // Holds the piece id of the group being filled. The isEmpty test opens the first group even
    // when the first id equals this initial empty string.
    QString current;
    // Through the pieces of the years that meet the month: their index orders them by date.
    for (const QVariantMap &r : c.db().select("SELECT l.piece_id, l.account, l.debit, l.credit"
                                              " FROM journal_pieces p JOIN journal_lines l ON l.piece_id = p.id"
                                              " WHERE p.company_id = ?1 AND p.journal_code = 'VTE' AND p.date >= ?2 AND p.date <= ?3"
                                              " AND p.fiscal_year_id IN (SELECT id FROM fiscal_years WHERE company_id = ?1"
                                              " AND start_date <= ?3 AND end_date >= ?2)"
                                              " ORDER BY l.piece_id, l.line_no",
                                              {c.companyId(), domain::isoDate(first), domain::isoDate(last)})) {
        const QString piece = r.value(QStringLiteral("piece_id")).toString();
        // Rows are ordered by piece_id and then line_no, so each piece's lines are contiguous. A
        // change of id therefore starts a new piece.
        if (piece != current || pieces.isEmpty()) {
            pieces.append(tax::VatBookPiece());
            current = piece;
        }
        pieces.last().append({r.value(QStringLiteral("account")).toString(), r.value(QStringLiteral("debit")).toLongLong(),
                              r.value(QStringLiteral("credit")).toLongLong()});
    }
    // collectedRows builds, from the grouped pieces, the rows whose label, base and VAT getMonth
    // sends and whose bases fill the form.
    out.rows = tax::collectedRows(pieces);

    // VAT accounts over the month, through each fiscal year that holds some of its days.
    for (const QVariantMap &y : c.db().select("SELECT id, start_date, end_date FROM fiscal_years WHERE company_id = ?"
                                              " AND start_date <= ? AND end_date >= ?",
                                              {c.companyId(), domain::isoDate(last), domain::isoDate(first)})) {
        books::TotalsQuery q;
        q.fiscalYearId = y.value(QStringLiteral("id")).toString();
        // Each fiscal year is read only over its overlap with the month. A year that ends
        // mid-month contributes up to its end_date, and the following year from its start_date.
        q.from = std::max(first, domain::parseIsoDate(y.value(QStringLiteral("start_date")).toString()));
        q.to = std::min(last, domain::parseIsoDate(y.value(QStringLiteral("end_date")).toString()));
        q.withoutOpeningPieces = true;
        for (const books::AccountTotal &t : books::accountTotals(c.db(), c.companyId(), q)) {
            // Opening pieces are excluded. Deductible accounts add debit minus credit, and
            // collected accounts add credit minus debit. An account matching neither test is
            // ignored.
            if (tax::isDeductibleVatAccount(t.account))
                out.deductibleCents += t.debit - t.credit;
            else if (tax::isCollectedVatAccount(t.account))
                out.collectedCents += t.credit - t.debit;
        }
    }
    return out;
}

// The UNIQUE (company_id, year, month) constraint means at most one row can match.
std::optional<QVariantMap> storedReturn(Context &c, tax::VatPeriod p)
{
    return c.db().selectOne("SELECT * FROM vat_returns WHERE company_id = ? AND year = ? AND month = ?", {c.companyId(), p.year, p.month});
}

// The credit the previous month's declared return carried forward (whole F CFA).
qint64 carriedCredit(Context &c, tax::VatPeriod p)
{
    // shiftPeriod(p, -1) gives the month before. With no return stored for it, nothing is carried.
    // A DECLARED and a PAID return carry their credit alike.
    const auto previous = storedReturn(c, tax::shiftPeriod(p, -1));
    return previous ? previous->value(QStringLiteral("credit")).toLongLong() : 0;
}

// A stored return reports its own status. Without one, the month becomes LATE only when today is
// strictly after vatDueDate, so on the due date itself it is still PENDING.
QString statusOf(const std::optional<QVariantMap> &stored, tax::VatPeriod p)
{
    if (stored)
        return stored->value(QStringLiteral("status")).toString();
    return domain::Clock::today() > tax::vatDueDate(p) ? QStringLiteral("LATE") : QStringLiteral("PENDING");
}

// For example, deductibleCents of 50000 with a carried credit of 200 give totalDeductible 500 +
// 200 = 700. Each collected row's base is converted to whole units the same way.
tax::VatMonthFigures figures(const MonthBooks &books, qint64 credit)
{
    tax::VatMonthFigures f;
    for (const tax::VatBookRow &r : books.rows)
        f.collectee.append({r.label, domain::centsToUnitsHalfAwayFromZero(r.base)});
    // The carried credit is part of what may be deducted; the pre-fill puts it on line 10 alone.
    f.creditReporte = credit;
    f.totalDeductible = domain::centsToUnitsHalfAwayFromZero(books.deductibleCents) + credit;
    return f;
}

// Works on any iterable of qint64, such as the form's fixed-size arrays, and emits each value as a
// JSON number.
QJsonArray numbers(const auto &values)
{
    QJsonArray a;
    for (qint64 v : values)
        a.append(double(v));
    return a;
}

// This compact JSON is stored in the form column of the return, and returnJson parses it back.
QJsonObject formJson(const tax::VatForm &f)
{
    return {{QStringLiteral("bases"), numbers(f.bases)},
            {QStringLiteral("deductible"), numbers(f.deductible)},
            {QStringLiteral("penalites"), double(f.penalties)},
            {QStringLiteral("paymentMode"), f.paymentMode}};
}

// Turns a vat_returns row into the reply shape, using the whole-unit amounts fixed at declaration.
// For taxAmount, a net of 1500 gives 1500, and a net of −300 (a credit) gives 0.
QJsonObject returnJson(const QVariantMap &r)
{
    auto n = [&](const char *k) { return double(r.value(QString::fromLatin1(k)).toLongLong()); };
    return {{QStringLiteral("id"), r.value(QStringLiteral("id")).toString()},
            {QStringLiteral("year"), r.value(QStringLiteral("year")).toInt()},
            {QStringLiteral("month"), r.value(QStringLiteral("month")).toInt()},
            {QStringLiteral("period"), r.value(QStringLiteral("period")).toString()},
            {QStringLiteral("baseAmount"), n("base")},
            {QStringLiteral("tvaCollectee"), n("collected")},
            {QStringLiteral("tvaDeductible"), n("deductible")},
            {QStringLiteral("tvaNette"), n("net")},
            {QStringLiteral("penalites"), n("penalties")},
            {QStringLiteral("totalAPayer"), n("to_pay")},
            {QStringLiteral("creditReporter"), n("credit")},
            // What was paid as VAT: the positive net, penalties aside.
            {QStringLiteral("taxAmount"), std::max(0.0, n("net"))},
            {QStringLiteral("status"), r.value(QStringLiteral("status")).toString()},
            {QStringLiteral("declaredAt"), r.value(QStringLiteral("declared_at")).toString()},
            {QStringLiteral("form"), QJsonDocument::fromJson(r.value(QStringLiteral("form")).toByteArray()).object()}};
}

// Recomputes the month from the books on every call, even after it is declared. Book amounts go
// out as decimals through units(). totalDeductible and creditReporte are whole units. declaration
// stays null until a return is stored for the month.
Reply getMonth(Context &c)
{
    const tax::VatPeriod p = periodQuery(c);
    const MonthBooks books = monthBooks(c, p);
    const qint64 credit = carriedCredit(c, p);
    const tax::VatMonthFigures f = figures(books, credit);
    const auto stored = storedReturn(c, p);
    QJsonArray rows;
    for (const tax::VatBookRow &r : books.rows)
        rows.append(QJsonObject{{QStringLiteral("label"), r.label}, {QStringLiteral("baseHT"), units(r.base)}, {QStringLiteral("tva"), units(r.vat)}});
    QJsonObject out{{QStringLiteral("year"), p.year},
                    {QStringLiteral("month"), p.month},
                    {QStringLiteral("period"), tax::periodLabel(p)},
                    {QStringLiteral("status"), statusOf(stored, p)},
                    {QStringLiteral("dueDate"), domain::isoDate(tax::vatDueDate(p))},
                    {QStringLiteral("collectee"), rows},
                    {QStringLiteral("tvaCollecteeComptable"), units(books.collectedCents)},
                    {QStringLiteral("tvaDeductibleComptable"), units(books.deductibleCents)},
                    {QStringLiteral("totalDeductible"), double(f.totalDeductible)},
                    {QStringLiteral("creditReporte"), double(credit)},
                    {QStringLiteral("declaration"), stored ? QJsonValue(returnJson(*stored)) : QJsonValue(QJsonValue::Null)}};
    return Reply::ok(out);
}

// A whole-franc amount of the declaration body.
qint64 francs(const QJsonValue &v, const QString &label, bool allowNegative)
{
    // readStrictCents gives nullopt for a value it does not accept as an amount, which answers
    // 400. The sign test runs on the cents before rounding, so a small negative amount is refused
    // even if it would round to zero.
    const auto cents = domain::readStrictCents(v);
    if (!cents)
        throw invalid(QStringLiteral("%1 : montant attendu.").arg(label));
    if (!allowNegative && *cents < 0)
        throw invalid(QStringLiteral("%1 : montant négatif.").arg(label));
    return domain::centsToUnitsHalfAwayFromZero(*cents);
}

template<std::size_t N>
void readLines(const QJsonObject &body, const char *key, std::array<qint64, N> &out, int firstRef, bool allowNegative)
{
    const QJsonValue v = body.value(QString::fromLatin1(key));
    // The array must hold exactly N entries. Each entry's error names its own line counted from
    // firstRef; with firstRef 7, the third entry is reported as Ligne 9.
    if (!v.isArray() || v.toArray().size() != int(N))
        throw invalid(QStringLiteral("Lignes %1 à %2 : %3 montants attendus.").arg(firstRef).arg(firstRef + int(N) - 1).arg(N));
    const QJsonArray a = v.toArray();
    for (std::size_t i = 0; i < N; ++i)
        out[i] = francs(a.at(int(i)), QStringLiteral("Ligne %1").arg(firstRef + int(i)), allowNegative);
}

// Takes the period from the path. It refuses a period whose first day is after today and answers
// 409 for a month already stored, both before reading the body. The filed figures come either from
// the body or from the books plus the carried credit, which are the same figures getMonth shows.
// liquidate then computes the totals, the row is inserted as DECLARED, and the reply re-reads it.
Reply declare(Context &c)
{
    bool okYear = false, okMonth = false;
    const int year = c.param(QStringLiteral("year")).toInt(&okYear);
    const int month = c.param(QStringLiteral("month")).toInt(&okMonth);
    if (!okYear || !okMonth)
        throw invalid(QStringLiteral("Période invalide."));
    const tax::VatPeriod p = periodOf(year, month);
    // Only the month's first day is compared with today, so a month can be declared while it is
    // still running.
    if (QDate(p.year, p.month, 1) > domain::Clock::today())
        throw invalid(QStringLiteral("La période %1 n'a pas commencé : elle ne peut pas être déclarée.").arg(tax::periodLabel(p)));
    if (storedReturn(c, p))
        throw HttpError(409, QStringLiteral("La TVA de %1 est déjà déclarée.").arg(tax::periodLabel(p)), QStringLiteral("ALREADY_DECLARED"));

    const QJsonObject body = c.jsonObject();
    tax::VatForm form;
    // Either key selects the manual path. A body with only bases then fails because the deductible
    // array is missing.
    if (body.contains(QStringLiteral("bases")) || body.contains(QStringLiteral("deductible"))) {
        // The figures the user saw on the form are the ones filed.
        readLines(body, "bases", form.bases, 1, true);
        // Base lines accept negative amounts. Deductible lines and penalties do not.
        readLines(body, "deductible", form.deductible, 7, false);
        if (body.contains(QStringLiteral("penalites")))
            form.penalties = francs(body.value(QStringLiteral("penalites")), QStringLiteral("Pénalités"), false);
    } else {
        tax::prefill(form, figures(monthBooks(c, p), carriedCredit(c, p)));
    }
    const QJsonValue mode = body.value(QStringLiteral("paymentMode"));
    // An absent or null payment mode keeps the value the form already holds, whether its default
    // or one set by prefill.
    if (!mode.isUndefined() && !mode.isNull()) {
        const QStringList modes{QString::fromLatin1(tax::kPaymentVirement), QString::fromLatin1(tax::kPaymentCheque),
                                QString::fromLatin1(tax::kPaymentEspeces)};
        if (!modes.contains(mode.toString()))
            throw invalid(QStringLiteral("Mode de paiement : valeur non reconnue."));
        form.paymentMode = mode.toString();
    }
    // The totals, net, penalties, amount to pay and credit stored below all come from liquidate.
    // The stored credit is what the next month's carriedCredit reads.
    const tax::VatLiquidation l = tax::liquidate(form);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.db().execute("INSERT INTO vat_returns (id, company_id, year, month, period, status, base, collected, deductible, net, penalties,"
                   " to_pay, credit, payment_mode, form, declared_at) VALUES (?, ?, ?, ?, ?, 'DECLARED', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, c.companyId(), p.year, p.month, tax::periodLabel(p), l.totalBase, l.totalCollected, l.totalDeductible, l.net,
                    l.penalties, l.toPay, l.credit, form.paymentMode,
                    QString::fromUtf8(QJsonDocument(formJson(form)).toJson(QJsonDocument::Compact)),
                    domain::isoTimestamp(QDateTime::currentDateTimeUtc())});
    // The inserted row is read back so the reply has the same shape as the entries of history and
    // the declaration in getMonth.
    return Reply::created(returnJson(*storedReturn(c, p)));
}

// Returns the year's stored returns ordered by month, or an empty array when there are none.
Reply history(Context &c)
{
    const int year = yearQuery(c);
    QJsonArray rows;
    for (const QVariantMap &r : c.db().select("SELECT * FROM vat_returns WHERE company_id = ? AND year = ? ORDER BY month", {c.companyId(), year}))
        rows.append(returnJson(r));
    return Reply::ok(rows);
}

} // namespace

// declare takes its year and month from the path, while getMonth and history read them from the
// query string.
void registerVatRoutes(Router &router)
{
    router.get(QStringLiteral("/fiscal/tva"), getMonth);
    router.get(QStringLiteral("/fiscal/tva/history"), history);
    router.post(QStringLiteral("/fiscal/tva/{year}/{month}/declare"), declare);
}

} // namespace veltora::service::fiscal
