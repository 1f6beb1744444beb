// /invoices: sales invoices numbered by the service (FV-{year}-{n}), totals computed here in
// hundredths by the shared rule; leaving the draft state posts the invoice to VTE once, and
// cancelling a posted invoice posts the reversing piece.
#include "domain/commercial/commercial_totals.h"
#include "domain/commercial/numbering.h"
#include "domain/country/country_profile.h"
#include "domain/money/money.h"
#include "domain/money/french_number.h"
#include "domain/money/rounding.h"
#include "service/commercial/commercial_common.h"
#include "service/commercial/commercial_posting.h"
#include "service/storage/database.h"

#include <QJsonDocument>
#include <QMap>

namespace veltora::service::commercial {

namespace cm = domain::commercial;

namespace {

// Accepted values of "modele". "avoir" turns the posting and the stock movement the other way,
// "acompte" posts revenue to 4191 and moves no stock, and "proforma" is never posted; "standard"
// takes the plain path.
const QStringList kModeles{QStringLiteral("standard"), QStringLiteral("proforma"), QStringLiteral("avoir"), QStringLiteral("acompte")};
// Same list as the CHECK on sales_invoices.status. Testing it first turns an unknown value into a
// validation error instead of a failed INSERT.
const QStringList kInvoiceStatuses{QStringLiteral("DRAFT"), QStringLiteral("SENT"), QStringLiteral("PAID"), QStringLiteral("OVERDUE"),
                            QStringLiteral("CANCELLED")};

// What the company's money and country give an invoice: the currency's decimals (VAT is rounded
// to its unit) and the standard VAT rate, the default of a line or an invoice without a rate.
struct CompanyTerms
{
    // Passed to lineVatCents as the currency's decimals, both when totals are computed and when
    // VAT is split by rate at posting.
    int decimals = 0;
    // Kept only when no company row is found; otherwise the country profile's standard rate
    // replaces it.
    double standardRate = 19.25;
};

// Reads the company's currency and country once. If the company row is missing, the defaults above
// come back unchanged. Both insertInvoice and postInvoice call it, so both round VAT with the same
// decimals.
CompanyTerms companyTerms(Context &c, const QString &companyId)
{
    CompanyTerms t;
    if (const auto row = c.db().selectOne("SELECT currency, country FROM companies WHERE id = ?", {companyId})) {
        t.decimals = domain::currencyDecimals(row->value(QStringLiteral("currency")).toString());
        t.standardRate = domain::countryProfile(row->value(QStringLiteral("country")).toString()).standardVatRate();
    }
    return t;
}

// The agency condition from scope.clause is appended to the SQL and its values to params. An
// invoice filtered out by that condition gets the same not-found error as an unknown id.
QVariantMap invoiceRow(Context &c, const AgencyScope &scope, const QString &id)
{
    QVariantList params{scope.companyId, id};
    const QByteArray sql = "SELECT * FROM sales_invoices WHERE company_id = ? AND id = ?" + scope.clause("agence", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    if (!row)
        throw notFound(QStringLiteral("Facture introuvable."));
    return *row;
}

// VAT is not stored; amountTVA is derived as TTC minus HT, e.g. 11925 - 10000 = 1925 cents. Lines
// are kept as compact JSON text and parsed back here. The reversal piece and recurring_period are
// not part of the reply.
QJsonObject invoiceJson(const QVariantMap &row)
{
    const qint64 ht = row.value(QStringLiteral("amount_ht_cents")).toLongLong();
    const qint64 ttc = row.value(QStringLiteral("amount_ttc_cents")).toLongLong();
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("reference"), row.value(QStringLiteral("reference")).toString()},
        {QStringLiteral("modele"), row.value(QStringLiteral("modele")).toString()},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("client_id")).toString()},
                                               {QStringLiteral("nom"), row.value(QStringLiteral("client_nom")).toString()}}},
        {QStringLiteral("agence"), QJsonObject{{QStringLiteral("nom"), row.value(QStringLiteral("agence")).toString()}}},
        {QStringLiteral("commande"), row.value(QStringLiteral("commande")).toString()},
        {QStringLiteral("issuedAt"), row.value(QStringLiteral("issued_at")).toString()},
        {QStringLiteral("dueAt"), row.value(QStringLiteral("due_at")).toString()},
        {QStringLiteral("amountHT"), domain::centsToAmount(ht)},
        {QStringLiteral("vatRate"), row.value(QStringLiteral("vat_rate")).toDouble()},
        {QStringLiteral("amountTVA"), domain::centsToAmount(ttc - ht)},
        {QStringLiteral("amountTTC"), domain::centsToAmount(ttc)},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("description"), row.value(QStringLiteral("description")).toString()},
        {QStringLiteral("conditionsPaiement"), row.value(QStringLiteral("conditions_paiement")).toString()},
        {QStringLiteral("lines"), QJsonDocument::fromJson(row.value(QStringLiteral("lines")).toByteArray()).array()},
        {QStringLiteral("recurringSaleId"), textOrNull(row, "recurring_id")},
        {QStringLiteral("pieceId"), textOrNull(row, "piece_id")},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

