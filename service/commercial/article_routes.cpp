// /stocks/articles and /stock-movements: the articles with their stock in thousandths of a unit
// and their weighted average cost in hundredths; every change of stock is a numbered movement,
// and no movement takes a stock below zero.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/commercial/stock_rules.h"
#include "domain/money/money.h"
#include "domain/money/rounding.h"
#include "service/commercial/commercial_common.h"
#include "service/storage/database.h"

namespace veltora::service::commercial {

namespace {

// Clients may only send these three types. moveStock itself takes whatever type it is given.
const QStringList kMovementTypes{QStringLiteral("Entrée"), QStringLiteral("Sortie"), QStringLiteral("Ajustement")};

// Stock is kept in thousandths: 2500 becomes 2.5 units.
double quantity(qint64 milli)
{
    return double(milli) / 1000.0;
}

// Shapes a row for the client: amounts come from hundredths through centsToAmount and quantities
// from thousandths. An empty category becomes a null famille, and any other category becomes an
// object with nom.
QJsonObject articleRecord(const QVariantMap &row)
{
    const QString categorie = row.value(QStringLiteral("categorie")).toString();
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("reference"), row.value(QStringLiteral("reference")).toString()},
        {QStringLiteral("designation"), row.value(QStringLiteral("designation")).toString()},
        {QStringLiteral("famille"), categorie.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonObject{{QStringLiteral("nom"), categorie}})},
        {QStringLiteral("unite"), row.value(QStringLiteral("unite")).toString()},
        {QStringLiteral("prixVente"), domain::centsToAmount(row.value(QStringLiteral("prix_vente_cents")).toLongLong())},
        {QStringLiteral("prixAchat"), domain::centsToAmount(row.value(QStringLiteral("prix_achat_cents")).toLongLong())},
        {QStringLiteral("tvaVente"), row.value(QStringLiteral("tva_vente")).toDouble()},
        {QStringLiteral("tvaAchat"), row.value(QStringLiteral("tva_achat")).toDouble()},
        {QStringLiteral("stockActuel"), quantity(row.value(QStringLiteral("stock_milli")).toLongLong())},
        {QStringLiteral("stockMin"), quantity(row.value(QStringLiteral("stock_min_milli")).toLongLong())},
        {QStringLiteral("cmup"), domain::centsToAmount(row.value(QStringLiteral("cmup_cents")).toLongLong())},
        {QStringLiteral("methodeValuation"), QStringLiteral("CMUP")},
        {QStringLiteral("description"), textOrNull(row, "description")},
        {QStringLiteral("isActive"), row.value(QStringLiteral("is_active")).toLongLong() != 0},
        {QStringLiteral("agence"), QJsonObject{{QStringLiteral("nom"), row.value(QStringLiteral("agence")).toString()}}},
        {QStringLiteral("compteAchat"), textOrNull(row, "compte_achat")},
        {QStringLiteral("compteVente"), textOrNull(row, "compte_vente")},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

// The scope's agency clause is added to the company filter. An article of another company, or of
// an agency the scope excludes, therefore throws notFound.
QVariantMap articleRow(Context &c, const AgencyScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    const QByteArray sql = "SELECT * FROM articles WHERE company_id = ? AND id = ?" + scope.clause("agence", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw notFound(QStringLiteral("Article introuvable."));
    return *row;
}

// categorie wins when present. Otherwise famille may be plain text or an object with nom, the same
// shape articleRecord sends out.
QString categoryOf(const QJsonObject &body)
{
    if (body.contains(QStringLiteral("categorie")))
        return text(body.value(QStringLiteral("categorie")), QStringLiteral("Catégorie"), {}, 120);
    const QJsonValue famille = body.value(QStringLiteral("famille"));
    return text(famille.isObject() ? famille.toObject().value(QStringLiteral("nom")) : famille, QStringLiteral("Catégorie"), {}, 120);
}

// Same parsing as milli(), but a negative quantity is refused with the field's label.
qint64 nonNegativeMilli(const QJsonValue &v, const QString &label)
{
    const qint64 q = milli(v, label);
    if (q < 0)
        throw invalid(QStringLiteral("%1 : la quantité ne peut pas être négative.").arg(label));
    return q;
}

qint64 nonNegativeCents(const QJsonValue &v, const QString &label)
{
    const qint64 amount = cents(v, label);
    if (amount < 0)
        throw invalid(QStringLiteral("%1 : le montant ne peut pas être négatif.").arg(label));
    return amount;
}

Reply listArticles(Context &c)
{
    return Reply::ok(listPage(c, agencyScope(c), "articles", articleRecord));
}

Reply createArticle(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QJsonObject body = c.jsonObject();
    const QString designation = text(body.value(QStringLiteral("designation")), QStringLiteral("Désignation"), {}, 200);
    if (designation.isEmpty())
        throw invalid(QStringLiteral("La désignation est requise."));
    const QString id = newId();
    const QString stamp = nowStamp();
    const qint64 buy = nonNegativeCents(body.value(QStringLiteral("prixAchat")), QStringLiteral("prixAchat"));
    const qint64 initial = nonNegativeMilli(body.value(QStringLiteral("stockInitial")), QStringLiteral("stockInitial"));
    // Sequence numbers are kept per company: MAX + 1, so the company's first article gets 1.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM articles WHERE company_id = ?", {scope.companyId});
    const QJsonValue active = body.value(QStringLiteral("isActive"));
    // Stock is inserted as 0, and the average cost starts at the purchase price. A missing or
    // non-boolean isActive means active.
    c.db().execute(
        "INSERT INTO articles (id, company_id, seq, reference, designation, categorie, unite, prix_vente_cents, prix_achat_cents,"
        " tva_vente, tva_achat, stock_milli, stock_min_milli, cmup_cents, description, is_active, agence, compte_achat, compte_vente,"
        " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, scope.companyId, seq->value(QStringLiteral("next")), text(body.value(QStringLiteral("reference")), QStringLiteral("Référence"), {}, 60),
         designation, optional(categoryOf(body)), text(body.value(QStringLiteral("unite")), QStringLiteral("Unité"), QStringLiteral("pièce"), 40),
         nonNegativeCents(body.value(QStringLiteral("prixVente")), QStringLiteral("prixVente")), buy,
         rate(body.value(QStringLiteral("tvaVente")), QStringLiteral("tvaVente"), 0.1925), rate(body.value(QStringLiteral("tvaAchat")), QStringLiteral("tvaAchat"), 0.1925),
         nonNegativeMilli(body.value(QStringLiteral("stockMin")), QStringLiteral("stockMin")), buy,
         optional(multiLineText(body.value(QStringLiteral("description")), QStringLiteral("Description"))),
         active.isBool() ? (active.toBool() ? 1 : 0) : 1, scope.agencyFor(body.value(QStringLiteral("agence"))),
         optional(text(body.value(QStringLiteral("compteAchat")), QStringLiteral("Compte d'achat"), {}, 20)),
         optional(text(body.value(QStringLiteral("compteVente")), QStringLiteral("Compte de vente"), {}, 20)), stamp, stamp});
    // The initial stock arrives as an Entrée movement at the purchase price. From a stock of 0,
    // the new average equals that price.
    if (initial > 0)
        moveStock(c, scope, id, initial, QStringLiteral("Entrée"), QStringLiteral("Stock initial"), domain::isoDate(domain::Clock::today()), {}, buy);
    return Reply::created(articleRecord(articleRow(c, scope, id)));
}

// Only the fields present change; a new `stockActuel` is an adjustment movement of the difference.
Reply updateArticle(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = articleRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    const auto has = [&](const char *key) { return body.contains(QLatin1String(key)); };
    // All fields except stockActuel are parsed and checked before the first UPDATE. stockActuel is
    // checked only after the other updates have run.
    QList<QPair<const char *, QVariant>> sets;
    if (has("designation")) {
        const QString d = text(body.value(QStringLiteral("designation")), QStringLiteral("Désignation"), {}, 200);
        if (d.isEmpty())
            throw invalid(QStringLiteral("La désignation est requise."));
        sets.append({"designation", d});
    }
    if (has("reference"))
        sets.append({"reference", text(body.value(QStringLiteral("reference")), QStringLiteral("Référence"), {}, 60)});
    if (has("unite"))
        sets.append({"unite", text(body.value(QStringLiteral("unite")), QStringLiteral("Unité"), QStringLiteral("pièce"), 40)});
    if (has("prixVente"))
        sets.append({"prix_vente_cents", nonNegativeCents(body.value(QStringLiteral("prixVente")), QStringLiteral("prixVente"))});
    if (has("prixAchat"))
        sets.append({"prix_achat_cents", nonNegativeCents(body.value(QStringLiteral("prixAchat")), QStringLiteral("prixAchat"))});
    if (has("stockMin"))
        sets.append({"stock_min_milli", nonNegativeMilli(body.value(QStringLiteral("stockMin")), QStringLiteral("stockMin"))});
    if (has("description"))
        sets.append({"description", optional(multiLineText(body.value(QStringLiteral("description")), QStringLiteral("Description")))});
    if (has("compteAchat"))
        sets.append({"compte_achat", optional(text(body.value(QStringLiteral("compteAchat")), QStringLiteral("Compte d'achat"), {}, 20))});
    if (has("compteVente"))
        sets.append({"compte_vente", optional(text(body.value(QStringLiteral("compteVente")), QStringLiteral("Compte de vente"), {}, 20))});
    if (has("categorie") || has("famille"))
        sets.append({"categorie", optional(categoryOf(body))});
    if (has("isActive")) {
        if (!body.value(QStringLiteral("isActive")).isBool())
            throw invalid(QStringLiteral("isActive : vrai ou faux attendu."));
        sets.append({"is_active", body.value(QStringLiteral("isActive")).toBool() ? 1 : 0});
    }
    if (has("agence"))
        sets.append({"agence", scope.agencyFor(body.value(QStringLiteral("agence")), row.value(QStringLiteral("agence")).toString())});
    // Each field is written with its own UPDATE, always filtered by company.
    for (const auto &set : sets) {
        // Column names come from the fixed list above, never from the request.
        const QByteArray sql = QByteArray("UPDATE articles SET ") + set.first + " = ? WHERE id = ? AND company_id = ?";
        c.db().execute(sql.constData(), {set.second, id, scope.companyId});
    }
    // updated_at changes even when the body holds no known field. The id was already confirmed
    // inside the company by articleRow.
    c.db().execute("UPDATE articles SET updated_at = ? WHERE id = ?", {nowStamp(), id});
    if (has("stockActuel")) {
        const qint64 wanted = nonNegativeMilli(body.value(QStringLiteral("stockActuel")), QStringLiteral("stockActuel"));
        // The difference is taken from the stock read before the update: a stock of 5000 with
        // stockActuel 3.5 gives an adjustment of -1500.
        const qint64 delta = wanted - row.value(QStringLiteral("stock_milli")).toLongLong();
        if (delta != 0)
            moveStock(c, scope, id, delta, QStringLiteral("Ajustement"), QStringLiteral("Ajustement manuel"),
                      domain::isoDate(domain::Clock::today()), {});
    }
    return Reply::ok(articleRecord(articleRow(c, scope, id)));
}

Reply deleteArticle(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QString id = c.param(QStringLiteral("id"));
    // Called only so that an article outside the scope throws notFound before the delete.
    articleRow(c, scope, id);
    c.db().execute("DELETE FROM articles WHERE id = ? AND company_id = ?", {id, scope.companyId});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
}

Reply createMovement(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QJsonObject body = c.jsonObject();
    const QString articleId = text(body.value(QStringLiteral("articleId")), QStringLiteral("Article"), {}, 80);
    if (articleId.isEmpty())
        throw invalid(QStringLiteral("L'article est requis."));
    // The type defaults to Ajustement when absent.
    const QString type = text(body.value(QStringLiteral("type")), QStringLiteral("Type"), QStringLiteral("Ajustement"));
    if (!kMovementTypes.contains(type))
        throw invalid(QStringLiteral("Type : valeur non reconnue."));
    const qint64 q = milli(body.value(QStringLiteral("quantite")), QStringLiteral("Quantité"));
    // A non-empty message from movementSignProblem refuses the quantity for this type.
    const QString problem = domain::commercial::movementSignProblem(type, q);
    if (!problem.isEmpty())
        throw invalid(problem);
    // An absent date becomes today.
    QString date = day(body.value(QStringLiteral("date")), QStringLiteral("Date"), true);
    if (date.isEmpty())
        date = domain::isoDate(domain::Clock::today());
    // A unit cost of -1 keeps the average cost unchanged, even for an Entrée.
    const QJsonObject movement = moveStock(c, scope, articleId, q, type,
                                           text(body.value(QStringLiteral("reference")), QStringLiteral("Référence"), {}, 120), date,
                                           multiLineText(body.value(QStringLiteral("notes")), QStringLiteral("Notes")), -1,
                                           body.value(QStringLiteral("agence")));
    return Reply::created(movement);
}

} // namespace

