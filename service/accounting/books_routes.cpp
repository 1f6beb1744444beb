// The books: the reference chart, the company's accounts and the posting of pieces.
#include "domain/accounting/account_number.h"
#include "domain/accounting/posting.h"
#include "domain/accounting/reference_chart.h"
#include "domain/money/money.h"
#include "service/accounting/books.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/http/streamed_reply.h"
#include "service/registry.h"
#include "service/storage/database.h"
#include "service/storage/group_commit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <optional>
#include <vector>

namespace veltora::service {

namespace {

// Answers the reference chart of the company's accounting zone, as chosen by companyChart. Each
// entry carries its number, title, class and type key, and the reply adds the zone's key, flag and
// label. The company's own accounts table is not read here.
Reply plan(Context &c)
{
    const domain::ReferenceChart &chart = books::companyChart(c.db(), c.companyId());
    QJsonArray entries;
    for (const domain::ChartEntry &e : chart.entries())
        entries.append(QJsonObject{{QStringLiteral("numero"), e.numero},
                                   {QStringLiteral("intitule"), e.intitule},
                                   {QStringLiteral("classe"), e.classe},
                                   {QStringLiteral("type"), domain::accountTypeKey(e.type)}});
    return Reply::ok(QJsonObject{
        {QStringLiteral("zoneLabel"), QJsonObject{{QStringLiteral("flag"), chart.flag()}, {QStringLiteral("label"), chart.label()}}},
        {QStringLiteral("zone"), domain::accountingZoneKey(chart.zone())},
        {QStringLiteral("entries"), entries},
    });
}

// The year balances are computed for: the one asked for, else the latest open one, else the latest.
std::optional<domain::FiscalYear> balanceYear(Context &c)
{
    const QString companyId = c.companyId();
    const QString wanted = c.query(QStringLiteral("fiscalYearId"));
    // A year that is asked for must exist for this company. An unknown or foreign id gives 404
    // instead of falling back to another year.
    if (!wanted.isEmpty()) {
        const auto y = fiscal_guard::yearById(c.db(), companyId, wanted);
        if (!y)
            throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
        return y;
    }
    const domain::FiscalYearList years = fiscal_guard::years(c.db(), companyId); // newest first
    // The list is newest first, so the first open year met is the latest open one.
    for (const domain::FiscalYear &y : years)
        if (y.status == domain::FiscalYearStatus::Open)
            return y;
    // With no open year, the newest year of any status is used. With no year at all the result is
    // empty, and every listed account shows zero balances.
    if (!years.isEmpty())
        return years.first();
    return std::nullopt;
}

// Balances arrive in cents and are shown on one side only, from net = debit − credit. Example:
// debit 15000 and credit 20000 give net −5000, so soldeDebiteur is 0, and soldeCrediteur and
// soldeNet are the amounts of 5000 and −5000 cents.
QJsonObject accountJson(const QVariantMap &row, qint64 debit, qint64 credit)
{
    const qint64 net = debit - credit;
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("numero"), row.value(QStringLiteral("numero")).toString()},
        {QStringLiteral("intitule"), row.value(QStringLiteral("intitule")).toString()},
        {QStringLiteral("classe"), row.value(QStringLiteral("classe")).toInt()},
        {QStringLiteral("type"), row.value(QStringLiteral("type")).toString()},
        {QStringLiteral("isSystem"), row.value(QStringLiteral("is_system")).toInt() != 0},
        {QStringLiteral("isCentralizer"), row.value(QStringLiteral("is_centralizer")).toInt() != 0},
        {QStringLiteral("soldeDebiteur"), domain::centsToAmount(net > 0 ? net : 0)},
        {QStringLiteral("soldeCrediteur"), domain::centsToAmount(net < 0 ? -net : 0)},
        {QStringLiteral("soldeNet"), domain::centsToAmount(net)},
    };
}

