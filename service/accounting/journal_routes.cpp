// The journal of a year and the manual pieces typed into it: read, replace, delete, and the
// supporting document of a piece. New pieces go through the posting engine (books::post).
#include "domain/accounting/posting.h"
#include "domain/calendar/french_date.h"
#include "service/accounting/books.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/accounting/ledger_stream.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace veltora::service {

namespace {

// The year asked for, else the latest open one, else the latest.
std::optional<domain::FiscalYear> journalYear(Context &c)
{
    // An explicit fiscalYearId is looked up for this company only. An unknown id answers 404 and
    // never falls back to another year.
    const QString wanted = c.query(QStringLiteral("fiscalYearId"));
    if (!wanted.isEmpty()) {
        const auto y = fiscal_guard::yearById(c.db(), c.companyId(), wanted);
        if (!y)
            throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
        return y;
    }
    const domain::FiscalYearList years = fiscal_guard::years(c.db(), c.companyId()); // newest first
    // Returns the first open year in list order. For example, with 2025 closed, 2024 open and 2023
    // open, 2024 is chosen.
    for (const domain::FiscalYear &y : years)
        if (y.status == domain::FiscalYearStatus::Open)
            return y;
    // With no open year, the first year of the list is used. Only a company with no year at all
    // gets nullopt.
    if (!years.isEmpty())
        return years.first();
    return std::nullopt;
}

// GET handler for one year's journal. If the company has no fiscal year at all, it answers an
// empty entries array with a null year instead of an error.
Reply journal(Context &c)
{
    const QString companyId = c.companyId();
    const auto year = journalYear(c);
    if (!year)
        return Reply::ok(QJsonObject{{QStringLiteral("year"), QJsonValue::Null}, {QStringLiteral("entries"), QJsonArray()}});
    // A large year is written as it is read (see ledger_stream.h).
    return books::streamedJournal(c.database(), companyId, *year);
}

// What a piece's source is called in a refusal ("…provient d'une facture…").
QString sourceWords(const QString &source)
{
    // Built once. The keys are the source values stored on pieces, and the values are inserted
    // after "provient" in the refusal message.
    static const QHash<QString, QString> words{
        {QStringLiteral("invoice"), QStringLiteral("d'une facture de vente")},
        {QStringLiteral("purchase"), QStringLiteral("d'un achat")},
        {QStringLiteral("payroll"), QStringLiteral("de la paie")},
        {QStringLiteral("treasury"), QStringLiteral("d'un mouvement de trésorerie")},
        {QStringLiteral("accrual"), QStringLiteral("d'une régularisation")},
        {QStringLiteral("depreciation"), QStringLiteral("des amortissements")},
        {QStringLiteral("closing"), QStringLiteral("de la clôture de l'exercice")},
    };
    // Any source missing from the map, an empty one included, gets the generic module wording.
    return words.value(source, QStringLiteral("d'un autre module"));
}

// The company's piece named in the path, in a year that may still change.
QVariantMap writablePiece(Context &c)
{
    // Filtering on the company as well as the id makes another company's piece answer 404, exactly
    // like a missing one.
    const auto piece = c.db().selectOne("SELECT * FROM journal_pieces WHERE company_id = ? AND id = ?",
                                        {c.companyId(), c.param(QStringLiteral("pieceId"))});
    if (!piece)
        throw HttpError(404, QStringLiteral("Écriture introuvable."), QStringLiteral("NOT_FOUND"));
    // The year check runs before the piece is returned, so replace, delete and attach all refuse
    // before writing anything when the piece's year may no longer change.
    fiscal_guard::requireWritableYear(c.db(), c.companyId(), piece->value(QStringLiteral("fiscal_year_id")).toString());
    return *piece;
}

// Only pieces typed by hand change here; the others are undone from the area that posted them.
void requireManual(const QVariantMap &piece)
{
    const QString source = piece.value(QStringLiteral("source")).toString();
    // Only the exact value "manual" passes. The 409 message names the source in words and puts the
    // piece number in parentheses.
    if (source != QLatin1String("manual"))
        throw HttpError(409,
                        QStringLiteral("Cette écriture provient %1 (%2) : elle ne peut être modifiée ou supprimée que depuis son module d'origine.")
                            .arg(sourceWords(source), piece.value(QStringLiteral("piece_number")).toString()),
                        QStringLiteral("PIECE_NOT_MANUAL"));
}

// Replaces the lines, date, journal and reference of a manual piece with the same checks as a new
// one. The piece keeps its id and its number; moved to another journal it takes that journal's next number.
Reply replacePiece(Context &c)
{
    const QString companyId = c.companyId();
    // Order matters: a missing piece gives 404 and a locked year its refusal before the manual
    // check can answer 409.
    const QVariantMap old = writablePiece(c);
    requireManual(old);
    const QString pieceId = old.value(QStringLiteral("id")).toString();
    const QString yearId = old.value(QStringLiteral("fiscal_year_id")).toString();

    QJsonObject body = c.jsonObject();
    // Inserted after reading the client's body, so any fiscalYearId the client sent is overwritten
    // with the piece's own year.
    body.insert(QStringLiteral("fiscalYearId"), yearId); // a piece stays in its year
    // A parse refusal or a check refusal becomes an HTTP error carrying its own status, message
    // and code. Nothing has been written yet at that point.
    const domain::DraftOrRefusal read = domain::pieceFromJson(body);
    if (read.refusal)
        throw HttpError(read.refusal->status, read.refusal->message, read.refusal->code);
    const domain::PieceDraft &piece = *read.draft;
    if (const auto refusal = domain::checkPiece(piece, domain::PieceSource::Manual))
        throw HttpError(refusal->status, refusal->message, refusal->code);
    // The year is the one stored on the piece. It is loaded here so the new date can be checked
    // against its bounds.
    const domain::FiscalYear year = *fiscal_guard::yearById(c.db(), companyId, yearId);
    const QString day = domain::isoDate(piece.date);
    // A new date outside the piece's year is refused, so a replacement can never move a piece
    // across years.
    fiscal_guard::requireDayInYear(year, piece.date, day);

    // Collects, in line order, each account number for which ensureAccount returns true. The list
    // is returned to the client as createdAccounts.
    QJsonArray created;
    for (const domain::PostingLine &l : piece.lines)
        if (books::ensureAccount(c.db(), companyId, l.account, l.accountTitle, l.label))
            created.append(l.account);

    // By default the piece keeps its sequence and number. Only a change of journal gives new ones.
    qint64 seq = old.value(QStringLiteral("seq")).toLongLong();
    QString number = old.value(QStringLiteral("piece_number")).toString();
    // The upsert creates the journal's counter at 1 on first use, or adds 1 to it. For example,
    // with last = 41 the piece gets seq 42 and a number built from the journal, year.year and 42.
    // The old number is not handed back to its former journal.
    if (piece.journal != old.value(QStringLiteral("journal_code")).toString()) {
        c.db().execute("INSERT INTO piece_sequences (company_id, fiscal_year_id, journal_code, last) VALUES (?, ?, ?, 1)"
                       " ON CONFLICT (company_id, fiscal_year_id, journal_code) DO UPDATE SET last = last + 1",
                       {companyId, yearId, piece.journal});
        seq = c.db().selectOne("SELECT last FROM piece_sequences WHERE company_id = ? AND fiscal_year_id = ? AND journal_code = ?",
                               {companyId, yearId, piece.journal})
                  ->value(QStringLiteral("last"))
                  .toLongLong();
        number = domain::pieceNumber(piece.journal, year.year, seq);
    }
    // An empty reference is stored as NULL rather than an empty string.
    c.db().execute("UPDATE journal_pieces SET journal_code = ?, seq = ?, piece_number = ?, date = ?, reference = ? WHERE id = ?",
                   {piece.journal, seq, number, day, piece.reference.isEmpty() ? QVariant() : QVariant(piece.reference), pieceId});
    // Lines are replaced wholesale: every old line is deleted and new ones are inserted with fresh
    // ids, numbered 1, 2, … in body order. The insert sets no lettrage value, and old line ids are
    // gone.
    c.db().execute("DELETE FROM journal_lines WHERE piece_id = ?", {pieceId});
    int lineNo = 0;
    for (const domain::PostingLine &l : piece.lines)
        c.db().execute("INSERT INTO journal_lines (id, piece_id, company_id, fiscal_year_id, line_no, date, journal_code, account,"
                       " label, debit, credit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {orderedId(), pieceId, companyId, yearId, ++lineNo, day,
                        piece.journal, l.account, l.label, l.debit, l.credit});
    // The reply re-reads the piece from the database, so it shows what was stored, with
    // createdAccounts added.
    QJsonObject out = books::pieceJson(c.db(), companyId, pieceId);
    out.insert(QStringLiteral("createdAccounts"), created);
    return Reply::ok(out);
}

