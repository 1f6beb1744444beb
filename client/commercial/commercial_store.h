#pragma once

#include "client/core/api_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <functional>

namespace veltora::commercial {

// The records of commercial management (sales, purchases, stock, parties), loaded from the
// service when the company frame opens and written through it: a list changes only once the
// service has stored the change; a refusal reaches the caller and changes nothing.
//
// Records have the store's shape (French field names and statuses). Sales invoices, purchase
// orders and purchase invoices show the service's `reference` as `id` and keep the service's id
// as `serviceId`, which is the key their operations take (two suppliers may both send "F-001").
class CommercialStore : public QObject
{
    Q_OBJECT
public:
    enum class Collection {
        Commandes, Achats, Clients, Fournisseurs, Articles, CategoriesArticles, FacturesVentes,
        VentesRecurrentes, BonsLivraison, RetoursClients, FacturesAchats, BonsReception, MouvementsStock,
    };
    Q_ENUM(Collection)
    using Done = std::function<void(const core::ApiReply &)>;

    explicit CommercialStore(QObject *parent = nullptr, core::ApiClient *client = nullptr);

    // Brings the recurring sales up to date on the service, then reads every collection (all
    // pages). Called once when the store is created.
    void load();
    bool isLoading() const { return m_pending > 0; }
    bool hasLoaded() const { return m_loaded; }
    QString loadError() const { return m_loadError; }

    const QList<QJsonObject> &records(Collection c) const { return m_lists[int(c)]; }
    const QList<QJsonObject> &commandes() const { return records(Collection::Commandes); }
    const QList<QJsonObject> &achats() const { return records(Collection::Achats); }
    const QList<QJsonObject> &clients() const { return records(Collection::Clients); }
    const QList<QJsonObject> &fournisseurs() const { return records(Collection::Fournisseurs); }
    const QList<QJsonObject> &articles() const { return records(Collection::Articles); }
    QStringList categoriesArticles() const;
    const QList<QJsonObject> &facturesVentes() const { return records(Collection::FacturesVentes); }
    const QList<QJsonObject> &ventesRecurrentes() const { return records(Collection::VentesRecurrentes); }
    const QList<QJsonObject> &bonsLivraison() const { return records(Collection::BonsLivraison); }
    const QList<QJsonObject> &retoursClients() const { return records(Collection::RetoursClients); }
    const QList<QJsonObject> &facturesAchats() const { return records(Collection::FacturesAchats); }
    const QList<QJsonObject> &bonsReception() const { return records(Collection::BonsReception); }
    const QList<QJsonObject> &mouvementsStock() const { return records(Collection::MouvementsStock); }
    QJsonArray comptesTiers() const;
    std::optional<QJsonObject> find(Collection c, const QString &key) const;

    // Records the service numbers (CMD-, VR-, BL-, RET-, BR-, MVT-, CLI-, FRN-).
    void addCommande(const QJsonObject &order, Done done = {});
    void updateCommandeStatut(const QString &id, const QString &statut, Done done = {});
    void addVenteRecurrente(const QJsonObject &sale, Done done = {});
    void updateVenteRecurrente(const QString &id, const QJsonObject &change, Done done = {});
    void updateVenteRecurrenteStatut(const QString &id, const QString &statut, Done done = {});
    void addBonLivraison(const QJsonObject &note, Done done = {});
    void updateBLStatut(const QString &id, const QString &statut, Done done = {});
    void addRetourClient(const QJsonObject &ret, Done done = {});
    void updateRetourStatut(const QString &id, const QString &statut, Done done = {});
    void addBonReception(const QJsonObject &receipt, Done done = {});
    void updateBonReception(const QString &id, const QJsonObject &change, Done done = {});
    void updateBRStatut(const QString &id, const QString &statut, Done done = {});
    void deleteBonReception(const QString &id, Done done = {});
    // The service refuses a movement that would take the stock below zero.
    void addMouvementStock(const QJsonObject &movement, Done done = {});
    void addClient(const QJsonObject &client, Done done = {});
    void updateClient(const QString &id, const QJsonObject &change, Done done = {});
    void deleteClient(const QString &id, Done done = {});
    void addFournisseur(const QJsonObject &supplier, Done done = {});
    void updateFournisseur(const QString &id, const QJsonObject &change, Done done = {});
    void deleteFournisseur(const QString &id, Done done = {});
    void addCategorieArticle(const QString &name, Done done = {});

    // Records mirrored from the service's own shapes (`serviceId` keys).
    void addAchat(const QJsonObject &order, Done done = {});
    void updateAchat(const QString &serviceId, const QJsonObject &change, Done done = {});
    void updateAchatStatut(const QString &serviceId, const QString &statut, Done done = {});
    void addFactureAchat(const QJsonObject &invoice, Done done = {});
    void updateFactureAchatStatut(const QString &serviceId, const QString &statut, Done done = {});
    // Neither address nor name removes the attached document.
    void attachPieceToFactureAchat(const QString &serviceId, const QString &url, const QString &name, Done done = {});
    void addFactureVente(const QJsonObject &invoice, Done done = {});
    void updateFactureVenteStatut(const QString &serviceId, const QString &statut, Done done = {});
    void addArticle(const QJsonObject &article, Done done = {});
    void updateArticle(const QString &id, const QJsonObject &change, Done done = {});
    void deleteArticle(const QString &id, Done done = {});

signals:
    void collectionChanged(veltora::commercial::CommercialStore::Collection collection);
    void loadingChanged(bool loading);

private:
    core::ApiClient &client() const;
    QList<QJsonObject> &list(Collection c) { return m_lists[int(c)]; }
    void touch(Collection c);
    void startLoads();
    void loadPaged(const QString &path, const core::QueryParams &params, Collection into,
                   std::function<QJsonObject(const QJsonObject &)> map, QList<QJsonObject> acc = {},
                   std::function<void()> then = {});
    void finishOne(const QString &failure);
    void put(Collection c, const QJsonObject &record, bool first = true);
    void createRecord(Collection c, const QString &path, const QJsonObject &body, Done done);
    void changeRecord(Collection c, const QString &path, const QString &id, const QJsonObject &change, Done done);
    void deleteRecord(Collection c, const QString &path, const QString &id, Done done);
    void postInvoice(const QJsonObject &invoice, const QString &clientId, Done done);
    void refreshArticle(const QString &id, std::function<void()> then);
    void patchPurchase(Collection c, const QString &serviceId, const QJsonObject &body, bool books, Done done);

    core::ApiClient *m_client;
    QList<QJsonObject> m_lists[13];
    QStringList m_categories;
    int m_pending = 0;
    bool m_loaded = false;
    QString m_loadError;
    QString m_runningError;
};

} // namespace veltora::commercial
