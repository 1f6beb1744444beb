/*
 * Keeps in memory the commercial collections read from the service, such as orders, purchases,
 * invoices, articles, stock movements, clients and categories, and writes changes back to it. load
 * posts the recurring-sales catch-up first, then startLoads starts paged and single reads.
 * m_pending counts the reads still running, and finishOne keeps the first error and, when the
 * count reaches zero, marks the store loaded and emits loadingChanged(false). Writes go through
 * client().post or core::WriteOperation, the latter with query keys to take again; on success the
 * returned record is merged by put and touch emits collectionChanged before Done receives the
 * reply.
 */
#include "client/commercial/commercial_store.h"

#include "client/core/api_operation.h"
#include "client/core/query_cache.h"
#include "domain/commercial/commercial_mappers.h"
#include "domain/commercial/commercial_status.h"

namespace veltora::commercial {

namespace cm = domain::commercial;
using C = CommercialStore::Collection;

namespace {
// What the service posts to the books when an invoice changes status: every read of the
// journal, ledgers, balances, statements and stock must be taken again.
const QList<core::QueryKey> kBooksKeys{
    {QStringLiteral("journal")}, {QStringLiteral("balance-journal")}, {QStringLiteral("grand-livre-journal")},
    {QStringLiteral("grand-livre-situation")}, {QStringLiteral("financial-statements")}, {QStringLiteral("etats-financiers")},
    {QStringLiteral("comptes")}, {QStringLiteral("comptes-tiers")}, {QStringLiteral("billing")}, {QStringLiteral("dashboard")},
    {QStringLiteral("invoices")}, {QStringLiteral("fiscal-years")}, {QStringLiteral("stocks")}, {QStringLiteral("stocks-articles")},
    {QStringLiteral("accounting")}};
// The narrower set taken again after a new sales invoice is posted: only invoices, billing and the
// dashboard, not the books.
const QList<core::QueryKey> kInvoiceKeys{{QStringLiteral("invoices")}, {QStringLiteral("billing")}, {QStringLiteral("dashboard")}};

// Sent as limit; the offset is the number of records gathered so far, so a total of 250 is read at
// offsets 0, 100 and 200.
constexpr int kPageSize = 100;

// Sales invoices, purchase orders and purchase invoices are matched by serviceId, and every other
// collection by id; find, put and deleteRecord all match through keyOf.
bool keyedByService(C c)
{
    return c == C::FacturesVentes || c == C::Achats || c == C::FacturesAchats;
}

// A record without the key field yields an empty string, so put treats all such records of a
// collection as one.
QString keyOf(C c, const QJsonObject &record)
{
    return record.value(keyedByService(c) ? QStringLiteral("serviceId") : QStringLiteral("id")).toString();
}

// Mapper for collections stored exactly as the service returns them.
QJsonObject identity(const QJsonObject &o)
{
    return o;
}

// The id fills the {id} placeholder of the operation's path; posts to fixed paths pass an empty
// id.
core::CallArgs args(const QString &id, std::optional<QJsonValue> body = std::nullopt)
{
    core::CallArgs a;
    a.path.insert(QStringLiteral("id"), id);
    a.body = std::move(body);
    return a;
}

// A failed reply built locally, so a status refused before any request reaches Done in the same
// shape as a service error.
core::ApiReply refusal(const QString &text)
{
    core::ApiReply r;
    r.ok = false;
    r.error.error = text;
    return r;
}
} // namespace

CommercialStore::CommercialStore(QObject *parent, core::ApiClient *client)
    : QObject(parent)
    , m_client(client)
{
}

// Uses the injected client if one was given, else core::ApiClient::current(); the result is
// dereferenced, so one of the two must exist.
core::ApiClient &CommercialStore::client() const
{
    return m_client ? *m_client : *core::ApiClient::current();
}

// Every change notification in this file is emitted here.
void CommercialStore::touch(C c)
{
    emit collectionChanged(c);
}

QStringList CommercialStore::categoriesArticles() const
{
    return m_categories;
}

QJsonArray CommercialStore::comptesTiers() const
{
    return cm::partyAccounts(clients(), fournisseurs());
}

// Linear scan returning the first record whose collection key matches, or nullopt if none does.
std::optional<QJsonObject> CommercialStore::find(C c, const QString &key) const
{
    for (const QJsonObject &r : records(c))
        if (keyOf(c, r) == key)
            return r;
    return std::nullopt;
}

// Upsert: a record with the same key is replaced in place and keeps its position; otherwise it is
// prepended when first is set, else appended.
void CommercialStore::put(C c, const QJsonObject &record, bool first)
{
    QList<QJsonObject> &l = list(c);
    const QString key = keyOf(c, record);
    for (QJsonObject &mine : l) {
        if (keyOf(c, mine) == key) {
            mine = record;
            return;
        }
    }
    if (first)
        l.prepend(record);
    else
        l.append(record);
}

// ---- loading ----

void CommercialStore::load()
{
    // Counts the catch-up itself. Its callback runs startLoads, which raises the count, before
    // calling finishOne, so the count cannot reach zero until every read has been registered.
    m_pending = 1;
    // Cleared so a previous load's failure does not carry over; m_loadError is only updated when
    // the count reaches zero.
    m_runningError.clear();
    emit loadingChanged(true);
    // The catch-up produces the invoices of the periods passed, once; then everything is read.
    client().post(QStringLiteral("/recurring-sales/catch-up"), QJsonObject{}, this, [this](const core::ApiReply &r) {
        // A failed catch-up is recorded as the running error, but the reads still start.
        if (!r.ok)
            m_runningError = r.error.displayText(QStringLiteral("Impossible de mettre à jour les ventes récurrentes"));
        startLoads();
        finishOne({});
    });
}

void CommercialStore::startLoads()
{
    // Adds documentType only when a type is given; loadPaged appends limit and offset.
    const auto page = [](const QString &type = {}) {
        core::QueryParams p;
        if (!type.isEmpty())
            p.append({QStringLiteral("documentType"), type});
        return p;
    };
    // Each chain adds one to m_pending on its first page. /purchases is read twice, once for ORDER
    // and once for INVOICE, into two collections with different mappers.
    loadPaged(QStringLiteral("/sales-orders"), page(), C::Commandes, identity);
    loadPaged(QStringLiteral("/purchases"), page(QStringLiteral("ORDER")), C::Achats, cm::purchaseOrderFromService);
    loadPaged(QStringLiteral("/purchases"), page(QStringLiteral("INVOICE")), C::FacturesAchats, cm::purchaseInvoiceFromService);
    loadPaged(QStringLiteral("/suppliers"), page(), C::Fournisseurs, identity);
    loadPaged(QStringLiteral("/stocks/articles"), page(), C::Articles, cm::articleFromService);
    loadPaged(QStringLiteral("/invoices"), page(), C::FacturesVentes, cm::salesInvoiceFromService);
    loadPaged(QStringLiteral("/recurring-sales"), page(), C::VentesRecurrentes, identity);
    loadPaged(QStringLiteral("/delivery-notes"), page(), C::BonsLivraison, identity);
    loadPaged(QStringLiteral("/returns"), page(), C::RetoursClients, identity);
    loadPaged(QStringLiteral("/goods-receipts"), page(), C::BonsReception, identity);
    loadPaged(QStringLiteral("/stock-movements"), page(), C::MouvementsStock, identity);
    // Clients and categories come from one unpaged request each, so they are counted by hand.
    ++m_pending;
    client().get(QStringLiteral("/clients"), this, [this](const core::ApiReply &r) {
        if (r.ok) {
            QList<QJsonObject> all;
            for (const QJsonValue &v : r.data.toArray())
                all.append(v.toObject());
            // The list is replaced only on success; on failure the previous clients stay.
            list(C::Clients) = all;
            touch(C::Clients);
        }
        finishOne(r.ok ? QString() : r.error.displayText(QStringLiteral("Impossible de charger les clients")));
    });
    ++m_pending;
    client().get(QStringLiteral("/article-categories"), this, [this](const core::ApiReply &r) {
        if (r.ok) {
            // Categories are plain strings, replaced wholesale.
            m_categories.clear();
            for (const QJsonValue &v : r.data.toArray())
                m_categories.append(v.toString());
            touch(C::CategoriesArticles);
        }
        finishOne(r.ok ? QString() : r.error.displayText(QStringLiteral("Impossible de charger les catégories")));
    });
}

// Reads page after page until the service's total is reached: nothing beyond the first hundred
// records is dropped.
void CommercialStore::loadPaged(const QString &path, const core::QueryParams &params, C into,
                                std::function<QJsonObject(const QJsonObject &)> map, QList<QJsonObject> acc,
                                std::function<void()> then)
{
    // Only the first page of a chain counts, because later pages pass a non-empty acc, so a chain
    // adds one to m_pending and calls finishOne once. If the first page comes back empty, it still
    // counts and finishes once.
    if (acc.isEmpty())
        ++m_pending;
    core::RequestOptions options;
    options.params = params;
    options.params.append({QStringLiteral("limit"), QString::number(kPageSize)});
    // The offset is the number already gathered: after two full pages it is 200.
    options.params.append({QStringLiteral("offset"), QString::number(acc.size())});
    // acc is captured by value and the lambda is mutable, so each page's callback extends its own
    // copy and passes it to the next call.
    client().get(path, this, [this, path, params, into, map, acc, then](const core::ApiReply &r) mutable {
        // A failure on any page ends the chain: nothing gathered is stored, the list keeps its old
        // contents, the error is counted, and then still runs so chained callers hear back.
        if (!r.ok) {
            finishOne(r.error.displayText(QStringLiteral("Impossible de charger les données commerciales")));
            if (then)
                then();
            return;
        }
        const QJsonObject data = r.data.toObject();
        const QJsonArray items = data.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &v : items)
            acc.append(map(v.toObject()));
        // Stops on an empty page or once the total is reached: with a total of 230, pages bring
        // 100, 100 and 30, and 230 is not below 230, so the list is stored.
        if (!items.isEmpty() && acc.size() < data.value(QStringLiteral("total")).toInteger()) {
            loadPaged(path, params, into, map, acc, then);
            return;
        }
        // The whole list is replaced at once, so a partial collection is never stored.
        list(into) = acc;
        touch(into);
        finishOne({});
        if (then)
            then();
    }, options);
}

