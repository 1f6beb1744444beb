// Bank statements: POST /bank/import/upload reads a file and answers what it found, storing
// nothing; POST /bank/import/confirm records the lines the user accepted, skipping those the
// place already has (same bank transaction id, or same date, amount and wording).
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"
#include "domain/money/strict_amount.h"
#include "domain/treasury/duplicates.h"
#include "domain/treasury/statement_readers.h"
#include "service/documents/attachment_store.h"
#include "service/storage/database.h"
#include "service/treasury/statement_files.h"
#include "service/treasury/treasury_common.h"

#include <QJsonArray>

namespace veltora::service::treasury {

using namespace domain::treasury;

namespace {

// 10 × 1024 × 1024 = 10485760 bytes; a file one byte larger answers 413.
constexpr qint64 kMaxStatementBytes = 10LL * 1024 * 1024;
// The same cap holds on both routes, so a statement the upload accepts can be confirmed in one
// request.
constexpr int kMaxLines = 5000;

// Every movement already stored for the place, in the shape alreadyRecorded compares against:
// date, cents, wording and bank id.
QList<RecordedMovement> recordedFor(Context &c, const QString &placeId)
{
    QList<RecordedMovement> out;
    for (const QVariantMap &r : c.db().select("SELECT date, montant_cents, libelle, bank_id FROM treasury_movements WHERE place_id = ?",
                                              {placeId}))
        out.append({domain::parseIsoDate(r.value(QStringLiteral("date")).toString()), r.value(QStringLiteral("montant_cents")).toLongLong(),
                    r.value(QStringLiteral("libelle")).toString(), r.value(QStringLiteral("bank_id")).toString()});
    return out;
}

// Parses one uploaded file by its sniffed format and answers the statement with its confidence,
// writing nothing; with a placeId form field each line is also marked as already recorded or not.
Reply upload(Context &c)
{
    const PlaceScope scope = placeScope(c);
    if (!c.isMultipart())
        return Reply::fail(400, QStringLiteral("Envoi de fichier attendu (multipart/form-data)."));
    const auto files = c.files(QStringLiteral("file"));
    if (files.isEmpty())
        return Reply::fail(400, QStringLiteral("Aucun fichier reçu."));
    const MultipartFormData *f = files.first();
    const QByteArray bytes(f->content.data(), qsizetype(f->content.size()));
    if (bytes.size() > kMaxStatementBytes)
        return Reply::fail(413, QStringLiteral("Fichier trop volumineux (10 Mo au plus)."));
    const QString fileName = documents::AttachmentStore::cleanFileName(QString::fromStdString(f->filename));

    domain::treasury::Statement statement;
    switch (sniffStatement(bytes)) {
    case StatementFormat::Pdf: {
        const auto text = pdfText(bytes);
        if (!text)
            return Reply::fail(400, QStringLiteral("Fichier PDF illisible."), QStringLiteral("PDF_UNREADABLE"));
        // Text that is only whitespace is taken as a scan without text: 422 with its own code,
        // distinct from the 400 of an unreadable PDF.
        if (text->trimmed().isEmpty())
            return Reply::fail(422, QStringLiteral("PDF scanné sans texte : exportez le relevé en PDF texte ou en CSV."),
                               QStringLiteral("PDF_WITHOUT_TEXT"));
        statement = readStatementText(*text);
        break;
    }
    case StatementFormat::Ofx: {
        const auto read = readOfxStatement(bytes);
        if (!read)
            return Reply::fail(400, QStringLiteral("Fichier OFX illisible."), QStringLiteral("OFX_UNREADABLE"));
        statement = *read;
        // OFX and QFX share one reader; only a name ending in .qfx, in any case, marks the
        // provider as QFX.
        if (fileName.endsWith(QLatin1String(".qfx"), Qt::CaseInsensitive))
            statement.provider = QStringLiteral("QFX");
        break;
    }
    case StatementFormat::Csv:
        statement = readCsvStatement(bytes);
        break;
    case StatementFormat::Unknown:
        return Reply::fail(415, QStringLiteral("Format non supporté — utilisez PDF, CSV ou OFX"), QStringLiteral("UNSUPPORTED_FORMAT"));
    }
    // Checked after parsing, since the line count is only known then: 5001 lines answers 413.
    if (statement.lines.size() > kMaxLines)
        return Reply::fail(413, QStringLiteral("Relevé trop long (%1 lignes au plus).").arg(kMaxLines));
    // Set on the statement before statementJson builds the answer from it.
    statement.confidence = statementConfidence(statement);
    QJsonObject out = statementJson(statement);
    out.insert(QStringLiteral("fileName"), fileName);

    // Against a place: which lines it already has.
    const QString placeId = c.formField(QStringLiteral("placeId")).trimmed();
    if (!placeId.isEmpty()) {
        placeRow(c, scope, placeId);
        // One flag per statement line, in the same order as the transactions array; seen.value(i)
        // gives false past its end.
        const QList<bool> seen = alreadyRecorded(recordedFor(c, placeId), statement.lines);
        QJsonArray lines = out.value(QStringLiteral("transactions")).toArray();
        int count = 0;
        for (int i = 0; i < lines.size(); ++i) {
            QJsonObject l = lines.at(i).toObject();
            l.insert(QStringLiteral("alreadyRecorded"), seen.value(i));
            // Flags true, false, true give an alreadyRecorded count of 2.
            count += seen.value(i) ? 1 : 0;
            lines.replace(i, l);
        }
        out.insert(QStringLiteral("transactions"), lines);
        out.insert(QStringLiteral("alreadyRecorded"), count);
    }
    return Reply::ok(out);
}

// Keeps the magnitude only: -1500 and 1500 both give 1500, so which field a value sits in sets its
// side, not its sign. When readStrictCents yields no value, the whole request is rejected.
qint64 sideCents(const QJsonObject &line, const char *key)
{
    const auto cents = domain::readStrictCents(line.value(QLatin1String(key)));
    if (!cents)
        throw hr::invalid(QStringLiteral("Ligne de relevé : montant attendu."));
    return qAbs(*cents);
}

// Records the accepted lines for a place, skipping those it already has, optionally stores the
// statement's closing balance, and answers what was created with the place as it now stands.
Reply confirm(Context &c)
{
    const PlaceScope scope = placeScope(c);
    const QJsonObject body = c.jsonObject();
    const QString placeId = body.value(QStringLiteral("placeId")).toString();
    placeRow(c, scope, placeId);
    // A missing or non-array transactions field gives an empty array, so the request is rejected
    // as having nothing to import.
    const QJsonArray raw = body.value(QStringLiteral("transactions")).toArray();
    if (raw.isEmpty())
        throw hr::invalid(QStringLiteral("Aucune transaction à importer."));
    if (raw.size() > kMaxLines)
        throw hr::invalid(QStringLiteral("Relevé trop long (%1 lignes au plus).").arg(kMaxLines));
    QList<StatementLine> lines;
    for (const QJsonValue &v : raw) {
        const QJsonObject o = v.toObject();
        StatementLine l;
        l.date = hr::dateValue(o.value(QStringLiteral("date")), QStringLiteral("Date"));
        // Collapsed to single spaces and cut to 300 characters; this cleaned wording is what the
        // duplicate check compares.
        l.label = o.value(QStringLiteral("libelle")).toString().simplified().left(300);
        if (l.label.isEmpty())
            l.label = QStringLiteral("Opération bancaire");
        l.debit = sideCents(o, "debit");
        l.credit = sideCents(o, "credit");
        l.bankId = o.value(QStringLiteral("bankTransactionId")).toString().trimmed().left(120);
        // A zero amount rejects the whole request before any movement is inserted.
        if (l.amount() == 0)
            throw hr::invalid(QStringLiteral("Ligne de relevé sans montant : %1.").arg(l.label));
        lines.append(l);
    }
    // Compared against what the place held before this request's inserts.
    const QList<bool> seen = alreadyRecorded(recordedFor(c, placeId), lines);
    QJsonArray created;
    int skipped = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (seen.at(i)) {
            ++skipped;
            continue;
        }
        const StatementLine &l = lines.at(i);
        // The new id is read back through movementRow so the answer shows the row as stored.
        const QString id = insertMovement(c, placeId, domain::isoDate(l.date), l.label, l.amount(), l.bankId, QVariant());
        created.append(movementJson(c, movementRow(c, scope, id)));
    }
    // The statement's closing balance is kept beside the place's own, never in its place.
    const QJsonValue closing = body.value(QStringLiteral("closingBalance"));
    // An absent or null closingBalance leaves the place untouched; a value of 0 is still stored.
    if (!closing.isUndefined() && !closing.isNull()) {
        const auto cents = domain::readStrictCents(closing);
        if (!cents)
            throw hr::invalid(QStringLiteral("Solde de clôture : montant attendu."));
        const QJsonValue end = body.value(QStringLiteral("periodEnd"));
        // lines is never empty here because raw was checked non-empty, so the last line's date is
        // always available as the fallback.
        const QVariant day = end.isString() && !end.toString().isEmpty()
            ? QVariant(domain::isoDate(hr::dateValue(end, QStringLiteral("Fin de période"))))
            : QVariant(domain::isoDate(lines.last().date));
        c.db().execute("UPDATE treasury_places SET statement_closing_cents = ?, statement_date = ? WHERE id = ?", {*cents, day, placeId});
    }
    // The place is read again after the inserts and the update, so account reflects them.
    return Reply::created(QJsonObject{{QStringLiteral("imported"), created.size()},
                                      {QStringLiteral("skipped"), skipped},
                                      {QStringLiteral("items"), created},
                                      {QStringLiteral("account"), placeJson(c, placeRow(c, scope, placeId))}});
}

} // namespace

void registerImportRoutes(Router &r)
{
    r.post(QStringLiteral("/bank/import/upload"), upload);
    r.post(QStringLiteral("/bank/import/confirm"), confirm);
}

} // namespace veltora::service::treasury
