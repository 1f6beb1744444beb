// The commercial store against a throw-away service: it shows no record the company did not
// type, loads every collection (past the first hundred records), keeps what it wrote across a
// restart of the service, changes nothing on a refusal, reuses a client known under another
// letter case, and shows the invoices of the recurring catch-up.
#include "client/commercial/commercial_store.h"
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "tests/support/api_wait.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace veltora;
using namespace veltora::commercial;
using namespace veltora::testing;
using C = CommercialStore::Collection;

// Drives a real CommercialStore against the test service through the shared API client, and uses
// direct HTTP calls only to seed data that the store must then read.
class TestCommercialStore : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;

    // Sends a JSON request straight to the service with the current account's token, without going
    // through the store.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Each test gets a new account, and so a new company, and puts its token in the process-wide
    // holder that the store's requests read.
    void freshCompany()
    {
        m_account = m_service.createAccount();
        core::TokenHolder::instance().set(m_account.accessToken);
    }
    // Waits up to 20 s for a finished load: true only once the store has loaded and is no longer
    // loading.
    static bool loaded(CommercialStore &store)
    {
        return QTest::qWaitFor([&] { return store.hasLoaded() && !store.isLoading(); }, 20'000);
    }
    // Turns a store write that reports through a Done callback into a blocking call that returns
    // the reply.
    static core::ApiReply wait(const std::function<void(CommercialStore::Done)> &start)
    {
        return awaitReply([&](core::ReplyCallback done) { start(done); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // Points the shared API client at the service; cleanupTestCase clears the token and
        // uninstalls the client again.
        core::ApiClient::install(m_service.baseUrl());
    }
    void cleanupTestCase()
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void newCompanyShowsNoSampleRecord()
    {
        freshCompany();
        CommercialStore store;
        store.load();
        QVERIFY(loaded(store));
        QCOMPARE(store.loadError(), QString());
        // Walks the enum values from 0 through MouvementsStock; the failure message names the
        // collection that is not empty.
        for (int c = 0; c <= int(C::MouvementsStock); ++c)
            QVERIFY2(store.records(C(c)).isEmpty(), QMetaEnum::fromType<C>().valueToKey(c));
        // A new company has no records but does start with 5 article categories.
        QCOMPARE(store.categoriesArticles().size(), 5);
    }

    void writesSurviveRestartOfTheService()
    {
        freshCompany();
        {
            CommercialStore store;
            store.load();
            QVERIFY(loaded(store));
            QSignalSpy changed(&store, &CommercialStore::collectionChanged);
            QVERIFY(wait([&](auto d) { store.addCommande({{"client", "SOCAM"}, {"montant", 150000}, {"date", "2026-05-02"}}, d); }).ok);
            // The store numbers the first order CMD-0001, and collectionChanged names the
            // Commandes collection.
            QCOMPARE(store.commandes().first()["id"].toString(), QStringLiteral("CMD-0001"));
            QCOMPARE(changed.last().first().value<C>(), C::Commandes);
            QVERIFY(wait([&](auto d) { store.addBonLivraison({{"client", "SOCAM"}, {"commande", "CMD-0001"}}, d); }).ok);
            QVERIFY(wait([&](auto d) { store.addRetourClient({{"client", "SOCAM"}, {"motif", "Autre"}, {"montant", 10}}, d); }).ok);
            QVERIFY(wait([&](auto d) { store.addBonReception({{"fournisseur", "CIMENCAM"}}, d); }).ok);
            QVERIFY(wait([&](auto d) { store.addVenteRecurrente({{"client", "SOCAM"}, {"frequence", "annuel"}, {"dateDebut", "2099-01-01"}}, d); }).ok);
            QVERIFY(wait([&](auto d) { store.addClient({{"nom", "Hôtel Akwa"}, {"compte", "411AKWA"}}, d); }).ok);
            QVERIFY(wait([&](auto d) { store.addFournisseur({{"nom", "CIMENCAM"}, {"compte", "401CIM"}}, d); }).ok);
            // The category is sent with surrounding spaces; after the restart it is found trimmed
            // as "Quincaillerie".
            QVERIFY(wait([&](auto d) { store.addCategorieArticle(" Quincaillerie ", d); }).ok);
            QVERIFY(wait([&](auto d) { store.addArticle({{"nom", "Ciment"}, {"reference", "CIM"}, {"stock", 20}, {"categorie", "Consommable"}}, d); }).ok);
            const QString article = store.articles().first()["id"].toString();
            QVERIFY(wait([&](auto d) { store.addMouvementStock({{"articleId", article}, {"type", "Sortie"}, {"quantite", -5}}, d); }).ok);
            // Worked: an article with stock 20 and a "Sortie" of -5 reads 15 in the store right
            // after the write.
            QCOMPARE(store.articles().first()["stock"].toDouble(), 15.0);
            QVERIFY(wait([&](auto d) { store.addAchat({{"fournisseur", "CIMENCAM"}, {"date", "2026-05-02"}, {"montant", 1192.5}, {"statut", "En attente"}}, d); }).ok);
            QVERIFY(wait([&](auto d) {
                store.addFactureAchat({{"fournisseur", "CIMENCAM"}, {"commande", "F-001"}, {"date", "2031-05-02"}, {"echeance", "2031-06-02"},
                                       {"montantHT", 1000}, {"tva", 0}, {"montantTTC", 1000}, {"statut", "En retard"}}, d);
            }).ok);
            QVERIFY(wait([&](auto d) {
                // The client is typed in lower case; it matches the known "Hôtel Akwa", so no
                // second client is made.
                store.addFactureVente({{"client", "hôtel akwa"}, {"commande", "CMD-0001"}, {"date", "2031-05-02"}, {"echeance", "2031-06-01"},
                                       {"montantHT", 1000}, {"tva", 19.25}, {"statut", "Brouillon"},
                                       {"lignes", QJsonArray{QJsonObject{{"description", "Nuitée"}, {"quantite", 1}, {"prixUnitaireHT", 1000},
                                                                         {"tvaRate", 19.25}, {"articleId", "ART-003"}}}}}, d);
            }).ok);
            // The known client was reused whatever its letter case: still one client.
            QCOMPARE(store.clients().size(), 1);
            // Two third-party accounts: one for the client and one for the supplier.
            QCOMPARE(store.comptesTiers().size(), 2);
        }

        // The service must stop with exit code 0; after it starts again the client is installed
        // once more at its base URL.
        QCOMPARE(m_service.stop(), 0);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        core::ApiClient::install(m_service.baseUrl());

        CommercialStore store;
        store.load();
        QVERIFY(loaded(store));
        QCOMPARE(store.loadError(), QString());
        QCOMPARE(store.commandes().size(), 1);
        QCOMPARE(store.bonsLivraison().first()["id"].toString(), QStringLiteral("BL-0001"));
        QCOMPARE(store.retoursClients().first()["id"].toString(), QStringLiteral("RET-0001"));
        QCOMPARE(store.bonsReception().first()["id"].toString(), QStringLiteral("BR-0001"));
        QCOMPARE(store.ventesRecurrentes().first()["id"].toString(), QStringLiteral("VR-0001"));
        QCOMPARE(store.clients().first()["compte"].toString(), QStringLiteral("411AKWA"));
        QCOMPARE(store.fournisseurs().first()["id"].toString(), QStringLiteral("FRN-001"));
        QVERIFY(store.categoriesArticles().contains("Quincaillerie"));
        QCOMPARE(store.articles().first()["stock"].toDouble(), 15.0);
        QCOMPARE(store.articles().first()["categorie"].toString(), QStringLiteral("Consommable"));
        // Two movements are read back although only one was written through the store.
        QCOMPARE(store.mouvementsStock().size(), 2);
        QCOMPARE(store.achats().first()["statut"].toString(), QStringLiteral("En attente"));
        const QJsonObject bought = store.facturesAchats().first();
        // The purchase invoice comes back with the id F-001, the value that was given as its
        // commande.
        QCOMPARE(bought["id"].toString(), QStringLiteral("F-001"));
        QCOMPARE(bought["statut"].toString(), QStringLiteral("En retard"));
        QCOMPARE(bought["tva"].toDouble(), 0.0);
        const QJsonObject sold = store.facturesVentes().first();
        QCOMPARE(sold["commande"].toString(), QStringLiteral("CMD-0001"));
        // The stored client name takes the known client's spelling, not the lower case that was
        // typed.
        QCOMPARE(sold["client"].toString(), QStringLiteral("Hôtel Akwa"));
        QCOMPARE(sold["montantTTC"].toDouble(), 1193.0); // VAT 192.5 rounded half up to the franc
        // The articleId given on the invoice line is not kept on the stored line.
        QVERIFY(!sold["lignes"].toArray().first().toObject().contains("articleId"));
    }

    void refusedWriteLeavesTheStoreUnchanged()
    {
        freshCompany();
        CommercialStore store;
        store.load();
        QVERIFY(loaded(store));
        QVERIFY(wait([&](auto d) { store.addArticle({{"nom", "Tôle"}, {"reference", "T"}, {"stock", 20}}, d); }).ok);
        const QString article = store.articles().first()["id"].toString();
        // The movement count is taken before the refused write so the test can show afterwards
        // that it did not change.
        const int movements = store.mouvementsStock().size();
        QSignalSpy changed(&store, &CommercialStore::collectionChanged);
        // Taking 50 from a stock of 20 must be refused, with an error text starting "Stock
        // insuffisant".
        const core::ApiReply r = wait([&](auto d) { store.addMouvementStock({{"articleId", article}, {"type", "Sortie"}, {"quantite", -50}}, d); });
        QVERIFY(!r.ok);
        QVERIFY(r.error.displayText({}).startsWith("Stock insuffisant"));
        QCOMPARE(store.articles().first()["stock"].toDouble(), 20.0);
        QCOMPARE(store.mouvementsStock().size(), movements);
        // Not one collectionChanged signal: a view listening to the store sees nothing change on
        // the refusal.
        QCOMPARE(changed.count(), 0);
        // A status outside the vocabulary is refused and the order keeps its own.
        QVERIFY(wait([&](auto d) { store.addCommande({{"client", "SOCAM"}, {"statut", "En attente"}}, d); }).ok);
        // "Perdue" is refused, and the order read back keeps "En attente".
        QVERIFY(!wait([&](auto d) { store.updateCommandeStatut("CMD-0001", "Perdue", d); }).ok);
        QCOMPARE(store.commandes().first()["statut"].toString(), QStringLiteral("En attente"));
    }

    void loadsPastTheFirstHundredAndShowsCatchUpInvoices()
    {
        freshCompany();
        // 103 returns are created directly, more than a first hundred, so the store only shows
        // them all if it loads beyond that first hundred.
        for (int i = 0; i < 103; ++i)
            QCOMPARE(call("POST", "/returns", {{"client", QString::number(i)}}).status, 201);
        const QDate today = QDate::currentDate();
        // The day is capped at 28 so that both this month and last month have it; e.g. today the
        // 31st gives the 28th of last month. A monthly schedule from that start then has two due
        // dates up to today.
        const QDate start = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-1);
        QCOMPARE(call("POST", "/recurring-sales", {{"client", "SOCAM"}, {"montantHT", 1000}, {"tvaRate", 19.25}, {"frequence", "mensuel"},
                                                   {"dateDebut", start.toString(Qt::ISODate)}, {"statut", "Actif"}})
                     .status,
                 201);
        CommercialStore store;
        store.load();
        QVERIFY(loaded(store));
        QCOMPARE(store.retoursClients().size(), 103);
        // The first record is RET-0103, the last one created, so the list comes newest first.
        QCOMPARE(store.retoursClients().first()["id"].toString(), QStringLiteral("RET-0103"));
        QCOMPARE(store.facturesVentes().size(), 2);
        // Loading the store generated the two catch-up invoices, and the schedule counts both in
        // facturesGenerees.
        QCOMPARE(store.ventesRecurrentes().first()["facturesGenerees"].toInt(), 2);
        // A second store (the frame opened again) produces nothing more.
        CommercialStore again;
        again.load();
        QVERIFY(loaded(again));
        QCOMPARE(again.facturesVentes().size(), 2);
    }
};

QTEST_MAIN(TestCommercialStore)
#include "test_commercial_store.moc"