void CommercialStore::finishOne(const QString &failure)
{
    // Only the first failure of a load is kept.
    if (!failure.isEmpty() && m_runningError.isEmpty())
        m_runningError = failure;
    // When the last outstanding read ends, the load counts as done even if some reads failed.
    // Chains started later by refreshStock or the article writes also count, so their end emits
    // loadingChanged(false) again.
    if (--m_pending == 0) {
        m_loaded = true;
        m_loadError = m_runningError;
        emit loadingChanged(false);
    }
}

// ---- records the service numbers ----

void CommercialStore::createRecord(C c, const QString &path, const QJsonObject &body, Done done)
{
    // The reply is stored as returned, with no mapper.
    client().post(path, body, this, [this, c, done](const core::ApiReply &r) {
        if (r.ok) {
            put(c, r.data.toObject());
            touch(c);
        }
        if (done)
            done(r);
    });
}

void CommercialStore::changeRecord(C c, const QString &path, const QString &id, const QJsonObject &change, Done done)
{
    // The path gets /{id}, filled from args; for status changes the body is only the statut field,
    // and the whole returned record replaces the local one.
    core::WriteOperation op(core::HttpMethod::Put, path + QStringLiteral("/{id}"));
    op.send(args(id, change), this, [this, c, done](const core::ApiReply &r) {
        if (r.ok) {
            put(c, r.data.toObject());
            touch(c);
        }
        if (done)
            done(r);
    }, &client());
}