// Lists every account of the company by number, with its balances for the year balanceYear picks.
// Journal lines name their account by number, so the totals are keyed by numero and matched to
// each account row on that column.
Reply listAccounts(Context &c)
{
    const QString companyId = c.companyId();
    QHash<QString, std::pair<qint64, qint64>> sums;
    // One year only: its opening pieces (AN) carry the earlier years once, and classes 6 and 7
    // start from zero every year.
    if (const auto year = balanceYear(c))
        for (const QVariantMap &row : c.db().select("SELECT account, SUM(debit) AS d, SUM(credit) AS k FROM journal_lines"
                                                    " WHERE company_id = ? AND fiscal_year_id = ? GROUP BY account",
                                                    {companyId, year->id}))
            sums.insert(row.value(QStringLiteral("account")).toString(),
                        {row.value(QStringLiteral("d")).toLongLong(), row.value(QStringLiteral("k")).toLongLong()});
    QJsonArray out;
    for (const QVariantMap &row : c.db().select("SELECT * FROM accounts WHERE company_id = ? ORDER BY numero", {companyId})) {
        // An account with no lines in that year is missing from the hash, so it gets the default
        // pair: zero debit and zero credit.
        const auto s = sums.value(row.value(QStringLiteral("numero")).toString());
        out.append(accountJson(row, s.first, s.second));
    }
    return Reply::ok(out);
}

QVariantMap requireAccount(Context &c)
{
    // The lookup uses both company and id, so an account id of another company answers 404 just
    // like an unknown one.
    const auto row = c.db().selectOne("SELECT * FROM accounts WHERE company_id = ? AND id = ?", {c.companyId(), c.param(QStringLiteral("id"))});
    if (!row)
        throw HttpError(404, QStringLiteral("Compte introuvable."), QStringLiteral("NOT_FOUND"));
    return *row;
}

QString requireTitle(const QJsonObject &body)
{
    // The title is stored trimmed. The 200 limit counts the QString's UTF-16 units after trimming.
    const QString title = body.value(QStringLiteral("intitule")).toString().trimmed();
    if (title.isEmpty())
        throw HttpError(400, QStringLiteral("L'intitulé est obligatoire"), QStringLiteral("TITLE_REQUIRED"));
    if (title.size() > 200)
        throw HttpError(400, QStringLiteral("Intitulé trop long (200 caractères au plus)."), QStringLiteral("TITLE_TOO_LONG"));
    return title;
}

Reply createAccount(Context &c)
{
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    const QString typed = body.value(QStringLiteral("numero")).toString();
    // The typed number is normalized before it is checked. The normalized form is the one stored
    // and the one compared for duplicates.
    const QString numero = domain::normalizeAccountNumber(typed);
    if (!domain::isValidAccountNumber(numero))
        throw HttpError(400, QStringLiteral("Numéro de compte invalide : chiffres ou lettres, 9 caractères au plus."),
                        QStringLiteral("INVALID_ACCOUNT"));
    const QString title = requireTitle(body);
    // A number already taken is refused with 409, naming the existing account's title. The UNIQUE
    // (company_id, numero) constraint holds the same rule at table level.
    if (const auto existing = c.db().selectOne("SELECT intitule FROM accounts WHERE company_id = ? AND numero = ?", {companyId, numero}))
        throw HttpError(409, QStringLiteral("Ce numéro existe déjà (%1)").arg(existing->value(QStringLiteral("intitule")).toString()),
                        QStringLiteral("ACCOUNT_EXISTS"));
    // Class and type follow the number by the product's one rule, whatever the body says.
    const domain::ReferenceChart &chart = books::companyChart(c.db(), companyId);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // is_system keeps its default of 0, so accounts created here pass deleteAccount's system
    // check. Only isCentralizer is taken from the body.
    c.db().execute("INSERT INTO accounts (id, company_id, numero, intitule, classe, type, is_centralizer) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {id, companyId, numero, title, domain::accountClass(numero), domain::accountTypeKey(chart.typeOf(numero)),
                    body.value(QStringLiteral("isCentralizer")).toBool() ? 1 : 0});
    // The row is read back so the reply carries columns the insert left to their defaults, such as
    // created_at. A new account has no lines, hence the zero balances.
    const auto row = c.db().selectOne("SELECT * FROM accounts WHERE id = ?", {id});
    return Reply::created(accountJson(*row, 0, 0));
}

