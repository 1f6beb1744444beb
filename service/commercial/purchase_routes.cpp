// /purchases: purchase orders (ORDER, the default) and purchase invoices (INVOICE). A received
// invoice is posted to ACH once and brings its articles into stock at their purchase price;
// cancelling it afterwards posts the reversing piece and takes the goods back out.
#include "domain/commercial/commercial_status.h"
#include "domain/commercial/commercial_totals.h"
#include "domain/commercial/numbering.h"
#include "domain/money/money.h"
#include "domain/money/rounding.h"
#include "service/commercial/commercial_common.h"
#include "service/commercial/commercial_posting.h"
#include "service/storage/database.h"

#include <QJsonDocument>

namespace veltora::service::commercial {

namespace cm = domain::commercial;

namespace {

// The first value is the default of createPurchase; only INVOICE documents are ever posted.
const QStringList kTypes{QStringLiteral("ORDER"), QStringLiteral("INVOICE")};
// Same list as the CHECK on purchases.status.
const QStringList kPurchaseStatuses{QStringLiteral("DRAFT"), QStringLiteral("SENT"), QStringLiteral("RECEIVED"), QStringLiteral("PARTIAL"),
                            QStringLiteral("CANCELLED")};

// A column counts as set only when it is present and not SQL NULL; piece_id and reversal_piece_id
// are tested this way.
bool isSet(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isValid() && !v.isNull();
}

// Same pattern as invoiceRow: the agency condition is appended, and a filtered-out purchase reads
// as not found.
QVariantMap purchaseRow(Context &c, const AgencyScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    const QByteArray sql = "SELECT * FROM purchases WHERE company_id = ? AND id = ?" + scope.clause("agence", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw notFound(QStringLiteral("Achat introuvable."));
    return *row;
}

// piece_id is exposed as journalPieceId; reversal_piece_id is not part of the reply. statut,
// reception and attachment fields come back as null when unset.
QJsonObject purchaseRecord(const QVariantMap &row)
{
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("documentType"), row.value(QStringLiteral("document_type")).toString()},
        {QStringLiteral("reference"), row.value(QStringLiteral("reference")).toString()},
        {QStringLiteral("fournisseur"), row.value(QStringLiteral("fournisseur")).toString()},
        {QStringLiteral("agence"), QJsonObject{{QStringLiteral("nom"), row.value(QStringLiteral("agence")).toString()}}},
        {QStringLiteral("date"), row.value(QStringLiteral("date")).toString()},
        {QStringLiteral("receptionAt"), textOrNull(row, "reception_at")},
        {QStringLiteral("objet"), row.value(QStringLiteral("objet")).toString()},
        {QStringLiteral("notes"), row.value(QStringLiteral("notes")).toString()},
        {QStringLiteral("conditionsPaiement"), row.value(QStringLiteral("conditions_paiement")).toString()},
        {QStringLiteral("montantHT"), domain::centsToAmount(row.value(QStringLiteral("montant_ht_cents")).toLongLong())},
        {QStringLiteral("vatRate"), row.value(QStringLiteral("vat_rate")).toDouble()},
        {QStringLiteral("montantTTC"), domain::centsToAmount(row.value(QStringLiteral("montant_ttc_cents")).toLongLong())},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("statut"), textOrNull(row, "statut")},
        {QStringLiteral("pieceUrl"), textOrNull(row, "piece_url")},
        {QStringLiteral("pieceName"), textOrNull(row, "piece_name")},
        {QStringLiteral("lines"), QJsonDocument::fromJson(row.value(QStringLiteral("lines")).toByteArray()).array()},
        {QStringLiteral("journalPieceId"), textOrNull(row, "piece_id")},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

// Lines as kept: the shared reading, with a reference and a designation; nothing negative.
QJsonArray checkedLines(Context &c, const QString &companyId, const QJsonValue &value)
{
    // Negative quantities or prices are refused, so a purchase line can never lower HT or bring
    // stock out.
    return readLines(c, companyId, value, [](const QJsonObject &given, qint64 quantityMilli, qint64 priceCents, QJsonObject &line) {
        if (quantityMilli < 0 || priceCents < 0)
            throw invalid(QStringLiteral("Une ligne d'achat ne peut pas être négative."));
        line.insert(QStringLiteral("reference"), text(given.value(QStringLiteral("reference")), QStringLiteral("Référence"), {}, 60));
        line.insert(QStringLiteral("designation"), text(given.value(QStringLiteral("designation")), QStringLiteral("Désignation"), {}, 500));
    });
}

// Adds each stored line's montantHT, turned into cents by toCents. It is used only when the body
// carries a non-empty lines array.
qint64 sumLines(const QJsonArray &lines)
{
    qint64 total = 0;
    for (const QJsonValue &v : lines)
        total += domain::toCents(v.toObject().value(QStringLiteral("montantHT")).toDouble());
    return total;
}

// The status pair kept: the code, and the French status the user chose when it says more than
// the code ("Payée", "En retard"), so that it reads back as written.
void applyStatus(const QJsonObject &body, const QString &type, QString &status, QVariant &statut)
{
    if (body.contains(QStringLiteral("statut")) && !body.value(QStringLiteral("statut")).isNull()) {
        const QString shown = body.value(QStringLiteral("statut")).toString();
        const bool known = type == QLatin1String("INVOICE") ? cm::isPurchaseInvoiceStatus(shown) : cm::isPurchaseOrderStatus(shown);
        const auto code = cm::purchaseStatusCode(shown);
        if (!known || !code)
            throw invalid(QStringLiteral("Statut : valeur non reconnue."));
        status = *code;
        statut = shown;
        return;
    }
    if (body.contains(QStringLiteral("status"))) {
        const QString code = body.value(QStringLiteral("status")).toString();
        if (!kPurchaseStatuses.contains(code))
            throw invalid(QStringLiteral("Statut : valeur non reconnue."));
        status = code;
        statut = QVariant();
    }
}

// D 60x (each article's purchase account, else 601) HT; D deductible VAT; C 401 (the supplier's
// account) TTC. Lines with an article bring it into stock at its unit price.
void postPurchase(Context &c, const AgencyScope &scope, const QVariantMap &row, bool reverse)
{
    const QString companyId = scope.companyId;
    const QString id = row.value(QStringLiteral("id")).toString();
    const QString supplier = row.value(QStringLiteral("fournisseur")).toString();
    QString supplierAccount;
    // The supplier is matched by name_key, its trimmed lower-case name, taking the lowest number
    // when several match. With no match, or no "compte", 401 is used.
    if (const auto s = c.db().selectOne("SELECT data FROM commercial_records WHERE company_id = ? AND collection = 'suppliers' AND name_key = ?"
                                        " ORDER BY number LIMIT 1",
                                        {companyId, supplier.trimmed().toLower()}))
        supplierAccount = QJsonDocument::fromJson(s->value(QStringLiteral("data")).toByteArray()).object().value(QStringLiteral("compte")).toString();
    if (supplierAccount.isEmpty())
        supplierAccount = QStringLiteral("401");
    const qint64 ht = row.value(QStringLiteral("montant_ht_cents")).toLongLong();
    const qint64 ttc = row.value(QStringLiteral("montant_ttc_cents")).toLongLong();
    const QString reference = row.value(QStringLiteral("reference")).toString();
    const QString date = row.value(QStringLiteral("date")).toString();
    QList<Leg> legs;
    qint64 onLines = 0;
    for (const StoredLine &l : storedLines(row)) {
        QString account;
        if (!l.articleId.isEmpty()) {
            if (const auto a = c.db().selectOne("SELECT compte_achat FROM articles WHERE id = ? AND company_id = ?", {l.articleId, companyId}))
                account = a->value(QStringLiteral("compte_achat")).toString();
            // Stock moves for every line with an article id and a positive quantity, whatever the
            // article's category and whether the article lookup found it. It comes in at the
            // line's unit price, and the reversal takes the same quantity out.
            const qint64 q = l.quantityMilli;
            if (q > 0)
                moveStock(c, scope, l.articleId, reverse ? -q : q, reverse ? QStringLiteral("Sortie") : QStringLiteral("Entrée"), reference, date,
                          reverse ? QStringLiteral("Annulation de la facture d'achat") : QStringLiteral("Facture d'achat reçue"),
                          reverse ? -1 : l.priceCents);
        }
        // Each line is a debit of its HT on the article's purchase account, 601 by default.
        legs.append({account.isEmpty() ? QStringLiteral("601") : account, {}, l.amountCents});
        onLines += l.amountCents;
    }
    // HT the lines do not cover, the whole HT when there are no lines, is debited to 601.
    if (onLines != ht)
        legs.append({QStringLiteral("601"), {}, ht - onLines});
    // VAT is one debit of TTC - HT, not split by rate as on sales invoices.
    legs.append({deductibleVatAccount(c.db(), companyId), {}, ttc - ht});
    legs.append({supplierAccount, supplier, -ttc});
    // Here the flag passed is simply reverse: a received invoice posts as built, and the reversal
    // swaps every side.
    const QString pieceId = postLegs(c.db(), companyId, QStringLiteral("ACH"), date, reference,
                                     (reverse ? QStringLiteral("Annulation facture ") : QStringLiteral("Facture ")) + reference + QStringLiteral(" - ") + supplier,
                                     domain::PieceSource::Purchase, id, legs, reverse);
    // Same bookkeeping as for invoices: the columns followPurchaseStatus reads so that each piece
    // is posted only once.
    c.db().execute(reverse ? "UPDATE purchases SET reversal_piece_id = ? WHERE id = ?" : "UPDATE purchases SET piece_id = ? WHERE id = ?", {pieceId, id});
}

// Only INVOICE documents reach the books. CANCELLED with a piece and no reversal posts the
// reversal. RECEIVED without a piece posts the invoice. RECEIVED after a reversal is refused.
// DRAFT, SENT and PARTIAL post nothing. The row is re-read, so a posting sees the amounts written
// in the same request.
void followPurchaseStatus(Context &c, const AgencyScope &scope, const QString &id)
{
    const QVariantMap row = *c.db().selectOne("SELECT * FROM purchases WHERE id = ? AND company_id = ?", {id, scope.companyId});
    if (row.value(QStringLiteral("document_type")).toString() != QLatin1String("INVOICE"))
        return;
    const QString status = row.value(QStringLiteral("status")).toString();
    const bool posted = isSet(row, "piece_id");
    const bool reversed = isSet(row, "reversal_piece_id");
    if (status == QLatin1String("CANCELLED") && posted && !reversed)
        postPurchase(c, scope, row, true);
    else if (status == QLatin1String("RECEIVED") && !posted)
        postPurchase(c, scope, row, false);
    else if (status == QLatin1String("RECEIVED") && reversed)
        throw HttpError(409, QStringLiteral("Cette facture a été annulée et contrepassée : enregistrez une nouvelle facture."),
                        QStringLiteral("PURCHASE_REVERSED"));
}

// The starting point of a creation. On update it is filled from the stored row.
struct Amounts
{
    qint64 ht = 0;
    double rate = 19.25;
    qint64 ttc = 0;
};

// Starts from the current amounts and changes only what the body touches. A non-empty lines array
// sets HT from the lines; otherwise montantHT sets it, which is required on creation. A non-null
// montantTTC is taken as given. Otherwise TTC is recomputed from HT and rate whenever any amount
// field is present or on creation. Example: only vatRate sent on update keeps HT and recomputes
// TTC; only montantTTC sent keeps HT and rate.
Amounts amounts(const QJsonObject &body, const QJsonArray &lines, const Amounts &current, bool creating)
{
    Amounts a = current;
    const bool hasLines = body.contains(QStringLiteral("lines"));
    if (body.contains(QStringLiteral("vatRate")))
        a.rate = rate(body.value(QStringLiteral("vatRate")), QStringLiteral("Taux de TVA"), 19.25);
    if (hasLines && !lines.isEmpty())
        a.ht = sumLines(lines);
    else if (body.contains(QStringLiteral("montantHT")) || creating)
        a.ht = cents(body.value(QStringLiteral("montantHT")), QStringLiteral("Montant HT"));
    if (body.contains(QStringLiteral("montantTTC")) && !body.value(QStringLiteral("montantTTC")).isNull())
        a.ttc = cents(body.value(QStringLiteral("montantTTC")), QStringLiteral("Montant TTC"));
    else if (creating || hasLines || body.contains(QStringLiteral("montantHT")) || body.contains(QStringLiteral("vatRate")))
        a.ttc = cm::amountTotals(a.ht, a.rate).ttc;
    // The final check covers given and computed values alike: HT below zero or TTC below HT is
    // refused.
    if (a.ht < 0 || a.ttc < a.ht)
        throw invalid(QStringLiteral("Le total TTC ne peut pas être inférieur au total HT."));
    return a;
}

Reply listPurchases(Context &c)
{
    // The list can be filtered on document_type through the "documentType" query parameter.
    return Reply::ok(listPage(c, agencyScope(c), "purchases", purchaseRecord, "document_type", QStringLiteral("documentType")));
}

Reply createPurchase(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QJsonObject body = c.jsonObject();
    const QString type = text(body.value(QStringLiteral("documentType")), QStringLiteral("Type de document"), QStringLiteral("ORDER"));
    if (!kTypes.contains(type))
        throw invalid(QStringLiteral("Type de document : valeur non reconnue."));
    const QString supplier = text(body.value(QStringLiteral("fournisseur")), QStringLiteral("Fournisseur"), {}, 200);
    if (supplier.isEmpty())
        throw invalid(QStringLiteral("Le fournisseur est requis."));
    const QString date = day(body.value(QStringLiteral("date")), QStringLiteral("Date"), false);
    const QJsonArray lines = checkedLines(c, scope.companyId, body.value(QStringLiteral("lines")));
    const Amounts a = amounts(body, lines, {}, true);
    QString status = QStringLiteral("DRAFT");
    QVariant statut;
    applyStatus(body, type, status, statut);
    QString reference = text(body.value(QStringLiteral("reference")), QStringLiteral("Référence"), {}, 60);
    // Without a given reference, orders get BC-{year}-nnnn and invoices FA-{year}-nnnn. The year
    // comes from the date, and each prefix and year has its own counter. A given reference is kept
    // as typed.
    if (reference.isEmpty()) {
        const QString prefix = type == QLatin1String("ORDER") ? QStringLiteral("BC") : QStringLiteral("FA");
        reference = QStringLiteral("%1-%2-").arg(prefix, date.left(4))
            + QStringLiteral("%1").arg(nextSequence(c.db(), scope.companyId, prefix + date.left(4)), 4, 10, QLatin1Char('0'));
    }
    const QString id = newId();
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM purchases WHERE company_id = ?", {scope.companyId});
    const QString stamp = nowStamp();
    c.db().execute("INSERT INTO purchases (id, company_id, seq, document_type, reference, fournisseur, agence, date, reception_at, objet, notes,"
                   " conditions_paiement, montant_ht_cents, vat_rate, montant_ttc_cents, status, statut, piece_url, piece_name, lines,"
                   " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, scope.companyId, seq->value(QStringLiteral("next")), type, reference, supplier, scope.agencyFor(body.value(QStringLiteral("agence"))),
                    date, optional(day(body.value(QStringLiteral("receptionAt")), QStringLiteral("Réception"), true)),
                    text(body.value(QStringLiteral("objet")), QStringLiteral("Objet"), {}, 300),
                    multiLineText(body.value(QStringLiteral("notes")), QStringLiteral("Notes")),
                    multiLineText(body.value(QStringLiteral("conditionsPaiement")), QStringLiteral("Conditions de paiement")), a.ht, a.rate, a.ttc,
                    status, statut, optional(text(body.value(QStringLiteral("pieceUrl")), QStringLiteral("Pièce"), {}, 2000)),
                    optional(text(body.value(QStringLiteral("pieceName")), QStringLiteral("Nom de la pièce"), {}, 300)),
                    QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)), stamp, stamp});
    // A purchase invoice created directly as RECEIVED is posted, and its stock brought in, within
    // the same request.
    followPurchaseStatus(c, scope, id);
    return Reply::created(purchaseRecord(purchaseRow(c, scope, id)));
}