void CommercialStore::deleteRecord(C c, const QString &path, const QString &id, Done done)
{
    core::WriteOperation op(core::HttpMethod::Delete, path + QStringLiteral("/{id}"));
    // The local record is removed by the collection's key and only on success, so for collections
    // keyed by service the id passed must be the serviceId.
    op.send(args(id), this, [this, c, id, done](const core::ApiReply &r) {
        if (r.ok) {
            list(c).removeIf([&](const QJsonObject &o) { return keyOf(c, o) == id; });
            touch(c);
        }
        if (done)
            done(r);
    }, &client());
}

// Thin wrappers: each names a collection and its path, and the status updates send only the statut
// field.
void CommercialStore::addCommande(const QJsonObject &o, Done d) { createRecord(C::Commandes, QStringLiteral("/sales-orders"), o, d); }
void CommercialStore::updateCommandeStatut(const QString &id, const QString &s, Done d)
{
    changeRecord(C::Commandes, QStringLiteral("/sales-orders"), id, {{QStringLiteral("statut"), s}}, d);
}
void CommercialStore::addVenteRecurrente(const QJsonObject &o, Done d) { createRecord(C::VentesRecurrentes, QStringLiteral("/recurring-sales"), o, d); }
void CommercialStore::updateVenteRecurrente(const QString &id, const QJsonObject &c, Done d)
{
    changeRecord(C::VentesRecurrentes, QStringLiteral("/recurring-sales"), id, c, d);
}
void CommercialStore::updateVenteRecurrenteStatut(const QString &id, const QString &s, Done d)
{
    changeRecord(C::VentesRecurrentes, QStringLiteral("/recurring-sales"), id, {{QStringLiteral("statut"), s}}, d);
}
void CommercialStore::addBonLivraison(const QJsonObject &o, Done d) { createRecord(C::BonsLivraison, QStringLiteral("/delivery-notes"), o, d); }
void CommercialStore::updateBLStatut(const QString &id, const QString &s, Done d)
{
    changeRecord(C::BonsLivraison, QStringLiteral("/delivery-notes"), id, {{QStringLiteral("statut"), s}}, d);
}
void CommercialStore::addRetourClient(const QJsonObject &o, Done d) { createRecord(C::RetoursClients, QStringLiteral("/returns"), o, d); }
void CommercialStore::updateRetourStatut(const QString &id, const QString &s, Done d)
{
    changeRecord(C::RetoursClients, QStringLiteral("/returns"), id, {{QStringLiteral("statut"), s}}, d);
}
void CommercialStore::addBonReception(const QJsonObject &o, Done d) { createRecord(C::BonsReception, QStringLiteral("/goods-receipts"), o, d); }
void CommercialStore::updateBonReception(const QString &id, const QJsonObject &c, Done d)
{
    changeRecord(C::BonsReception, QStringLiteral("/goods-receipts"), id, c, d);
}
void CommercialStore::updateBRStatut(const QString &id, const QString &s, Done d)
{
    changeRecord(C::BonsReception, QStringLiteral("/goods-receipts"), id, {{QStringLiteral("statut"), s}}, d);
}
void CommercialStore::deleteBonReception(const QString &id, Done d) { deleteRecord(C::BonsReception, QStringLiteral("/goods-receipts"), id, d); }
void CommercialStore::addClient(const QJsonObject &o, Done d) { createRecord(C::Clients, QStringLiteral("/clients"), o, d); }
void CommercialStore::updateClient(const QString &id, const QJsonObject &c, Done d) { changeRecord(C::Clients, QStringLiteral("/clients"), id, c, d); }
void CommercialStore::deleteClient(const QString &id, Done d) { deleteRecord(C::Clients, QStringLiteral("/clients"), id, d); }
void CommercialStore::addFournisseur(const QJsonObject &o, Done d) { createRecord(C::Fournisseurs, QStringLiteral("/suppliers"), o, d); }
void CommercialStore::updateFournisseur(const QString &id, const QJsonObject &c, Done d)
{
    changeRecord(C::Fournisseurs, QStringLiteral("/suppliers"), id, c, d);
}
void CommercialStore::deleteFournisseur(const QString &id, Done d) { deleteRecord(C::Fournisseurs, QStringLiteral("/suppliers"), id, d); }

