// The store's collections that the service keeps as whole records (orders, recurring sales,
// delivery notes, returns, goods receipts, stock movements, clients, suppliers): numbered here,
// inside the writing transaction, and kept with the shape the client gives them.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/commercial/numbering.h"
#include "domain/commercial/recurring.h"
#include "domain/commercial/stock_rules.h"
#include "domain/money/money.h"
#include "service/commercial/commercial_common.h"
#include "service/storage/database.h"

#include <QJsonDocument>

namespace veltora::service::commercial {

namespace cm = domain::commercial;

namespace {

// The first entry is the type checkParty gives a client sent without one.
const QStringList kClientTypes{QStringLiteral("entreprise"), QStringLiteral("particulier")};
// The supplier categories checkParty accepts; a supplier sent without one is filed under the last,
// "Autre".
const QStringList kSupplierCategories{QStringLiteral("Matières premières"), QStringLiteral("Services"), QStringLiteral("Équipement"),
                                      QStringLiteral("Logistique"), QStringLiteral("Informatique"), QStringLiteral("Autre")};
// These amounts are read through cents() and written back with centsToAmount, so whatever form the
// body uses, the stored value is the normalised amount of those cents.
const QStringList kMoneyFields{QStringLiteral("montant"), QStringLiteral("montantHT"), QStringLiteral("montantTTC")};
// Date fields go through day() with its third argument true; an empty result is stored as null
// rather than removed, so the key stays in the record.
const QStringList kDateFields{QStringLiteral("date"), QStringLiteral("dateCreation"), QStringLiteral("datePrevue"),
                              QStringLiteral("dateLivraison"), QStringLiteral("dateReception"), QStringLiteral("dateDebut"),
                              QStringLiteral("dateFin"), QStringLiteral("prochaineEcheance"), QStringLiteral("livraison")};
// Kept by the service itself: a body cannot set them.
const QStringList kOwnFields{QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")};

// Picks the not-found message: the two party collections get their own wording, and every other
// collection gets the generic one.
QString label(const cm::Collection &col)
{
    if (col.key == QLatin1String("clients"))
        return QStringLiteral("Client introuvable.");
    if (col.key == QLatin1String("suppliers"))
        return QStringLiteral("Fournisseur introuvable.");
    return QStringLiteral("Enregistrement introuvable.");
}

QJsonObject recordOf(const QVariantMap &row)
{
    // The stored JSON text becomes the record; text that is not a JSON object yields an empty
    // object, so a damaged row reads as a record holding only id and agence.
    QJsonObject data = QJsonDocument::fromJson(row.value(QStringLiteral("data")).toString().toUtf8()).object();
    // id and agence come from their columns and overwrite any copies in the JSON, so the client
    // always sees the column values; insertRecord and saveRecord strip both before writing.
    data.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toString());
    data.insert(QStringLiteral("agence"), row.value(QStringLiteral("agence")).toString());
    return data;
}

QVariantMap rowOf(Context &c, const AgencyScope &scope, const cm::Collection &col, const QString &id)
{
    // The agency clause is given params, so any values it adds follow company_id and collection in
    // placeholder order; params must already hold those two.
    QVariantList params{scope.companyId, col.key, id};
    const QByteArray sql = "SELECT * FROM commercial_records WHERE company_id = ? AND collection = ? AND id = ?" + scope.clause("agence", params);
    const auto row = c.db().selectOne(sql.constData(), params);
    // A row outside the company, the collection or the caller's agency scope is reported exactly
    // like a missing one, which is why delete calls this before deleting.
    if (!row)
        throw notFound(label(col));
    return *row;
}

// Checks and normalises the fields of a record whose shape the client owns: statuses in their
// vocabulary, amounts read strictly, dates as days, texts without control characters. A field
// sent as null is removed.
void applyFields(const cm::Collection &col, const QJsonObject &body, QJsonObject &data)
{
    // Iterates the body, not the record, so on update the fields the body leaves out keep their
    // stored values; a body can only add, replace or, with null, remove keys.
    for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        // Skipped here because createFromBody and update set the agency through the scope, and the
        // service stamps id and the dates itself.
        if (kOwnFields.contains(key) || key == QLatin1String("agence"))
            continue;
        if (v.isNull()) {
            // statut and nom may not be cleared: a null for either is rejected instead of removing
            // the key.
            if (key == QLatin1String("statut") || key == QLatin1String("nom"))
                throw invalid(QStringLiteral("Le champ « %1 » est requis.").arg(key));
            data.remove(key);
            continue;
        }
        if (key == QLatin1String("statut")) {
            // A collection with no status vocabulary takes any value; a non-string statut reads as
            // an empty string and so fails any non-empty vocabulary.
            if (!col.statuses.isEmpty() && !col.statuses.contains(v.toString()))
                throw invalid(QStringLiteral("Statut : valeur non reconnue."));
            data.insert(key, v.toString());
        } else if (kMoneyFields.contains(key)) {
            data.insert(key, domain::centsToAmount(cents(v, key)));
        } else if (kDateFields.contains(key)) {
            const QString d = day(v, key, true);
            data.insert(key, d.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(d));
        } else if (v.isString()) {
            // Address and notes fields keep their line breaks through multiLineText; every other
            // string goes through text() with a 2000-character limit.
            data.insert(key, key == QLatin1String("notes") || key == QLatin1String("adresse") || key == QLatin1String("adresseLivraison")
                                 ? multiLineText(v, key)
                                 : text(v, key, {}, 2000));
        } else {
            // Numbers, booleans, arrays and objects, for instance the lignes of a document, are
            // stored exactly as sent.
            data.insert(key, v);
        }
    }
}

// The rules of parties: a name; a client's kind, a supplier's category; the account number trimmed.
void checkParty(const cm::Collection &col, QJsonObject &data)
{
    // Other collections have no party rules; this runs after applyFields, so the defaults fill
    // only what neither the body nor the stored record holds.
    if (col.key != QLatin1String("clients") && col.key != QLatin1String("suppliers"))
        return;
    if (data.value(QStringLiteral("nom")).toString().trimmed().isEmpty())
        throw invalid(QStringLiteral("Le nom est requis."));
    if (col.key == QLatin1String("clients")) {
        if (!data.contains(QStringLiteral("type")))
            data.insert(QStringLiteral("type"), QStringLiteral("entreprise"));
        if (!kClientTypes.contains(data.value(QStringLiteral("type")).toString()))
            throw invalid(QStringLiteral("Type : valeur non reconnue."));
    } else {
        if (!data.contains(QStringLiteral("categorie")))
            data.insert(QStringLiteral("categorie"), QStringLiteral("Autre"));
        if (!kSupplierCategories.contains(data.value(QStringLiteral("categorie")).toString()))
            throw invalid(QStringLiteral("Catégorie : valeur non reconnue."));
    }
    // A blank account is dropped rather than kept as an empty string, and padding is cut: "  411CL
    // " is stored as "411CL".
    const QString compte = data.value(QStringLiteral("compte")).toString().trimmed();
    if (compte.isEmpty())
        data.remove(QStringLiteral("compte"));
    else
        data.insert(QStringLiteral("compte"), compte);
}

QString nameKey(const cm::Collection &col, const QJsonObject &data)
{
    // The key is the trimmed, lower-cased name, so "  Hôtel Akwa " and "hôtel akwa" share one key;
    // it is empty for non-party collections, which insertRecord and saveRecord then store as NULL.
    if (col.key != QLatin1String("clients") && col.key != QLatin1String("suppliers"))
        return {};
    return data.value(QStringLiteral("nom")).toString().trimmed().toLower();
}

QString insertRecord(Context &c, const AgencyScope &scope, const cm::Collection &col, QJsonObject data, const QString &agence)
{
    // The number comes from the per-company, per-collection sequence inside the same writing
    // transaction as the insert; listRecords sorts on it.
    const qint64 number = nextSequence(c.db(), scope.companyId, col.key);
    const QString id = cm::formatIdentifier(col.prefix, col.width, number);
    const QString stamp = nowStamp();
    data.remove(QStringLiteral("id"));
    data.remove(QStringLiteral("agence"));
    // createdAt is a day, set once here and never touched by saveRecord; applyFields never lets a
    // body supply it, so only data passed in without applyFields can carry its own.
    if (!data.contains(QStringLiteral("createdAt")))
        data.insert(QStringLiteral("createdAt"), domain::isoDate(domain::Clock::today()));
    const QString key = nameKey(col, data);
    // created_at and updated_at both get the same stamp at insertion.
    c.db().execute("INSERT INTO commercial_records (company_id, collection, id, number, agence, name_key, data, created_at, updated_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {scope.companyId, col.key, id, number, agence, key.isEmpty() ? QVariant() : QVariant(key),
                    QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)), stamp, stamp});
    return id;
}

