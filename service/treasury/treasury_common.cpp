/*
 * Shared helpers of the treasury routes: lookups of places and movements that apply the caller's
 * scope and throw not-found, their JSON forms, and inserts that assign ids, per-company sequence
 * numbers and, for a place, a free sub-account in the books. Balances are computed on read as
 * opening cents plus the sum of the place's movements, so nothing stored has to change when a
 * movement does. placeForName lets a movement create its place on the fly through insertPlace.
 * movementJson expects a row joined with the place fields that movementRow selects.
 */
#include "service/treasury/treasury_common.h"

#include "domain/calendar/french_date.h"
#include "domain/money/money.h"
#include "service/accounting/books.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

namespace veltora::service::treasury {

using namespace domain::treasury;

namespace {

QJsonValue textOrNull(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    // Missing or null columns become JSON null rather than an empty string.
    return v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue(QJsonValue::Null);
}

QJsonValue agenceJson(Context &c, const QVariant &agenceId)
{
    if (!agenceId.isValid() || agenceId.isNull())
        return QJsonValue(QJsonValue::Null);
    // Looked up by id alone; an agency that no longer exists gives null.
    const auto row = c.db().selectOne("SELECT id, nom FROM agences WHERE id = ?", {agenceId});
    if (!row)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("id"), row->value(QStringLiteral("id")).toString()},
                       {QStringLiteral("nom"), row->value(QStringLiteral("nom")).toString()}};
}

QString agenceName(const QJsonValue &agence)
{
    // A place with no agency is shown as "Siège".
    return agence.isObject() ? agence.toObject().value(QStringLiteral("nom")).toString() : QStringLiteral("Siège");
}

} // namespace

QString nowStamp()
{
    return domain::isoTimestamp(QDateTime::currentDateTimeUtc());
}

QVariantMap placeRow(Context &c, const PlaceScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    // The scope clause makes a place outside the caller's agencies look not found.
    const QByteArray sql = "SELECT p.* FROM treasury_places p WHERE p.company_id = ? AND p.id = ?" + scope.clause("p", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw hr::notFound(QStringLiteral("Compte de trésorerie introuvable."));
    return *row;
}

qint64 placeBalance(Context &c, const QString &placeId)
{
    // Sums every movement of the place whatever its status, COALESCE giving 0 when there are none:
    // opening 10000 with movements 2500 and -4000 gives 8500. An unknown place gives 0.
    const auto row = c.db().selectOne("SELECT p.opening_cents + COALESCE((SELECT SUM(m.montant_cents) FROM treasury_movements m"
                                      " WHERE m.place_id = p.id), 0) AS solde FROM treasury_places p WHERE p.id = ?",
                                      {placeId});
    return row ? row->value(QStringLiteral("solde")).toLongLong() : 0;
}

QJsonObject placeJson(Context &c, const QVariantMap &row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const PlaceKind kind = kindFromKey(row.value(QStringLiteral("kind")).toString()).value_or(PlaceKind::Banque);
    // Each place costs three extra queries: balance, movement count and agency.
    const qint64 solde = placeBalance(c, id);
    const auto count = c.db().selectOne("SELECT COUNT(*) AS n FROM treasury_movements WHERE place_id = ?", {id});
    const QJsonValue agence = agenceJson(c, row.value(QStringLiteral("agence_id")));
    QJsonObject out{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), kindKey(kind)},
        {QStringLiteral("sourceType"), serviceKindKey(kind)},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("label"), row.value(QStringLiteral("label")).toString()},
        {QStringLiteral("banque"), textOrNull(row, "banque")},
        {QStringLiteral("intitule"), textOrNull(row, "intitule")},
        {QStringLiteral("numero"), textOrNull(row, "numero")},
        {QStringLiteral("operateur"), textOrNull(row, "operateur")},
        {QStringLiteral("responsable"), textOrNull(row, "responsable")},
        {QStringLiteral("devise"), row.value(QStringLiteral("devise")).toString()},
        {QStringLiteral("agence"), agence},
        {QStringLiteral("agenceNom"), agenceName(agence)},
        {QStringLiteral("soldeInitial"), domain::centsToAmount(row.value(QStringLiteral("opening_cents")).toLongLong())},
        {QStringLiteral("solde"), domain::centsToAmount(solde)},
        {QStringLiteral("mouvements"), count ? count->value(QStringLiteral("n")).toLongLong() : 0},
        {QStringLiteral("accountTresorerie"), row.value(QStringLiteral("account")).toString()},
        {QStringLiteral("accountTresorerieLabel"), row.value(QStringLiteral("account_title")).toString()},
        {QStringLiteral("journalCode"), row.value(QStringLiteral("journal_code")).toString()},
        {QStringLiteral("journalLabel"), kindJournal(kind).journalTitle},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
    // releve is filled only when a statement closing balance is stored; ecart is the computed
    // balance minus it, e.g. 8500 against 9000 gives -500 in cents before conversion.
    const QVariant closing = row.value(QStringLiteral("statement_closing_cents"));
    if (closing.isValid() && !closing.isNull()) {
        const qint64 stated = closing.toLongLong();
        out.insert(QStringLiteral("releve"), QJsonObject{{QStringLiteral("soldeCloture"), domain::centsToAmount(stated)},
                                                         {QStringLiteral("date"), textOrNull(row, "statement_date")},
                                                         {QStringLiteral("ecart"), domain::centsToAmount(solde - stated)}});
    } else {
        out.insert(QStringLiteral("releve"), QJsonValue(QJsonValue::Null));
    }
    return out;
}