// Lines as kept: the shared reading, with a description and a VAT rate (the invoice's by default).
QJsonArray checkedLines(Context &c, const QString &companyId, const QJsonValue &value, double defaultRate)
{
    // The callback gets the given object, the quantity and the price (both unused here) and the
    // line being built. Each kept line gets an explicit tvaRate, the invoice's rate when none is
    // given; postInvoice later groups VAT by that rate.
    return readLines(c, companyId, value, [defaultRate](const QJsonObject &given, qint64, qint64, QJsonObject &line) {
        line.insert(QStringLiteral("description"), text(given.value(QStringLiteral("description")), QStringLiteral("Description"), {}, 500));
        line.insert(QStringLiteral("tvaRate"), rate(given.value(QStringLiteral("tvaRate")), QStringLiteral("Taux de TVA"), defaultRate));
    });
}

// D 411 (the client's account) TTC; C 70x (each article's sales account, else 701) HT, or 4191
// for a down payment so that the final invoice alone counts the revenue; C VAT. A credit note
// posts the other way round. Goods (not "Service" articles) leave stock with a sale and come back
// with a credit note; the reversing piece undoes the movement too. A down payment moves no goods.
void postInvoice(Context &c, const AgencyScope &scope, const QVariantMap &row, bool reverse)
{
    const QString companyId = scope.companyId;
    const QString id = row.value(QStringLiteral("id")).toString();
    const QString modele = row.value(QStringLiteral("modele")).toString();
    const bool credit = modele == QLatin1String("avoir");
    const bool downPayment = modele == QLatin1String("acompte");
    // The client is looked up by id without the agency condition. A missing client, or one with no
    // "compte", falls back to 411.
    const auto client = c.db().selectOne("SELECT data FROM commercial_records WHERE company_id = ? AND collection = 'clients' AND id = ?",
                                         {companyId, row.value(QStringLiteral("client_id"))});
    QString clientAccount = client ? QJsonDocument::fromJson(client->value(QStringLiteral("data")).toByteArray())
                                         .object().value(QStringLiteral("compte")).toString()
                                   : QString();
    if (clientAccount.isEmpty())
        clientAccount = QStringLiteral("411");
    const qint64 ht = row.value(QStringLiteral("amount_ht_cents")).toLongLong();
    const qint64 ttc = row.value(QStringLiteral("amount_ttc_cents")).toLongLong();
    // For a down payment every line goes to 4191, and its title is given in case the books do not
    // know that account yet.
    const QString revenueAccount = downPayment ? QStringLiteral("4191") : QStringLiteral("701");
    const QString revenueTitle = downPayment ? QStringLiteral("Clients, avances et acomptes reçus") : QString();
    // The client leg is the debit of the full TTC. The client's name travels as the title for an
    // account the books may not know.
    QList<Leg> legs{{clientAccount, row.value(QStringLiteral("client_nom")).toString(), ttc}};
    const QList<StoredLine> lines = storedLines(row);
    const QString reference = row.value(QStringLiteral("reference")).toString();
    const QString date = row.value(QStringLiteral("issued_at")).toString();
    // Out of stock for a sale, back in for a credit note; the reversal does the opposite.
    const bool goodsOut = credit == reverse;
    qint64 onLines = 0;
    for (const StoredLine &l : lines) {
        QString account;
        // An article that is not found leaves the account empty, so the line goes to the revenue
        // account, and no stock moves.
        if (!l.articleId.isEmpty()) {
            if (const auto a = c.db().selectOne("SELECT compte_vente, categorie FROM articles WHERE id = ? AND company_id = ?", {l.articleId, companyId})) {
                account = a->value(QStringLiteral("compte_vente")).toString();
                const bool service = a->value(QStringLiteral("categorie")).toString() == QLatin1String("Service");
                const qint64 q = l.quantityMilli;
                // Stock moves only for a real sale or credit note of goods with a positive
                // quantity in thousandths; zero or negative quantities and "Service" articles are
                // skipped.
                if (!downPayment && !service && q > 0)
                    moveStock(c, scope, l.articleId, goodsOut ? -q : q, goodsOut ? QStringLiteral("Sortie") : QStringLiteral("Entrée"), reference, date,
                              reverse ? QStringLiteral("Annulation de la facture de vente")
                                      : (credit ? QStringLiteral("Avoir client") : QStringLiteral("Facture de vente")));
            }
        }
        // Each line is a credit (negative) of its HT on the article's sales account, 701 by
        // default, or on 4191 for a down payment. postLegs merges legs on one account.
        legs.append({downPayment || account.isEmpty() ? revenueAccount : account, revenueTitle, -l.amountCents});
        onLines += l.amountCents;
    }
    // Whatever HT the lines do not cover goes to the revenue account. Without lines that is the
    // whole HT, e.g. one credit of 50000 on 701.
    if (onLines != ht)
        legs.append({revenueAccount, revenueTitle, -(ht - onLines)});
    // One VAT line per rate, each the sum of its lines' VAT as the totals rule rounded them, so
    // that the tax return reads every rate apart; what an invoice without lines carries goes on
    // the line of its own rate.
    const QString vatAccount = collectedVatAccount(c.db(), companyId);
    const int decimals = companyTerms(c, companyId).decimals;
    QList<qint64> rates;
    QMap<qint64, qint64> vatByRate;
    for (const StoredLine &l : lines) {
        // Rates become integer keys in hundredths of a percent (19.25 gives 1925), so equal rates
        // group exactly. The list keeps the order rates first appear in; the QMap alone would sort
        // them.
        const qint64 basisPoints = domain::roundHalfUp(cm::numberOf(l.line.value(QStringLiteral("tvaRate"))) * 100.0);
        if (!rates.contains(basisPoints))
            rates.append(basisPoints);
        vatByRate[basisPoints] += cm::lineVatCents(l.amountCents, double(basisPoints) / 100.0, decimals);
    }
    qint64 onRates = 0;
    for (const qint64 r : rates)
        onRates += vatByRate.value(r);
    const qint64 invoiceRate = domain::roundHalfUp(row.value(QStringLiteral("vat_rate")).toDouble() * 100.0);
    // Any VAT the lines do not explain goes to the invoice's own rate. Without lines onRates is 0,
    // so the whole TTC - HT lands there.
    if (onRates != ttc - ht) {
        if (!rates.contains(invoiceRate))
            rates.append(invoiceRate);
        vatByRate[invoiceRate] += (ttc - ht) - onRates;
    }
    // Each VAT leg is a credit carrying its own label with the rate and reference. Per the Leg
    // rule, labels with different rates keep the legs apart on the same account.
    for (const qint64 r : rates)
        legs.append({vatAccount, {}, -vatByRate.value(r), QStringLiteral("TVA collectée %1 % - ").arg(domain::frenchNumber(double(r) / 100.0, 2)) + reference});
    // The flag passed is reverse != credit: a sale (false), a cancelled credit note (false), a
    // credit note (true) and a cancelled sale (true). Source Invoice with the id ties the piece to
    // this invoice.
    const QString pieceId = postLegs(c.db(), companyId, QStringLiteral("VTE"), date, reference,
                                     (reverse ? QStringLiteral("Annulation facture ") : QStringLiteral("Facture ")) + reference + QStringLiteral(" - ")
                                         + row.value(QStringLiteral("client_nom")).toString(),
                                     domain::PieceSource::Invoice, id, legs, reverse != credit);
    // The piece id goes to piece_id for the posting and to reversal_piece_id for the reversal.
    // followInvoiceStatus reads these columns, so each is posted at most once.
    c.db().execute(reverse ? "UPDATE sales_invoices SET reversal_piece_id = ? WHERE id = ?" : "UPDATE sales_invoices SET piece_id = ? WHERE id = ?",
                   {pieceId, id});
}