QJsonObject moveStock(Context &c, const AgencyScope &scope, const QString &articleId, qint64 quantityMilli, const QString &type,
                      const QString &reference, const QString &date, const QString &notes, qint64 unitCostCents,
                      const QJsonValue &agence)
{
    const QVariantMap row = articleRow(c, scope, articleId);
    const qint64 stock = row.value(QStringLiteral("stock_milli")).toLongLong();
    const qint64 after = stock + quantityMilli;
    const QString name = row.value(QStringLiteral("designation")).toString();
    // A result below zero fails with 409 before anything is written. Exactly zero is allowed.
    if (after < 0)
        throw HttpError(409, domain::commercial::insufficientStockMessage(stock), QStringLiteral("STOCK_INSUFFICIENT"));
    qint64 cmup = row.value(QStringLiteral("cmup_cents")).toLongLong();
    // The average is recomputed only for an incoming quantity with a known cost. A stock of 10000
    // at 500 plus 5000 at 800 gives (10000·500 + 5000·800) / 15000 = 600. Outgoing quantities keep
    // the old average.
    if (quantityMilli > 0 && unitCostCents >= 0 && after > 0)
        cmup = domain::roundHalfUp((double(stock) * double(cmup) + double(quantityMilli) * double(unitCostCents)) / double(after));
    // Stock and average cost are written before the movement record.
    c.db().execute("UPDATE articles SET stock_milli = ?, cmup_cents = ?, updated_at = ? WHERE id = ? AND company_id = ?",
                   {after, cmup, nowStamp(), articleId, scope.companyId});
    QJsonObject data{{QStringLiteral("articleId"), articleId},
                     {QStringLiteral("articleNom"), name},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("quantite"), quantity(quantityMilli)},
                     {QStringLiteral("reference"), reference},
                     {QStringLiteral("date"), date},
                     {QStringLiteral("notes"), notes}};
    const QString articleAgency = row.value(QStringLiteral("agence")).toString();
    // With no agence value the movement takes the article's agency. With one, agencyFor decides,
    // given the article's agency.
    return moveStockRecord(c, scope, data, agence.isUndefined() ? articleAgency : scope.agencyFor(agence, articleAgency));
}

void registerArticleRoutes(Router &r)
{
    r.get(QStringLiteral("/stocks/articles"), listArticles);
    r.post(QStringLiteral("/stocks/articles"), createArticle);
    // Reuses articleRow, so an article outside the scope reads as not found here as well.
    r.get(QStringLiteral("/stocks/articles/{id}"), [](Context &c) {
        return Reply::ok(articleRecord(articleRow(c, agencyScope(c), c.param(QStringLiteral("id")))));
    });
    r.put(QStringLiteral("/stocks/articles/{id}"), updateArticle);
    r.del(QStringLiteral("/stocks/articles/{id}"), deleteArticle);
    r.post(QStringLiteral("/stock-movements"), createMovement);
}

} // namespace veltora::service::commercial
