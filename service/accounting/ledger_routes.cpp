// The ledger and the trial balance of a fiscal year, the party accounts with their matching
// sheets, and the writes that change lines in place: matching, release and re-posting.
#include "domain/accounting/account_number.h"
#include "domain/accounting/lettrage.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"
#include "service/accounting/account_totals.h"
#include "service/accounting/books.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/accounting/ledger_stream.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <map>

namespace veltora::service {

namespace {

// Cap on the number of distinct line ids that entryIds accepts in one request.
constexpr int kMaxIds = 5000;

QJsonValue amount(qint64 cents)
{
    return domain::centsToAmount(cents);
}

// An empty id answers 400 FISCAL_YEAR_REQUIRED. An id that is not one of this company's years
// answers 404.
domain::FiscalYear requireYearParam(Context &c, const QString &id)
{
    if (id.isEmpty())
        throw HttpError(400, QStringLiteral("Exercice manquant (fiscalYearId)."), QStringLiteral("FISCAL_YEAR_REQUIRED"));
    const auto y = fiscal_guard::yearById(c.db(), c.companyId(), id);
    if (!y)
        throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
    return *y;
}

// An absent parameter returns an invalid QDate, which rangeQuery treats as an open bound. The
// length test refuses text the parser accepts but that is not exactly AAAA-MM-JJ.
QDate dayParam(Context &c, const QString &name)
{
    const QString text = c.query(name);
    if (text.isEmpty())
        return {};
    const QDate d = domain::parseIsoDate(text);
    if (!d.isValid() || text.size() != 10)
        throw HttpError(400, QStringLiteral("Date invalide pour « %1 » : AAAA-MM-JJ attendu.").arg(name), QStringLiteral("INVALID_DATE"));
    return d;
}

bool flagParam(Context &c, const QString &name)
{
    // Only "1" or "true" turn the flag on. Any other value, or none, means false.
    const QString v = c.query(name);
    return v == QLatin1String("1") || v == QLatin1String("true");
}

// Titles of the company's accounts by number.
QHash<QString, QString> titles(Connection &db, const QString &companyId)
{
    QHash<QString, QString> out;
    for (const QVariantMap &row : db.select("SELECT numero, intitule FROM accounts WHERE company_id = ?", {companyId}))
        out.insert(row.value(QStringLiteral("numero")).toString(), row.value(QStringLiteral("intitule")).toString());
    return out;
}

// Accounts whose balance carries over from one day to the next: balance-sheet classes 1 to 5
// (letters count as class 4). Charges, products and special accounts start each range at 0.
bool carriesBalance(const QString &account)
{
    // For example, an account starting with 4 is class 4 and carries over, while one starting with
    // 6 is class 6 and does not.
    const int k = domain::accountClass(account);
    return k >= 1 && k <= 5;
}

books::TotalsQuery rangeQuery(Context &c, const domain::FiscalYear &year)
{
    books::TotalsQuery q;
    q.fiscalYearId = year.id;
    q.from = dayParam(c, QStringLiteral("from"));
    q.to = dayParam(c, QStringLiteral("to"));
    // A reversed range is refused only when both bounds are given. Equal bounds are allowed and
    // select a single day.
    if (q.from.isValid() && q.to.isValid() && q.to < q.from)
        throw HttpError(400, QStringLiteral("La date de fin précède la date de début."), QStringLiteral("INVALID_RANGE"));
    q.withoutOpeningPieces = flagParam(c, QStringLiteral("withoutOpening"));
    return q;
}

// GET /accounting/grand-livre-journal: every account of the year with its lines inside the range
// and, for balance-sheet accounts, its balance before the range (`ouverture`).
Reply grandLivre(Context &c)
{
    // A large year is written as it is read (see ledger_stream.h); the checks answer first.
    const domain::FiscalYear year = requireYearParam(c, c.query(QStringLiteral("fiscalYearId")));
    // The year and range checks run before the stream starts, so their errors are answered as
    // ordinary replies.
    return books::streamedGrandLivre(c.database(), c.companyId(), year, rangeQuery(c, year));
}

// GET /accounting/balance-journal: per account the range's movements, the opening before the
// range (classes 1–5) and the balance at its end.
Reply balance(Context &c)
{
    const QString companyId = c.companyId();
    const domain::FiscalYear year = requireYearParam(c, c.query(QStringLiteral("fiscalYearId")));
    const books::TotalsQuery q = rangeQuery(c, year);
    const QHash<QString, QString> names = titles(c.db(), companyId);
    QJsonArray rows;
    qint64 sumDebit = 0, sumCredit = 0, sumOpenD = 0, sumOpenC = 0, sumSoldeD = 0, sumSoldeC = 0;
    for (const books::AccountTotal &t : books::accountTotals(c.db(), companyId, q)) {
        // An account is skipped when it has no line in the range and a zero opening. A
        // class-1-to-5 account with only an opening still gets a row.
        const qint64 opening = carriesBalance(t.account) ? t.balanceBefore() : 0;
        if (t.lines == 0 && opening == 0)
            continue;
        // Each signed value is split into one side. For example, an opening of -300 (openC 300)
        // with debit 1000 and credit 200 gives a solde of 500, so soldeD is 500 and soldeC is 0.
        const qint64 solde = opening + t.debit - t.credit;
        const qint64 openD = opening > 0 ? opening : 0, openC = opening < 0 ? -opening : 0;
        const qint64 soldeD = solde > 0 ? solde : 0, soldeC = solde < 0 ? -solde : 0;
        sumDebit += t.debit;
        sumCredit += t.credit;
        sumOpenD += openD;
        sumOpenC += openC;
        sumSoldeD += soldeD;
        sumSoldeC += soldeC;
        rows.append(QJsonObject{
            {QStringLiteral("account"), t.account},
            {QStringLiteral("label"), names.value(t.account, t.account)},
            {QStringLiteral("ouvertureDebit"), amount(openD)},
            {QStringLiteral("ouvertureCredit"), amount(openC)},
            {QStringLiteral("totalDebit"), amount(t.debit)},
            {QStringLiteral("totalCredit"), amount(t.credit)},
            {QStringLiteral("soldeDebiteur"), amount(soldeD)},
            {QStringLiteral("soldeCrediteur"), amount(soldeC)},
        });
    }
    // equilibre compares only the range's movement totals, not the opening or closing sides.
    return Reply::ok(QJsonObject{
        {QStringLiteral("fiscalYearId"), year.id},
        {QStringLiteral("year"), year.year},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("totals"), QJsonObject{{QStringLiteral("ouvertureDebit"), amount(sumOpenD)},
                                               {QStringLiteral("ouvertureCredit"), amount(sumOpenC)},
                                               {QStringLiteral("totalDebit"), amount(sumDebit)},
                                               {QStringLiteral("totalCredit"), amount(sumCredit)},
                                               {QStringLiteral("soldeDebiteur"), amount(sumSoldeD)},
                                               {QStringLiteral("soldeCrediteur"), amount(sumSoldeC)}}},
        // Decided in cents: every piece is balanced, so any difference is a fault of the books.
        {QStringLiteral("equilibre"), sumDebit == sumCredit},
    });
}

// GET /accounting/comptes-tiers: the class-4 accounts of the year with their matching counts.
Reply comptesTiers(Context &c)
{
    const QString companyId = c.companyId();
    const domain::FiscalYear year = requireYearParam(c, c.query(QStringLiteral("fiscalYearId")));
    const QHash<QString, QString> names = titles(c.db(), companyId);
    books::TotalsQuery q;
    q.fiscalYearId = year.id;
    QJsonArray out;
    // No date range is set here, so the totals cover the whole year. Accounts outside class 4 are
    // dropped after being fetched.
    for (const books::AccountTotal &t : books::accountTotals(c.db(), companyId, q)) {
        if (domain::accountClass(t.account) != 4)
            continue;
        out.append(QJsonObject{
            {QStringLiteral("compte"), t.account},
            {QStringLiteral("label"), names.value(t.account, t.account)},
            {QStringLiteral("solde"), amount(t.balance())},
            {QStringLiteral("nonLettres"), t.lines - t.matchedLines},
            {QStringLiteral("lettres"), t.matchedLines},
        });
    }
    return Reply::ok(out);
}

// GET /accounting/lettrage-compte: one account's lines of the year with their running balance.
Reply lettrageCompte(Context &c)
{
    const QString companyId = c.companyId();
    const domain::FiscalYear year = requireYearParam(c, c.query(QStringLiteral("fiscalYearId")));
    // The number is normalized before it is validated, so the same normalized form is used for the
    // query and in the reply.
    const QString account = domain::normalizeAccountNumber(c.query(QStringLiteral("compte")));
    if (!domain::isValidAccountNumber(account))
        throw HttpError(400, QStringLiteral("Compte invalide."), QStringLiteral("INVALID_ACCOUNT"));
    books::TotalsQuery q;
    q.fiscalYearId = year.id;
    q.account = account;
    const std::vector<books::AccountTotal> totals = books::accountTotals(c.db(), companyId, q);
    // An account with no line this year gets zero totals instead of an error.
    const books::AccountTotal t = totals.empty() ? books::AccountTotal{} : totals.front();

    QJsonArray lignes;
    qint64 running = 0;
    // The running balance starts at 0 at the year's start and adds debit minus credit in date,
    // journal, sequence and line order. For example, a debit of 100 then a credit of 30 shows 100,
    // then 70. The LEFT JOIN keeps lines that have no piece.
    for (const QVariantMap &row : c.db().select("SELECT l.id, l.date, l.journal_code, l.label, l.debit, l.credit, l.lettrage, p.reference"
                                                " FROM journal_lines l LEFT JOIN journal_pieces p ON p.id = l.piece_id"
                                                " WHERE l.company_id = ? AND l.fiscal_year_id = ? AND l.account = ?"
                                                " ORDER BY l.date, p.journal_code, p.seq, l.line_no",
                                                {companyId, year.id, account})) {
        const qint64 d = row.value(QStringLiteral("debit")).toLongLong();
        const qint64 k = row.value(QStringLiteral("credit")).toLongLong();
        running += d - k;
        lignes.append(QJsonObject{
            {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
            {QStringLiteral("date"), row.value(QStringLiteral("date")).toString()},
            {QStringLiteral("journalCode"), row.value(QStringLiteral("journal_code")).toString()},
            {QStringLiteral("reference"), row.value(QStringLiteral("reference")).toString()},
            {QStringLiteral("label"), row.value(QStringLiteral("label")).toString()},
            {QStringLiteral("debit"), amount(d)},
            {QStringLiteral("credit"), amount(k)},
            {QStringLiteral("solde"), amount(running)},
            {QStringLiteral("lettrage"), row.value(QStringLiteral("lettrage")).toString()},
        });
    }
    return Reply::ok(QJsonObject{
        {QStringLiteral("compte"), account},
        {QStringLiteral("label"), titles(c.db(), companyId).value(account, account)},
        {QStringLiteral("totalDebit"), amount(t.debit)},
        {QStringLiteral("totalCredit"), amount(t.credit)},
        {QStringLiteral("solde"), amount(t.balance())},
        {QStringLiteral("lignes"), lignes},
    });
}

// A missing or non-array entryIds answers 400. Each element must be a non-empty string. Duplicates
// are dropped while keeping first-seen order.
QStringList entryIds(const QJsonObject &body)
{
    const QJsonValue v = body.value(QStringLiteral("entryIds"));
    if (!v.isArray())
        throw HttpError(400, QStringLiteral("Liste d'écritures manquante (entryIds)."), QStringLiteral("ENTRIES_REQUIRED"));
    QStringList ids;
    QSet<QString> seen;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString() || e.toString().isEmpty())
            throw HttpError(400, QStringLiteral("Identifiant d'écriture invalide."), QStringLiteral("INVALID_ENTRY_ID"));
        if (!seen.contains(e.toString())) {
            seen.insert(e.toString());
            ids.append(e.toString());
        }
    }
    // The cap is checked after removing duplicates. For example, 6000 copies of one id count as
    // one and pass.
    if (ids.size() > kMaxIds)
        throw HttpError(400, QStringLiteral("Trop d'écritures (%1 au plus).").arg(kMaxIds), QStringLiteral("TOO_MANY_ENTRIES"));
    return ids;
}

