/*
 * Writes journal pieces into the books and reads them back as JSON. Poster works inside an open
 * write transaction: it normalizes a piece's account numbers, checks the piece, finds its fiscal
 * year, creates missing accounts, takes the next number in the journal's yearly sequence and
 * inserts the piece and its lines. It keeps years and known accounts cached across several post()
 * calls on the same object. pieceJson reads a stored piece through lineJson, and appendPieceJson
 * writes a just-posted piece as JSON text without reading it back.
 */
#include "service/accounting/books.h"

#include "domain/calendar/french_date.h"
#include "domain/country/country_profile.h"
#include "domain/money/money.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/http/reply.h"
#include "service/http/streamed_reply.h"
#include "service/storage/database.h"

#include <QJsonArray>

namespace veltora::service::books {

namespace {
QString newId()
{
    return orderedId();
}

[[noreturn]] void refuse(const domain::PostingRefusal &r)
{
    throw HttpError(r.status, r.message, r.code);
}
} // namespace

// The zone set in the company's profile wins when it is one of the three known keys. Otherwise,
// including when the company or its profile row is missing, the zone comes from the country's
// profile.
domain::AccountingZone companyZone(Connection &db, const QString &companyId)
{
    const auto row = db.selectOne("SELECT c.country AS country, p.accounting_zone AS zone FROM companies c"
                                  " LEFT JOIN company_profiles p ON p.company_id = c.id WHERE c.id = ?",
                                  {companyId});
    const QString zone = row ? row->value(QStringLiteral("zone")).toString() : QString();
    if (zone == u"OHADA")
        return domain::AccountingZone::Ohada;
    if (zone == u"FRANCE")
        return domain::AccountingZone::France;
    if (zone == u"IFRS")
        return domain::AccountingZone::Ifrs;
    return domain::countryProfile(row ? row->value(QStringLiteral("country")).toString() : QString()).accountingZone;
}

const domain::ReferenceChart &companyChart(Connection &db, const QString &companyId)
{
    return domain::ReferenceChart::forZone(companyZone(db, companyId));
}

// Returns true only when the account did not exist and has just been created; an existing account
// is left untouched.
bool ensureAccount(Connection &db, const QString &companyId, const QString &numero, const QString &titleHint,
                   const QString &labelHint)
{
    if (db.selectOne("SELECT 1 FROM accounts WHERE company_id = ? AND numero = ?", {companyId, numero}))
        return false;
    createAccount(db, companyId, companyChart(db, companyId), numero, titleHint, labelHint);
    return true;
}

void createAccount(Connection &db, const QString &companyId, const domain::ReferenceChart &chart, const QString &numero,
                   const QString &titleHint, const QString &labelHint)
{
    // Titles fall back in this order: the caller's title, the reference chart's title for the
    // number, the caller's line label, then the number itself. For example, an unknown number with
    // no hints is titled with its own number.
    QString title = titleHint.trimmed();
    if (title.isEmpty())
        title = chart.titleFor(numero);
    if (title.isEmpty())
        title = labelHint.trimmed();
    if (title.isEmpty())
        title = numero;
    // The title is cut to 200 characters, and the class and type are derived from the number and
    // the chart.
    db.execute("INSERT INTO accounts (id, company_id, numero, intitule, classe, type) VALUES (?, ?, ?, ?, ?, ?)",
               {newId(), companyId, numero, title.left(200), domain::accountClass(numero),
                domain::accountTypeKey(chart.typeOf(numero))});
}

Poster::Poster(Connection &db, QString companyId)
    : m_db(db)
    , m_companyId(std::move(companyId))
{
    // Refusing up front keeps every Poster inside a transaction, which the numbering in post()
    // relies on.
    if (!db.inTransaction())
        throw std::logic_error("posting outside a write transaction");
}

// An explicit year id is looked up first in m_years and then in the database. Without one, the
// year covering the day is cached by day, so later pieces on the same day skip the query.
const domain::FiscalYear &Poster::yearFor(const domain::PieceDraft &piece, const QString &day)
{
    if (!piece.fiscalYearId.isEmpty()) {
        for (const domain::FiscalYear &y : m_years)
            if (y.id == piece.fiscalYearId)
                return y;
        const auto year = fiscal_guard::yearById(m_db, m_companyId, piece.fiscalYearId);
        if (!year)
            throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
        m_years.push_back(*year);
        return m_years.back();
    }
    if (const auto known = m_yearOfDay.constFind(day); known != m_yearOfDay.cend())
        return m_years[*known];
    const auto year = fiscal_guard::yearOf(m_db, m_companyId, day);
    // No year covering the day gives a 400 naming the date in French form, unlike the 404 for an
    // unknown year id.
    if (!year)
        throw HttpError(400, QStringLiteral("Aucun exercice ne couvre la date %1 : créez d'abord l'exercice.").arg(domain::frenchDate(piece.date)),
                        QStringLiteral("NO_FISCAL_YEAR"));
    // The index is recorded before the push, so it equals the new element's position.
    m_yearOfDay.insert(day, m_years.size());
    m_years.push_back(*year);
    return m_years.back();
}

QStringList Poster::ensureAccounts(const QList<domain::PostingLine> &lines)
{
    // First pass: list the piece's distinct accounts not yet known to this Poster, in first-seen
    // order.
    QStringList unknown;
    for (const domain::PostingLine &l : lines)
        if (!m_known.contains(l.account) && !unknown.contains(l.account))
            unknown.append(l.account);
    // Once per distinct account of the piece (a list in IN would cost a temporary table).
    for (const QString &account : unknown) {
        auto stmt = m_db.prepare("SELECT 1 FROM accounts WHERE company_id = ? AND numero = ?");
        stmt->bind(1, m_companyId).bind(2, account);
        if (stmt->step())
            m_known.insert(account);
    }
    QStringList created;
    // Second pass, in line order: each still-unknown account is created once, with the first such
    // line's title and label as hints. The chart is looked up only when an account must be
    // created.
    for (const domain::PostingLine &l : lines) {
        if (m_known.contains(l.account))
            continue;
        if (!m_chart)
            m_chart = &companyChart(m_db, m_companyId);
        createAccount(m_db, m_companyId, *m_chart, l.account, l.accountTitle, l.label);
        m_known.insert(l.account);
        created.append(l.account);
    }
    return created;
}

PostedPiece Poster::post(const PostingRequest &request)
{
    if (!m_db.inTransaction())
        throw std::logic_error("posting outside a write transaction");
    // Sources pass numbers as they know them ("661", a place's "521100"): one stored form, so
    // that an account never appears twice in the books.
    domain::PieceDraft piece = request.piece;
    for (domain::PostingLine &l : piece.lines)
        l.account = domain::normalizeAccountNumber(l.account);
    // The check runs on the normalized numbers, and a refusal becomes an HttpError carrying its
    // status, message and code.
    if (const auto refusal = domain::checkPiece(piece, request.source))
        refuse(*refusal);

    const QString day = domain::isoDate(piece.date);
    const domain::FiscalYear &year = yearFor(piece, day);
    // An explicit year does not prove the date falls inside it, so the day is checked; a year
    // found by day already covers it.
    if (!piece.fiscalYearId.isEmpty())
        fiscal_guard::requireDayInYear(year, piece.date, day);
    fiscal_guard::requireWritable(year);

    PostedPiece out;
    out.fiscalYearId = year.id;
    out.year = year.year;
    // Accounts are created before any piece row is written, all within the caller's transaction.
    out.createdAccounts = ensureAccounts(piece.lines);

    // The write lock is held (BEGIN IMMEDIATE), so this read-and-bump cannot interleave.
    qint64 n = 0;
    {
        // The first piece of a journal in a year inserts last = 1 and later ones bump it;
        // RETURNING gives the number, so for example the fourth piece gets 4.
        auto seq = m_db.prepare("INSERT INTO piece_sequences (company_id, fiscal_year_id, journal_code, last) VALUES (?, ?, ?, 1)"
                                " ON CONFLICT (company_id, fiscal_year_id, journal_code) DO UPDATE SET last = last + 1"
                                " RETURNING last");
        seq->bind(1, m_companyId).bind(2, year.id).bind(3, piece.journal);
        if (!seq->step())
            throw std::logic_error("no piece number");
        n = seq->integer(0);
        seq->run();
    }
    out.pieceId = newId();
    out.pieceNumber = domain::pieceNumber(piece.journal, year.year, n);
    out.date = day;
    out.journal = piece.journal;
    out.reference = piece.reference;
    out.source = domain::pieceSourceKey(request.source);
    out.sourceId = request.sourceId;
    {
        auto insert = m_db.prepare("INSERT INTO journal_pieces (id, company_id, fiscal_year_id, journal_code, seq, piece_number, date,"
                                   " reference, source, source_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // An empty reference and an empty source id are stored as NULL, not as empty text.
        insert->bind(1, out.pieceId).bind(2, m_companyId).bind(3, year.id).bind(4, piece.journal).bind(5, n)
            .bind(6, out.pieceNumber).bind(7, day)
            .bind(8, piece.reference.isEmpty() ? QVariant() : QVariant(piece.reference))
            .bind(9, out.source)
            .bind(10, request.sourceId.isEmpty() ? QVariant() : QVariant(request.sourceId));
        insert->run();
    }
    // Lines are numbered from 1 in the piece's order, the order pieceJson reads them back in.
    int lineNo = 0;
    out.lineIds.reserve(piece.lines.size());
    for (const domain::PostingLine &l : piece.lines) {
        // Each line id is kept in lineIds at the same index as its line, which appendPieceJson
        // relies on.
        out.lineIds.append(newId());
        auto insert = m_db.prepare("INSERT INTO journal_lines (id, piece_id, company_id, fiscal_year_id, line_no, date, journal_code,"
                                   " account, label, debit, credit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert->bind(1, out.lineIds.last()).bind(2, out.pieceId).bind(3, m_companyId).bind(4, year.id).bind(5, ++lineNo)
            .bind(6, day).bind(7, piece.journal).bind(8, l.account).bind(9, l.label).bind(10, l.debit).bind(11, l.credit);
        insert->run();
    }
    // The normalized lines are moved into the result, so callers see the stored account numbers.
    out.lines = std::move(piece.lines);
    return out;
}

// A fresh Poster per call, so no year or account cache is shared between calls.
PostedPiece post(Connection &db, const QString &companyId, const PostingRequest &request)
{
    return Poster(db, companyId).post(request);
}

QJsonObject lineJson(const QVariantMap &row)
{
    // Null and missing columns become JSON null and anything else its text form; debit and credit
    // are cents turned into amounts.
    auto text = [&](const char *k) {
        const QVariant v = row.value(QString::fromLatin1(k));
        return v.isNull() || !v.isValid() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
    };
    return QJsonObject{
        {QStringLiteral("id"), text("id")},
        {QStringLiteral("date"), text("date")},
        {QStringLiteral("journalCode"), text("journal_code")},
        {QStringLiteral("reference"), text("reference")},
        {QStringLiteral("pieceId"), text("piece_id")},
        {QStringLiteral("pieceNumber"), text("piece_number")},
        {QStringLiteral("pieceUrl"), text("piece_url")},
        {QStringLiteral("pieceName"), text("piece_name")},
        {QStringLiteral("source"), text("source")},
        {QStringLiteral("account"), text("account")},
        {QStringLiteral("label"), text("label")},
        {QStringLiteral("debit"), domain::centsToAmount(row.value(QStringLiteral("debit")).toLongLong())},
        {QStringLiteral("credit"), domain::centsToAmount(row.value(QStringLiteral("credit")).toLongLong())},
        {QStringLiteral("lettrage"), text("lettrage")},
    };
}

QJsonObject pieceJson(Connection &db, const QString &companyId, const QString &pieceId)
{
    // Joining the fiscal year gives the piece's year number. A piece of another company is not
    // found and gives a 404.
    const auto piece = db.selectOne("SELECT p.*, f.year AS year FROM journal_pieces p JOIN fiscal_years f ON f.id = p.fiscal_year_id"
                                    " WHERE p.company_id = ? AND p.id = ?",
                                    {companyId, pieceId});
    if (!piece)
        throw HttpError(404, QStringLiteral("Écriture introuvable."), QStringLiteral("NOT_FOUND"));
    QJsonArray lines;
    for (const QVariantMap &row : db.select("SELECT l.*, p.reference, p.piece_number, p.piece_url, p.piece_name, p.source"
                                            " FROM journal_lines l JOIN journal_pieces p ON p.id = l.piece_id"
                                            " WHERE l.piece_id = ? ORDER BY l.line_no",
                                            {pieceId}))
        lines.append(lineJson(row));
    const QVariantMap &p = *piece;
    return QJsonObject{
        {QStringLiteral("pieceId"), pieceId},
        {QStringLiteral("pieceNumber"), p.value(QStringLiteral("piece_number")).toString()},
        {QStringLiteral("fiscalYearId"), p.value(QStringLiteral("fiscal_year_id")).toString()},
        {QStringLiteral("year"), p.value(QStringLiteral("year")).toInt()},
        {QStringLiteral("date"), p.value(QStringLiteral("date")).toString()},
        {QStringLiteral("journal"), p.value(QStringLiteral("journal_code")).toString()},
        {QStringLiteral("reference"), QJsonValue::fromVariant(p.value(QStringLiteral("reference")))},
        {QStringLiteral("source"), p.value(QStringLiteral("source")).toString()},
        {QStringLiteral("sourceId"), QJsonValue::fromVariant(p.value(QStringLiteral("source_id")))},
        {QStringLiteral("lines"), lines},
    };
}

// Writes a posted piece as JSON text without a database round trip. Apart from createdAccounts,
// the keys of the piece and of each line are the ones pieceJson and lineJson produce, with
// lettrage, pieceName and pieceUrl written as null.
void appendPieceJson(std::string &out, const PostedPiece &posted, bool withCreatedAccounts)
{
    // Keys in the order a QJsonObject writes them (sorted), so the text is the one it would give.
    auto key = [&out](const char *k) {
        out += '"';
        out += k;
        out += "\":";
    };
    auto quoted = [](const QString &s) {
        std::string q;
        json_text::appendString(q, s);
        return q;
    };
    // Written again on every line: escaped once.
    const std::string date = quoted(posted.date);
    const std::string journal = quoted(posted.journal);
    const std::string pieceId = quoted(posted.pieceId);
    const std::string number = quoted(posted.pieceNumber);
    const std::string reference = posted.reference.isEmpty() ? std::string("null") : quoted(posted.reference);
    const std::string source = quoted(posted.source);
    out += '{';
    // createdAccounts comes first because it sorts before date, and it is left out entirely when
    // not asked for.
    if (withCreatedAccounts) {
        key("createdAccounts");
        out += '[';
        for (qsizetype i = 0; i < posted.createdAccounts.size(); ++i) {
            if (i)
                out += ',';
            json_text::appendString(out, posted.createdAccounts.at(i));
        }
        out += "],";
    }
    key("date");
    out += date;
    out += ',';
    key("fiscalYearId");
    json_text::appendString(out, posted.fiscalYearId);
    out += ',';
    key("journal");
    out += journal;
    out += ',';
    key("lines");
    out += '[';
    for (qsizetype i = 0; i < posted.lines.size(); ++i) {
        const domain::PostingLine &l = posted.lines.at(i);
        // Each key inside a line follows the same sorted order, with the fixed nulls written
        // inline.
        out += i ? ",{" : "{";
        key("account");
        json_text::appendString(out, l.account);
        out += ',';
        key("credit");
        json_text::appendCents(out, l.credit);
        out += ',';
        key("date");
        out += date;
        out += ',';
        key("debit");
        json_text::appendCents(out, l.debit);
        out += ',';
        key("id");
        // lineIds must be at least as long as lines; post() fills one id per line.
        json_text::appendString(out, posted.lineIds.at(i));
        out += ',';
        key("journalCode");
        out += journal;
        out += ',';
        key("label");
        json_text::appendString(out, l.label);
        out += ",\"lettrage\":null,";
        key("pieceId");
        out += pieceId;
        out += ",\"pieceName\":null,";
        key("pieceNumber");
        out += number;
        out += ",\"pieceUrl\":null,";
        key("reference");
        out += reference;
        out += ',';
        key("source");
        out += source;
        out += '}';
    }
    out += "],";
    key("pieceId");
    out += pieceId;
    out += ',';
    key("pieceNumber");
    out += number;
    out += ',';
    key("reference");
    out += reference;
    out += ',';
    key("source");
    out += source;
    out += ',';
    key("sourceId");
    // An empty source id is written as null, matching how post() stored it.
    out += posted.sourceId.isEmpty() ? std::string("null") : quoted(posted.sourceId);
    out += ',';
    key("year");
    // The year is a bare JSON number, matching pieceJson's integer.
    out += std::to_string(posted.year);
    out += '}';
}

} // namespace veltora::service::books
