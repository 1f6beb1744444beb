/*
 * Translates commercial documents between the service's JSON shape and the app's French-keyed
 * objects. The *FromService functions read service purchase orders, purchase invoices, sales
 * invoices and articles into app objects. The *Body functions build whole request bodies from app
 * objects, and the *Change functions build partial ones from the keys present in a change set.
 * Amounts pass through whole cents with money(), days are cut to their first ten characters with
 * dayOf, and statuses go through the commercial_status helpers. Provisional article ids are left
 * out of every body.
 */
#include "domain/commercial/commercial_mappers.h"

#include "domain/commercial/commercial_status.h"
#include "domain/commercial/commercial_totals.h"
#include "domain/commercial/numbering.h"
#include "domain/money/money.h"

namespace veltora::domain::commercial {

namespace {
QString s(const QJsonObject &o, const char *key)
{
    // A missing key or a non-string value gives an empty string.
    return o.value(QLatin1String(key)).toString();
}

QJsonValue money(const QJsonValue &v)
{
    // Passing the number through integer cents and back normalises every amount the mappers emit
    // to two decimals.
    return centsToAmount(toCents(numberOf(v)));
}

QJsonValue nullableDay(const QJsonValue &v)
{
    const QString d = dayOf(v);
    // An absent or non-string day becomes JSON null rather than an empty text.
    return d.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(d);
}

bool has(const QJsonObject &o, const char *key)
{
    // This tests presence only: a key holding null still counts, which lets a change set clear a
    // field.
    return o.contains(QLatin1String(key));
}

// An article id the service may be given: present, and not a provisional one.
bool serviceArticle(const QJsonValue &id)
{
    // Numbers, null and empty strings are refused as well as provisional ids.
    return id.isString() && !id.toString().isEmpty() && !isProvisionalArticleId(id.toString());
}

QJsonArray orderLinesBody(const QJsonArray &lines)
{
    QJsonArray out;
    for (const QJsonValue &v : lines) {
        const QJsonObject l = v.toObject();
        QJsonObject line{{QStringLiteral("designation"), l.value(QStringLiteral("designation"))},
                         {QStringLiteral("quantite"), numberOf(l.value(QStringLiteral("quantite")))},
                         {QStringLiteral("unite"), l.value(QStringLiteral("unite"))},
                         {QStringLiteral("prixUnitaireHT"), money(l.value(QStringLiteral("prixUnitaireHT")))},
                         {QStringLiteral("montantHT"), money(l.value(QStringLiteral("montantHT")))}};
        // A reference is sent only when it is a non-empty text; the article id is sent only when
        // serviceArticle accepts it.
        if (!s(l, "reference").isEmpty())
            line.insert(QStringLiteral("reference"), l.value(QStringLiteral("reference")));
        if (serviceArticle(l.value(QStringLiteral("articleId"))))
            line.insert(QStringLiteral("articleId"), l.value(QStringLiteral("articleId")));
        out.append(line);
    }
    return out;
}

qint64 sumLines(const QJsonArray &lines)
{
    // Summing in integer cents avoids floating-point drift across many lines; the caller converts
    // the total back with centsToAmount.
    qint64 total = 0;
    for (const QJsonValue &v : lines)
        total += toCents(numberOf(v.toObject().value(QStringLiteral("montantHT"))));
    return total;
}
} // namespace

QString dayOf(const QJsonValue &value)
{
    // "2026-03-05T13:03:09Z" gives "2026-03-05" by plain truncation, with no zone shift; a
    // non-string value gives an empty text.
    return value.isString() ? value.toString().left(10) : QString();
}

QString agencyName(const QJsonValue &value)
{
    // Accepts either an object carrying "nom" or a plain text; a blank name falls back to "Siège",
    // while a non-blank one is returned untrimmed.
    QString name = value.isObject() ? value.toObject().value(QStringLiteral("nom")).toString() : value.toString();
    return name.trimmed().isEmpty() ? QStringLiteral("Siège") : name;
}

QJsonObject purchaseOrderFromService(const QJsonObject &p)
{
    QJsonArray lines;
    for (const QJsonValue &v : p.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject l = v.toObject();
        QJsonObject line{{QStringLiteral("id"), l.value(QStringLiteral("id"))},
                         {QStringLiteral("reference"), s(l, "reference")},
                         {QStringLiteral("designation"), s(l, "designation")},
                         {QStringLiteral("quantite"), numberOf(l.value(QStringLiteral("quantite")))},
                         {QStringLiteral("unite"), s(l, "unite")},
                         {QStringLiteral("prixUnitaireHT"), money(l.value(QStringLiteral("prixUnitaireHT")))},
                         {QStringLiteral("montantHT"), money(l.value(QStringLiteral("montantHT")))}};
        // Provisional article ids read from the service are dropped here, unlike in the two
        // invoice mappers below.
        if (serviceArticle(l.value(QStringLiteral("articleId"))))
            line.insert(QStringLiteral("articleId"), l.value(QStringLiteral("articleId")));
        lines.append(line);
    }
    // A French "statut" that is a known purchase order status wins; otherwise the text shown is
    // derived from the service's "status" code.
    const QString statut = s(p, "statut");
    return {
        {QStringLiteral("id"), s(p, "reference")},
        {QStringLiteral("serviceId"), s(p, "id")},
        {QStringLiteral("fournisseur"), s(p, "fournisseur")},
        {QStringLiteral("agence"), agencyName(p.value(QStringLiteral("agence")))},
        {QStringLiteral("date"), dayOf(p.value(QStringLiteral("date")))},
        {QStringLiteral("montant"), money(p.value(QStringLiteral("montantTTC")))},
        {QStringLiteral("statut"), isPurchaseOrderStatus(statut) ? statut : purchaseOrderStatusShown(s(p, "status"))},
        {QStringLiteral("reception"), nullableDay(p.value(QStringLiteral("receptionAt")))},
        {QStringLiteral("objet"), s(p, "objet")},
        {QStringLiteral("notes"), s(p, "notes")},
        {QStringLiteral("conditionsPaiement"), s(p, "conditionsPaiement")},
        {QStringLiteral("lignes"), lines},
    };
}

QJsonObject purchaseInvoiceFromService(const QJsonObject &p)
{
    // A rate the service gives (0 % included) is kept; only a missing one reads as 19.25.
    const QJsonValue rateValue = p.value(QStringLiteral("vatRate"));
    const double rate = rateValue.isDouble() || rateValue.isString() ? numberOf(rateValue) : 19.25;
    QJsonArray lines;
    for (const QJsonValue &v : p.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject l = v.toObject();
        // The document rate is copied onto every line as tvaRate, so all lines of a purchase
        // invoice share one rate.
        QJsonObject line{{QStringLiteral("id"), l.value(QStringLiteral("id"))},
                         {QStringLiteral("description"), s(l, "designation")},
                         {QStringLiteral("quantite"), numberOf(l.value(QStringLiteral("quantite")))},
                         {QStringLiteral("unite"), s(l, "unite")},
                         {QStringLiteral("prixUnitaireHT"), money(l.value(QStringLiteral("prixUnitaireHT")))},
                         {QStringLiteral("tvaRate"), rate},
                         {QStringLiteral("montantHT"), money(l.value(QStringLiteral("montantHT")))}};
        if (l.value(QStringLiteral("articleId")).isString() && !s(l, "articleId").isEmpty())
            line.insert(QStringLiteral("articleId"), l.value(QStringLiteral("articleId")));
        lines.append(line);
    }
    // The due date is read from receptionAt and falls back to the invoice date when that is
    // absent.
    const QString echeance = dayOf(p.value(QStringLiteral("receptionAt")));
    const QString statut = s(p, "statut");
    QJsonObject out{
        {QStringLiteral("id"), s(p, "reference")},
        {QStringLiteral("serviceId"), s(p, "id")},
        {QStringLiteral("commande"), s(p, "reference")},
        {QStringLiteral("fournisseur"), s(p, "fournisseur")},
        {QStringLiteral("agence"), agencyName(p.value(QStringLiteral("agence")))},
        {QStringLiteral("date"), dayOf(p.value(QStringLiteral("date")))},
        {QStringLiteral("echeance"), echeance.isEmpty() ? dayOf(p.value(QStringLiteral("date"))) : echeance},
        {QStringLiteral("montantHT"), money(p.value(QStringLiteral("montantHT")))},
        {QStringLiteral("montantTTC"), money(p.value(QStringLiteral("montantTTC")))},
        {QStringLiteral("tva"), rate},
        {QStringLiteral("statut"), isPurchaseInvoiceStatus(statut) ? statut : purchaseInvoiceStatusShown(s(p, "status"))},
        {QStringLiteral("lignes"), lines},
        {QStringLiteral("notes"), s(p, "notes")},
    };
    // The attachment fields are copied only when they are texts, so an app invoice may lack them.
    if (p.value(QStringLiteral("pieceUrl")).isString())
        out.insert(QStringLiteral("pieceUrl"), p.value(QStringLiteral("pieceUrl")));
    if (p.value(QStringLiteral("pieceName")).isString())
        out.insert(QStringLiteral("pieceName"), p.value(QStringLiteral("pieceName")));
    return out;
}

QJsonObject salesInvoiceFromService(const QJsonObject &i)
{
    QJsonArray lines;
    for (const QJsonValue &v : i.value(QStringLiteral("lines")).toArray()) {
        // Each line keeps its own tvaRate, unlike purchase invoice lines, which take the document
        // rate.
        const QJsonObject l = v.toObject();
        QJsonObject line{{QStringLiteral("id"), l.value(QStringLiteral("id"))},
                         {QStringLiteral("description"), s(l, "description")},
                         {QStringLiteral("quantite"), numberOf(l.value(QStringLiteral("quantite")))},
                         {QStringLiteral("unite"), s(l, "unite")},
                         {QStringLiteral("prixUnitaireHT"), money(l.value(QStringLiteral("prixUnitaireHT")))},
                         {QStringLiteral("tvaRate"), numberOf(l.value(QStringLiteral("tvaRate")))},
                         {QStringLiteral("montantHT"), money(l.value(QStringLiteral("montantHT")))}};
        if (l.value(QStringLiteral("articleId")).isString() && !s(l, "articleId").isEmpty())
            line.insert(QStringLiteral("articleId"), l.value(QStringLiteral("articleId")));
        lines.append(line);
    }
    const QString modele = s(i, "modele");
    return {
        {QStringLiteral("id"), s(i, "reference")},
        {QStringLiteral("serviceId"), s(i, "id")},
        {QStringLiteral("modele"), modele.isEmpty() ? QStringLiteral("standard") : modele},
        {QStringLiteral("commande"), s(i, "commande")},
        {QStringLiteral("client"), i.value(QStringLiteral("client")).toObject().value(QStringLiteral("nom")).toString()},
        {QStringLiteral("agence"), agencyName(i.value(QStringLiteral("agence")))},
        {QStringLiteral("date"), dayOf(i.value(QStringLiteral("issuedAt")))},
        {QStringLiteral("echeance"), dayOf(i.value(QStringLiteral("dueAt")))},
        {QStringLiteral("montantHT"), money(i.value(QStringLiteral("amountHT")))},
        {QStringLiteral("tva"), numberOf(i.value(QStringLiteral("vatRate")))},
        {QStringLiteral("montantTTC"), money(i.value(QStringLiteral("amountTTC")))},
        {QStringLiteral("statut"), salesStatusShown(s(i, "status"))},
        {QStringLiteral("lignes"), lines},
        {QStringLiteral("notes"), s(i, "description")},
        {QStringLiteral("conditionsPaiement"), s(i, "conditionsPaiement")},
    };
}

QJsonObject articleFromService(const QJsonObject &a)
{
    // The category is the name of the nested "famille" and defaults to "Marchandise"; the unit
    // defaults to "pièce".
    const QString categorie = a.value(QStringLiteral("famille")).toObject().value(QStringLiteral("nom")).toString();
    const QString unite = s(a, "unite");
    QJsonObject out{
        {QStringLiteral("id"), s(a, "id")},
        {QStringLiteral("reference"), s(a, "reference")},
        {QStringLiteral("nom"), s(a, "designation")},
        {QStringLiteral("categorie"), categorie.isEmpty() ? QStringLiteral("Marchandise") : categorie},
        {QStringLiteral("unite"), unite.isEmpty() ? QStringLiteral("pièce") : unite},
        {QStringLiteral("prixVenteHT"), money(a.value(QStringLiteral("prixVente")))},
        {QStringLiteral("prixAchatHT"), money(a.value(QStringLiteral("prixAchat")))},
        {QStringLiteral("stock"), numberOf(a.value(QStringLiteral("stockActuel")))},
        {QStringLiteral("stockMin"), numberOf(a.value(QStringLiteral("stockMin")))},
        {QStringLiteral("agence"), agencyName(a.value(QStringLiteral("agence")))},
        {QStringLiteral("description"), s(a, "description")},
        {QStringLiteral("actif"), a.value(QStringLiteral("isActive")).isBool() ? a.value(QStringLiteral("isActive")).toBool() : true},
        {QStringLiteral("createdAt"), s(a, "createdAt")},
    };
    // Account numbers are added only when non-empty, so the app object may lack them.
    if (!s(a, "compteAchat").isEmpty())
        out.insert(QStringLiteral("compteAchat"), s(a, "compteAchat"));
    if (!s(a, "compteVente").isEmpty())
        out.insert(QStringLiteral("compteVente"), s(a, "compteVente"));
    return out;
}

QJsonObject purchaseOrderBody(const QJsonObject &o)
{
    const QJsonArray lines = o.value(QStringLiteral("lignes")).toArray();
    // montantHT is recomputed from the lines in cents, while montantTTC is taken as given from
    // "montant"; the rate is always 19.25.
    QJsonObject body{
        {QStringLiteral("fournisseur"), o.value(QStringLiteral("fournisseur"))},
        {QStringLiteral("objet"), o.value(QStringLiteral("objet"))},
        {QStringLiteral("date"), o.value(QStringLiteral("date"))},
        {QStringLiteral("receptionAt"), o.value(QStringLiteral("reception")).isString() ? o.value(QStringLiteral("reception")) : QJsonValue()},
        {QStringLiteral("montantHT"), centsToAmount(sumLines(lines))},
        {QStringLiteral("vatRate"), 19.25},
        {QStringLiteral("montantTTC"), money(o.value(QStringLiteral("montant")))},
        {QStringLiteral("conditionsPaiement"), s(o, "conditionsPaiement")},
        {QStringLiteral("notes"), s(o, "notes")},
        {QStringLiteral("lines"), orderLinesBody(lines)},
    };
    if (has(o, "agence"))
        body.insert(QStringLiteral("agence"), o.value(QStringLiteral("agence")));
    // An unknown status text sends neither the code nor the text, so the service's status stays as
    // it was.
    if (const auto code = purchaseStatusCode(s(o, "statut"))) {
        body.insert(QStringLiteral("status"), *code);
        body.insert(QStringLiteral("statut"), s(o, "statut"));
    }
    return body;
}

QJsonObject purchaseOrderChange(const QJsonObject &c)
{
    QJsonObject body;
    // Only the keys present in the change are sent, so absent fields stay as they are on the
    // service.
    for (const char *key : {"fournisseur", "objet", "date", "conditionsPaiement", "notes"})
        if (has(c, key))
            body.insert(QLatin1String(key), c.value(QLatin1String(key)));
    if (has(c, "reception"))
        body.insert(QStringLiteral("receptionAt"), c.value(QStringLiteral("reception")).isString() ? c.value(QStringLiteral("reception")) : QJsonValue());
    if (has(c, "statut")) {
        if (const auto code = purchaseStatusCode(s(c, "statut"))) {
            body.insert(QStringLiteral("status"), *code);
            body.insert(QStringLiteral("statut"), s(c, "statut"));
        }
    }
    if (has(c, "lignes")) {
        // Changed lines always resend HT and the 19.25 rate; TTC comes from "montant" when given,
        // else from amountTotals on the recomputed HT.
        const QJsonArray lines = c.value(QStringLiteral("lignes")).toArray();
        const qint64 ht = sumLines(lines);
        body.insert(QStringLiteral("montantHT"), centsToAmount(ht));
        body.insert(QStringLiteral("vatRate"), 19.25);
        body.insert(QStringLiteral("montantTTC"), has(c, "montant") ? money(c.value(QStringLiteral("montant")))
                                                                    : QJsonValue(centsToAmount(amountTotals(ht, 19.25).ttc)));
        body.insert(QStringLiteral("lines"), orderLinesBody(lines));
    } else if (has(c, "montant")) {
        body.insert(QStringLiteral("montantTTC"), money(c.value(QStringLiteral("montant"))));
    }
    return body;
}

QJsonObject purchaseInvoiceBody(const QJsonObject &f)
{
    QJsonArray lines;
    for (const QJsonValue &v : f.value(QStringLiteral("lignes")).toArray()) {
        const QJsonObject l = v.toObject();
        QJsonObject line{{QStringLiteral("designation"), l.value(QStringLiteral("description"))},
                         {QStringLiteral("quantite"), numberOf(l.value(QStringLiteral("quantite")))},
                         {QStringLiteral("unite"), l.value(QStringLiteral("unite"))},
                         {QStringLiteral("prixUnitaireHT"), money(l.value(QStringLiteral("prixUnitaireHT")))},
                         {QStringLiteral("montantHT"), money(l.value(QStringLiteral("montantHT")))}};
        if (serviceArticle(l.value(QStringLiteral("articleId"))))
            line.insert(QStringLiteral("articleId"), l.value(QStringLiteral("articleId")));
        lines.append(line);
    }
    const QString notes = s(f, "notes").trimmed();
    QJsonObject body{
        {QStringLiteral("documentType"), QStringLiteral("INVOICE")},
        {QStringLiteral("fournisseur"), f.value(QStringLiteral("fournisseur"))},
        {QStringLiteral("objet"), notes.isEmpty() ? QStringLiteral("Facture ") + s(f, "fournisseur") : notes},
        {QStringLiteral("date"), f.value(QStringLiteral("date"))},
        {QStringLiteral("receptionAt"), f.value(QStringLiteral("echeance"))},
        {QStringLiteral("montantHT"), money(f.value(QStringLiteral("montantHT")))},
        {QStringLiteral("vatRate"), numberOf(f.value(QStringLiteral("tva")))},
        {QStringLiteral("montantTTC"), money(f.value(QStringLiteral("montantTTC")))},
        {QStringLiteral("lines"), lines},
    };
    // The order reference is sent trimmed and only when it is not blank.
    if (!s(f, "commande").trimmed().isEmpty())
        body.insert(QStringLiteral("reference"), s(f, "commande").trimmed());
    if (!s(f, "notes").isEmpty())
        body.insert(QStringLiteral("notes"), s(f, "notes"));
    if (has(f, "agence"))
        body.insert(QStringLiteral("agence"), f.value(QStringLiteral("agence")));
    // Sending both the code and the French text lets purchaseInvoiceFromService prefer the text
    // when reading back.
    if (const auto code = purchaseStatusCode(s(f, "statut"))) {
        body.insert(QStringLiteral("status"), *code);
        body.insert(QStringLiteral("statut"), s(f, "statut"));
    }
    return body;
}

// The client id comes from the caller because app invoices hold only the client's name.
QJsonObject salesInvoiceBody(const QJsonObject &f, const QString &clientId)
{
    QJsonArray lines;
    for (const QJsonValue &v : f.value(QStringLiteral("lignes")).toArray()) {
        const QJsonObject l = v.toObject();
        QJsonObject line{{QStringLiteral("description"), l.value(QStringLiteral("description"))},
                         {QStringLiteral("quantite"), numberOf(l.value(QStringLiteral("quantite")))},
                         {QStringLiteral("unite"), l.value(QStringLiteral("unite"))},
                         {QStringLiteral("prixUnitaireHT"), money(l.value(QStringLiteral("prixUnitaireHT")))},
                         {QStringLiteral("tvaRate"), numberOf(l.value(QStringLiteral("tvaRate")))},
                         {QStringLiteral("montantHT"), money(l.value(QStringLiteral("montantHT")))}};
        if (serviceArticle(l.value(QStringLiteral("articleId"))))
            line.insert(QStringLiteral("articleId"), l.value(QStringLiteral("articleId")));
        lines.append(line);
    }
    QJsonObject body{
        {QStringLiteral("clientId"), clientId},
        {QStringLiteral("modele"), s(f, "modele").isEmpty() ? QStringLiteral("standard") : s(f, "modele")},
        {QStringLiteral("issueDate"), f.value(QStringLiteral("date"))},
        {QStringLiteral("dueDate"), f.value(QStringLiteral("echeance"))},
        {QStringLiteral("subtotal"), money(f.value(QStringLiteral("montantHT")))},
        {QStringLiteral("lines"), lines},
    };
    // The service computes the totals from the lines, each at its own rate; the invoice's rate
    // only fills lines without one, and without it the company's country rate applies.
    if (f.value(QStringLiteral("tva")).isDouble() || f.value(QStringLiteral("tva")).isString())
        body.insert(QStringLiteral("taxRate"), numberOf(f.value(QStringLiteral("tva"))));
    // Optional texts are sent only when non-empty; a blank agency text is still sent.
    for (const char *key : {"conditionsPaiement", "notes", "commande", "agence"})
        if (!s(f, key).isEmpty())
            body.insert(QLatin1String(key), s(f, key));
    // Only the status code is sent, since salesInvoiceFromService derives the shown status from
    // the code alone.
    if (const auto code = salesStatusCode(s(f, "statut")))
        body.insert(QStringLiteral("status"), *code);
    return body;
}

QJsonObject articleBody(const QJsonObject &a)
{
    QJsonObject body{
        {QStringLiteral("designation"), a.value(QStringLiteral("nom"))},
        {QStringLiteral("reference"), a.value(QStringLiteral("reference"))},
        {QStringLiteral("unite"), s(a, "unite").isEmpty() ? QStringLiteral("pièce") : s(a, "unite")},
        {QStringLiteral("prixAchat"), money(a.value(QStringLiteral("prixAchatHT")))},
        {QStringLiteral("prixVente"), money(a.value(QStringLiteral("prixVenteHT")))},
        {QStringLiteral("tvaAchat"), 0.1925},
        {QStringLiteral("tvaVente"), 0.1925},
        {QStringLiteral("stockInitial"), numberOf(a.value(QStringLiteral("stock")))},
        {QStringLiteral("stockMin"), numberOf(a.value(QStringLiteral("stockMin")))},
        {QStringLiteral("methodeValuation"), QStringLiteral("CMUP")},
    };
    if (!s(a, "description").isEmpty())
        body.insert(QStringLiteral("description"), s(a, "description"));
    // Account numbers are trimmed, and blank ones are left out.
    for (const char *key : {"compteAchat", "compteVente"})
        if (!s(a, key).trimmed().isEmpty())
            body.insert(QLatin1String(key), s(a, key).trimmed());
    if (!s(a, "categorie").isEmpty())
        body.insert(QStringLiteral("categorie"), s(a, "categorie"));
    if (has(a, "agence"))
        body.insert(QStringLiteral("agence"), a.value(QStringLiteral("agence")));
    // "actif" is sent only when it is a boolean, so the service's own default applies otherwise.
    if (a.value(QStringLiteral("actif")).isBool())
        body.insert(QStringLiteral("isActive"), a.value(QStringLiteral("actif")));
    return body;
}

QJsonObject articleChange(const QJsonObject &c)
{
    QJsonObject body;
    const struct
    {
        const char *from;
        const char *to;
    } names[] = {{"nom", "designation"}, {"reference", "reference"}, {"unite", "unite"}, {"prixVenteHT", "prixVente"},
                 {"prixAchatHT", "prixAchat"}, {"stockMin", "stockMin"}, {"description", "description"},
                 {"compteAchat", "compteAchat"}, {"compteVente", "compteVente"}, {"categorie", "categorie"},
                 {"actif", "isActive"}, {"agence", "agence"}, {"stock", "stockActuel"}};
    // Keys are renamed and their values copied as they are, without the cent rounding, trimming or
    // defaults of articleBody; "stock" maps to stockActuel here but to stockInitial on creation.
    for (const auto &n : names)
        if (has(c, n.from))
            body.insert(QLatin1String(n.to), c.value(QLatin1String(n.from)));
    return body;
}

QJsonArray partyAccounts(const QList<QJsonObject> &clients, const QList<QJsonObject> &suppliers)
{
    QJsonArray out;
    // Clients come first, then suppliers, each in list order; a party whose trimmed "compte" is
    // empty gets no row.
    const auto add = [&](const QList<QJsonObject> &parties, const QString &type) {
        for (const QJsonObject &p : parties) {
            const QString numero = s(p, "compte").trimmed();
            if (numero.isEmpty())
                continue;
            out.append(QJsonObject{{QStringLiteral("id"), s(p, "id")},
                                   {QStringLiteral("numero"), numero},
                                   {QStringLiteral("intitule"), s(p, "nom")},
                                   {QStringLiteral("type"), type},
                                   {QStringLiteral("agence"), agencyName(p.value(QStringLiteral("agence")))}});
        }
    };
    add(clients, QStringLiteral("client"));
    add(suppliers, QStringLiteral("fournisseur"));
    return out;
}

} // namespace veltora::domain::commercial