void saveRecord(Context &c, const AgencyScope &scope, const cm::Collection &col, const QString &id, QJsonObject data, const QString &agence)
{
    // The whole data column is replaced with the merged object; number, created_at and the key
    // columns are left as they were.
    data.remove(QStringLiteral("id"));
    data.remove(QStringLiteral("agence"));
    const QString key = nameKey(col, data);
    c.db().execute("UPDATE commercial_records SET agence = ?, name_key = ?, data = ?, updated_at = ?"
                   " WHERE company_id = ? AND collection = ? AND id = ?",
                   {agence, key.isEmpty() ? QVariant() : QVariant(key), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)),
                    nowStamp(), scope.companyId, col.key, id});
}

QJsonObject readRecord(Context &c, const AgencyScope &scope, const cm::Collection &col, const QString &id)
{
    return recordOf(rowOf(c, scope, col, id));
}

QJsonArray listRecords(Context &c, const AgencyScope &scope, const cm::Collection &col, const Page *p, qint64 *total)
{
    QVariantList params{scope.companyId, col.key};
    const QByteArray where = "FROM commercial_records WHERE company_id = ? AND collection = ?" + scope.clause("agence", params);
    // The count uses the same WHERE and params before LIMIT and OFFSET are appended, so it is the
    // total across all pages.
    if (total)
        *total = c.db().selectOne(("SELECT COUNT(*) AS n " + where).constData(), params)->value(QStringLiteral("n")).toLongLong();
    // Highest number first, so the newest record leads each page.
    QByteArray sql = "SELECT * " + where + " ORDER BY number DESC";
    // Without a page every matching row is returned, as catchUpRecurring and listClients ask.
    if (p) {
        sql += " LIMIT ? OFFSET ?";
        params << p->limit << p->offset;
    }
    QJsonArray items;
    for (const QVariantMap &row : c.db().select(sql.constData(), params))
        items.append(recordOf(row));
    return items;
}