Reply deletePiece(Context &c)
{
    // The line count is read before deleting so the reply can report it. Lines are removed before
    // their piece row.
    const QVariantMap piece = writablePiece(c);
    requireManual(piece);
    const QString pieceId = piece.value(QStringLiteral("id")).toString();
    const auto count = c.db().selectOne("SELECT COUNT(*) AS n FROM journal_lines WHERE piece_id = ?", {pieceId});
    c.db().execute("DELETE FROM journal_lines WHERE piece_id = ?", {pieceId});
    c.db().execute("DELETE FROM journal_pieces WHERE id = ?", {pieceId});
    return Reply::ok(QJsonObject{{QStringLiteral("pieceId"), pieceId},
                                 {QStringLiteral("deletedLines"), count->value(QStringLiteral("n")).toLongLong()}});
}

// A line goes alone only when it belongs to no piece: removing one line of a piece would unbalance the books.
Reply deleteLine(Context &c)
{
    // The company filter makes another company's line answer 404.
    const auto line = c.db().selectOne("SELECT id, piece_id, fiscal_year_id FROM journal_lines WHERE company_id = ? AND id = ?",
                                       {c.companyId(), c.param(QStringLiteral("id"))});
    if (!line)
        throw HttpError(404, QStringLiteral("Ligne introuvable."), QStringLiteral("NOT_FOUND"));
    // A line that belongs to a piece is refused with 409 before its year is even checked.
    if (!line->value(QStringLiteral("piece_id")).isNull())
        throw HttpError(409, QStringLiteral("Cette ligne fait partie d'une écriture : supprimez l'écriture entière pour garder le journal équilibré."),
                        QStringLiteral("LINE_IN_PIECE"));
    // The writable-year check applies only to standalone lines, the only ones that reach this
    // point.
    fiscal_guard::requireWritableYear(c.db(), c.companyId(), line->value(QStringLiteral("fiscal_year_id")).toString());
    c.db().execute("DELETE FROM journal_lines WHERE id = ?", {line->value(QStringLiteral("id"))});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), line->value(QStringLiteral("id")).toString()}});
}

