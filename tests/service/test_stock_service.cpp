// Stock over real HTTP: the sign each movement type allows, the refusal of a short stock with the
// quantity left, an article's category, agency and active state kept, categories compared without
// letter case, and the level always equal to the sum of the article's movements.
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

// Each slot works on a fresh account from m_service.createAccount, so no row sees another row's
// articles or movements. Every request goes through the inherited call, and its result is read
// from the JSON data envelope. article creates an article and returns its id, stockOf reads the
// stored level back, and movementsMilli totals that article's movements. The tests check that
// these two agree after every request, whether it was accepted or refused. initTestCase must start
// the service before any other slot runs.
class TestStockService : public ServiceTest
{
    Q_OBJECT

private:
    // Builds a fixed article body, bought at 600 and sold at 1 000 with a minimum of 5, and
    // returns the new id. A refused creation is only printed, and the id then read from the
    // missing data object is an empty string.
    QString article(const TestAccount &who, double stock, const QJsonObject &extra = {})
    {
        QJsonObject body{{"designation", "Ciment 50 kg"}, {"reference", "CIM-50"}, {"prixAchat", 600}, {"prixVente", 1000},
                         {"stockInitial", stock}, {"stockMin", 5}};
        // QJsonObject::insert replaces a key that is already present, so extra can add fields such
        // as categorie and also override a default.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        const HttpResult r = call(who, "POST", "/stocks/articles", body);
        if (r.status != 201)
            qWarning() << r.status << r.body;
        return r.json["data"].toObject()["id"].toString();
    }
    double stockOf(const TestAccount &who, const QString &id)
    {
        return call(who, "GET", "/stocks/articles/" + id).json["data"].toObject()["stockActuel"].toDouble();
    }
    // The sum of the article's movements, in thousandths so that decimals add exactly.
    qint64 movementsMilli(const TestAccount &who, const QString &id)
    {
        qint64 sum = 0;
        // The list holds every movement of the account, so only this article's movements are kept.
        // Each quantity is multiplied by 1 000 and rounded, so a typed −4.5 adds exactly −4500.
        for (const QJsonValue &v : call(who, "GET", "/stock-movements").json["data"].toObject()["items"].toArray())
            if (v.toObject()["articleId"].toString() == id)
                sum += qRound64(v.toObject()["quantite"].toDouble() * 1000);
        return sum;
    }

private slots:
    void initTestCase() { QVERIFY2(m_service.start(), qPrintable(m_service.errorString())); }

