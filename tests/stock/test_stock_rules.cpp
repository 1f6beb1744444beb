// The catalogue's and the stock view's rules: alert against status at the threshold, services
// left out, valuation at the sales and at the purchase price, the movement signs, the category
// duplicate check, the filters and the counted texts.
#include "client/commercial/articles/article_rules.h"
#include "domain/commercial/stock_rules.h"

#include <QtTest>

using namespace veltora;
using namespace veltora::commercial::articles;
namespace dc = veltora::domain::commercial;

namespace {
// Exercises the pure rule functions of the client's article rules and of the domain's stock rules,
// with no service and no widgets. The articles are JSON objects shaped the way the client holds
// them, with nom, stock, prixVenteHT, actif, agence and createdAt. This helper builds one such
// object per case, and the data-driven slots feed their rows through it. The domain functions take
// quantities in thousandths and the figures give money in cents, so the expected numbers below are
// scaled that way.
QJsonObject article(const QString &nom, const QString &categorie, double stock, double min, double vente = 1000, double achat = 600,
                    const QJsonObject &extra = {})
{
    // The id is the name in lower case, and the reference is the name's first three letters in
    // upper case, so Ciment gets CIM, which the reference search row finds. Unless extra says
    // otherwise, an article is active, belongs to Siège and was created on 2026-03-10 at 09:00
    // UTC.
    QJsonObject a{{"id", nom.toLower()}, {"reference", nom.left(3).toUpper()}, {"nom", nom}, {"categorie", categorie}, {"stock", stock},
                  {"stockMin", min}, {"prixVenteHT", vente}, {"prixAchatHT", achat}, {"actif", true}, {"agence", "Siège"},
                  {"createdAt", "2026-03-10T09:00:00Z"}};
    // Keys in extra replace the defaults above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}
} // namespace

class TestStockRules : public QObject
{
    Q_OBJECT

private slots:
    // At the minimum the alert fires but the status stays OK. The alert counts a stock up to and
    // including the minimum, while Stock bas applies only strictly below it. A stock of zero is
    // Rupture even with no minimum. A Service never alerts and has no status.
    void alertAndStatus_data()
    {
        QTest::addColumn<QString>("categorie");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<QString>("status");
        QTest::newRow("at the minimum") << "Produit fini" << 5.0 << 5.0 << true << "OK";
        QTest::newRow("above") << "Produit fini" << 6.0 << 5.0 << false << "OK";
        QTest::newRow("below") << "Consommable" << 4.5 << 5.0 << true << "Stock bas";
        QTest::newRow("none") << "Produit fini" << 0.0 << 5.0 << true << "Rupture";
        QTest::newRow("none, no minimum") << "Équipement" << 0.0 << 0.0 << true << "Rupture";
        QTest::newRow("service without stock") << "Service" << 0.0 << 5.0 << false << "—";
        QTest::newRow("service below minimum") << "Service" << 2.0 << 5.0 << false << "—";
    }
    void alertAndStatus()
    {
        QFETCH(QString, categorie);
        QFETCH(double, stock);
        QFETCH(double, minimum);
        QFETCH(bool, alert);
        QFETCH(QString, status);
        const QJsonObject a = article("Ciment", categorie, stock, minimum);
        QCOMPARE(catalogueAlert(a), alert);
        QCOMPARE(stockStatusLabel(stockStatus(a)), status);
    }

    // 10 in stock at 1 000 sales and 600 purchase: 10 000 in the catalogue, 6 000 in the stock view.
    void valuations()
    {
        const QList<QJsonObject> list{article("Ciment", "Produit fini", 10, 2), article("Pose", "Service", 0, 0, 25000, 0)};
        // 10 × 1 000 = 10 000, held in cents as 1 000 000. The service has no stock, so it adds
        // nothing.
        QCOMPARE(catalogueFigures(list).valeurCents, 1000000);
        const StockFigures f = stockFigures(list, {}, QDate(2026, 3, 15));
        QCOMPARE(f.valeurCents, 600000);
        // The service is not a stockable article, so only Ciment is counted.
        QCOMPARE(f.stockables, 1);
        // Decimal quantities and prices round once, on the line, halves up.
        QCOMPARE(purchaseValueCents(article("Sable", "Matière première", 2.5, 0, 0, 333.33)), 83333);
    }