Reply renameAccount(Context &c)
{
    // Only the title changes; number, class and type stay as they were. The reply is built with
    // zero totals, and no balance is computed here.
    const QVariantMap row = requireAccount(c);
    const QString title = requireTitle(c.jsonObject());
    c.db().execute("UPDATE accounts SET intitule = ? WHERE id = ?", {title, row.value(QStringLiteral("id"))});
    auto updated = *c.db().selectOne("SELECT * FROM accounts WHERE id = ?", {row.value(QStringLiteral("id"))});
    return Reply::ok(accountJson(updated, 0, 0));
}

Reply deleteAccount(Context &c)
{
    const QVariantMap row = requireAccount(c);
    // Refused with 409 when the account is a system one, or when it has any journal line in any of
    // the company's years. Both checks run before the delete.
    if (row.value(QStringLiteral("is_system")).toInt() != 0)
        throw HttpError(409, QStringLiteral("Compte système — non supprimable"), QStringLiteral("ACCOUNT_SYSTEM"));
    // Year by year, so that the totals index (company, year, account…) answers.
    if (c.db().selectOne("SELECT 1 FROM journal_lines WHERE company_id = ?1 AND account = ?2"
                         " AND fiscal_year_id IN (SELECT id FROM fiscal_years WHERE company_id = ?1) LIMIT 1",
                         {c.companyId(), row.value(QStringLiteral("numero"))}))
        throw HttpError(409, QStringLiteral("Compte mouvementé — non supprimable"), QStringLiteral("ACCOUNT_HAS_ENTRIES"));
    c.db().execute("DELETE FROM accounts WHERE id = ?", {row.value(QStringLiteral("id"))});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id")).toString()}});
}

// A piece read from its JSON on the request's thread, before the write lock is taken.
books::PostingRequest readPiece(const QJsonObject &body)
{
    // pieceFromJson gives either a draft or a refusal. A refusal's status, message and code become
    // the HttpError the request fails with.
    const domain::DraftOrRefusal read = domain::pieceFromJson(body);
    if (read.refusal)
        throw HttpError(read.refusal->status, read.refusal->message, read.refusal->code);
    // Only the piece is set. Pieces posted through this route keep source Manual and an empty
    // sourceId.
    books::PostingRequest request;
    request.piece = *read.draft;
    return request;
}

// The pieces are written in a group commit: a refusal rolls back this request's pieces only, and
// the reply is given once the group holding them is committed.
std::vector<books::PostedPiece> postAll(Context &c, GroupCommit::Arrival &arrival, const QString &companyId,
                                        const std::vector<books::PostingRequest> &requests, const std::optional<HttpError> &refusalAfter,
                                        bool numbered)
{
    // The work fills this by reference, so the posted pieces outlive the call to run.
    std::vector<books::PostedPiece> posted;
    const GroupCommit::Work work = [&](Connection &db) {
        // One poster per job: what it remembers (years, accounts) goes with a rolled-back savepoint.
        books::Poster poster(db, companyId);
        // Pieces are posted in body order, so the first refusal met belongs to the earliest
        // refused piece.
        for (std::size_t i = 0; i < requests.size(); ++i) {
            try {
                posted.push_back(poster.post(requests[i]));
            } catch (const HttpError &e) {
                // A single piece keeps its refusal unchanged. In a list, the text is prefixed with
                // the piece's 1-based number, keeping status and code. For example, the third
                // piece gives "Pièce n° 3 : …".
                if (!numbered)
                    throw;
                throw HttpError(e.status, QStringLiteral("Pièce n° %1 : %2").arg(i + 1).arg(e.error), e.code, e.message);
            }
        }
        // An unreadable piece found while reading is raised only after the readable pieces before
        // it were posted. The whole job then fails.
        if (refusalAfter)
            throw *refusalAfter;
    };
    c.database().groupCommit().run(work, &arrival);
    return posted;
}