// A pro forma never reaches the books; the others do once they leave the draft state, and a
// posted invoice never goes back to it (the piece would stay in the books).
void followInvoiceStatus(Context &c, const AgencyScope &scope, const QString &id)
{
    // The row is read again after the status UPDATE so the new status is seen. There is no agency
    // condition; every caller has already checked the invoice or just inserted it.
    const QVariantMap row = *c.db().selectOne("SELECT * FROM sales_invoices WHERE id = ? AND company_id = ?", {id, scope.companyId});
    if (row.value(QStringLiteral("modele")).toString() == QLatin1String("proforma"))
        return;
    const QString status = row.value(QStringLiteral("status")).toString();
    const bool posted = !row.value(QStringLiteral("piece_id")).isNull() && row.value(QStringLiteral("piece_id")).isValid();
    const bool reversed = !row.value(QStringLiteral("reversal_piece_id")).isNull() && row.value(QStringLiteral("reversal_piece_id")).isValid();
    // Cancelling posts the reversal only when there is a piece and no reversal yet. Cancelling a
    // draft posts nothing, and a second CANCELLED changes nothing.
    if (status == QLatin1String("CANCELLED")) {
        if (posted && !reversed)
            postInvoice(c, scope, row, true);
        return;
    }
    if (status == QLatin1String("DRAFT")) {
        if (posted)
            throw HttpError(409, QStringLiteral("Cette facture est comptabilisée : elle ne peut plus revenir en brouillon."),
                            QStringLiteral("INVOICE_POSTED"));
        return;
    }
    // Reached for SENT, PAID or OVERDUE. A reversed invoice refuses them all. Otherwise the first
    // of them posts the invoice, and later moves between them post nothing more.
    if (reversed)
        throw HttpError(409, QStringLiteral("Cette facture a été annulée et contrepassée : établissez une nouvelle facture."),
                        QStringLiteral("INVOICE_REVERSED"));
    if (!posted)
        postInvoice(c, scope, row, false);
}

