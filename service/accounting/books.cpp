#include "service/accounting/books.h"

#include "domain/calendar/french_date.h"
#include "domain/country/country_profile.h"
#include "domain/money/money.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/http/reply.h"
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

bool ensureAccount(Connection &db, const QString &companyId, const QString &numero, const QString &titleHint,
                   const QString &labelHint)
{
    if (db.selectOne("SELECT 1 FROM accounts WHERE company_id = ? AND numero = ?", {companyId, numero}))
        return false;
    const domain::ReferenceChart &chart = companyChart(db, companyId);
    QString title = titleHint.trimmed();
    if (title.isEmpty())
        title = chart.titleFor(numero);
    if (title.isEmpty())
        title = labelHint.trimmed();
    if (title.isEmpty())
        title = numero;
    db.execute("INSERT INTO accounts (id, company_id, numero, intitule, classe, type) VALUES (?, ?, ?, ?, ?, ?)",
               {newId(), companyId, numero, title.left(200), domain::accountClass(numero),
                domain::accountTypeKey(chart.typeOf(numero))});
    return true;
}

PostedPiece post(Connection &db, const QString &companyId, const PostingRequest &request)
{
    if (!db.inTransaction())
        throw std::logic_error("posting outside a write transaction");
    // Sources pass numbers as they know them ("661", a place's "521100"): one stored form, so
    // that an account never appears twice in the books.
    domain::PieceDraft piece = request.piece;
    for (domain::PostingLine &l : piece.lines)
        l.account = domain::normalizeAccountNumber(l.account);
    if (const auto refusal = domain::checkPiece(piece, request.source))
        refuse(*refusal);

    const QString day = domain::isoDate(piece.date);
    std::optional<domain::FiscalYear> year;
    if (!piece.fiscalYearId.isEmpty()) {
        year = fiscal_guard::yearById(db, companyId, piece.fiscalYearId);
        if (!year)
            throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
        if (day < year->startDate || day > year->endDate)
            throw HttpError(400,
                            QStringLiteral("La date %1 est hors de l'exercice %2 (%3 → %4).")
                                .arg(domain::frenchDate(piece.date))
                                .arg(year->year)
                                .arg(domain::frenchDate(QStringView(year->startDate)), domain::frenchDate(QStringView(year->endDate))),
                            QStringLiteral("DATE_OUTSIDE_FISCAL_YEAR"));
    } else {
        year = fiscal_guard::yearOf(db, companyId, day);
        if (!year)
            throw HttpError(400, QStringLiteral("Aucun exercice ne couvre la date %1 : créez d'abord l'exercice.").arg(domain::frenchDate(piece.date)),
                            QStringLiteral("NO_FISCAL_YEAR"));
    }
    fiscal_guard::requireWritableYear(db, companyId, year->id);

    PostedPiece out;
    out.fiscalYearId = year->id;
    out.year = year->year;
    for (const domain::PostingLine &l : piece.lines)
        if (ensureAccount(db, companyId, l.account, l.accountTitle, l.label))
            out.createdAccounts.append(l.account);

    // The write lock is held (BEGIN IMMEDIATE), so this read-and-bump cannot interleave.
    const qint64 n = db.selectOne("INSERT INTO piece_sequences (company_id, fiscal_year_id, journal_code, last) VALUES (?, ?, ?, 1)"
                                  " ON CONFLICT (company_id, fiscal_year_id, journal_code) DO UPDATE SET last = last + 1"
                                  " RETURNING last",
                                  {companyId, year->id, piece.journal})
                         ->value(QStringLiteral("last"))
                         .toLongLong();
    out.pieceId = newId();
    out.pieceNumber = domain::pieceNumber(piece.journal, year->year, n);
    out.date = day;
    out.journal = piece.journal;
    out.reference = piece.reference;
    out.source = domain::pieceSourceKey(request.source);
    out.sourceId = request.sourceId;
    db.execute("INSERT INTO journal_pieces (id, company_id, fiscal_year_id, journal_code, seq, piece_number, date, reference,"
               " source, source_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {out.pieceId, companyId, year->id, piece.journal, n, out.pieceNumber, day,
                piece.reference.isEmpty() ? QVariant() : QVariant(piece.reference), out.source,
                request.sourceId.isEmpty() ? QVariant() : QVariant(request.sourceId)});
    int lineNo = 0;
    for (const domain::PostingLine &l : piece.lines) {
        out.lineIds.append(newId());
        db.execute("INSERT INTO journal_lines (id, piece_id, company_id, fiscal_year_id, line_no, date, journal_code, account,"
                   " label, debit, credit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {out.lineIds.last(), out.pieceId, companyId, year->id, ++lineNo, day, piece.journal, l.account, l.label, l.debit,
                    l.credit});
    }
    out.lines = std::move(piece.lines);
    return out;
}

QJsonObject lineJson(const QVariantMap &row)
{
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

QJsonObject pieceJson(const PostedPiece &posted)
{
    const QJsonValue reference = posted.reference.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(posted.reference);
    QJsonArray lines;
    for (qsizetype i = 0; i < posted.lines.size(); ++i) {
        const domain::PostingLine &l = posted.lines.at(i);
        lines.append(QJsonObject{
            {QStringLiteral("id"), posted.lineIds.at(i)},
            {QStringLiteral("date"), posted.date},
            {QStringLiteral("journalCode"), posted.journal},
            {QStringLiteral("reference"), reference},
            {QStringLiteral("pieceId"), posted.pieceId},
            {QStringLiteral("pieceNumber"), posted.pieceNumber},
            {QStringLiteral("pieceUrl"), QJsonValue(QJsonValue::Null)},
            {QStringLiteral("pieceName"), QJsonValue(QJsonValue::Null)},
            {QStringLiteral("source"), posted.source},
            {QStringLiteral("account"), l.account},
            {QStringLiteral("label"), l.label},
            {QStringLiteral("debit"), domain::centsToAmount(l.debit)},
            {QStringLiteral("credit"), domain::centsToAmount(l.credit)},
            {QStringLiteral("lettrage"), QJsonValue(QJsonValue::Null)},
        });
    }
    return QJsonObject{
        {QStringLiteral("pieceId"), posted.pieceId},
        {QStringLiteral("pieceNumber"), posted.pieceNumber},
        {QStringLiteral("fiscalYearId"), posted.fiscalYearId},
        {QStringLiteral("year"), posted.year},
        {QStringLiteral("date"), posted.date},
        {QStringLiteral("journal"), posted.journal},
        {QStringLiteral("reference"), reference},
        {QStringLiteral("source"), posted.source},
        {QStringLiteral("sourceId"), posted.sourceId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(posted.sourceId)},
        {QStringLiteral("lines"), lines},
    };
}

} // namespace veltora::service::books
