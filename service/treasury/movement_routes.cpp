// /treasury: the movements of the caller's places. Each keeps its processed status, so that a
// movement posted to the books is never offered for posting again; a posted movement can no
// longer change its date, amount or place, nor be deleted.
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"
#include "domain/money/strict_amount.h"
#include "service/storage/database.h"
#include "service/treasury/treasury_common.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace veltora::service::treasury {

using namespace domain::treasury;

namespace {

// Page size ceiling for list: a larger limit is not refused but clamped down to this value by
// intQuery.
constexpr int kMaxPage = 500;

QString label(const QJsonValue &v)
{
    // Inner whitespace is collapsed and the ends trimmed before the checks, so a label made only
    // of spaces, or a value that is not a string, counts as missing.
    const QString text = v.isString() ? v.toString().simplified() : QString();
    if (text.isEmpty())
        throw hr::invalid(QStringLiteral("Le libellé est requis."));
    if (text.size() > 300)
        throw hr::invalid(QStringLiteral("Libellé : texte trop long."));
    return text;
}

qint64 amount(const QJsonValue &v)
{
    // Absent and null are refused before readStrictCents is asked, so a missing montant gives the
    // same message as a malformed one.
    const auto cents = v.isUndefined() || v.isNull() ? std::nullopt : domain::readStrictCents(v);
    if (!cents)
        throw hr::invalid(QStringLiteral("Montant : nombre attendu."));
    // Zero is refused on its own, so every stored movement carries a signed, nonzero amount in
    // cents.
    if (*cents == 0)
        throw hr::invalid(QStringLiteral("Le montant ne peut pas être nul."));
    return *cents;
}

HttpError posted()
{
    // Returned rather than thrown so that update and remove each throw the same 409 with code
    // MOVEMENT_POSTED wherever a processed movement would be changed.
    return HttpError(409, QStringLiteral("Ce mouvement est déjà comptabilisé : il ne peut plus être modifié ni supprimé."),
                     QStringLiteral("MOVEMENT_POSTED"));
}

// Returns fallback when the parameter is absent; text that is not an integer or is negative is
// refused, and anything above max is clamped, e.g. limit=900 with max 500 gives 500.
int intQuery(Context &c, const QString &name, int fallback, int max)
{
    if (!c.hasQuery(name))
        return fallback;
    bool ok = false;
    const int v = c.query(name).toInt(&ok);
    if (!ok || v < 0)
        throw hr::invalid(QStringLiteral("Paramètre « %1 » : entier positif attendu.").arg(name));
    return qMin(v, max);
}

Reply list(Context &c)
{
    // Counts the matching rows and reads one page with the same WHERE text and parameters, so
    // total and items always agree on the filter.
    const PlaceScope scope = placeScope(c);
    // qMax turns limit=0 into 1, so a page never asks for zero rows.
    const int limit = qMax(1, intQuery(c, QStringLiteral("limit"), 100, kMaxPage));
    const int offset = intQuery(c, QStringLiteral("offset"), 0, std::numeric_limits<int>::max());
    // params must grow in the same order as the placeholders in where: company first, then
    // whatever scope.clause appends, then each optional filter.
    QVariantList params{scope.companyId};
    QByteArray where = " WHERE m.company_id = ?" + scope.clause("p", params);
    if (c.hasQuery(QStringLiteral("placeId"))) {
        where += " AND m.place_id = ?";
        params << c.query(QStringLiteral("placeId"));
    }
    if (c.hasQuery(QStringLiteral("status"))) {
        where += " AND m.status = ?";
        params << hr::choice(c.query(QStringLiteral("status")), {QStringLiteral("a_traiter"), QStringLiteral("traite")},
                             QStringLiteral("Statut"));
    }
    // from and to are inclusive date bounds, each normalised through isoDate, the same form create
    // stores, before being compared.
    for (const auto &[key, op] : {std::pair{"from", " AND m.date >= ?"}, std::pair{"to", " AND m.date <= ?"}})
        if (c.hasQuery(QLatin1String(key))) {
            where += op;
            params << domain::isoDate(hr::dateValue(c.query(QLatin1String(key)), QStringLiteral("Période")));
        }
    const QByteArray from = " FROM treasury_movements m JOIN treasury_places p ON p.id = m.place_id";
    const auto total = c.db().selectOne(("SELECT COUNT(*) AS n" + from + where).constData(), params)->value(QStringLiteral("n")).toLongLong();
    // The page query gets its own copy because LIMIT and OFFSET add two placeholders that the
    // count query does not have.
    QVariantList pageParams = params;
    pageParams << limit << offset;
    QJsonArray items;
    // Newest first; seq breaks ties between movements of the same date so that pages do not
    // overlap or skip rows.
    for (const QVariantMap &row : c.db().select(("SELECT m.*, p.kind, p.name, p.agence_id, p.account, p.account_title, p.journal_code"
                                                 + from + where + " ORDER BY m.date DESC, m.seq DESC LIMIT ? OFFSET ?")
                                                    .constData(),
                                                pageParams))
        items.append(movementJson(c, row));
    QJsonObject out{{QStringLiteral("items"), items}, {QStringLiteral("total"), total}, {QStringLiteral("limit"), limit},
                    {QStringLiteral("offset"), offset}};
    // A next link is given only while rows remain: with total 230, limit 100 and offset 100 it
    // points to offset 200; at offset 200 it is null.
    if (offset + limit < total) {
        QUrlQuery next;
        // The link repeats only the filters the caller actually sent, followed by the effective
        // limit and the next offset.
        for (const QString &key : {QStringLiteral("placeId"), QStringLiteral("status"), QStringLiteral("from"), QStringLiteral("to")})
            if (c.hasQuery(key))
                next.addQueryItem(key, c.query(key));
        next.addQueryItem(QStringLiteral("limit"), QString::number(limit));
        next.addQueryItem(QStringLiteral("offset"), QString::number(offset + limit));
        out.insert(QStringLiteral("next"), QStringLiteral("/treasury?") + next.toString(QUrl::FullyEncoded));
    } else {
        out.insert(QStringLiteral("next"), QJsonValue(QJsonValue::Null));
    }
    return Reply::ok(out);
}

// A movement of a place given by id, or by kind and name (a place that does not exist yet is
// made, with an account of its kind).
Reply create(Context &c)
{
    // The same scope checks the chosen place and the re-read of the new movement.
    const PlaceScope scope = placeScope(c);
    const QJsonObject body = c.jsonObject();
    QVariantMap place;
    // When both are sent, placeId wins and sourceType and sourceName are ignored.
    if (body.contains(QStringLiteral("placeId"))) {
        place = placeRow(c, scope, body.value(QStringLiteral("placeId")).toString());
    } else {
        const auto kind = kindFromKey(body.value(QStringLiteral("sourceType")).toString());
        if (!kind)
            throw hr::invalid(QStringLiteral("Type de compte attendu : banque, caisse ou mobile_money."));
        const QString name = body.value(QStringLiteral("sourceName")).toString().simplified();
        if (name.isEmpty() || name.size() > 200)
            throw hr::invalid(QStringLiteral("Le nom du compte de trésorerie est requis."));
        place = placeForName(c, scope, *kind, name);
    }
    const QString date = domain::isoDate(hr::dateValue(body.value(QStringLiteral("date")), QStringLiteral("Date")));
    // A manual movement has no bank transaction id; insertMovement stores the empty string as null
    // and leaves the status column to the table.
    const QString id = insertMovement(c, place.value(QStringLiteral("id")).toString(), date, label(body.value(QStringLiteral("libelle"))),
                                      amount(body.value(QStringLiteral("montant"))), QString(),
                                      hr::optionalText(body.value(QStringLiteral("pieceName")), QStringLiteral("Pièce"), 180));
    // Attachments are linked only after the movement row exists, since setPieces writes rows keyed
    // by its id.
    if (body.contains(QStringLiteral("attachmentIds")))
        setPieces(c, id, body.value(QStringLiteral("attachmentIds")));
    return Reply::created(movementJson(c, movementRow(c, scope, id)));
}

Reply update(Context &c)
{
    // Starts from the stored values, overwrites only the fields present in the body, then writes
    // every column back in one UPDATE.
    const PlaceScope scope = placeScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = movementRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    const bool isPosted = row.value(QStringLiteral("status")).toString() == QLatin1String("traite");
    QString date = row.value(QStringLiteral("date")).toString();
    QString libelle = row.value(QStringLiteral("libelle")).toString();
    qint64 cents = row.value(QStringLiteral("montant_cents")).toLongLong();
    QString status = row.value(QStringLiteral("status")).toString();
    QVariant contrepartie = row.value(QStringLiteral("contrepartie"));
    if (body.contains(QStringLiteral("date")))
        date = domain::isoDate(hr::dateValue(body.value(QStringLiteral("date")), QStringLiteral("Date")));
    if (body.contains(QStringLiteral("montant")))
        cents = amount(body.value(QStringLiteral("montant")));
    if (body.contains(QStringLiteral("libelle")))
        libelle = label(body.value(QStringLiteral("libelle")));
    // A processed movement may be sent its own date and amount again; only a real change throws.
    // The label may still change.
    if (isPosted && (date != row.value(QStringLiteral("date")).toString() || cents != row.value(QStringLiteral("montant_cents")).toLongLong()))
        throw posted();
    if (body.contains(QStringLiteral("status"))) {
        status = hr::choice(body.value(QStringLiteral("status")), {QStringLiteral("a_traiter"), QStringLiteral("traite")},
                            QStringLiteral("Statut"));
        // A processed movement cannot return to a_traiter.
        if (isPosted && status != QLatin1String("traite"))
            throw posted();
        // The counterpart is recorded only on the change to processed: an object is stored as
        // compact JSON text, anything else stores null; otherwise the stored counterpart is kept.
        if (!isPosted && status == QLatin1String("traite")) {
            const QJsonValue counterpart = body.value(QStringLiteral("contrepartie"));
            contrepartie = counterpart.isObject() ? QVariant(QString::fromUtf8(QJsonDocument(counterpart.toObject()).toJson(QJsonDocument::Compact)))
                                                  : QVariant();
        }
    }
    // company_id in the WHERE adds to the scope check movementRow already made.
    c.db().execute("UPDATE treasury_movements SET date = ?, libelle = ?, montant_cents = ?, status = ?, contrepartie = ?, updated_at = ?"
                   " WHERE id = ? AND company_id = ?",
                   {date, libelle, cents, status, contrepartie, nowStamp(), id, scope.companyId});
    // Attachments can be replaced even on a processed movement.
    if (body.contains(QStringLiteral("attachmentIds")))
        setPieces(c, id, body.value(QStringLiteral("attachmentIds")));
    return Reply::ok(movementJson(c, movementRow(c, scope, id)));
}

Reply remove(Context &c)
{
    const PlaceScope scope = placeScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // A movement outside the caller's scope is reported not found here, before its status is
    // looked at.
    const QVariantMap row = movementRow(c, scope, id);
    if (row.value(QStringLiteral("status")).toString() == QLatin1String("traite"))
        throw posted();
    c.db().execute("DELETE FROM treasury_movements WHERE id = ? AND company_id = ?", {id, scope.companyId});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
}

} // namespace

void registerMovementRoutes(Router &r)
{
    // GET by id reads through movementRow, so it shares the scope and not-found rules of update
    // and remove.
    r.get(QStringLiteral("/treasury"), list);
    r.post(QStringLiteral("/treasury"), create);
    r.get(QStringLiteral("/treasury/{id}"), [](Context &c) {
        return Reply::ok(movementJson(c, movementRow(c, placeScope(c), c.param(QStringLiteral("id")))));
    });
    r.patch(QStringLiteral("/treasury/{id}"), update);
    r.del(QStringLiteral("/treasury/{id}"), remove);
}

} // namespace veltora::service::treasury
