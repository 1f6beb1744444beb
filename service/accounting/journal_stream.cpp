// The journal of a year written as it is read: a year of a million lines is never held whole.
#include "service/accounting/ledger_stream.h"

#include "service/http/streamed_reply.h"
#include "service/storage/database.h"

namespace veltora::service::books {

namespace {

// Produces the journal reply as successive chunks of JSON text. On each call, next appends rows to
// out until it reaches kChunk, and returns true while rows remain. The prepared statement and the
// m_more and m_first flags carry the position from one call to the next.
class JournalJson : public ChunkProducer
{
public:
    JournalJson(QString companyId, domain::FiscalYear year)
        : m_companyId(std::move(companyId))
        , m_year(std::move(year))
    {
    }

    bool next(Connection &db, std::string &out) override
    {
        // Only the first call finds no statement. It writes the envelope head
        // `{"success":true,"data":{"year":N,"fiscalYearId":…,"entries":[` and prepares the query.
        // Later calls resume stepping.
        if (!m_stmt) {
            out += "{\"success\":true,\"data\":{\"year\":" + std::to_string(m_year.year) + ",\"fiscalYearId\":";
            json_text::appendString(out, m_year.id);
            out += ",\"entries\":[";
            // Only the columns a line shows, in the order every journal read gives them.
            // The pieces come in journal order from their index, each with its lines; the few
            // lines without a piece (imported) are merged in, found through the piece index.
            m_stmt = db.prepare("SELECT l.id, p.date, p.journal_code, p.reference, l.piece_id, p.piece_number, p.piece_url,"
                                " p.piece_name, p.source, l.account, l.label, l.debit, l.credit, l.lettrage, p.seq, l.line_no"
                                " FROM journal_pieces p JOIN journal_lines l ON l.piece_id = p.id"
                                " WHERE p.company_id = ?1 AND p.fiscal_year_id = ?2"
                                " UNION ALL"
                                " SELECT l.id, l.date, l.journal_code, NULL, NULL, NULL, NULL, NULL, NULL, l.account, l.label, l.debit,"
                                " l.credit, l.lettrage, NULL, l.line_no"
                                " FROM journal_lines l WHERE l.piece_id IS NULL AND +l.company_id = ?1 AND +l.fiscal_year_id = ?2"
                                " ORDER BY 2, 3, 15, 16");
            m_stmt->bind(1, m_companyId).bind(2, m_year.id);
            // Steps once to load the first row. m_more is false at once for a year with no lines,
            // which yields an empty entries array.
            m_more = m_stmt->step();
        }
        static const char *const keys[] = {"{\"id\":", ",\"date\":", ",\"journalCode\":", ",\"reference\":", ",\"pieceId\":",
                                           ",\"pieceNumber\":", ",\"pieceUrl\":", ",\"pieceName\":", ",\"source\":", ",\"account\":",
                                           ",\"label\":"};
        // The size is tested before each row and a row is always written whole, so a chunk can
        // exceed kChunk by one row.
        while (m_more && out.size() < kChunk) {
            if (!m_first)
                out.push_back(',');
            m_first = false;
            // Columns 0 to 10 follow the keys array in order. A column that comes back without
            // text is written as null, which gives null reference, pieceId and source for
            // standalone lines.
            for (int i = 0; i < 11; ++i) {
                out += keys[i];
                int n = 0;
                const char *s = m_stmt->utf8(i, &n);
                if (s)
                    json_text::appendString(out, s, n);
                else
                    out += "null";
            }
            out += ",\"debit\":";
            // Debit and credit are integer cents in columns 11 and 12, turned into amounts by
            // appendCents. Columns 14 and 15 (seq, line_no) serve only the ORDER BY and are never
            // written.
            json_text::appendCents(out, m_stmt->integer(11));
            out += ",\"credit\":";
            json_text::appendCents(out, m_stmt->integer(12));
            out += ",\"lettrage\":";
            int n = 0;
            const char *s = m_stmt->utf8(13, &n);
            if (s)
                json_text::appendString(out, s, n);
            else
                out += "null";
            out.push_back('}');
            m_more = m_stmt->step();
        }
        // More rows remain: the statement stays open and the envelope stays unclosed until a later
        // call.
        if (m_more)
            return true;
        // Closes the entries array, the data object and the envelope, in that order, then releases
        // the statement.
        out += "]}}";
        m_stmt.reset();
        return false;
    }

private:
    QString m_companyId;
    domain::FiscalYear m_year;
    std::unique_ptr<Statement> m_stmt;
    bool m_more = false;
    // Stops a comma from being written before the very first entry, even when entries span several
    // chunks.
    bool m_first = true;
};

} // namespace

// Wraps a JournalJson for this company and year into a streamed UTF-8 JSON reply.
Reply streamedJournal(Database &database, const QString &companyId, const domain::FiscalYear &year)
{
    return streamedReply(database, "application/json; charset=utf-8", std::make_unique<JournalJson>(companyId, year));
}

} // namespace veltora::service::books