// Done is called once the movement is stored and the article has been read again, or right away if
// the post fails.
void CommercialStore::addMouvementStock(const QJsonObject &movement, Done done)
{
    client().post(QStringLiteral("/stock-movements"), movement, this, [this, done](const core::ApiReply &r) {
        if (!r.ok) {
            if (done)
                done(r);
            return;
        }
        put(C::MouvementsStock, r.data.toObject());
        touch(C::MouvementsStock);
        // The caller hears back once the article shows its new stock too.
        refreshArticle(r.data.toObject().value(QStringLiteral("articleId")).toString(), [done, r] {
            if (done)
                done(r);
        });
    });
}

// Reads one article, maps it and upserts it; then runs whatever the outcome, and a failed read
// changes nothing locally.
void CommercialStore::refreshArticle(const QString &id, std::function<void()> then)
{
    client().get(core::expandPath(QStringLiteral("/stocks/articles/{id}"), {{QStringLiteral("id"), id}}), this,
                 [this, then](const core::ApiReply &r) {
                     if (r.ok) {
                         put(C::Articles, cm::articleFromService(r.data.toObject()));
                         touch(C::Articles);
                     }
                     if (then)
                         then();
                 });
}

void CommercialStore::addCategorieArticle(const QString &name, Done done)
{
    // The reply is the whole category list, which replaces the local one.
    client().post(QStringLiteral("/article-categories"), QJsonObject{{QStringLiteral("name"), name}}, this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            m_categories.clear();
            for (const QJsonValue &v : r.data.toArray())
                m_categories.append(v.toString());
            touch(C::CategoriesArticles);
        }
        if (done)
            done(r);
    });
}