QJsonObject createFromBody(Context &c, const AgencyScope &scope, const cm::Collection &col, const QJsonObject &body)
{
    QJsonObject data;
    applyFields(col, body, data);
    // A new record of a collection with a status vocabulary and no statut takes the vocabulary's
    // first entry.
    if (!col.statuses.isEmpty() && !data.contains(QStringLiteral("statut")))
        data.insert(QStringLiteral("statut"), col.statuses.first());
    if (col.key == QLatin1String("recurring-sales")) {
        // The invoice count always starts at zero, whatever the body sent.
        data.insert(QStringLiteral("facturesGenerees"), 0);
        // With no next due date given, invoicing starts on dateDebut; applyFields stores an empty
        // date as null, which is not a string, so it also falls back to dateDebut.
        if (!data.value(QStringLiteral("prochaineEcheance")).isString())
            data.insert(QStringLiteral("prochaineEcheance"), data.value(QStringLiteral("dateDebut")));
        // When neither date is usable, the recurring sale cannot be created without a start.
        if (!data.value(QStringLiteral("prochaineEcheance")).isString())
            throw invalid(QStringLiteral("La date de début est requise."));
    }
    checkParty(col, data);
    // The agency is resolved after validation and just before the insert; the record is then read
    // back, so the reply has the id, the agence and the stored form.
    const QString agence = scope.agencyFor(body.value(QStringLiteral("agence")));
    return readRecord(c, scope, col, insertRecord(c, scope, col, data, agence));
}

