// Exports of a fiscal year's pieces for outside tools: the plain-text journal that independent
// double-entry engines read (to verify our balances), and the French "fichier des écritures
// comptables" required in tax audits. Both are written in pieces from one read snapshot.
#include "domain/accounting/journals.h"
#include "domain/calendar/fiscal_year.h"
#include "service/accounting/books.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/http/streamed_reply.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QHash>
#include <QRegularExpression>

namespace veltora::service {

namespace {

// "1234.56", "-0.05": exact from cents, always two decimals, `separator` between them.
void appendFixed(std::string &out, qint64 cents, char separator)
{
    if (cents < 0) {
        out.push_back('-');
        cents = -cents;
    }
    out += std::to_string(cents / 100);
    out.push_back(separator);
    const int rest = int(cents % 100);
    out.push_back(char('0' + rest / 10));
    out.push_back(char('0' + rest % 10));
}

// Text on one line: control characters (tabs, line breaks) become spaces, runs of spaces one.
std::string oneLine(const char *s, int n)
{
    std::string out;
    out.reserve(std::size_t(n));
    bool space = false;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch < 0x20 || ch == 0x7f)
            ch = ' ';
        if (ch == ' ') {
            if (space)
                continue;
            space = true;
        } else {
            space = false;
        }
        out.push_back(char(ch));
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    return out;
}

std::string oneLine(const QString &text)
{
    const QByteArray b = text.toUtf8();
    return oneLine(b.constData(), int(b.size()));
}

std::string column(Statement &st, int i)
{
    int n = 0;
    const char *s = st.utf8(i, &n);
    return s ? oneLine(s, n) : std::string();
}

domain::FiscalYear yearById(Context &c)
{
    const QString id = c.query(QStringLiteral("fiscalYearId"));
    if (id.isEmpty())
        throw HttpError(400, QStringLiteral("Exercice manquant (fiscalYearId)."), QStringLiteral("FISCAL_YEAR_REQUIRED"));
    const auto y = fiscal_guard::yearById(c.db(), c.companyId(), id);
    if (!y)
        throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
    return *y;
}

// The piece lines of a year in journal order: by date, journal, piece, line. The pieces come
// ordered from their own index with their lines (a line has its piece's date and journal); the
// few lines without a piece (imported) are merged in, found through the piece index.
constexpr const char *kYearLines =
    "SELECT l.piece_id, p.date, p.journal_code, p.piece_number, p.reference, l.account, l.label, l.debit, l.credit,"
    " l.lettrage, p.created_at, l.id, p.seq, l.line_no"
    " FROM journal_pieces p JOIN journal_lines l ON l.piece_id = p.id"
    " WHERE p.company_id = ?1 AND p.fiscal_year_id = ?2"
    " UNION ALL"
    " SELECT NULL, l.date, l.journal_code, NULL, NULL, l.account, l.label, l.debit, l.credit, l.lettrage, NULL, l.id, NULL, l.line_no"
    " FROM journal_lines l WHERE l.piece_id IS NULL AND +l.company_id = ?1 AND +l.fiscal_year_id = ?2"
    " ORDER BY 2, 3, 13, 1, 14";

// The commodity as the plain-text format reads it: letters stand alone, anything else quoted.
std::string commodity(const QString &currency)
{
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,12}$"));
    const std::string code = oneLine(currency);
    if (letters.match(currency).hasMatch())
        return code;
    std::string quoted = "\"";
    for (char ch : code)
        if (ch != '"')
            quoted.push_back(ch);
    return quoted + "\"";
}

// One transaction per piece: `YYYY/MM/DD (piece number) label`, then one posting per line
// (account, two spaces, signed amount: debit positive, credit negative).
class LedgerText : public ChunkProducer
{
public:
    LedgerText(QString companyId, QString yearId, std::string header, std::string commodity)
        : m_companyId(std::move(companyId))
        , m_yearId(std::move(yearId))
        , m_header(std::move(header))
        , m_commodity(std::move(commodity))
    {
    }