// Only the columns needed by the matching and re-posting checks.
struct LineRow
{
    QString id;
    QString fiscalYearId;
    QString account;
    qint64 debit = 0;
    qint64 credit = 0;
    QString lettrage;
};

// The company's lines with these ids (bound one by one, never pasted into the SQL).
std::vector<LineRow> linesByIds(Connection &db, const QString &companyId, const QStringList &ids)
{
    std::vector<LineRow> out;
    for (const QString &id : ids) {
        // A fresh statement is prepared for each id. An id not found for this company is skipped
        // silently; callers detect this by comparing list sizes.
        auto stmt = db.prepare("SELECT id, fiscal_year_id, account, debit, credit, lettrage FROM journal_lines WHERE company_id = ? AND id = ?");
        stmt->bind(1, companyId).bind(2, id);
        if (stmt->step())
            out.push_back(LineRow{stmt->text(0), stmt->text(1), stmt->text(2), stmt->integer(3), stmt->integer(4), stmt->text(5)});
    }
    return out;
}

QString nextCode(Connection &db, const QString &companyId, const QString &fiscalYearId)
{
    // The sequence only grows, inside the write transaction: a released code is never given again,
    // and concurrent calls are serialised by the transaction.
    db.execute("INSERT INTO lettrage_sequences (company_id, fiscal_year_id, last) VALUES (?, ?, 0)"
               " ON CONFLICT (company_id, fiscal_year_id) DO NOTHING",
               {companyId, fiscalYearId});
    // The row is seeded with last = 0 if it is missing. Each pass adds 1 and builds the code from
    // last - 1, so the first code ever given is lettrageCode(0). A code still present on a line of
    // the year is skipped, and the loop ends at the first free one.
    for (;;) {
        db.execute("UPDATE lettrage_sequences SET last = last + 1 WHERE company_id = ? AND fiscal_year_id = ?", {companyId, fiscalYearId});
        const qint64 last = db.selectOne("SELECT last FROM lettrage_sequences WHERE company_id = ? AND fiscal_year_id = ?",
                                         {companyId, fiscalYearId})->value(QStringLiteral("last")).toLongLong();
        const QString code = domain::lettrageCode(last - 1);
        if (!db.selectOne("SELECT 1 FROM journal_lines WHERE company_id = ? AND fiscal_year_id = ? AND lettrage = ? LIMIT 1",
                          {companyId, fiscalYearId, code}))
            return code;
    }
}