// Only the fields present change; null clears an optional one. The amounts, lines, date and
// supplier of a posted invoice are those of its piece and no longer change.
Reply updatePurchase(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = purchaseRow(c, scope, id);
    const QJsonObject body = c.jsonObject();
    const auto has = [&](const char *key) { return body.contains(QLatin1String(key)); };
    // Locked only between posting and reversal. Once reversed, amounts can be edited again, but
    // RECEIVED is then refused by followPurchaseStatus.
    const bool locked = isSet(row, "piece_id") && !isSet(row, "reversal_piece_id");
    if (locked && (has("montantHT") || has("montantTTC") || has("vatRate") || has("lines") || has("date") || has("fournisseur")))
        throw HttpError(409, QStringLiteral("Facture comptabilisée : ses montants, sa date et son fournisseur ne changent plus."),
                        QStringLiteral("PURCHASE_POSTED"));
    const QString type = row.value(QStringLiteral("document_type")).toString();
    QList<QPair<const char *, QVariant>> sets;
    if (has("fournisseur")) {
        const QString supplier = text(body.value(QStringLiteral("fournisseur")), QStringLiteral("Fournisseur"), {}, 200);
        if (supplier.isEmpty())
            throw invalid(QStringLiteral("Le fournisseur est requis."));
        sets.append({"fournisseur", supplier});
    }
    if (has("date"))
        sets.append({"date", day(body.value(QStringLiteral("date")), QStringLiteral("Date"), false)});
    if (has("receptionAt"))
        sets.append({"reception_at", optional(day(body.value(QStringLiteral("receptionAt")), QStringLiteral("Réception"), true))});
    if (has("objet"))
        sets.append({"objet", text(body.value(QStringLiteral("objet")), QStringLiteral("Objet"), {}, 300)});
    if (has("notes"))
        sets.append({"notes", multiLineText(body.value(QStringLiteral("notes")), QStringLiteral("Notes"))});
    if (has("conditionsPaiement"))
        sets.append({"conditions_paiement", multiLineText(body.value(QStringLiteral("conditionsPaiement")), QStringLiteral("Conditions de paiement"))});
    if (has("pieceUrl"))
        sets.append({"piece_url", optional(text(body.value(QStringLiteral("pieceUrl")), QStringLiteral("Pièce"), {}, 2000))});
    if (has("pieceName"))
        sets.append({"piece_name", optional(text(body.value(QStringLiteral("pieceName")), QStringLiteral("Nom de la pièce"), {}, 300))});
    // The current agency is passed as the fallback for agencyFor.
    if (has("agence"))
        sets.append({"agence", scope.agencyFor(body.value(QStringLiteral("agence")), row.value(QStringLiteral("agence")).toString())});
    if (has("lines") || has("montantHT") || has("montantTTC") || has("vatRate")) {
        // When lines are not sent, the stored ones are passed. amounts() only sums lines the body
        // carries, so stored lines never override an explicit montantHT.
        const QJsonArray lines = has("lines") ? checkedLines(c, scope.companyId, body.value(QStringLiteral("lines")))
                                              : QJsonDocument::fromJson(row.value(QStringLiteral("lines")).toByteArray()).array();
        const Amounts current{row.value(QStringLiteral("montant_ht_cents")).toLongLong(), row.value(QStringLiteral("vat_rate")).toDouble(),
                              row.value(QStringLiteral("montant_ttc_cents")).toLongLong()};
        const Amounts a = amounts(body, lines, current, false);
        sets.append({"montant_ht_cents", a.ht});
        sets.append({"vat_rate", a.rate});
        sets.append({"montant_ttc_cents", a.ttc});
        if (has("lines"))
            sets.append({"lines", QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact))});
    }
    // The type stays the stored document type; it is never changed here. It decides which French
    // statuses are valid.
    if (has("status") || has("statut")) {
        QString status = row.value(QStringLiteral("status")).toString();
        QVariant statut = row.value(QStringLiteral("statut"));
        applyStatus(body, type, status, statut);
        sets.append({"status", status});
        sets.append({"statut", statut});
    }
    // One UPDATE per changed column, each limited to the company. The status goes in with the
    // other columns before followPurchaseStatus runs.
    for (const auto &set : sets) {
        // Column names come from the fixed list above, never from the request.
        const QByteArray sql = QByteArray("UPDATE purchases SET ") + set.first + " = ? WHERE id = ? AND company_id = ?";
        c.db().execute(sql.constData(), {set.second, id, scope.companyId});
    }
    // Runs for every update, even one that changed nothing. The id has already been checked
    // against the company and agency by purchaseRow.
    c.db().execute("UPDATE purchases SET updated_at = ? WHERE id = ?", {nowStamp(), id});
    followPurchaseStatus(c, scope, id);
    return Reply::ok(purchaseRecord(purchaseRow(c, scope, id)));
}

} // namespace

// GET by id goes through purchaseRow, so it applies the agency condition. Updates go through the
// single PATCH handler.
void registerPurchaseRoutes(Router &r)
{
    r.get(QStringLiteral("/purchases"), listPurchases);
    r.post(QStringLiteral("/purchases"), createPurchase);
    r.get(QStringLiteral("/purchases/{id}"), [](Context &c) {
        const AgencyScope scope = agencyScope(c);
        return Reply::ok(purchaseRecord(purchaseRow(c, scope, c.param(QStringLiteral("id")))));
    });
    r.patch(QStringLiteral("/purchases/{id}"), updatePurchase);
}

} // namespace veltora::service::commercial