    bool next(Connection &db, std::string &out) override
    {
        if (!m_stmt) {
            out += m_header;
            m_stmt = db.prepare(kYearLines);
            m_stmt->bind(1, m_companyId).bind(2, m_yearId);
            m_more = m_stmt->step();
        }
        while (m_more && out.size() < kChunk) {
            Statement &st = *m_stmt;
            // A line outside any piece stands alone (it cannot balance: the checker will say so).
            const std::string piece = st.isNull(0) ? "line:" + column(st, 11) : column(st, 0);
            if (piece != m_piece) {
                m_piece = piece;
                const std::string date = column(st, 1);
                out.push_back('\n');
                out.append(date.substr(0, 4)).push_back('/');
                out.append(date.substr(5, 2)).push_back('/');
                out.append(date.substr(8, 2));
                std::string number = column(st, 3);
                if (number.empty())
                    number = column(st, 2);
                out.append(" (").append(number).append(") ");
                std::string label = column(st, 6);
                if (label.empty())
                    label = column(st, 4);
                out.append(label.empty() ? number : label);
                out.push_back('\n');
            }
            out.append("    ").append(column(st, 5)).append("  ");
            appendFixed(out, st.integer(7) - st.integer(8), '.');
            out.push_back(' ');
            out.append(m_commodity);
            out.push_back('\n');
            m_more = st.step();
        }
        return m_more;
    }

private:
    QString m_companyId;
    QString m_yearId;
    std::string m_header;
    std::string m_commodity;
    std::unique_ptr<Statement> m_stmt;
    std::string m_piece;
    bool m_more = false;
};

// GET /accounting/export/ledger?fiscalYearId
Reply exportLedger(Context &c)
{
    const QString companyId = c.companyId();
    const domain::FiscalYear year = yearById(c);
    const auto company = c.db().selectOne("SELECT name, currency FROM companies WHERE id = ?", {companyId});
    const QString currency = company ? company->value(QStringLiteral("currency")).toString() : QString();
    const std::string header = "; " + oneLine(company ? company->value(QStringLiteral("name")).toString() : QString())
        + " - exercice " + std::to_string(year.year) + " (" + year.startDate.left(10).toStdString() + " - "
        + year.endDate.left(10).toStdString() + "), montants en " + oneLine(currency) + "\n";
    Reply r = streamedReply(c.database(), "text/plain; charset=utf-8",
                            std::make_unique<LedgerText>(companyId, year.id, header, commodity(currency.isEmpty() ? QStringLiteral("XAF") : currency)));
    r.header("Content-Disposition", "attachment; filename=\"ecritures-" + std::to_string(year.year) + ".ledger\"");
    return r;
}

// The "fichier des écritures comptables": the legal header, then one row per line.
class FecText : public ChunkProducer
{
public:
    FecText(QString companyId, QString yearId, QHash<QString, std::string> journals, QHash<QString, std::string> accounts)
        : m_companyId(std::move(companyId))
        , m_yearId(std::move(yearId))
        , m_journals(std::move(journals))
        , m_accounts(std::move(accounts))
    {
    }

    bool next(Connection &db, std::string &out) override
    {
        if (!m_stmt) {
            out += "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\tCompAuxLib\t"
                   "PieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\tValidDate\tMontantdevise\tIdevise\r\n";
            m_stmt = db.prepare(kYearLines);
            m_stmt->bind(1, m_companyId).bind(2, m_yearId);
            m_more = m_stmt->step();
        }
        while (m_more && out.size() < kChunk) {
            Statement &st = *m_stmt;
            const QString journal = st.text(2);
            const QString account = st.text(5);
            const std::string date = compact(column(st, 1));
            std::string number = column(st, 3);
            std::string reference = column(st, 4);
            out.append(journal.toStdString()).push_back('\t');
            out.append(m_journals.value(journal, journal.toStdString())).push_back('\t');
            out.append(number).push_back('\t');
            out.append(date).push_back('\t');
            out.append(account.toStdString()).push_back('\t');
            out.append(m_accounts.value(account, account.toStdString())).push_back('\t');
            out.append("\t\t"); // no auxiliary ledgers: party accounts are general accounts here
            out.append(reference.empty() ? number : reference).push_back('\t');
            out.append(date).push_back('\t');
            out.append(column(st, 6)).push_back('\t');
            appendFixed(out, st.integer(7), ',');
            out.push_back('\t');
            appendFixed(out, st.integer(8), ',');
            out.push_back('\t');
            out.append(column(st, 9)).push_back('\t');
            out.push_back('\t'); // the day of matching is not kept
            const std::string validated = compact(column(st, 10));
            out.append(validated.empty() ? date : validated).push_back('\t');
            out.append("\t\r\n"); // amounts are in the company's own currency
            m_more = st.step();
        }
        return m_more;
    }

private:
    // "2026-03-05…" → "20260305".
    static std::string compact(const std::string &iso)
    {
        if (iso.size() < 10)
            return {};
        return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
    }