    // Five articles: A empty, B below its minimum, C at its minimum of 5, D a service, and E
    // inactive with 8 over a minimum of 2.
    void figures()
    {
        const QList<QJsonObject> list{article("A", "Produit fini", 0, 5), article("B", "Produit fini", 3, 5), article("C", "Produit fini", 5, 5),
                                      article("D", "Service", 0, 5), article("E", "Consommable", 8, 2, 1000, 600, {{"actif", false}})};
        const CatalogueFigures c = catalogueFigures(list);
        QCOMPARE(c.total, 5);
        // Only E is inactive.
        QCOMPARE(c.actifs, 4);
        // A, B and C alert, C because the alert includes the minimum itself. D is a service and E
        // is above its minimum.
        QCOMPARE(c.alertes, 3);
        const QList<QJsonObject> moves{{{"date", "2026-03-01"}}, {{"date", "2026-03-31"}}, {{"date", "2026-02-28"}}, {{"date", "2025-03-10"}}};
        const StockFigures s = stockFigures(list, moves, QDate(2026, 3, 15));
        // Every article except the service D is stockable, the inactive E included.
        QCOMPARE(s.stockables, 4);
        // A is the only rupture and B the only one under the threshold. C sits exactly on it.
        QCOMPARE(s.ruptures, 1);
        QCOMPARE(s.sousSeuil, 1);
        // Only the two moves of March 2026, the month of the date passed, are counted. The last
        // day of February and March of the previous year are not.
        QCOMPARE(s.mouvementsMois, 2);
    }

    // State 0 keeps all articles, 1 keeps the active ones and 2 the inactive ones. An empty
    // agency, category or search turns that filter off, and the names come out in the order of the
    // list.
    void catalogueFilter_data()
    {
        QTest::addColumn<QString>("agency");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("names");
        const QStringList all{"Ciment", "Tôle", "Pose", "Fer"};
        QTest::newRow("nothing") << "" << "" << "" << 0 << "" << "" << all;
        QTest::newRow("agency user") << "Agence Bafoussam" << "" << "" << 0 << "" << "" << QStringList{"Fer"};
        QTest::newRow("category") << "" << "Produit fini" << "" << 0 << "" << "" << QStringList{"Ciment", "Fer"};
        // The search ignores letter case, accented capitals included: TÔLE finds Tôle.
        QTest::newRow("name, any case") << "" << "" << "TÔLE" << 0 << "" << "" << QStringList{"Tôle"};
        QTest::newRow("reference") << "" << "" << "cim" << 0 << "" << "" << QStringList{"Ciment"};
        QTest::newRow("description") << "" << "" << "galvanisée" << 0 << "" << "" << QStringList{"Tôle"};
        QTest::newRow("active only") << "" << "" << "" << 1 << "" << "" << QStringList{"Ciment", "Pose", "Fer"};
        QTest::newRow("inactive only") << "" << "" << "" << 2 << "" << "" << QStringList{"Tôle"};
        // The period bounds are dates that include their whole day. The end date 2026-03-10 keeps
        // the articles created that day at 09:00, and the start date 2026-04-01 keeps only Fer,
        // created on 2026-04-02.
        QTest::newRow("created from") << "" << "" << "" << 0 << "2026-04-01" << "" << QStringList{"Fer"};
        QTest::newRow("created until") << "" << "" << "" << 0 << "" << "2026-03-10" << QStringList{"Ciment", "Tôle", "Pose"};
    }
    void catalogueFilter()
    {
        QFETCH(QString, agency);
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(int, state);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, names);
        const QList<QJsonObject> list{article("Ciment", "Produit fini", 5, 5),
                                      article("Tôle", "Matière première", 10, 2, 1000, 600, {{"actif", false}, {"description", "Tôle galvanisée 3 m"}}),
                                      article("Pose", "Service", 0, 0),
                                      article("Fer", "Produit fini", 1, 0, 1000, 600, {{"agence", "Agence Bafoussam"}, {"createdAt", "2026-04-02T08:00:00Z"}})};
        CatalogueFilter f;
        f.agency = agency;
        f.category = category;
        f.search = search;
        // The integer is cast straight to the enum, so the rows' values 0, 1 and 2 depend on the
        // enum's order.
        f.state = StateFilter(state);
        f.created = {from, to};
        QStringList got;
        for (const QJsonObject &a : filterCatalogue(list, f))
            got << a.value("nom").toString();
        QCOMPARE(got, names);
    }

