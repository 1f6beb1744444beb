// /treasury/accounts: the company's money places; /treasury/balances: their balances, summed by
// the service (opening balance plus movements), per place and per currency.
#include "domain/money/money.h"
#include "domain/money/strict_amount.h"
#include "service/storage/database.h"
#include "service/treasury/treasury_common.h"

#include <QJsonArray>
#include <QMap>

namespace veltora::service::treasury {

using namespace domain::treasury;

namespace {

// The only currencies a bank place may declare; the other kinds never read devise from the body.
const QStringList kCurrencies{QStringLiteral("XAF"), QStringLiteral("EUR"), QStringLiteral("USD")};

QString required(const QJsonObject &body, const char *key, const QString &label, int maxLength = 120)
{
    const QJsonValue v = body.value(QLatin1String(key));
    // Whitespace is collapsed before the checks; a non-string value counts as missing. The limit
    // is 120 characters unless the caller passes another, as the mobile number does with 40.
    const QString text = v.isString() ? v.toString().simplified() : QString();
    if (text.isEmpty())
        throw hr::invalid(QStringLiteral("%1 est requis.").arg(label));
    if (text.size() > maxLength)
        throw hr::invalid(QStringLiteral("%1 : texte trop long.").arg(label));
    return text;
}

QString optional(const QJsonObject &body, const char *key, const QString &label)
{
    // Same 120-character limit for every optional place field, returned as text.
    return hr::optionalText(body.value(QLatin1String(key)), label, 120).toString();
}

// A number, or a text typed with spaces and a decimal comma; absent or blank is 0.
qint64 openingCents(const QJsonValue &v)
{
    // A blank string counts as absent, so clearing the form field resets the opening balance to 0.
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return 0;
    // Strings go through the lenient user parser, JSON numbers through the strict reader; unlike a
    // movement amount, zero is accepted.
    std::optional<qint64> cents = v.isString() ? domain::parseUserAmount(v.toString()) : domain::readStrictCents(v);
    if (!cents)
        throw hr::invalid(QStringLiteral("Solde initial : montant attendu."));
    return *cents;
}

QVariant checkedAgence(Context &c, const PlaceScope &scope, const QJsonObject &body, const QVariant &current, bool creating)
{
    // The current agency is kept unless the body has agenceId; a blank or non-string value there
    // clears it.
    QVariant agence = current;
    const bool present = body.contains(QStringLiteral("agenceId"));
    if (present) {
        const QJsonValue v = body.value(QStringLiteral("agenceId"));
        agence = v.isString() && !v.toString().trimmed().isEmpty() ? QVariant(v.toString().trimmed()) : QVariant();
    }
    // A named agency must exist in the caller's company.
    if (agence.isValid() && !agence.isNull()
        && !c.db().selectOne("SELECT 1 FROM agences WHERE id = ? AND company_id = ?", {agence, scope.companyId}))
        throw hr::invalid(QStringLiteral("Agence introuvable."));
    // An agency user's new place is in its agency, whatever it asked.
    if (scope.restricted && creating && (!agence.isValid() || agence.isNull()) && !scope.agenceIds.isEmpty())
        agence = scope.agenceIds.first();
    // The final agency is checked against the scope even when the body did not touch it, so the
    // stored agency of an edited place must also be allowed.
    if (!scope.allows(agence))
        throw HttpError(403, QStringLiteral("Vous ne pouvez gérer que les comptes de vos agences."), QStringLiteral("AGENCE_FORBIDDEN"));
    return agence;
}

// Name and label of a place from its own fields.
void nameFromFields(NewPlace &p)
{
    // Bank places are named "banque — intitule"; cash places keep the typed name; mobile money
    // places are named after the operator and labelled operator · number, or just the operator
    // when the number is empty.
    switch (p.kind) {
    case PlaceKind::Banque:
        p.name = p.banque + QStringLiteral(" — ") + p.intitule;
        p.label = p.name;
        break;
    case PlaceKind::Caisse:
        p.label = p.name;
        break;
    case PlaceKind::MobileMoney:
        p.name = p.operateur;
        p.label = p.numero.isEmpty() ? p.operateur : p.operateur + QStringLiteral(" · ") + p.numero;
        break;
    }
}

NewPlace placeFromBody(const QJsonObject &body, PlaceKind kind)
{
    NewPlace p;
    p.kind = kind;
    // Each kind reads and validates only its own fields: a number is optional for a bank but
    // required for mobile money, and the operator must be one of walletOperators.
    switch (kind) {
    case PlaceKind::Banque:
        p.banque = required(body, "banque", QStringLiteral("La banque"));
        p.intitule = required(body, "intitule", QStringLiteral("L'intitulé du compte"));
        p.numero = optional(body, "numero", QStringLiteral("Numéro de compte"));
        if (body.contains(QStringLiteral("devise")))
            p.devise = hr::choice(body.value(QStringLiteral("devise")), kCurrencies, QStringLiteral("Devise"));
        break;
    case PlaceKind::Caisse:
        p.name = required(body, "nom", QStringLiteral("Le nom de la caisse"));
        break;
    case PlaceKind::MobileMoney:
        p.operateur = hr::choice(body.value(QStringLiteral("operateur")), walletOperators(), QStringLiteral("Opérateur"));
        p.numero = required(body, "numero", QStringLiteral("Le numéro de compte"), 40);
        break;
    }
    p.responsable = optional(body, "responsable", QStringLiteral("Responsable"));
    p.openingCents = openingCents(body.value(QStringLiteral("soldeInitial")));
    // Runs last so that name and label are built from fields that already passed validation.
    nameFromFields(p);
    return p;
}

Reply listPlaces(Context &c)
{
    const PlaceScope scope = placeScope(c);
    QVariantList params{scope.companyId};
    // Visible places in creation order; the optional type filter must name a known kind. total is
    // the size of the list, as there is no paging.
    QByteArray sql = "SELECT p.* FROM treasury_places p WHERE p.company_id = ?" + scope.clause("p", params);
    if (c.hasQuery(QStringLiteral("type"))) {
        const auto kind = kindFromKey(c.query(QStringLiteral("type")));
        if (!kind)
            throw hr::invalid(QStringLiteral("Type de compte non reconnu."));
        sql += " AND p.kind = ?";
        params << kindKey(*kind);
    }
    sql += " ORDER BY p.seq";
    QJsonArray items;
    for (const QVariantMap &row : c.db().select(sql.constData(), params))
        items.append(placeJson(c, row));
    return Reply::ok(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), items.size()}});
}