QJsonObject update(Context &c, const AgencyScope &scope, const cm::Collection &col, const QString &id, const QJsonObject &body)
{
    // rowOf throws not-found before anything is merged; the stored agence is kept for the case
    // where the body does not name one.
    const QVariantMap row = rowOf(c, scope, col, id);
    QJsonObject data = recordOf(row);
    // PUT and PATCH both land here, so both merge into the stored record rather than replace it.
    applyFields(col, body, data);
    checkParty(col, data);
    // The stored agency goes to agencyFor as its second argument; without an agence key in the
    // body the agency stays as it was.
    const QString agence = body.contains(QStringLiteral("agence")) ? scope.agencyFor(body.value(QStringLiteral("agence")), row.value(QStringLiteral("agence")).toString())
                                                                   : row.value(QStringLiteral("agence")).toString();
    saveRecord(c, scope, col, id, data, agence);
    return readRecord(c, scope, col, id);
}

// Brings every active recurring sale of the caller's agencies up to date: one draft invoice per
// period passed, in this transaction, so that a period is invoiced once even across restarts.
Reply catchUpRecurring(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const cm::Collection &col = *cm::collection(QStringLiteral("recurring-sales"));
    const QDate today = domain::Clock::today();
    QJsonArray invoices;
    QJsonArray sales;
    // Takes every recurring sale in scope, unpaged; cm::catchUp decides from status, next due
    // date, end date and frequency which dates are due by today.
    for (const QJsonValue &v : listRecords(c, scope, col, nullptr, nullptr)) {
        QJsonObject sale = v.toObject();
        const auto due = cm::catchUp(sale.value(QStringLiteral("statut")).toString(),
                                     domain::parseIsoDate(sale.value(QStringLiteral("prochaineEcheance")).toString()),
                                     domain::parseIsoDate(sale.value(QStringLiteral("dateFin")).toString()),
                                     sale.value(QStringLiteral("frequence")).toString(), today);
        if (due.dueDates.isEmpty())
            continue;
        const QString saleId = sale.value(QStringLiteral("id")).toString();
        // The client is resolved by name once per sale, and clientNamed creates one if no client
        // of that name exists.
        const QString clientId = clientNamed(c, scope, sale.value(QStringLiteral("client")).toString());
        for (const QDate &d : due.dueDates) {
            QJsonArray lines;
            // Each invoice gets a copy of the sale's lines without their ids.
            for (const QJsonValue &l : sale.value(QStringLiteral("lignes")).toArray()) {
                QJsonObject line = l.toObject();
                line.remove(QStringLiteral("id"));
                lines.append(line);
            }
            // Issue date and due date are both the period date; the invoice is a draft in the
            // sale's agency, with the sale's description as its notes.
            const QJsonObject body{
                {QStringLiteral("clientId"), clientId},
                {QStringLiteral("modele"), QStringLiteral("standard")},
                {QStringLiteral("issueDate"), domain::isoDate(d)},
                {QStringLiteral("dueDate"), domain::isoDate(d)},
                {QStringLiteral("subtotal"), sale.value(QStringLiteral("montantHT"))},
                {QStringLiteral("taxRate"), sale.value(QStringLiteral("tvaRate"))},
                {QStringLiteral("lines"), lines},
                {QStringLiteral("notes"), sale.value(QStringLiteral("description"))},
                {QStringLiteral("conditionsPaiement"), sale.value(QStringLiteral("conditionsPaiement"))},
                {QStringLiteral("agence"), sale.value(QStringLiteral("agence"))},
                {QStringLiteral("status"), QStringLiteral("DRAFT")},
            };
            // The sale id and the period date go with the body to insertInvoice; the new invoice
            // is read back for the reply.
            invoices.append(invoiceRecord(c, insertInvoice(c, scope, body, saleId, domain::isoDate(d))));
        }
        // The next due date and the count move forward in the same transaction as the invoices, so
        // a later catch-up starts after the last period invoiced; three dates due add 3 to
        // facturesGenerees.
        sale.insert(QStringLiteral("prochaineEcheance"), domain::isoDate(due.next));
        sale.insert(QStringLiteral("facturesGenerees"), sale.value(QStringLiteral("facturesGenerees")).toInt() + int(due.dueDates.size()));
        // saveRecord strips the id and agence that recordOf put in the object and writes the
        // sale's own agency back.
        saveRecord(c, scope, col, saleId, sale, sale.value(QStringLiteral("agence")).toString());
        sales.append(readRecord(c, scope, col, saleId));
    }
    return Reply::ok(QJsonObject{{QStringLiteral("invoices"), invoices}, {QStringLiteral("recurringSales"), sales}});
}

