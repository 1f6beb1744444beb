// The general ledger of a year written as it is read: a year of a million lines is never held
// whole (neither as rows nor as a JSON document), so the service's memory stays flat.
#include "service/accounting/ledger_stream.h"

#include "domain/accounting/account_number.h"
#include "service/http/streamed_reply.h"
#include "service/storage/database.h"

#include <QHash>

namespace veltora::service::books {

namespace {

// Streams the ledger JSON in pieces. Each call to next appends roughly kChunk bytes to out. Its
// place is kept between calls in m_account, m_inAccount and the open statement m_stmt, so one
// account's lines can run over several chunks.
class GrandLivreJson : public ChunkProducer
{
public:
    // The arguments are moved into members. Nothing touches the database until the first call to
    // next.
    GrandLivreJson(QString companyId, domain::FiscalYear year, TotalsQuery query)
        : m_companyId(std::move(companyId))
        , m_year(std::move(year))
        , m_query(std::move(query))
    {
    }

    // Returns true while more output remains and false once the closing "]}}" is written. The size
    // is only checked between account headers and lines, so a chunk can go past kChunk by one
    // header or one line.
    bool next(Connection &db, std::string &out) override
    {
        // The first call loads the titles and totals and writes the envelope before any account.
        if (!m_started)
            start(db, out);
        while (m_account < m_totals.size() && out.size() < kChunk) {
            const AccountTotal &t = m_totals[m_account];
            if (!m_inAccount) {
                openAccount(db, t.account);
                const bool hasLines = m_more;
                // Only accounts of classes 1 to 5 open with the balance carried in. Every other
                // account starts at zero.
                const qint64 opening = carriesBalance(t.account) ? t.balanceBefore() : 0;
                // An account with no line in the range and no opening is left out entirely, for
                // example a class 6 account unused in the period. Its statement is dropped before
                // moving on.
                if (!hasLines && opening == 0) {
                    m_stmt.reset();
                    ++m_account;
                    continue;
                }
                out += m_firstAccount ? "{" : ",{";
                m_firstAccount = false;
                out += "\"account\":";
                json_text::appendString(out, t.account);
                out += ",\"label\":";
                json_text::appendString(out, m_titles.value(t.account, t.account));
                out += ",\"ouverture\":";
                json_text::appendCents(out, opening);
                out += ",\"totalDebit\":";
                json_text::appendCents(out, t.debit);
                out += ",\"totalCredit\":";
                json_text::appendCents(out, t.credit);
                out += ",\"solde\":";
                // The balance is opening plus debit minus credit, in cents. For example, an
                // opening of 10000 with debit 5000 and credit 2000 gives 13000.
                json_text::appendCents(out, opening + t.debit - t.credit);
                out += ",\"lignes\":[";
                m_inAccount = true;
                m_firstLine = true;
            }
            // Lines are written while m_more says the statement still has a row. advance steps the
            // statement after each line.
            while (out.size() < kChunk && m_more) {
                writeLine(out);
                advance();
            }
            // The chunk is full and the account still has rows. The call returns with the account
            // left open, so the next call resumes at the row the statement is on.
            if (out.size() >= kChunk && m_more)
                return true;
            // The account's rows are used up, so its lines array and object are closed and the
            // index moves to the next account.
            m_stmt.reset();
            out += "]}";
            m_inAccount = false;
            ++m_account;
        }
        // This is reached when the chunk filled just as an account ended. The remaining accounts
        // follow on the next call.
        if (m_account < m_totals.size())
            return true;
        // Closes comptes, data and the envelope. With no totals at all, the reply is the envelope
        // with an empty comptes array.
        out += "]}}";
        m_stmt.reset();
        return false;
    }

private:
    static bool carriesBalance(const QString &account)
    {
        const int k = domain::accountClass(account);
        return k >= 1 && k <= 5;
    }

    void start(Connection &db, std::string &out)
    {
        m_started = true;
        // All of the company's account titles are loaded once, keyed by number. An account without
        // a title is labelled with its own number.
        for (const QVariantMap &row : db.select("SELECT numero, intitule FROM accounts WHERE company_id = ?", {m_companyId}))
            m_titles.insert(row.value(QStringLiteral("numero")).toString(), row.value(QStringLiteral("intitule")).toString());
        m_totals = accountTotals(db, m_companyId, m_query);
        out += "{\"success\":true,\"data\":{\"fiscalYearId\":";
        json_text::appendString(out, m_year.id);
        out += ",\"year\":" + std::to_string(m_year.year) + ",\"comptes\":[";
    }