Reply lettrer(Context &c)
{
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    const domain::FiscalYear year = requireYearParam(c, body.value(QStringLiteral("fiscalYearId")).toString());
    // The year must be writable before any id is read. linesByIds then also refuses lines from any
    // other year.
    fiscal_guard::requireWritableYear(c.db(), companyId, year.id);
    const QStringList ids = entryIds(body);
    // The same rules, in the same order, as the ledger's matching button.
    if (ids.size() < 2)
        throw HttpError(400, QStringLiteral("Sélectionnez au moins 2 écritures"), QStringLiteral("TOO_FEW_ENTRIES"));
    const std::vector<LineRow> lines = linesByIds(c.db(), companyId, ids);
    // If even one id is missing, or belongs to another company, the whole batch answers 404 and
    // nothing is matched.
    if (lines.size() != size_t(ids.size()))
        throw HttpError(404, QStringLiteral("Aucune écriture trouvée"), QStringLiteral("NOT_FOUND"));
    for (const LineRow &l : lines)
        if (l.account != lines.front().account)
            throw HttpError(400, QStringLiteral("Toutes les écritures doivent être sur le même compte"), QStringLiteral("MIXED_ACCOUNTS"));
    if (domain::accountClass(lines.front().account) != 4)
        throw HttpError(400, QStringLiteral("Le lettrage est réservé aux comptes de tiers (classe 4)"), QStringLiteral("NOT_PARTY_ACCOUNT"));
    for (const LineRow &l : lines)
        if (l.fiscalYearId != year.id)
            throw HttpError(400, QStringLiteral("Les écritures doivent appartenir au même exercice"), QStringLiteral("OTHER_FISCAL_YEAR"));
    QStringList codes;
    int matched = 0;
    qint64 debit = 0, credit = 0;
    for (const LineRow &l : lines) {
        debit += l.debit;
        credit += l.credit;
        // Already-matched lines are counted, and their distinct codes are gathered for the 409
        // message.
        if (!l.lettrage.isEmpty()) {
            ++matched;
            if (!codes.contains(l.lettrage))
                codes.append(l.lettrage);
        }
    }
    if (matched > 0)
        throw HttpError(409, QStringLiteral("%1 écriture(s) déjà lettrée(s) (%2)").arg(matched).arg(codes.join(QStringLiteral(", "))),
                        QStringLiteral("ALREADY_MATCHED"));
    // The balance test runs on the summed cents of all the selected lines.
    if (!domain::lettrageBalanced(debit, credit))
        throw HttpError(400, QStringLiteral("Déséquilibre — débit %1 ≠ crédit %2").arg(domain::plainAmount(debit), domain::plainAmount(credit)),
                        QStringLiteral("UNBALANCED"));
    // A code is drawn only after every check has passed, so a refused request never advances the
    // sequence.
    const QString code = nextCode(c.db(), companyId, year.id);
    // Every selected line gets the same code. The company filter is repeated on each update.
    for (const LineRow &l : lines)
        c.db().execute("UPDATE journal_lines SET lettrage = ? WHERE company_id = ? AND id = ?", {code, companyId, l.id});
    return Reply::ok(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("lettered"), int(lines.size())}});
}