QString insertPlace(Context &c, const PlaceScope &scope, const NewPlace &p)
{
    // Gathers every sub-account already taken, by other places or in the chart under the three
    // listed prefixes, so booksForNewPlace picks one still free.
    QSet<QString> used;
    for (const QVariantMap &r : c.db().select("SELECT account FROM treasury_places WHERE company_id = ?", {scope.companyId}))
        used.insert(r.value(QStringLiteral("account")).toString());
    // Sub-accounts the company already keeps in its chart belong to something else.
    for (const QVariantMap &r : c.db().select("SELECT numero FROM accounts WHERE company_id = ? AND (numero LIKE '521%' OR"
                                              " numero LIKE '571%' OR numero LIKE '517%')",
                                              {scope.companyId}))
        used.insert(r.value(QStringLiteral("numero")).toString());
    const PlaceBooks books = booksForNewPlace(p.kind, p.name, used);
    // An empty account means none is left for this kind, reported as a 409.
    if (books.account.isEmpty())
        throw HttpError(409, QStringLiteral("Plus aucun sous-compte libre pour ce type de compte de trésorerie."), QStringLiteral("NO_ACCOUNT_LEFT"));
    // The chart entry is ensured before the place row that points to it is inserted.
    books::ensureAccount(c.db(), scope.companyId, books.account, books.accountTitle, p.name);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // seq is MAX+1 per company, so places list in creation order.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM treasury_places WHERE company_id = ?", {scope.companyId});
    const auto opt = [](const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); };
    c.db().execute("INSERT INTO treasury_places (id, company_id, seq, kind, name, label, banque, intitule, numero, operateur,"
                   " responsable, devise, agence_id, opening_cents, account, account_title, journal_code, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, scope.companyId, seq->value(QStringLiteral("next")), kindKey(p.kind), p.name, p.label.isEmpty() ? p.name : p.label,
                    opt(p.banque), opt(p.intitule), opt(p.numero), opt(p.operateur), opt(p.responsable), p.devise, p.agenceId,
                    p.openingCents, books.account, books.accountTitle, books.journalCode, nowStamp()});
    return id;
}

QVariantMap placeForName(Context &c, const PlaceScope &scope, PlaceKind kind, const QString &name)
{
    // Exact match on company, kind and name within the scope; the earliest by seq wins when
    // several match.
    QVariantList params{scope.companyId, kindKey(kind), name};
    const QByteArray sql = "SELECT p.* FROM treasury_places p WHERE p.company_id = ? AND p.kind = ? AND p.name = ?"
        + scope.clause("p", params) + " ORDER BY p.seq LIMIT 1";
    if (const auto row = c.db().selectOne(sql.constData(), params))
        return *row;
    // No match: a bare place is created with the name as label, and for mobile money as operator
    // too.
    NewPlace place;
    place.kind = kind;
    place.name = name;
    place.label = name;
    if (kind == PlaceKind::MobileMoney)
        place.operateur = name;
    // A restricted user's new place goes to its first agency; one with no agency at all gets a
    // 403.
    if (scope.restricted) {
        if (scope.agenceIds.isEmpty())
            throw HttpError(403, QStringLiteral("Vous n'avez accès à aucune agence."), QStringLiteral("AGENCE_FORBIDDEN"));
        place.agenceId = scope.agenceIds.first();
    }
    return placeRow(c, scope, insertPlace(c, scope, place));
}