    // One account at a time: its lines come sorted from the index in small runs, so the first
    // bytes leave at once instead of after a sort of the whole year (which outlasted the
    // connection's idle limit on large years).
    void openAccount(Connection &db, const QString &account)
    {
        m_stmt = db.prepare("SELECT l.id, l.date, l.journal_code, l.account, l.label, l.debit, l.credit, l.lettrage, p.reference"
                            " FROM journal_lines l LEFT JOIN journal_pieces p ON p.id = l.piece_id"
                            " WHERE l.company_id = ?1 AND l.fiscal_year_id = ?2 AND l.account = ?6"
                            " AND l.date >= ?3 AND l.date <= ?4"
                            " AND (?5 = 0 OR l.journal_code <> 'AN')"
                            " ORDER BY l.date, p.journal_code, p.seq, l.line_no");
        // A missing bound falls back to a date that every ISO date passes. Binding ?5 to 1 drops
        // lines of the AN journal. Parameters are bound by number, so ?6, the account, can come
        // last.
        m_stmt->bind(1, m_companyId).bind(2, m_year.id)
            .bind(3, m_query.from.isValid() ? m_query.from.toString(Qt::ISODate) : QStringLiteral("0000-01-01"))
            .bind(4, m_query.to.isValid() ? m_query.to.toString(Qt::ISODate) : QStringLiteral("9999-12-31"))
            .bind(5, m_query.withoutOpeningPieces ? 1 : 0)
            .bind(6, account);
        // Steps to the first row, so m_more tells at once whether the account has any line in the
        // range.
        advance();
    }

    void advance() { m_more = m_stmt->step(); }

    // Writes a text column as a JSON string. With nullWhenEmpty, a NULL or empty value becomes
    // null instead. This covers a line without a piece, whose reference the LEFT JOIN leaves NULL.
    void text(std::string &out, int column, bool nullWhenEmpty)
    {
        int n = 0;
        const char *s = m_stmt->utf8(column, &n);
        if (nullWhenEmpty && (!s || n == 0))
            out += "null";
        else
            json_text::appendString(out, s, n);
    }

    // Column 3, the account, is not written, because every row of the run carries the bound
    // account.
    void writeLine(std::string &out)
    {
        out += m_firstLine ? "{\"id\":" : ",{\"id\":";
        m_firstLine = false;
        text(out, 0, false);
        out += ",\"date\":";
        text(out, 1, false);
        out += ",\"journalCode\":";
        text(out, 2, false);
        out += ",\"reference\":";
        text(out, 8, true);
        out += ",\"label\":";
        text(out, 4, false);
        out += ",\"debit\":";
        json_text::appendCents(out, m_stmt->integer(5));
        out += ",\"credit\":";
        json_text::appendCents(out, m_stmt->integer(6));
        out += ",\"lettrage\":";
        text(out, 7, true);
        out += "}";
    }

    QString m_companyId;
    domain::FiscalYear m_year;
    TotalsQuery m_query;
    QHash<QString, QString> m_titles;
    std::vector<AccountTotal> m_totals;
    // The statement of the account being written. It is reset at each account's end, so at most
    // one is open at a time.
    std::unique_ptr<Statement> m_stmt;
    // Index into m_totals of the account being written or about to be opened.
    std::size_t m_account = 0;
    bool m_started = false;
    bool m_more = false;
    // True between an account's header and its closing "]}". A chunk may end in this state.
    bool m_inAccount = false;
    // This flag and m_firstLine decide whether a comma goes before the next account or line
    // object.
    bool m_firstAccount = true;
    bool m_firstLine = true;
};

} // namespace

// Hands the producer to streamedReply with a JSON content type.
Reply streamedGrandLivre(Database &database, const QString &companyId, const domain::FiscalYear &year, const TotalsQuery &query)
{
    return streamedReply(database, "application/json; charset=utf-8", std::make_unique<GrandLivreJson>(companyId, year, query));
}

} // namespace veltora::service::books