Reply delettrer(Context &c)
{
    const QString companyId = c.companyId();
    const QString code = c.param(QStringLiteral("code"));
    const domain::FiscalYear year = requireYearParam(c, c.query(QStringLiteral("fiscalYearId")));
    // delettrer removes the code from every line of the year that carries it, not just some of
    // them. A locked year is refused before the update.
    fiscal_guard::requireWritableYear(c.db(), companyId, year.id);
    const int n = c.db().execute("UPDATE journal_lines SET lettrage = NULL WHERE company_id = ? AND fiscal_year_id = ? AND lettrage = ?",
                                 {companyId, year.id, code});
    // The number of changed rows is zero when no line of this year carries the code, which answers
    // 404.
    if (n == 0)
        throw HttpError(404, QStringLiteral("Lettrage %1 introuvable sur cet exercice.").arg(code), QStringLiteral("NOT_FOUND"));
    return Reply::ok(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("unlettered"), n}});
}

Reply reimpute(Context &c)
{
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    // Unlike lettrer, there is no minimum of two lines and no class-4 restriction. The lines may
    // even come from several years.
    const QStringList ids = entryIds(body);
    if (ids.isEmpty())
        throw HttpError(400, QStringLiteral("Aucune écriture sélectionnée."), QStringLiteral("ENTRIES_REQUIRED"));
    const QString target = domain::normalizeAccountNumber(body.value(QStringLiteral("newAccount")).toString());
    if (!domain::isValidAccountNumber(target))
        throw HttpError(400, QStringLiteral("Numéro de compte invalide : chiffres ou lettres, 9 caractères au plus."),
                        QStringLiteral("INVALID_ACCOUNT"));
    const std::vector<LineRow> lines = linesByIds(c.db(), companyId, ids);
    if (lines.size() != size_t(ids.size()))
        throw HttpError(404, QStringLiteral("Aucune écriture trouvée"), QStringLiteral("NOT_FOUND"));
    QSet<QString> years;
    for (const LineRow &l : lines)
        years.insert(l.fiscalYearId);
    // Each distinct year among the selected lines must be writable before anything is changed.
    for (const QString &y : years)
        fiscal_guard::requireWritableYear(c.db(), companyId, y);

    // The target account is created if needed, with an empty title.
    books::ensureAccount(c.db(), companyId, target, QString(), QString());
    // A group left with part of its lines would no longer balance: release it whole.
    int released = 0;
    // The key joins the year and the code because codes repeat from year to year. Each group is
    // released once, and the count includes unselected lines. For example, one selected line of a
    // three-line group AA adds 3.
    QSet<QString> groups;
    for (const LineRow &l : lines)
        if (!l.lettrage.isEmpty() && !groups.contains(l.fiscalYearId + u'\n' + l.lettrage)) {
            groups.insert(l.fiscalYearId + u'\n' + l.lettrage);
            released += c.db().execute("UPDATE journal_lines SET lettrage = NULL WHERE company_id = ? AND fiscal_year_id = ? AND lettrage = ?",
                                       {companyId, l.fiscalYearId, l.lettrage});
        }
    // Accounts are changed only after the groups are released, so a line keeps no code on its new
    // account.
    for (const LineRow &l : lines)
        c.db().execute("UPDATE journal_lines SET account = ? WHERE company_id = ? AND id = ?", {target, companyId, l.id});
    return Reply::ok(QJsonObject{{QStringLiteral("updated"), int(lines.size())},
                                 {QStringLiteral("newAccount"), target},
                                 {QStringLiteral("unlettered"), released}});
}

} // namespace