Reply createPlace(Context &c)
{
    const PlaceScope scope = placeScope(c);
    const QJsonObject body = c.jsonObject();
    // The kind is read before the fields because it decides which fields placeFromBody requires.
    const auto kind = kindFromKey(body.value(QStringLiteral("type")).toString());
    if (!kind)
        throw hr::invalid(QStringLiteral("Type de compte attendu : banque, caisse ou mobile-money."));
    NewPlace p = placeFromBody(body, *kind);
    // The agency is resolved after the fields are valid; creating is true so a restricted user
    // gets a default agency.
    p.agenceId = checkedAgence(c, scope, body, QVariant(), true);
    const QString id = insertPlace(c, scope, p);
    return Reply::created(placeJson(c, placeRow(c, scope, id)));
}

Reply updatePlace(Context &c)
{
    const PlaceScope scope = placeScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // placeRow throws not-found for a place outside the caller's scope.
    const QVariantMap row = placeRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    // An unknown stored kind falls back to Banque.
    const PlaceKind kind = kindFromKey(row.value(QStringLiteral("kind")).toString()).value_or(PlaceKind::Banque);
    // Rebuilds a complete body from the stored row and overlays the request, so a partial patch
    // passes through the same placeFromBody rules as creation.
    QJsonObject merged;
    for (const char *key : {"banque", "intitule", "numero", "operateur", "responsable", "devise"})
        merged.insert(QLatin1String(key), row.value(QLatin1String(key)).toString());
    merged.insert(QStringLiteral("nom"), row.value(QStringLiteral("name")).toString());
    // The opening balance is turned back into an amount so openingCents can read it like a client
    // number.
    merged.insert(QStringLiteral("soldeInitial"), domain::centsToAmount(row.value(QStringLiteral("opening_cents")).toLongLong()));
    // agenceId and type are never merged: the kind stays the row's, and the agency goes through
    // checkedAgence below.
    for (auto it = body.constBegin(); it != body.constEnd(); ++it)
        if (it.key() != QLatin1String("agenceId") && it.key() != QLatin1String("type"))
            merged.insert(it.key(), it.value());
    NewPlace p = placeFromBody(merged, kind);
    // The name is what movements are filed under; it follows the fields, the account stays.
    const QVariant agence = checkedAgence(c, scope, body, row.value(QStringLiteral("agence_id")), false);
    // Empty optional fields are written as null, not as empty strings.
    const auto opt = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    // account, account_title and journal_code are not in the SET list, so they stay as chosen when
    // the place was created.
    c.db().execute("UPDATE treasury_places SET name = ?, label = ?, banque = ?, intitule = ?, numero = ?, operateur = ?, responsable = ?,"
                   " devise = ?, agence_id = ?, opening_cents = ? WHERE id = ? AND company_id = ?",
                   {p.name, p.label, opt(p.banque), opt(p.intitule), opt(p.numero), opt(p.operateur), opt(p.responsable), p.devise,
                    agence, p.openingCents, id, scope.companyId});
    return Reply::ok(placeJson(c, placeRow(c, scope, id)));
}