// ---- purchases ----

void CommercialStore::addAchat(const QJsonObject &order, Done done)
{
    // The body is built by purchaseOrderBody and the reply is mapped back before it is stored.
    client().post(QStringLiteral("/purchases"), cm::purchaseOrderBody(order), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            put(C::Achats, cm::purchaseOrderFromService(r.data.toObject()));
            touch(C::Achats);
        }
        if (done)
            done(r);
    });
}

// Both purchase kinds share /purchases/{id}. books chooses whether the book reads in kBooksKeys
// are taken again or none. The mapper follows c: Achats maps as an order, any other collection as
// an invoice.
void CommercialStore::patchPurchase(C c, const QString &serviceId, const QJsonObject &body, bool books, Done done)
{
    core::WriteOperation op(core::HttpMethod::Patch, QStringLiteral("/purchases/{id}"), books ? kBooksKeys : QList<core::QueryKey>{});
    op.send(args(serviceId, body), this, [this, c, done](const core::ApiReply &r) {
        if (r.ok) {
            const QJsonObject p = r.data.toObject();
            put(c, c == C::Achats ? cm::purchaseOrderFromService(p) : cm::purchaseInvoiceFromService(p));
            touch(c);
        }
        if (done)
            done(r);
    }, &client());
}

void CommercialStore::updateAchat(const QString &serviceId, const QJsonObject &change, Done done)
{
    // The change is translated by purchaseOrderChange, and book reads are never taken again.
    patchPurchase(C::Achats, serviceId, cm::purchaseOrderChange(change), false, std::move(done));
}

void CommercialStore::updateAchatStatut(const QString &serviceId, const QString &statut, Done done)
{
    updateAchat(serviceId, {{QStringLiteral("statut"), statut}}, std::move(done));
}