// Several pieces in one body, all or nothing: the refusal of any piece rolls back those before
// it, and says which piece it was (the first refused in the body's order).
Reply postPieces(Context &c, GroupCommit::Arrival &arrival, const QString &companyId, const QJsonObject &body)
{
    // A missing key, a non-array value and an empty array all give the same 400.
    const QJsonValue list = body.value(QStringLiteral("pieces"));
    if (!list.isArray() || list.toArray().isEmpty())
        throw HttpError(400, QStringLiteral("Aucune pièce à enregistrer : « pieces » doit être une liste non vide."),
                        QStringLiteral("NO_PIECES"));
    const QJsonArray pieces = list.toArray();
    // A body-level fiscalYearId is given to each piece without a key of its own. A piece's own key
    // wins even when its value is null, since only the key's presence is tested.
    const QJsonValue yearId = body.value(QStringLiteral("fiscalYearId"));
    std::vector<books::PostingRequest> requests;
    requests.reserve(std::size_t(pieces.size()));
    std::optional<HttpError> unreadable;
    // Reading stops at the first unreadable piece; the pieces after it are neither read nor
    // posted.
    for (qsizetype i = 0; i < pieces.size() && !unreadable; ++i) {
        if (!pieces.at(i).isObject()) {
            // The number in the text is 1-based, like the one postAll uses for posting refusals.
            unreadable.emplace(400, QStringLiteral("Pièce n° %1 : un objet JSON est attendu.").arg(i + 1), QStringLiteral("INVALID_JSON"));
            break;
        }
        QJsonObject piece = pieces.at(i).toObject();
        if (!piece.contains(QStringLiteral("fiscalYearId")) && !yearId.isUndefined())
            piece.insert(QStringLiteral("fiscalYearId"), yearId);
        try {
            requests.push_back(readPiece(piece));
        } catch (const HttpError &e) {
            unreadable.emplace(e.status, QStringLiteral("Pièce n° %1 : %2").arg(i + 1).arg(e.error), e.code, e.message);
        }
    }
    // The pieces before an unreadable one are still posted (and rolled back) so that a refusal
    // of one of them is the one reported, as when every piece is read in turn.
    if (unreadable && requests.empty())
        throw *unreadable;
    // The reply is written directly as JSON text. A comma goes before every piece except the
    // first, which is detected by the buffer still holding only "[".
    std::string out = "[";
    // numbered is true here, so refusals name their piece. Each posted piece is written together
    // with the accounts its post created.
    for (const books::PostedPiece &p : postAll(c, arrival, companyId, requests, unreadable, true)) {
        if (out.size() > 1)
            out += ',';
        books::appendPieceJson(out, p, true);
    }
    out += ']';
    return Reply::created(std::move(out));
}

// Accepts either a body with a pieces list, answered as an array, or a single piece as the whole
// body, answered as one object. Both go through postAll.
Reply postBatch(Context &c)
{
    // Announced before the body is read, so that a group being formed waits for this one.
    GroupCommit::Arrival arrival(c.database().groupCommit());
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    if (body.contains(QStringLiteral("pieces")))
        return postPieces(c, arrival, companyId, body);
    // For a single piece, readPiece may refuse before anything is posted. A posting refusal is
    // passed on without a piece number.
    const std::vector<books::PostedPiece> posted = postAll(c, arrival, companyId, {readPiece(body)}, std::nullopt, false);
    std::string out;
    books::appendPieceJson(out, posted.front(), true);
    return Reply::created(std::move(out));
}

} // namespace