    void levelsAndMovements()
    {
        const QList<QJsonObject> list{article("Ciment", "Produit fini", 5, 5), article("Sable", "Matière première", 2, 5),
                                      article("Pose", "Service", 0, 0), article("Gravier", "Matière première", 0, 5)};
        const auto names = [](const QList<QJsonObject> &l, const char *key) {
            QStringList out;
            for (const QJsonObject &o : l)
                out << o.value(QLatin1String(key)).toString();
            return out;
        };
        // Levels leave out the service. The filter's fields are given by position: the search is
        // second, the category third and the status fourth.
        QCOMPARE(names(filterLevels(list, {}), "nom"), (QStringList{"Ciment", "Sable", "Gravier"}));
        // Sable, with 2 under a minimum of 5, is Stock bas. Ciment, with 5 over 5, is not.
        QCOMPARE(names(filterLevels(list, {{}, {}, {}, "Stock bas"}), "nom"), QStringList{"Sable"});
        QCOMPARE(names(filterLevels(list, {{}, {}, {}, "Rupture"}), "nom"), QStringList{"Gravier"});
        QCOMPARE(names(filterLevels(list, {{}, "sab", "Matière première", {}}), "nom"), QStringList{"Sable"});
        const QList<QJsonObject> moves{
            {{"id", "MVT-003"}, {"articleNom", "Ciment"}, {"type", "Sortie"}, {"reference", "BL-0007"}, {"date", "2026-03-12"}, {"agence", "Siège"}},
            {{"id", "MVT-002"}, {"articleNom", "Sable"}, {"type", "Entrée"}, {"reference", "BR-0002"}, {"date", "2026-02-20"}, {"agence", "Siège"}},
            {{"id", "MVT-001"}, {"articleNom", "Ciment"}, {"type", "Entrée"}, {"reference", "Stock initial"}, {"date", "2026-01-05"}, {"agence", "Agence Bafoussam"}}};
        // For movements the first field is the agency, followed by the search, the type and the
        // period. The search ignores case and looks at the article name and the reference, as
        // ciment and br- show. The order of the list is kept.
        QCOMPARE(names(filterMovements(moves, {{}, "ciment", {}, {}}), "id"), (QStringList{"MVT-003", "MVT-001"}));
        QCOMPARE(names(filterMovements(moves, {{}, "br-", {}, {}}), "id"), QStringList{"MVT-002"});
        QCOMPARE(names(filterMovements(moves, {{}, {}, "Entrée", {}}), "id"), (QStringList{"MVT-002", "MVT-001"}));
        // Both ends of the period are included, and 2026-02-20 lies inside it.
        QCOMPARE(names(filterMovements(moves, {{}, {}, {}, {"2026-02-01", "2026-02-28"}}), "id"), QStringList{"MVT-002"});
        QCOMPARE(names(filterMovements(moves, {"Agence Bafoussam", {}, {}, {}}), "id"), QStringList{"MVT-001"});
        // The articles offered for a movement leave out services and inactive articles, so Old is
        // dropped along with Pose.
        QCOMPARE(names(movableArticles(list + QList<QJsonObject>{article("Old", "Produit fini", 1, 0, 1, 1, {{"actif", false}})}), "nom"),
                 (QStringList{"Ciment", "Sable", "Gravier"}));
    }