QJsonArray categoryNames(Context &c)
{
    const QString companyId = c.companyId();
    QJsonArray names;
    // The five built-in categories always come first; the company's own follow in the order they
    // were added.
    for (const char *name : {"Produit fini", "Matière première", "Service", "Consommable", "Équipement"})
        names.append(QString::fromUtf8(name));
    for (const QVariantMap &row : c.db().select("SELECT name FROM article_categories WHERE company_id = ? ORDER BY seq", {companyId}))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

Reply listCategories(Context &c)
{
    return Reply::ok(categoryNames(c));
}

Reply addCategory(Context &c)
{
    const QString companyId = c.companyId();
    // The name is read through text() with a 120-character limit; an empty result is refused.
    const QString name = text(c.jsonObject().value(QStringLiteral("name")), QStringLiteral("Catégorie"), {}, 120);
    if (name.isEmpty())
        throw invalid(QStringLiteral("Le nom de la catégorie est requis."));
    QStringList names;
    for (const QJsonValue &v : categoryNames(c))
        names.append(v.toString());
    // "produit fini" is the listed "Produit fini", not a second category.
    if (!domain::commercial::categoryListed(names, name)) {
        // The company's next seq is one past its highest, or 1 for its first category; the name is
        // stored only when categoryListed finds no match in the full list.
        const auto seq = c.db().selectOne("SELECT COALESCE(MAX(seq), 0) + 1 AS next FROM article_categories WHERE company_id = ?", {companyId});
        c.db().execute("INSERT INTO article_categories (company_id, seq, name) VALUES (?, ?, ?)", {companyId, seq->value(QStringLiteral("next")), name});
    }
    // The full list is returned whether or not a category was added, so sending an existing name
    // is not an error.
    return listCategories(c);
}

void registerCollection(Router &r, const cm::Collection &col)
{
    // The lambdas keep a pointer to col, so the collection must outlive the router.
    const cm::Collection *cp = &col;
    // Clients get their own list and create handlers in registerRecordRoutes.
    if (col.key != QLatin1String("clients")) {
        r.get(col.route, [cp](Context &c) {
            const AgencyScope scope = agencyScope(c);
            const Page p = page(c);
            qint64 total = 0;
            const QJsonArray items = listRecords(c, scope, *cp, &p, &total);
            return Reply::ok(pageReply(items, total, p));
        });
    }
    // Stock movements are created only through moveStockRecord, never by a plain POST.
    if (col.key != QLatin1String("clients") && col.key != QLatin1String("stock-movements"))
        r.post(col.route, [cp](Context &c) { return Reply::created(createFromBody(c, agencyScope(c), *cp, c.jsonObject())); });
    const QString one = col.route + QStringLiteral("/{id}");
    r.get(one, [cp](Context &c) { return Reply::ok(readRecord(c, agencyScope(c), *cp, c.param(QStringLiteral("id")))); });
    if (col.key == QLatin1String("stock-movements"))
        return; // movements are history: corrected by another movement, never edited
    const auto change = [cp](Context &c) { return Reply::ok(update(c, agencyScope(c), *cp, c.param(QStringLiteral("id")), c.jsonObject())); };
    r.put(one, change);
    r.patch(one, change);
    // rowOf confirms the record exists and is in scope before the delete, so an unknown id answers
    // not-found rather than a silent success.
    r.del(one, [cp](Context &c) {
        const AgencyScope scope = agencyScope(c);
        const QString id = c.param(QStringLiteral("id"));
        rowOf(c, scope, *cp, id);
        c.db().execute("DELETE FROM commercial_records WHERE company_id = ? AND collection = ? AND id = ?", {scope.companyId, cp->key, id});
        return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
    });
}

// The plain client list: `{id, name}` with the full record beside.
Reply listClients(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    QJsonArray out;
    // Lists every client in scope, unpaged, and gives each a "name" copy of its nom next to the
    // full record.
    for (const QJsonValue &v : listRecords(c, scope, *cm::collection(QStringLiteral("clients")), nullptr, nullptr)) {
        QJsonObject client = v.toObject();
        client.insert(QStringLiteral("name"), client.value(QStringLiteral("nom")));
        out.append(client);
    }
    return Reply::ok(out);
}

// `{name}` reuses a client of that name (any letter case); a full record `{nom, …}` is a new client.
Reply createClient(Context &c)
{
    const AgencyScope scope = agencyScope(c);
    const QJsonObject body = c.jsonObject();
    const cm::Collection &col = *cm::collection(QStringLiteral("clients"));
    // A body without nom is the short form: only name is read, and the client is found or created
    // by clientNamed.
    if (!body.contains(QStringLiteral("nom"))) {
        const QString name = text(body.value(QStringLiteral("name")), QStringLiteral("Nom"), {}, 200);
        if (name.isEmpty())
            throw invalid(QStringLiteral("Le nom est requis."));
        QJsonObject client = readRecord(c, scope, col, clientNamed(c, scope, name));
        client.insert(QStringLiteral("name"), client.value(QStringLiteral("nom")));
        // The short form answers created even when an existing client was reused.
        return Reply::created(client);
    }
    // The full form always creates a new client, even if one already has that name.
    QJsonObject client = createFromBody(c, scope, col, body);
    client.insert(QStringLiteral("name"), client.value(QStringLiteral("nom")));
    return Reply::created(client);
}

} // namespace