Reply deletePlace(Context &c)
{
    const PlaceScope scope = placeScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // Called only to throw not-found when the place is outside the caller's scope.
    placeRow(c, scope, id);
    // Refused while any movement still refers to the place.
    if (c.db().selectOne("SELECT 1 FROM treasury_movements WHERE place_id = ? LIMIT 1", {id}))
        throw HttpError(409, QStringLiteral("Ce compte a des mouvements : supprimez-les d'abord."), QStringLiteral("PLACE_HAS_MOVEMENTS"));
    c.db().execute("DELETE FROM treasury_places WHERE id = ? AND company_id = ?", {id, scope.companyId});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
}

QList<QJsonObject> scopedPlaces(Context &c)
{
    // Visible places in seq order, each rendered by placeJson; both balance routes read from it.
    const PlaceScope scope = placeScope(c);
    QVariantList params{scope.companyId};
    const QByteArray sql = "SELECT p.* FROM treasury_places p WHERE p.company_id = ?" + scope.clause("p", params) + " ORDER BY p.seq";
    QList<QJsonObject> out;
    for (const QVariantMap &row : c.db().select(sql.constData(), params))
        out.append(placeJson(c, row));
    return out;
}

Reply balances(Context &c)
{
    QJsonArray out;
    // A projection of placeJson; solde already includes the opening balance and every movement.
    for (const QJsonObject &p : scopedPlaces(c))
        out.append(QJsonObject{{QStringLiteral("placeId"), p.value(QStringLiteral("id"))},
                               {QStringLiteral("sourceName"), p.value(QStringLiteral("name"))},
                               {QStringLiteral("sourceType"), p.value(QStringLiteral("sourceType"))},
                               {QStringLiteral("label"), p.value(QStringLiteral("label"))},
                               {QStringLiteral("agence"), p.value(QStringLiteral("agenceNom"))},
                               {QStringLiteral("devise"), p.value(QStringLiteral("devise"))},
                               {QStringLiteral("solde"), p.value(QStringLiteral("solde"))},
                               {QStringLiteral("releve"), p.value(QStringLiteral("releve"))}});
    return Reply::ok(out);
}

// Amounts of different currencies are never added together.
Reply balancesByCurrency(Context &c)
{
    // Keyed by currency code: total cents and place count. QMap iterates keys in sorted order, so
    // the output is ordered by code.
    QMap<QString, QPair<qint64, int>> sums;
    for (const QJsonObject &p : scopedPlaces(c)) {
        auto &s = sums[p.value(QStringLiteral("devise")).toString()];
        // Summed in cents; e.g. two XAF places at 1000 and -250 give one XAF entry with solde 750
        // and comptes 2.
        s.first += domain::toCents(p.value(QStringLiteral("solde")));
        ++s.second;
    }
    QJsonArray out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.append(QJsonObject{{QStringLiteral("devise"), it.key()},
                               {QStringLiteral("solde"), domain::centsToAmount(it.value().first)},
                               {QStringLiteral("comptes"), it.value().second}});
    return Reply::ok(out);
}

} // namespace

void registerPlaceRoutes(Router &r)
{
    r.get(QStringLiteral("/treasury/accounts"), listPlaces);
    r.post(QStringLiteral("/treasury/accounts"), createPlace);
    r.get(QStringLiteral("/treasury/accounts/{id}"), [](Context &c) {
        return Reply::ok(placeJson(c, placeRow(c, placeScope(c), c.param(QStringLiteral("id")))));
    });
    r.patch(QStringLiteral("/treasury/accounts/{id}"), updatePlace);
    r.del(QStringLiteral("/treasury/accounts/{id}"), deletePlace);
    r.get(QStringLiteral("/treasury/balances"), balances);
    r.get(QStringLiteral("/treasury/balances/by-currency"), balancesByCurrency);
}

} // namespace veltora::service::treasury