// The list can be filtered on the status column through the "status" query parameter.
Reply listInvoices(Context &c)
{
    return Reply::ok(listPage(c, agencyScope(c), "sales_invoices", invoiceJson, "status", QStringLiteral("status")));
}

// insertInvoice checks, stores and, unless the status is DRAFT, posts the invoice. The reply is
// read back by id.
Reply createInvoice(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    return Reply::created(invoiceRecord(c, insertInvoice(c, scope, c.jsonObject())));
}

// The invoiceRow call is only for its not-found check within the caller's agencies. The status is
// checked before it is written, and posting follows the write.
Reply changeStatus(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QString id = c.param(QStringLiteral("id"));
    invoiceRow(c, scope, id);
    const QString status = c.jsonObject().value(QStringLiteral("status")).toString();
    if (!kInvoiceStatuses.contains(status))
        throw invalid(QStringLiteral("Statut : valeur non reconnue."));
    c.db().execute("UPDATE sales_invoices SET status = ?, updated_at = ? WHERE id = ? AND company_id = ?", {status, nowStamp(), id, scope.companyId});
    followInvoiceStatus(c, scope, id);
    return Reply::ok(invoiceRecord(c, id));
}

} // namespace

// Reads by id within c.companyId() without the agency condition. It expects an id that exists for
// that company.
QJsonObject invoiceRecord(Context &c, const QString &id)
{
    return invoiceJson(*c.db().selectOne("SELECT * FROM sales_invoices WHERE id = ? AND company_id = ?", {id, c.companyId()}));
}