void CommercialStore::addFactureAchat(const QJsonObject &invoice, Done done)
{
    // A new purchase invoice reaches the books, so all book reads are taken again.
    core::WriteOperation op(core::HttpMethod::Post, QStringLiteral("/purchases"), kBooksKeys);
    op.send(args({}, cm::purchaseInvoiceBody(invoice)), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            put(C::FacturesAchats, cm::purchaseInvoiceFromService(r.data.toObject()));
            touch(C::FacturesAchats);
        }
        if (done)
            done(r);
    }, &client());
}

void CommercialStore::updateFactureAchatStatut(const QString &serviceId, const QString &statut, Done done)
{
    // The status must have a code and be valid for purchase invoices; otherwise Done gets a
    // refusal and no request is sent. Both the code and the label are sent.
    const auto code = cm::purchaseStatusCode(statut);
    if (!code || !cm::isPurchaseInvoiceStatus(statut)) {
        if (done)
            done(refusal(QStringLiteral("Statut inconnu : %1").arg(statut)));
        return;
    }
    patchPurchase(C::FacturesAchats, serviceId, {{QStringLiteral("status"), *code}, {QStringLiteral("statut"), statut}}, true,
                  std::move(done));
}

void CommercialStore::attachPieceToFactureAchat(const QString &serviceId, const QString &url, const QString &name, Done done)
{
    QJsonObject body;
    // Both empty clears the attachment by sending null for both. With only a name, pieceUrl is not
    // sent; with only a url, pieceName is sent as null.
    if (url.isEmpty() && name.isEmpty()) {
        body.insert(QStringLiteral("pieceUrl"), QJsonValue::Null);
        body.insert(QStringLiteral("pieceName"), QJsonValue::Null);
    } else {
        if (!url.isEmpty())
            body.insert(QStringLiteral("pieceUrl"), url);
        body.insert(QStringLiteral("pieceName"), name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name));
    }
    patchPurchase(C::FacturesAchats, serviceId, body, false, std::move(done));
}

// ---- sales invoices ----

void CommercialStore::addFactureVente(const QJsonObject &invoice, Done done)
{
    // Clients are matched on the trimmed name, ignoring case, and the first match wins.
    const QString name = invoice.value(QStringLiteral("client")).toString().trimmed();
    for (const QJsonObject &c : clients()) {
        if (c.value(QStringLiteral("nom")).toString().trimmed().toLower() == name.toLower()) {
            postInvoice(invoice, c.value(QStringLiteral("id")).toString(), std::move(done));
            return;
        }
    }
    // An unknown client is created first (the service reuses one of the same name); if that
    // fails, the invoice is not created either.
    client().post(QStringLiteral("/clients"), QJsonObject{{QStringLiteral("name"), name}}, this, [this, invoice, done](const core::ApiReply &r) {
        if (!r.ok) {
            if (done)
                done(r);
            return;
        }
        // The new client is stored locally before the invoice is posted with its id.
        put(C::Clients, r.data.toObject());
        touch(C::Clients);
        postInvoice(invoice, r.data.toObject().value(QStringLiteral("id")).toString(), done);
    });
}

void CommercialStore::postInvoice(const QJsonObject &invoice, const QString &clientId, Done done)
{
    // Only the invoice, billing and dashboard reads are taken again for a new sales invoice.
    core::WriteOperation op(core::HttpMethod::Post, QStringLiteral("/invoices"), kInvoiceKeys);
    op.send(args({}, cm::salesInvoiceBody(invoice, clientId)), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            put(C::FacturesVentes, cm::salesInvoiceFromService(r.data.toObject()));
            touch(C::FacturesVentes);
        }
        if (done)
            done(r);
    }, &client());
}