void registerLedger(Registry &registry)
{
    // The table holds one lettrage counter per company and year, and is deleted with its company.
    // The index serves the code lookup in nextCode and the clearing by code in delettrer and
    // reimpute.
    registry.migrations.add(QStringLiteral("ledger"), 1, R"sql(
CREATE TABLE lettrage_sequences (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  fiscal_year_id TEXT NOT NULL REFERENCES fiscal_years(id),
  last INTEGER NOT NULL,
  PRIMARY KEY (company_id, fiscal_year_id)
) WITHOUT ROWID;
CREATE INDEX journal_lines_lettrage ON journal_lines(company_id, fiscal_year_id, lettrage);
)sql");

    // Binds the ledger's read routes and its three writes: match (POST), release by code (DELETE)
    // and re-post (PUT).
    Router &r = registry.router;
    r.get(QStringLiteral("/accounting/grand-livre-journal"), grandLivre);
    r.get(QStringLiteral("/accounting/balance-journal"), balance);
    r.get(QStringLiteral("/accounting/comptes-tiers"), comptesTiers);
    r.get(QStringLiteral("/accounting/lettrage-compte"), lettrageCompte);
    r.post(QStringLiteral("/accounting/lettrer"), lettrer);
    r.del(QStringLiteral("/accounting/lettrage/{code}"), delettrer);
    r.put(QStringLiteral("/accounting/journal/reimpute"), reimpute);
}

} // namespace veltora::service