QVariantMap movementRow(Context &c, const PlaceScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    // Joined with its place so the scope clause applies to the place's agency, and so movementJson
    // finds kind, name and books fields.
    const QByteArray sql = "SELECT m.*, p.kind, p.name, p.agence_id, p.account, p.account_title, p.journal_code FROM treasury_movements m"
                           " JOIN treasury_places p ON p.id = m.place_id WHERE m.company_id = ? AND m.id = ?"
        + scope.clause("p", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw hr::notFound(QStringLiteral("Mouvement introuvable."));
    return *row;
}

QJsonObject movementJson(Context &c, const QVariantMap &row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const PlaceKind kind = kindFromKey(row.value(QStringLiteral("kind")).toString()).value_or(PlaceKind::Banque);
    const QString date = row.value(QStringLiteral("date")).toString();
    const QString journal = row.value(QStringLiteral("journal_code")).toString();
    QJsonArray pieces;
    for (const QVariantMap &a : c.db().select("SELECT a.id, a.file_name, a.created_at FROM treasury_movement_pieces mp"
                                              " JOIN attachments a ON a.id = mp.attachment_id WHERE mp.movement_id = ? ORDER BY mp.seq",
                                              {id}))
        pieces.append(QJsonObject{{QStringLiteral("id"), a.value(QStringLiteral("id")).toString()},
                                  {QStringLiteral("nom"), a.value(QStringLiteral("file_name")).toString()},
                                  {QStringLiteral("type"), QStringLiteral("autre")},
                                  {QStringLiteral("addedAt"), a.value(QStringLiteral("created_at")).toString()},
                                  {QStringLiteral("url"), QStringLiteral("/api/attachments/%1/file").arg(a.value(QStringLiteral("id")).toString())}});
    const QString contrepartie = row.value(QStringLiteral("contrepartie")).toString();
    const QJsonValue agence = agenceJson(c, row.value(QStringLiteral("agence_id")));
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("ref"), journalRef(journal, domain::parseIsoDate(date))},
        {QStringLiteral("date"), date},
        {QStringLiteral("libelle"), row.value(QStringLiteral("libelle")).toString()},
        {QStringLiteral("montant"), domain::centsToAmount(row.value(QStringLiteral("montant_cents")).toLongLong())},
        {QStringLiteral("placeId"), row.value(QStringLiteral("place_id")).toString()},
        {QStringLiteral("sourceType"), serviceKindKey(kind)},
        {QStringLiteral("sourceName"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("agence"), agence},
        {QStringLiteral("journalCode"), journal},
        {QStringLiteral("journalLabel"), kindJournal(kind).journalTitle},
        {QStringLiteral("accountTresorerie"), row.value(QStringLiteral("account")).toString()},
        {QStringLiteral("accountTresorerieLabel"), row.value(QStringLiteral("account_title")).toString()},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("contrepartie"), contrepartie.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                : QJsonValue(QJsonDocument::fromJson(contrepartie.toUtf8()).object())},
        {QStringLiteral("bankTransactionId"), textOrNull(row, "bank_id")},
        {QStringLiteral("pieceName"), textOrNull(row, "piece_name")},
        {QStringLiteral("pieces"), pieces},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

QString insertMovement(Context &c, const QString &placeId, const QString &date, const QString &libelle, qint64 cents,
                       const QString &bankId, const QVariant &pieceName)
{
    // The company comes from the context rather than a scope; callers choose and check the place
    // beforehand.
    const QString companyId = c.companyId();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // seq is MAX+1 per company across all places, the tie-breaker list sorts on.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM treasury_movements WHERE company_id = ?", {companyId});
    const QString stamp = nowStamp();
    c.db().execute("INSERT INTO treasury_movements (id, company_id, place_id, seq, date, libelle, montant_cents, bank_id, piece_name,"
                   " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, companyId, placeId, seq->value(QStringLiteral("next")), date, libelle, cents,
                    bankId.isEmpty() ? QVariant() : QVariant(bankId), pieceName, stamp, stamp});
    return id;
}

void setPieces(Context &c, const QString &movementId, const QJsonValue &value)
{
    // Replaces the whole list: a non-array or more than 20 ids is refused before any row is
    // touched.
    if (!value.isArray())
        throw hr::invalid(QStringLiteral("Pièces : liste d'identifiants attendue."));
    const QJsonArray ids = value.toArray();
    if (ids.size() > 20)
        throw hr::invalid(QStringLiteral("Pièces : 20 au plus par mouvement."));
    // Existing links are removed first, so the sent array becomes the complete set in its given
    // order.
    c.db().execute("DELETE FROM treasury_movement_pieces WHERE movement_id = ?", {movementId});
    int seq = 0;
    for (const QJsonValue &v : ids) {
        const QString id = v.toString();
        // Each id must name an attachment of the caller's company.
        if (!c.db().selectOne("SELECT 1 FROM attachments WHERE id = ? AND company_id = ?", {id, c.companyId()}))
            throw hr::invalid(QStringLiteral("Pièce justificative introuvable."));
        // INSERT OR IGNORE skips a row the table refuses, while seq still advances for it.
        c.db().execute("INSERT OR IGNORE INTO treasury_movement_pieces (movement_id, attachment_id, seq) VALUES (?, ?, ?)",
                       {movementId, id, ++seq});
    }
}

} // namespace veltora::service::treasury