// The supporting document of a piece: one of the company's own attachments, or none.
Reply attachDocument(Context &c)
{
    // There is no requireManual call here: any piece of a writable year may get a document, except
    // pieces of the AN journal.
    const QVariantMap piece = writablePiece(c);
    if (piece.value(QStringLiteral("journal_code")).toString() == QLatin1String("AN"))
        throw HttpError(409, QStringLiteral("Les à-nouveaux sont en lecture seule."), QStringLiteral("AN_READ_ONLY"));
    const QJsonObject body = c.jsonObject();
    const QJsonValue url = body.value(QStringLiteral("pieceUrl"));
    QVariant storedUrl, storedName;
    // An absent or null pieceUrl leaves both stored values as null QVariants, which clears the
    // document and its name.
    if (!url.isNull() && !url.isUndefined()) {
        // Only the application's own attachment file path matches, with an id of 1 to 64 hex
        // digits or dashes. For example, "/api/attachments/ab12-cd/file" captures "ab12-cd", while
        // a full URL or any other path fails.
        static const QRegularExpression path(QStringLiteral("^/api/attachments/([0-9a-fA-F-]{1,64})/file$"));
        const QRegularExpressionMatch m = path.match(url.toString());
        // A path that does not match and an id not owned by this company both end in the same 400
        // INVALID_ATTACHMENT.
        const auto attachment = m.hasMatch()
            ? c.db().selectOne("SELECT id, file_name FROM attachments WHERE company_id = ? AND id = ?", {c.companyId(), m.captured(1)})
            : std::nullopt;
        if (!attachment)
            throw HttpError(400, QStringLiteral("Pièce justificative introuvable : joignez un fichier envoyé par votre entreprise."),
                            QStringLiteral("INVALID_ATTACHMENT"));
        // The stored URL is rebuilt from the attachment id read from the database, not copied from
        // the client's text.
        storedUrl = QStringLiteral("/api/attachments/%1/file").arg(attachment->value(QStringLiteral("id")).toString());
        // The client's name is trimmed and cut to 255 characters. If it is empty, the attachment's
        // file_name is used instead.
        const QString name = body.value(QStringLiteral("pieceName")).toString().trimmed();
        storedName = name.isEmpty() ? attachment->value(QStringLiteral("file_name")).toString() : name.left(255);
    }
    c.db().execute("UPDATE journal_pieces SET piece_url = ?, piece_name = ? WHERE id = ?",
                   {storedUrl, storedName, piece.value(QStringLiteral("id"))});
    // Echoes what was stored, so both fields are null after a clear.
    return Reply::ok(QJsonObject{{QStringLiteral("pieceId"), piece.value(QStringLiteral("id")).toString()},
                                 {QStringLiteral("pieceUrl"), QJsonValue::fromVariant(storedUrl)},
                                 {QStringLiteral("pieceName"), QJsonValue::fromVariant(storedName)}});
}

} // namespace

// Binds the five journal handlers. The piece routes carry the literal "piece" segment, while the
// single-line delete takes {id} directly under /accounting/journal.
void registerJournal(Registry &registry)
{
    Router &r = registry.router;
    r.get(QStringLiteral("/accounting/journal"), journal);
    r.put(QStringLiteral("/accounting/journal/piece/{pieceId}"), replacePiece);
    r.del(QStringLiteral("/accounting/journal/piece/{pieceId}"), deletePiece);
    r.put(QStringLiteral("/accounting/journal/piece/{pieceId}/justificative"), attachDocument);
    r.del(QStringLiteral("/accounting/journal/{id}"), deleteLine);
}

} // namespace veltora::service