    // Each row gives the level before, the type and signed quantity sent, the expected status, the
    // level that must follow and the expected error. An empty error means the text is not checked.
    // A refused row must keep the level it started with.
    void movementSigns_data()
    {
        QTest::addColumn<double>("initial");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("quantite");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("error");
        const QString entryRefused = "Une entrée ne peut pas diminuer le stock : saisissez une sortie ou un ajustement.";
        QTest::newRow("entrée +3") << 10.0 << "Entrée" << 3.0 << 201 << 13.0 << QString();
        QTest::newRow("entrée −3 refused") << 10.0 << "Entrée" << -3.0 << 400 << 10.0 << entryRefused;
        QTest::newRow("sortie −3") << 10.0 << "Sortie" << -3.0 << 201 << 7.0 << QString();
        QTest::newRow("sortie +3 refused") << 10.0 << "Sortie" << 3.0 << 400 << 10.0
                                            << QString("Une sortie diminue le stock : sa quantité est négative.");
        QTest::newRow("ajustement −3") << 10.0 << "Ajustement" << -3.0 << 201 << 7.0 << QString();
        QTest::newRow("ajustement +4") << 10.0 << "Ajustement" << 4.0 << 201 << 14.0 << QString();
        QTest::newRow("zero") << 10.0 << "Ajustement" << 0.0 << 400 << 10.0 << QString("La quantité ne peut pas être nulle.");
        QTest::newRow("all of it") << 10.0 << "Sortie" << -10.0 << 201 << 0.0 << QString();
        // Taking 11 out of 10 is refused with 409, and the message names the 10 still there.
        QTest::newRow("one too many") << 10.0 << "Sortie" << -11.0 << 409 << 10.0 << QString("Stock insuffisant : 10 disponible(s)");
        // An adjustment may lower the stock, but not below zero: 2 − 5 would leave −3.
        QTest::newRow("adjusted below zero") << 2.0 << "Ajustement" << -5.0 << 409 << 2.0 << QString("Stock insuffisant : 2 disponible(s)");
        // 1 250,5 is written the French way, with a narrow no-break space between the thousands
        // and a comma before the decimals.
        QTest::newRow("grouped and decimal") << 1250.5 << "Sortie" << -2000.0 << 409 << 1250.5
                                              << QString("Stock insuffisant : 1\u202F250,5 disponible(s)");
        QTest::newRow("none left") << 0.0 << "Sortie" << -1.0 << 409 << 0.0 << QString("Stock insuffisant : 0 disponible(s)");
    }
    // The initial stock counts as a movement, so after each row the sum of movements must equal
    // the level. An accepted Sortie of −3 on 10 leaves 10 000 − 3 000 = 7 000 thousandths. A
    // refusal leaves only the initial 10 000.
    void movementSigns()
    {
        QFETCH(double, initial);
        QFETCH(QString, type);
        QFETCH(double, quantite);
        QFETCH(int, status);
        QFETCH(double, after);
        QFETCH(QString, error);
        const TestAccount a = m_service.createAccount();
        const QString id = article(a, initial);
        const HttpResult r = call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", type}, {"quantite", quantite}});
        QCOMPARE(r.status, status);
        if (!error.isEmpty())
            QCOMPARE(r.json["error"].toString(), error);
        // A shortage, from a Sortie or from an Ajustement, also carries the machine code
        // STOCK_INSUFFICIENT next to the text.
        if (status == 409)
            QCOMPARE(r.json["code"].toString(), QStringLiteral("STOCK_INSUFFICIENT"));
        QCOMPARE(stockOf(a, id), after);
        QCOMPARE(movementsMilli(a, id), qRound64(after * 1000));
    }