    QString m_companyId;
    QString m_yearId;
    QHash<QString, std::string> m_journals;
    QHash<QString, std::string> m_accounts;
    std::unique_ptr<Statement> m_stmt;
    bool m_more = false;
};

// GET /accounting/fec?year
Reply exportFec(Context &c)
{
    const QString companyId = c.companyId();
    if (books::companyZone(c.db(), companyId) != domain::AccountingZone::France)
        throw HttpError(409, QStringLiteral("Le FEC (fichier des écritures comptables) est réservé aux entreprises de la zone France."),
                        QStringLiteral("FEC_FRANCE_ONLY"));
    bool ok = false;
    const int number = c.query(QStringLiteral("year")).toInt(&ok);
    if (!ok)
        throw HttpError(400, QStringLiteral("Exercice manquant ou invalide (year)."), QStringLiteral("YEAR_REQUIRED"));
    const auto row = c.db().selectOne("SELECT id FROM fiscal_years WHERE company_id = ? AND year = ?", {companyId, number});
    if (!row)
        throw HttpError(404, QStringLiteral("Exercice %1 introuvable.").arg(number), QStringLiteral("NOT_FOUND"));
    const domain::FiscalYear year = *fiscal_guard::yearById(c.db(), companyId, row->value(QStringLiteral("id")).toString());

    const auto ids = c.db().selectOne("SELECT COALESCE(NULLIF(p.siren, ''), c.siren) AS siren FROM companies c"
                                      " LEFT JOIN company_profiles p ON p.company_id = c.id WHERE c.id = ?",
                                      {companyId});
    const QString siren = QString(ids ? ids->value(QStringLiteral("siren")).toString() : QString()).remove(QLatin1Char(' '));
    static const QRegularExpression nineDigits(QStringLiteral("^[0-9]{9}$"));
    if (!nineDigits.match(siren).hasMatch())
        throw HttpError(409, QStringLiteral("Renseignez le SIREN de l'entreprise (9 chiffres) dans les paramètres avant d'exporter le FEC."),
                        QStringLiteral("SIREN_REQUIRED"));

    QHash<QString, std::string> journals;
    for (const domain::Journal &j : domain::defaultJournals())
        journals.insert(j.code, oneLine(j.label));
    QHash<QString, std::string> accounts;
    for (const QVariantMap &a : c.db().select("SELECT numero, intitule FROM accounts WHERE company_id = ?", {companyId}))
        accounts.insert(a.value(QStringLiteral("numero")).toString(), oneLine(a.value(QStringLiteral("intitule")).toString()));

    const QString closing = year.endDate.left(10).remove(QLatin1Char('-'));
    Reply r = streamedReply(c.database(), "text/plain; charset=utf-8",
                            std::make_unique<FecText>(companyId, year.id, std::move(journals), std::move(accounts)));
    r.header("Content-Disposition", "attachment; filename=\"" + siren.toStdString() + "FEC" + closing.toStdString() + ".txt\"");
    return r;
}

} // namespace

void registerExports(Registry &registry)
{
    // Every per-account sum of a year (trial balance, statements, closing, ledger totals) reads
    // only this index: it holds each column those sums look at, so a year of a million lines is
    // summed without touching the table. It replaces the narrower balance index.
    registry.migrations.add(QStringLiteral("big_books"), 1, R"sql(
CREATE INDEX journal_lines_totals ON journal_lines(company_id, fiscal_year_id, account, date, journal_code, debit, credit, lettrage);
DROP INDEX IF EXISTS journal_lines_balance;
)sql");

    Router &r = registry.router;
    r.get(QStringLiteral("/accounting/export/ledger"), exportLedger);
    r.get(QStringLiteral("/accounting/fec"), exportFec);
}

} // namespace veltora::service