QString clientNamed(Context &c, const AgencyScope &scope, const QString &name)
{
    // Names are compared trimmed and lower-cased against name_key, the form nameKey writes.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw invalid(QStringLiteral("Le client est requis."));
    QVariantList params{scope.companyId, trimmed.toLower()};
    const QByteArray sql = "SELECT id FROM commercial_records WHERE company_id = ? AND collection = 'clients' AND name_key = ?"
        + scope.clause("agence", params) + " ORDER BY number LIMIT 1";
    if (const auto row = c.db().selectOne(sql.constData(), params))
        return row->value(QStringLiteral("id")).toString();
    // With no match, a client holding only the trimmed name is created, with checkParty's default
    // type, in the agency agencyFor gives for an empty value.
    const cm::Collection &col = *cm::collection(QStringLiteral("clients"));
    QJsonObject data{{QStringLiteral("nom"), trimmed}};
    checkParty(col, data);
    return insertRecord(c, scope, col, data, scope.agencyFor(QJsonValue()));
}

QJsonObject moveStockRecord(Context &c, const AgencyScope &scope, const QJsonObject &data, const QString &agence)
{
    const cm::Collection &col = *cm::collection(QStringLiteral("stock-movements"));
    // The data is inserted as given, without applyFields or checkParty, then read back.
    return readRecord(c, scope, col, insertRecord(c, scope, col, data, agence));
}

void registerRecordRoutes(Router &r)
{
    // Each collection gets its generic routes before the client, catch-up and category routes are
    // added.
    for (const cm::Collection &col : cm::collections())
        registerCollection(r, col);
    r.get(QStringLiteral("/clients"), listClients);
    r.post(QStringLiteral("/clients"), createClient);
    r.post(QStringLiteral("/recurring-sales/catch-up"), catchUpRecurring);
    r.get(QStringLiteral("/article-categories"), listCategories);
    r.post(QStringLiteral("/article-categories"), addCategory);
}

} // namespace veltora::service::commercial