    // Category, agency and active state go to the service with the other fields and read back.
    void articleChangesAreStored()
    {
        const TestAccount a = m_service.createAccount();
        // The category is sent by name as categorie and is read back under famille.nom.
        const QString id = article(a, 5, {{"categorie", "Consommable"}});
        QCOMPARE(call(a, "GET", "/stocks/articles/" + id).json["data"].toObject()["famille"].toObject()["nom"].toString(), QStringLiteral("Consommable"));
        // The update carries only four fields. The checks below show that prixVente moves to 1 500
        // while fields not sent, such as the level of 5, are kept.
        const HttpResult r = call(a, "PUT", "/stocks/articles/" + id,
                                  {{"categorie", "Équipement"}, {"agence", "Agence Douala — Akwa"}, {"isActive", false}, {"prixVente", 1500}});
        QCOMPARE(r.status, 200);
        const QJsonObject stored = call(a, "GET", "/stocks/articles/" + id).json["data"].toObject();
        QCOMPARE(stored["famille"].toObject()["nom"].toString(), QStringLiteral("Équipement"));
        QCOMPARE(stored["agence"].toObject()["nom"].toString(), QStringLiteral("Agence Douala — Akwa"));
        QCOMPARE(stored["isActive"].toBool(), false);
        QCOMPARE(stored["prixVente"].toDouble(), 1500.0);
        QCOMPARE(stored["stockActuel"].toDouble(), 5.0);
        // A movement typed in another agency is kept there; without one, in the article's.
        QCOMPARE(call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Entrée"}, {"quantite", 1}, {"agence", "Siège"}}).status, 201);
        QCOMPARE(call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Entrée"}, {"quantite", 1}}).status, 201);
        const QJsonArray moves = call(a, "GET", "/stock-movements").json["data"].toObject()["items"].toArray();
        // The list comes newest first. Index 0 is the second movement, sent without an agency, and
        // index 1 is the one typed for Siège.
        QCOMPARE(moves.at(0).toObject()["agence"].toString(), QStringLiteral("Agence Douala — Akwa"));
        QCOMPARE(moves.at(1).toObject()["agence"].toString(), QStringLiteral("Siège"));
    }

    void categoriesIgnoreLetterCase()
    {
        const TestAccount a = m_service.createAccount();
        // A new account starts with five categories, and each POST answers with the whole list. An
        // unchanged size therefore means the name matched an existing one after trimming and
        // ignoring letter case, accented capitals included, as PIÈCES DÉTACHÉES shows.
        QCOMPARE(call(a, "GET", "/article-categories").json["data"].toArray().size(), 5);
        QCOMPARE(call(a, "POST", "/article-categories", {{"name", "produit fini"}}).json["data"].toArray().size(), 5);
        QCOMPARE(call(a, "POST", "/article-categories", {{"name", "  équipement "}}).json["data"].toArray().size(), 5);
        // A new name is stored trimmed and appended at the end, which takes the list to six.
        const QJsonArray names = call(a, "POST", "/article-categories", {{"name", " Pièces détachées "}}).json["data"].toArray();
        QCOMPARE(names.size(), 6);
        QCOMPARE(names.last().toString(), QStringLiteral("Pièces détachées"));
        QCOMPARE(call(a, "POST", "/article-categories", {{"name", "PIÈCES DÉTACHÉES"}}).json["data"].toArray().size(), 6);
    }

    // Every way the stock moves leaves a movement: the initial stock, manual movements, a typed
    // level, a received purchase invoice; refusals leave neither.
    void levelIsTheSumOfMovements()
    {
        const TestAccount a = m_service.createAccount();
        // The purchase below is dated in 2026, so that fiscal year is opened first.
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years", QJsonObject{{"year", 2026}}).status, 201);
        const QString id = article(a, 20);
        // A second article, with no movement other than its initial stock of 3, shows that nothing
        // done to the first article reaches it.
        const QString other = article(a, 3);
        // The level goes from 20 to 15.5 after this Sortie. The two refused requests that follow
        // change nothing.
        QCOMPARE(call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Sortie"}, {"quantite", -4.5}}).status, 201);
        QCOMPARE(call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Entrée"}, {"quantite", -1}}).status, 400);
        QCOMPARE(call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Sortie"}, {"quantite", -100}}).status, 409);
        // Typing a level of 12 over 15.5 must itself leave a movement of −3.5 for the sum to hold.
        QCOMPARE(call(a, "PUT", "/stocks/articles/" + id, {{"stockActuel", 12}}).status, 200);
        const HttpResult bought = call(a, "POST", "/purchases",
                                       {{"documentType", "INVOICE"}, {"fournisseur", "CIMENCAM"}, {"date", "2026-03-02"},
                                        {"lines", QJsonArray{QJsonObject{{"designation", "Ciment"}, {"quantite", 8}, {"prixUnitaireHT", 600},
                                                                         {"articleId", id}}}}});
        QCOMPARE(bought.status, 201);
        // Receiving the invoice adds its line of 8, taking 12 to 20.
        QCOMPARE(call(a, "PATCH", "/purchases/" + bought.json["data"].toObject()["id"].toString(), {{"status", "RECEIVED"}}).status, 200);
        QCOMPARE(stockOf(a, id), 20.0);
        // 20 + (−4.5) + (−3.5) + 8 = 20, which is 20 000 in thousandths.
        QCOMPARE(movementsMilli(a, id), 20000);
        QCOMPARE(movementsMilli(a, other), 3000);
        QCOMPARE(stockOf(a, other), 3.0);
    }
};

QTEST_GUILESS_MAIN(TestStockService)
#include "test_stock_service.moc"