void CommercialStore::updateFactureVenteStatut(const QString &serviceId, const QString &statut, Done done)
{
    // Unlike purchase invoices, only the status code is sent, to the separate /status path.
    const auto code = cm::salesStatusCode(statut);
    if (!code) {
        if (done)
            done(refusal(QStringLiteral("Statut inconnu : %1").arg(statut)));
        return;
    }
    core::WriteOperation op(core::HttpMethod::Patch, QStringLiteral("/invoices/{id}/status"), kBooksKeys);
    op.send(args(serviceId, QJsonObject{{QStringLiteral("status"), *code}}), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            put(C::FacturesVentes, cm::salesInvoiceFromService(r.data.toObject()));
            touch(C::FacturesVentes);
        }
        if (done)
            done(r);
    }, &client());
}

// ---- articles ----

void CommercialStore::addArticle(const QJsonObject &article, Done done)
{
    // A missing stock field reads as 0, so only a nonzero stock, negative included, triggers the
    // history reload.
    core::WriteOperation op(core::HttpMethod::Post, QStringLiteral("/stocks/articles"), {{QStringLiteral("stocks")}, {QStringLiteral("stocks-articles")}});
    // An initial stock is recorded as a movement: the history is read again to show it.
    const bool stocked = article.value(QStringLiteral("stock")).toDouble() != 0;
    op.send(args({}, cm::articleBody(article)), this, [this, done, stocked](const core::ApiReply &r) {
        if (r.ok) {
            put(C::Articles, cm::articleFromService(r.data.toObject()));
            touch(C::Articles);
            if (stocked) {
                // The caller hears back once the history shows the new stock too.
                loadPaged(QStringLiteral("/stock-movements"), {}, C::MouvementsStock, identity, {}, [done, r] {
                    if (done)
                        done(r);
                });
                return;
            }
        }
        // Done is called right away on failure or when there is no stock. After a reload it gets
        // the article reply even if the reload failed.
        if (done)
            done(r);
    }, &client());
}

void CommercialStore::updateArticle(const QString &id, const QJsonObject &change, Done done)
{
    core::WriteOperation op(core::HttpMethod::Put, QStringLiteral("/stocks/articles/{id}"), {{QStringLiteral("stocks")}, {QStringLiteral("stocks-articles")}});
    // The mere presence of the stock key, even with an unchanged value, triggers the history
    // reload.
    const bool stockMoved = change.contains(QStringLiteral("stock"));
    op.send(args(id, cm::articleChange(change)), this, [this, done, stockMoved](const core::ApiReply &r) {
        if (r.ok) {
            put(C::Articles, cm::articleFromService(r.data.toObject()));
            touch(C::Articles);
            if (stockMoved) {
                loadPaged(QStringLiteral("/stock-movements"), {}, C::MouvementsStock, identity, {}, [done, r] {
                    if (done)
                        done(r);
                });
                return;
            }
        }
        if (done)
            done(r);
    }, &client());
}

void CommercialStore::deleteArticle(const QString &id, Done done)
{
    core::WriteOperation op(core::HttpMethod::Delete, QStringLiteral("/stocks/articles/{id}"), {{QStringLiteral("stocks")}, {QStringLiteral("stocks-articles")}});
    op.send(args(id), this, [this, id, done](const core::ApiReply &r) {
        if (r.ok) {
            // Articles are keyed by id, the same rule keyOf applies to them.
            list(C::Articles).removeIf([&](const QJsonObject &o) { return o.value(QStringLiteral("id")).toString() == id; });
            touch(C::Articles);
        }
        if (done)
            done(r);
    }, &client());
}

// Also skipped while a stock reload started by an article write is running, since that reload
// counts into m_pending.
void CommercialStore::refreshStock()
{
    // The first load reads them anyway.
    if (!m_loaded || m_pending > 0)
        return;
    // Both chains count into m_pending, so loadingChanged(false) is emitted once both end.
    loadPaged(QStringLiteral("/stocks/articles"), {}, C::Articles, cm::articleFromService);
    loadPaged(QStringLiteral("/stock-movements"), {}, C::MouvementsStock, identity);
}

} // namespace veltora::commercial

#include "moc_commercial_store.cpp"