// Declares migration 2 of the accounting group and the books routes. Amounts are integer cents,
// and the debit and credit columns reject negatives. Journal lines hold the account number as text
// with no foreign key to accounts, so deleteAccount checks for lines itself. piece_sequences keeps
// the last number given per company, year and journal, beside the pieces' UNIQUE (company, year,
// journal, seq).
void registerBooks(Registry &registry)
{
    registry.migrations.add(QStringLiteral("accounting"), 2, R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  numero TEXT NOT NULL,
  intitule TEXT NOT NULL,
  classe INTEGER NOT NULL CHECK (classe BETWEEN 1 AND 9),
  type TEXT NOT NULL CHECK (type IN ('ACTIF', 'PASSIF', 'CHARGE', 'PRODUIT')),
  is_system INTEGER NOT NULL DEFAULT 0,
  is_centralizer INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  UNIQUE (company_id, numero)
);
CREATE TABLE journal_pieces (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  fiscal_year_id TEXT NOT NULL REFERENCES fiscal_years(id),
  journal_code TEXT NOT NULL,
  seq INTEGER NOT NULL,
  piece_number TEXT NOT NULL,
  date TEXT NOT NULL,
  reference TEXT,
  source TEXT NOT NULL CHECK (source IN ('manual', 'invoice', 'purchase', 'payroll', 'treasury', 'accrual', 'depreciation', 'closing')),
  source_id TEXT,
  piece_url TEXT,
  piece_name TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  UNIQUE (company_id, fiscal_year_id, journal_code, seq)
);
CREATE INDEX journal_pieces_source ON journal_pieces(company_id, source, source_id);
CREATE TABLE journal_lines (
  id TEXT PRIMARY KEY,
  piece_id TEXT REFERENCES journal_pieces(id) ON DELETE CASCADE,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  fiscal_year_id TEXT NOT NULL REFERENCES fiscal_years(id),
  line_no INTEGER NOT NULL,
  date TEXT NOT NULL,
  journal_code TEXT NOT NULL,
  account TEXT NOT NULL,
  label TEXT NOT NULL DEFAULT '',
  debit INTEGER NOT NULL DEFAULT 0 CHECK (debit >= 0),
  credit INTEGER NOT NULL DEFAULT 0 CHECK (credit >= 0),
  lettrage TEXT
);
-- The journal of a year in date order; the ledger of an account by date; balances per account and year.
CREATE INDEX journal_lines_year ON journal_lines(company_id, fiscal_year_id, date, journal_code);
CREATE INDEX journal_lines_ledger ON journal_lines(company_id, account, date);
CREATE INDEX journal_lines_balance ON journal_lines(company_id, fiscal_year_id, account, debit, credit);
CREATE INDEX journal_lines_piece ON journal_lines(piece_id);
CREATE TABLE piece_sequences (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  fiscal_year_id TEXT NOT NULL REFERENCES fiscal_years(id),
  journal_code TEXT NOT NULL,
  last INTEGER NOT NULL,
  PRIMARY KEY (company_id, fiscal_year_id, journal_code)
) WITHOUT ROWID;
)sql");

    Router &r = registry.router;
    // The chart and account routes take the router's default access and transaction handling; only
    // the batch route sets its own.
    r.get(QStringLiteral("/accounting/plan"), plan);
    r.get(QStringLiteral("/accounting/comptes"), listAccounts);
    r.post(QStringLiteral("/accounting/comptes"), createAccount);
    r.put(QStringLiteral("/accounting/comptes/{id}"), renameAccount);
    r.del(QStringLiteral("/accounting/comptes/{id}"), deleteAccount);
    // Its own transactions: the body is read outside the write lock, the pieces written in a group commit.
    r.post(QStringLiteral("/accounting/journal/batch"), postBatch, Access::Session, Transactions::Handler);
}

} // namespace veltora::service