// Steps: client (within the agency scope), model, dates, rate, lines, totals, status, reference,
// INSERT, then posting. Any validation error is thrown before the reference counter is drawn. An
// empty recurringId or period is stored through optional().
QString insertInvoice(Context &c, const AgencyScope &scope, const QJsonObject &body, const QString &recurringId, const QString &period)
{
    const QString clientId = text(body.value(QStringLiteral("clientId")), QStringLiteral("Client"), {}, 80);
    QVariantList params{scope.companyId, clientId};
    const QByteArray sql = "SELECT data FROM commercial_records WHERE company_id = ? AND collection = 'clients' AND id = ?" + scope.clause("agence", params);
    const auto client = c.db().selectOne(sql.constData(), params);
    if (!client)
        throw invalid(QStringLiteral("Client introuvable."));
    const QString clientName = QJsonDocument::fromJson(client->value(QStringLiteral("data")).toByteArray()).object().value(QStringLiteral("nom")).toString();
    const QString modele = text(body.value(QStringLiteral("modele")), QStringLiteral("Modèle"), QStringLiteral("standard"));
    if (!kModeles.contains(modele))
        throw invalid(QStringLiteral("Modèle : valeur non reconnue."));
    const QString issued = day(body.value(QStringLiteral("issueDate")), QStringLiteral("Date d'émission"), false);
    // Without a due date the invoice falls due on its issue date.
    QString due = day(body.value(QStringLiteral("dueDate")), QStringLiteral("Date d'échéance"), true);
    if (due.isEmpty())
        due = issued;
    const CompanyTerms terms = companyTerms(c, scope.companyId);
    // The invoice's rate defaults to the company's standard rate and in turn becomes the default
    // of each line.
    const double taxRate = rate(body.value(QStringLiteral("taxRate")), QStringLiteral("Taux de TVA"), terms.standardRate);
    const QJsonArray lines = checkedLines(c, scope.companyId, body.value(QStringLiteral("lines")), taxRate);
    const int decimals = terms.decimals;
    cm::InvoiceTotals totals;
    // With an empty lines array the "subtotal" field is the whole HT at taxRate. With lines it is
    // ignored, and invoiceTotals computes HT, VAT, TTC and rate from the lines.
    if (lines.isEmpty()) {
        // Without lines the amount is one line at the invoice's rate.
        totals.ht = cents(body.value(QStringLiteral("subtotal")), QStringLiteral("Sous-total"));
        totals.vat = cm::lineVatCents(totals.ht, taxRate, decimals);
        totals.ttc = totals.ht + totals.vat;
        totals.rate = taxRate;
    } else {
        totals = cm::invoiceTotals(lines, taxRate, decimals);
    }
    const QString status = text(body.value(QStringLiteral("status")), QStringLiteral("Statut"), QStringLiteral("DRAFT"));
    if (!kInvoiceStatuses.contains(status))
        throw invalid(QStringLiteral("Statut : valeur non reconnue."));
    // The year is the first four characters of the issue date, and each year has its own counter
    // "invoices-" + year. The number is padded to four digits, so the 7th invoice gets
    // FV-{year}-0007.
    const QString year = issued.left(4);
    const QString reference = QStringLiteral("FV-%1-").arg(year)
        + QStringLiteral("%1").arg(nextSequence(c.db(), scope.companyId, QStringLiteral("invoices-") + year), 4, 10, QLatin1Char('0'));
    const QString id = newId();
    // seq is the company's next ordinal, used by the (company_id, seq) index for listing; it is
    // separate from the reference number.
    const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM sales_invoices WHERE company_id = ?", {scope.companyId});
    const QString stamp = nowStamp();
    c.db().execute("INSERT INTO sales_invoices (id, company_id, seq, reference, modele, client_id, client_nom, agence, commande, issued_at, due_at,"
                   " amount_ht_cents, vat_rate, amount_ttc_cents, status, description, conditions_paiement, lines, recurring_id,"
                   " recurring_period, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, scope.companyId, seq->value(QStringLiteral("next")), reference, modele, clientId, clientName,
                    scope.agencyFor(body.value(QStringLiteral("agence"))),
                    text(body.value(QStringLiteral("commande")), QStringLiteral("Commande"), {}, 60), issued, due, totals.ht, totals.rate,
                    totals.ttc, status, multiLineText(body.value(QStringLiteral("notes")), QStringLiteral("Notes")),
                    multiLineText(body.value(QStringLiteral("conditionsPaiement")), QStringLiteral("Conditions de paiement")),
                    QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)), optional(recurringId), optional(period), stamp, stamp});
    // Posting follows the insert, so an invoice created as SENT or PAID is in the books at once,
    // and one created as DRAFT is not.
    followInvoiceStatus(c, scope, id);
    return id;
}

// The single-invoice GET goes through invoiceRow, so it keeps the agency condition that
// invoiceRecord lacks.
void registerInvoiceRoutes(Router &r)
{
    r.get(QStringLiteral("/invoices"), listInvoices);
    r.post(QStringLiteral("/invoices"), createInvoice);
    r.get(QStringLiteral("/invoices/{id}"), [](Context &c) {
        const AgencyScope scope = agencyScope(c);
        return Reply::ok(invoiceJson(invoiceRow(c, scope, c.param(QStringLiteral("id")))));
    });
    r.patch(QStringLiteral("/invoices/{id}/status"), changeStatus);
}

} // namespace veltora::service::commercial