    // signedMovementQuantity gives a Sortie a negative quantity whichever sign was typed, but
    // keeps the typed sign for an Entrée or an Ajustement. A negative Entrée and a zero quantity
    // are then refused by movementSignProblem.
    void movementSigns_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("sortie typed positive") << "Sortie" << 3.0 << -3.0 << false;
        QTest::newRow("sortie typed negative") << "Sortie" << -3.0 << -3.0 << false;
        QTest::newRow("entrée") << "Entrée" << 3.0 << 3.0 << false;
        QTest::newRow("entrée typed negative") << "Entrée" << -3.0 << -3.0 << true;
        QTest::newRow("ajustement down") << "Ajustement" << -3.0 << -3.0 << false;
        QTest::newRow("ajustement up") << "Ajustement" << 3.0 << 3.0 << false;
        QTest::newRow("zero") << "Ajustement" << 0.0 << 0.0 << true;
    }
    void movementSigns()
    {
        QFETCH(QString, type);
        QFETCH(double, typed);
        QFETCH(double, stored);
        QFETCH(bool, refused);
        const double q = dc::signedMovementQuantity(type, typed);
        QCOMPARE(q, stored);
        // The sign check takes thousandths, so −3 is passed as −3000. A non-empty text means a
        // refusal.
        QCOMPARE(!dc::movementSignProblem(type, qRound64(q * 1000)).isEmpty(), refused);
    }

    void texts()
    {
        // The quantity left is given in thousandths: 3000 prints as 3, and 1250500 prints as 1
        // 250,5 with a narrow no-break space and a decimal comma.
        QCOMPARE(dc::insufficientStockMessage(3000), QStringLiteral("Stock insuffisant : 3 disponible(s)"));
        QCOMPARE(dc::insufficientStockMessage(1250500), QStringLiteral("Stock insuffisant : 1\u202F250,5 disponible(s)"));
        // A category name is trimmed and compared without letter case against the existing names.
        // A different word, such as the plural Produits finis, is accepted, and a blank name is
        // refused as missing.
        QCOMPARE(categoryNameProblem({"Produit fini", "Service"}, "produit fini"), QStringLiteral("Cette catégorie existe déjà."));
        QCOMPARE(categoryNameProblem({"Produit fini", "Équipement"}, " ÉQUIPEMENT "), QStringLiteral("Cette catégorie existe déjà."));
        QCOMPARE(categoryNameProblem({"Produit fini"}, "   "), QStringLiteral("Le nom de la catégorie est requis."));
        QVERIFY(categoryNameProblem({"Produit fini"}, "Produits finis").isEmpty());
        // countText puts zero in the plural, while resultCount puts it in the singular.
        QCOMPARE(countText(0, "article", "articles"), QStringLiteral("0 articles"));
        QCOMPARE(countText(1, "mouvement", "mouvements"), QStringLiteral("1 mouvement"));
        QCOMPARE(resultCount(0), QStringLiteral("0 résultat"));
        QCOMPARE(resultCount(1), QStringLiteral("1 résultat"));
        QCOMPARE(resultCount(2), QStringLiteral("2 résultats"));
        // Quantities carry an explicit sign: + for positive, and the minus sign − rather than a
        // hyphen for negative, with a decimal comma.
        QCOMPARE(signedQuantityText(3), QStringLiteral("+3"));
        QCOMPARE(signedQuantityText(-2.5), QStringLiteral("−2,5"));
        QCOMPARE(movementTypeText("Sortie"), QStringLiteral("↑ Sortie"));
        // Each set account goes on its own line, the purchase account first, and no account at all
        // gives —. The tooltip names the missing purchase account together with its default, 601.
        QCOMPARE(accountsText({{"compteAchat", "601100"}}), QStringLiteral("🛒 601100"));
        QCOMPARE(accountsText({{"compteAchat", "601100"}, {"compteVente", "701100"}}), QStringLiteral("🛒 601100\n💰 701100"));
        QCOMPARE(accountsText({}), QStringLiteral("—"));
        QCOMPARE(accountsTooltip({{"compteVente", "701200"}}),
                 QStringLiteral("Compte de charge non défini — défaut 601\nCompte de produit : 701200"));
    }
};

QTEST_GUILESS_MAIN(TestStockRules)
#include "test_stock_rules.moc"
