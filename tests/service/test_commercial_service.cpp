// The commercial store's routes over real HTTP: numbering (first number, wide numbers, never
// reused, concurrent creations), client reuse by name, purchase invoices posted once with their
// stock, statuses and rates that read back as written, stock never below zero, the recurring
// catch-up, isolation between companies and agencies, and every collection kept across a restart.
#include "domain/commercial/recurring.h"
#include "service/auth/session.h"
#include "service/storage/database.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QUuid>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

// Exercises the commercial routes of one service instance that `initTestCase` starts and every
// test shares. Each test makes its own account through `createAccount`, so company-scoped
// numbering starts again at one in every test even though earlier tests created documents. The
// `call`, `created` and `items` helpers prefix the service's base URL, attach the bearer token and
// unwrap the `data` envelope; `journal` and `createYear` give the accounting side that postings
// are checked against. A few tests open the service's database directly to seed a sequence, change
// a company's country or add an agency-restricted user. QtTest runs slots in declaration order, so
// the restart test, declared last, stops and restarts the shared service after all others.
class TestCommercialService : public QObject
{
    Q_OBJECT

private:
    // Started once in `initTestCase` and restarted in `everyCollectionSurvivesRestart`; the HTTP
    // helpers read `baseUrl()` from it, and the direct database edits use `databasePath()`.
    TestService m_service;
    // Shared by every sequential call. The concurrency test builds its own managers instead.
    QNetworkAccessManager m_network;

    // Sends the request through `jsonCall` with the path appended to the service's base URL.
    // `body` defaults to an empty object for GET and DELETE.
    HttpResult call(const QString &token, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, token, body);
    }
    // Overload for a `TestAccount`, using its access token. The string overload serves tokens
    // minted by `restrictedColleague`.
    HttpResult call(const TestAccount &who, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return call(who.accessToken, method, path, body);
    }
    // POSTs and returns the `data` object. A status other than 201 is only logged, and the result
    // is then usually empty, so the failure appears at the caller's next comparison rather than
    // here.
    QJsonObject created(const QString &token, const QString &path, const QJsonObject &body)
    {
        const HttpResult r = call(token, "POST", path, body);
        if (r.status != 201)
            qWarning() << path << r.status << r.body;
        return r.json.value("data").toObject();
    }
    QJsonObject created(const TestAccount &who, const QString &path, const QJsonObject &body)
    {
        return created(who.accessToken, path, body);
    }
    // For list routes whose `data` is an object holding `items`. The plain-array lists (clients,
    // article categories) are read with `call` instead.
    QJsonArray items(const TestAccount &who, const QString &path)
    {
        return call(who, "GET", path).json.value("data").toObject().value("items").toArray();
    }
    // Every article made here has the same designation, reference, sale price and minimum stock.
    // Only the opening stock and the purchase price vary, and the purchase price is the base of
    // the weighted average checked in `receivedInvoicePostsOnceAndMovesStockOnce`.
    QJsonObject article(const TestAccount &who, double stock, double prixAchat = 1000)
    {
        return created(who, "/stocks/articles", {{"designation", "Ciment 50 kg"}, {"reference", "CIM-50"}, {"prixAchat", prixAchat},
                                                 {"prixVente", 6500}, {"stockInitial", stock}, {"stockMin", 5}});
    }
    // Returns the `entries` of the journal filtered to one fiscal year id. Tests that expect
    // postings first create the year that covers the document's date.
    QJsonArray journal(const TestAccount &who, const QString &yearId)
    {
        return call(who, "GET", "/accounting/journal?fiscalYearId=" + yearId).json["data"].toObject()["entries"].toArray();
    }
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    // A second user of `owner`'s company restricted to the agency named `agence` (created here).
    QString restrictedColleague(const TestAccount &owner, const QString &agence)
    {
        using namespace veltora::service;
        // Writes straight to the service's database rather than through a route. The agency code
        // is the name's first three letters in upper case, so "Douala" gives "DOU".
        Connection c(m_service.databasePath());
        const QString agenceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.execute("INSERT INTO agences (id, company_id, code, nom) VALUES (?, ?, ?, ?)", {agenceId, owner.companyId, agence.left(3).toUpper(), agence});
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The user belongs to the owner's company, is flagged `is_restricted = 1`, and is linked
        // to the new agency by the following insert. Its email is built from its own id, so
        // repeated calls cannot collide.
        c.execute("INSERT INTO users (id, email, first_name, last_name, account_type, role, modules, company_id, email_verified, is_restricted)"
                  " VALUES (?, ?, 'Paul', 'Mbarga', 'COMPANY', 'MANAGER', '[\"gestion\"]', ?, 1, 1)",
                  {id, id + "@exemple.test", owner.companyId});
        c.execute("INSERT INTO agence_members (agence_id, user_id) VALUES (?, ?)", {agenceId, id});
        // Claims are read back for the inserted user from the current time and 900, then signed by
        // the service. The optional is dereferenced, so the user row must exist at this point.
        return m_service.mintToken(*sessionClaims(c, id, QDateTime::currentSecsSinceEpoch(), 900));
    }
    // Keeps the order of the list, so comparisons also check the order in which the service
    // returns records.
    static QStringList idsOf(const QJsonArray &list)
    {
        QStringList out;
        for (const QJsonValue &v : list)
            out << v.toObject().value("id").toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The service is started once for the whole class. If start fails, every test is skipped
        // with the service's error text.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Each row pairs a creation route with the first two identifiers it should hand out. Document
    // kinds use four digits (`BL-0001`), while clients and suppliers use three (`CLI-001`).
    void firstNumbersAndNoReuse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("delivery note") << "/delivery-notes" << QJsonObject{{"client", "SOCAM"}, {"statut", "Expédié"}} << "BL-0001" << "BL-0002";
        QTest::newRow("sales order") << "/sales-orders" << QJsonObject{{"client", "SOCAM"}, {"montant", 1000}} << "CMD-0001" << "CMD-0002";
        QTest::newRow("return") << "/returns" << QJsonObject{{"client", "SOCAM"}, {"motif", "Autre"}} << "RET-0001" << "RET-0002";
        QTest::newRow("goods receipt") << "/goods-receipts" << QJsonObject{{"fournisseur", "CIMENCAM"}} << "BR-0001" << "BR-0002";
        // The start date is far in the future, so no later catch-up in this run would generate
        // invoices from this record.
        QTest::newRow("recurring sale") << "/recurring-sales" << QJsonObject{{"client", "SOCAM"}, {"dateDebut", "2099-01-01"}} << "VR-0001"
                                        << "VR-0002";
        QTest::newRow("client") << "/clients" << QJsonObject{{"nom", "SOCAM"}} << "CLI-001" << "CLI-002";
        QTest::newRow("supplier") << "/suppliers" << QJsonObject{{"nom", "CIMENCAM"}, {"categorie", "Matières premières"}} << "FRN-001"
                                  << "FRN-002";
    }
    void firstNumbersAndNoReuse()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // A fresh account, so the first number is `first` whatever earlier rows created under
        // other companies.
        const TestAccount a = m_service.createAccount();
        const QJsonObject one = created(a, path, body);
        QCOMPARE(one["id"].toString(), first);
        // Without an explicit agency, the record is assigned to "Siège".
        QCOMPARE(one["agence"].toString(), QStringLiteral("Siège"));
        // Deleting the newest never hands its number out again.
        QCOMPARE(call(a, "DELETE", path + "/" + first).status, 200);
        // The second body changes a present `nom` to another name, so the second POST cannot be
        // answered by the by-name reuse that `clientReusedWhateverTheCase` checks for clients. For
        // rows without `nom`, the null key set on the previous line is removed again, so the body
        // is sent unchanged.
        QJsonObject other = body;
        other["nom"] = body.contains("nom") ? QJsonValue("Autre nom") : QJsonValue();
        if (!body.contains("nom"))
            other.remove("nom");
        // Expecting `second` rather than `first` proves the deleted newest number was not handed
        // out again.
        QCOMPARE(created(a, path, other)["id"].toString(), second);
    }

    void wideNumbersAndMovements()
    {
        const TestAccount a = m_service.createAccount();
        {
            // Kept in its own scope so the Connection is destroyed before the service handles the
            // next request.
            service::Connection c(m_service.databasePath());
            // Seeding `last_number` at 9999 makes the next order 10000. The expected `CMD-10000`
            // shows the number widens past four digits instead of wrapping or truncating.
            c.execute("INSERT INTO commercial_sequences (company_id, name, last_number) VALUES (?, 'sales-orders', 9999)", {a.companyId});
        }
        QCOMPARE(created(a, "/sales-orders", {{"client", "X"}})["id"].toString(), QStringLiteral("CMD-10000"));
        // An article with an initial stock has its first movement already.
        const QJsonObject art = article(a, 20);
        // Articles are not numbered with an `ART-` prefix, unlike movements below.
        QVERIFY(!art["id"].toString().startsWith("ART-"));
        QCOMPARE(art["stockActuel"].toDouble(), 20.0);
        const QJsonArray movements = items(a, "/stock-movements");
        // Exactly one movement: the opening entry created with the article's stock of 20, and no
        // separate movement call.
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements[0].toObject()["id"].toString(), QStringLiteral("MVT-001"));
        QCOMPARE(movements[0].toObject()["type"].toString(), QStringLiteral("Entrée"));
    }

    void concurrentCreationsGetDistinctNumbers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field"); // where the number is
        QTest::addColumn<QString>("prefix");
        QTest::newRow("delivery notes") << "/delivery-notes" << "id" << "BL-";
        QTest::newRow("sales invoices") << "/invoices" << "reference" << "FV-2026-";
    }
    // Fires eight POSTs at once and checks that the numbers handed out are exactly 1 to 8 with no
    // gap or duplicate. For invoices, the year in the prefix comes from the 2026 issue date.
    void concurrentCreationsGetDistinctNumbers()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, prefix);
        const TestAccount a = m_service.createAccount();
        // Only the invoice bodies use this client. The delivery notes carry their own client
        // names.
        const QString client = created(a, "/clients", {{"nom", "SOCAM"}})["id"].toString();
        constexpr int clients = 8;
        // One manager per request lets the requests travel on separate connections instead of
        // being queued on a shared one, so the service sees them concurrently.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QEventLoop loop;
        int running = clients;
        QStringList ids;
        for (int i = 0; i < clients; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest req(QUrl(m_service.baseUrl() + path));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + a.accessToken.toUtf8());
            // Invoice bodies differ by subtotal (1000 + i) and delivery notes by client name ("0"
            // to "7"), so no two requests are identical.
            const QJsonObject body = path == QLatin1String("/invoices")
                ? QJsonObject{{"clientId", client}, {"issueDate", "2026-02-01"}, {"subtotal", 1000 + i}}
                : QJsonObject{{"client", QString::number(i)}};
            QNetworkReply *reply = managers.back()->post(req, QJsonDocument(body).toJson());
            // The lambda captures `ids`, `running` and `loop` by reference. That is sound only
            // while `loop.exec()` below is running, which ends when the last reply arrives or the
            // timeout fires.
            connect(reply, &QNetworkReply::finished, this, [&, reply] {
                reply->deleteLater();
                // A failed request adds an empty string, so the sorted list no longer matches the
                // expected one.
                ids << QJsonDocument::fromJson(reply->readAll()).object()["data"].toObject()[field].toString();
                if (--running == 0)
                    loop.quit();
            });
        }
        // If the 30-second guard fires first, `ids` is short and the comparison fails instead of
        // the test hanging.
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        // Replies finish in any order, so they are sorted before comparing. The zero padding makes
        // the string sort match the numeric one.
        ids.sort();
        QStringList expected;
        // Builds `prefix` plus a four-digit, zero-padded counter, for example `BL-0001` to
        // `BL-0008`, or `FV-2026-0001` to `FV-2026-0008`.
        for (int i = 1; i <= clients; ++i)
            expected << prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(ids, expected);
    }

    void clientReusedWhateverTheCase()
    {
        const TestAccount a = m_service.createAccount();
        const QJsonObject first = created(a, "/clients", {{"name", "SOCIÉTÉ GÉNÉRALE DU BOIS"}});
        // Same name in lower case with surrounding spaces. Matching ignores case and trimming, and
        // answers with the existing record.
        const QJsonObject again = created(a, "/clients", {{"name", "  société générale du bois "}});
        QCOMPARE(again["id"].toString(), first["id"].toString());
        const HttpResult list = call(a, "GET", "/clients");
        QCOMPARE(list.json["data"].toArray().size(), 1);
        // The stored name is the first spelling, not the later lower-case one.
        QCOMPARE(list.json["data"].toArray()[0].toObject()["name"].toString(), QStringLiteral("SOCIÉTÉ GÉNÉRALE DU BOIS"));
        // The full record beside the plain one, with its account number.
        const HttpResult put = call(a, "PUT", "/clients/" + first["id"].toString(), {{"compte", " 411SGB "}, {"type", "particulier"}});
        QCOMPARE(put.status, 200);
        // The account number comes back trimmed of the spaces sent.
        QCOMPARE(put.json["data"].toObject()["compte"].toString(), QStringLiteral("411SGB"));
        QCOMPARE(call(a, "GET", "/clients/" + first["id"].toString()).json["data"].toObject()["type"].toString(), QStringLiteral("particulier"));
    }

    void receivedInvoicePostsOnceAndMovesStockOnce()
    {
        const TestAccount a = m_service.createAccount();
        // A 2026 year covers the invoice's March date, so validation can post to the journal.
        const QString year = createYear(a, 2026);
        // The supplier's own account `4011CIM` is the one credited for the invoice total in the
        // checks below.
        created(a, "/suppliers", {{"nom", "CIMENCAM"}, {"compte", "4011CIM"}});
        const QJsonObject art = article(a, 10, 1000);
        const QString artId = art["id"].toString();
        // Gives the article its own purchase account. Its line is then charged there, while the
        // line without an article falls to the default account.
        QVERIFY(call(a, "PUT", "/stocks/articles/" + artId, {{"compteAchat", "6011"}}).status == 200);
        // Two lines: 10 × 2000 = 20000 on the article and 1 × 5000 = 5000 of transport, which
        // gives the HT of 25000. VAT of 19.25 % is 4812.5, so TTC is 29812.5.
        const QJsonObject inv = created(a, "/purchases", {
            {"documentType", "INVOICE"}, {"reference", "F-001"}, {"fournisseur", "CIMENCAM"}, {"date", "2026-03-10"},
            {"montantHT", 25000}, {"vatRate", 19.25}, {"montantTTC", 29812.5},
            {"lines", QJsonArray{QJsonObject{{"designation", "Ciment"}, {"quantite", 10}, {"prixUnitaireHT", 2000}, {"articleId", artId}},
                                 QJsonObject{{"designation", "Transport"}, {"quantite", 1}, {"prixUnitaireHT", 5000}}}}});
        const QString id = inv["id"].toString();
        QCOMPARE(inv["status"].toString(), QStringLiteral("DRAFT"));
        // A draft posts nothing.
        QVERIFY(journal(a, year).isEmpty());

        // Validation posts the piece. The following move to "Payée" must not post a second one.
        QCOMPARE(call(a, "PATCH", "/purchases/" + id, {{"statut", "Validée"}}).status, 200);
        QCOMPARE(call(a, "PATCH", "/purchases/" + id, {{"statut", "Payée"}}).status, 200); // still RECEIVED: no second piece
        const QJsonArray lines = journal(a, year);
        // Four lines: two charge lines, VAT and supplier.
        QCOMPARE(lines.size(), 4);
        QMap<QString, QPair<double, double>> byAccount;
        for (const QJsonValue &v : lines) {
            const QJsonObject l = v.toObject();
            QCOMPARE(l["journalCode"].toString(), QStringLiteral("ACH"));
            QCOMPARE(l["date"].toString(), QStringLiteral("2026-03-10"));
            byAccount[l["account"].toString()] = {l["debit"].toDouble(), l["credit"].toDouble()};
        }
        // The article's `6011` appears padded to nine digits, while the supplier's `4011CIM` is
        // kept as entered. Debits 20000 + 5000 + 4812.5 equal the 29812.5 credit.
        QCOMPARE(byAccount.value("601100000"), qMakePair(20000.0, 0.0));
        QCOMPARE(byAccount.value("601000000"), qMakePair(5000.0, 0.0));
        QCOMPARE(byAccount.value("445200000"), qMakePair(4812.5, 0.0));
        QCOMPARE(byAccount.value("4011CIM"), qMakePair(0.0, 29812.5));
        // Stock in once, at a weighted average cost: (10 × 1000 + 10 × 2000) / 20.
        QJsonObject after = call(a, "GET", "/stocks/articles/" + artId).json["data"].toObject();
        QCOMPARE(after["stockActuel"].toDouble(), 20.0);
        QCOMPARE(after["cmup"].toDouble(), 1500.0);
        // Shown status kept as written, amounts of a posted invoice no longer change.
        QCOMPARE(call(a, "GET", "/purchases/" + id).json["data"].toObject()["statut"].toString(), QStringLiteral("Payée"));
        // Once posted, a change of amount is refused with 409.
        QCOMPARE(call(a, "PATCH", "/purchases/" + id, {{"montantTTC", 1}}).status, 409);

        // Cancelling reverses the piece and takes the goods back out, once.
        QCOMPARE(call(a, "PATCH", "/purchases/" + id, {{"status", "CANCELLED"}}).status, 200);
        QCOMPARE(call(a, "PATCH", "/purchases/" + id, {{"status", "CANCELLED"}}).status, 200);
        QCOMPARE(journal(a, year).size(), 8);
        // Summed in hundredths with rounding, so 4812.5 is compared exactly instead of as a
        // floating-point sum.
        qint64 balance = 0;
        for (const QJsonValue &v : journal(a, year))
            balance += qRound64(v.toObject()["debit"].toDouble() * 100) - qRound64(v.toObject()["credit"].toDouble() * 100);
        QCOMPARE(balance, 0);
        // The 10 units received are taken back out, leaving the opening 10.
        QCOMPARE(call(a, "GET", "/stocks/articles/" + artId).json["data"].toObject()["stockActuel"].toDouble(), 10.0);
    }

    void sentInvoicePostsToSalesJournalOnce()
    {
        const TestAccount a = m_service.createAccount();
        const QString year = createYear(a, 2026);
        const QString client = created(a, "/clients", {{"nom", "SOCAM"}, {"compte", "411SOC"}})["id"].toString();
        // HT 200000 at 19.25 % gives VAT 38500 and TTC 238500, the amounts checked on the three
        // accounts below.
        const QString id = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-04-30"}, {"subtotal", 200000}, {"taxRate", 19.25}})["id"].toString();
        QVERIFY(journal(a, year).isEmpty());
        // Moving to SENT posts the piece. PAID afterwards adds nothing, as the three accounts
        // below show.
        QCOMPARE(call(a, "PATCH", "/invoices/" + id + "/status", {{"status", "SENT"}}).status, 200);
        QCOMPARE(call(a, "PATCH", "/invoices/" + id + "/status", {{"status", "PAID"}}).status, 200);
        QMap<QString, QPair<double, double>> byAccount;
        for (const QJsonValue &v : journal(a, year)) {
            QCOMPARE(v.toObject()["journalCode"].toString(), QStringLiteral("VTE"));
            byAccount[v.toObject()["account"].toString()] = {v.toObject()["debit"].toDouble(), v.toObject()["credit"].toDouble()};
        }
        QCOMPARE(byAccount.size(), 3);
        QCOMPARE(byAccount.value("411SOC"), qMakePair(238500.0, 0.0));
        QCOMPARE(byAccount.value("701000000"), qMakePair(0.0, 200000.0));
        QCOMPARE(byAccount.value("443100000"), qMakePair(0.0, 38500.0));
        QCOMPARE(call(a, "PATCH", "/invoices/" + id + "/status", {{"status", "CANCELLED"}}).status, 200);
        // Six entries: the three posted plus three reversing ones.
        QCOMPARE(journal(a, year).size(), 6);
        // A cancelled invoice cannot be sent again.
        QCOMPARE(call(a, "PATCH", "/invoices/" + id + "/status", {{"status", "SENT"}}).status, 409);
    }

    void refusedPostingStoresNothing()
    {
        // No fiscal year covers the date: the engine refuses, the status stays as it was.
        const TestAccount a = m_service.createAccount();
        // No `createYear`, so no fiscal year exists for 2031 and posting is refused.
        const QJsonObject inv = created(a, "/purchases", {{"documentType", "INVOICE"}, {"fournisseur", "X"}, {"date", "2031-01-05"},
                                                          {"montantHT", 1000}, {"vatRate", 0}});
        const HttpResult r = call(a, "PATCH", "/purchases/" + inv["id"].toString(), {{"status", "RECEIVED"}});
        // The refusal is a 400 with a machine code, and the GET that follows shows the status was
        // not moved to RECEIVED.
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("NO_FISCAL_YEAR"));
        QCOMPARE(call(a, "GET", "/purchases/" + inv["id"].toString()).json["data"].toObject()["status"].toString(), QStringLiteral("DRAFT"));
    }

    void readsBackAsWritten()
    {
        const TestAccount a = m_service.createAccount();
        const QJsonObject late = created(a, "/purchases", {{"documentType", "INVOICE"}, {"fournisseur", "X"}, {"date", "2031-01-05"},
                                                           {"montantHT", 1000}, {"vatRate", 0}, {"statut", "En retard"}});
        // The French label "En retard" maps to the status SENT, while `statut` keeps the label as
        // sent.
        QCOMPARE(late["status"].toString(), QStringLiteral("SENT"));
        QCOMPARE(late["statut"].toString(), QStringLiteral("En retard"));
        QCOMPARE(late["vatRate"].toDouble(), 0.0);
        // With a VAT rate of 0, TTC equals the 1000 HT.
        QCOMPARE(late["montantTTC"].toDouble(), 1000.0);
        // An untyped purchase is an order, listed as one.
        created(a, "/purchases", {{"fournisseur", "Y"}, {"date", "2031-01-05"}, {"montantTTC", 500}});
        QCOMPARE(items(a, "/purchases?documentType=ORDER").size(), 1);
        QCOMPARE(items(a, "/purchases?documentType=INVOICE").size(), 1);
        // PATCH with null clears a field.
        const QString id = late["id"].toString();
        QCOMPARE(call(a, "PATCH", "/purchases/" + id, {{"receptionAt", "2031-02-01"}}).json["data"].toObject()["receptionAt"].toString(),
                 QStringLiteral("2031-02-01"));
        // Sending JSON null clears the field instead of being ignored.
        QVERIFY(call(a, "PATCH", "/purchases/" + id, {{"receptionAt", QJsonValue()}}).json["data"].toObject()["receptionAt"].isNull());

        const QString client = created(a, "/clients", {{"name", "SOCAM"}})["id"].toString();
        // Three units at 333.33 give HT 999.99.
        const QJsonObject sale = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2031-01-05"}, {"taxRate", 19.25},
                                                          {"commande", "CMD-0007"}, {"agence", "Siège"},
                                                          {"lines", QJsonArray{QJsonObject{{"description", "Sac"}, {"quantite", 3},
                                                                                           {"prixUnitaireHT", 333.33}, {"tvaRate", 19.25}}}}});
        QCOMPARE(sale["commande"].toString(), QStringLiteral("CMD-0007"));
        QCOMPARE(sale["amountHT"].toDouble(), 999.99);
        QCOMPARE(sale["amountTTC"].toDouble(), 1191.99); // 999.99 + 192.498… → 192 francs
        // The invoice number takes its year from the 2031 issue date.
        QCOMPARE(sale["reference"].toString(), QStringLiteral("FV-2031-0001"));

        const QJsonObject art = created(a, "/stocks/articles", {{"designation", "Tôle"}, {"reference", "T-1"}, {"categorie", "Matière première"},
                                                               {"isActive", false}, {"stockInitial", 4}});
        // A category given as `categorie` comes back as the `famille` object.
        QCOMPARE(art["famille"].toObject()["nom"].toString(), QStringLiteral("Matière première"));
        QCOMPARE(art["isActive"].toBool(), false);
        QCOMPARE(art["stockActuel"].toDouble(), 4.0);
    }

    void invoiceTotalsFromItsLinesAndItsPiece()
    {
        const TestAccount a = m_service.createAccount();
        const QString year = createYear(a, 2026);
        const QString client = created(a, "/clients", {{"nom", "SOCAM"}})["id"].toString();
        const QJsonArray lines{QJsonObject{{"description", "Ciment"}, {"quantite", 2}, {"prixUnitaireHT", 1000}, {"tvaRate", 19.25}},
                               QJsonObject{{"description", "Livre"}, {"quantite", 1}, {"prixUnitaireHT", 500}, {"tvaRate", 0}}};
        // Lines are 2 × 1000 = 2000 at 19.25 % and 500 at 0 %, so HT is 2500, VAT is 385 (only the
        // first line) and TTC is 2885.
        const QJsonObject inv = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-05-04"}, {"lines", lines}});
        QCOMPARE(inv["reference"].toString(), QStringLiteral("FV-2026-0001"));
        QCOMPARE(inv["amountHT"].toDouble(), 2500.0);
        QCOMPARE(inv["amountTVA"].toDouble(), 385.0);
        QCOMPARE(inv["amountTTC"].toDouble(), 2885.0);
        QCOMPARE(inv["vatRate"].toDouble(), 15.4); // not a fixed 19.25 over a 0 % line
        QCOMPARE(inv["lines"].toArray().at(1).toObject()["tvaRate"].toDouble(), 0.0);
        // The numbering continues within the 2026 prefix: the next invoice is 0002.
        QCOMPARE(created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-06-01"}, {"subtotal", 10}})["reference"].toString(),
                 QStringLiteral("FV-2026-0002"));

        // Only the first invoice is sent, so the journal holds its piece alone, dated on its issue
        // date.
        QCOMPARE(call(a, "PATCH", "/invoices/" + inv["id"].toString() + "/status", {{"status", "SENT"}}).status, 200);
        QMap<QString, QPair<double, double>> byAccount;
        for (const QJsonValue &v : journal(a, year)) {
            QCOMPARE(v.toObject()["date"].toString(), QStringLiteral("2026-05-04"));
            // Accounts are keyed by their first four digits because the client account is the
            // default one, of unknown full length here.
            byAccount[v.toObject()["account"].toString().left(4)] = {v.toObject()["debit"].toDouble(), v.toObject()["credit"].toDouble()};
        }
        QCOMPARE(byAccount.size(), 3);
        QCOMPARE(byAccount.value("4110"), qMakePair(2885.0, 0.0));
        QCOMPARE(byAccount.value("7010"), qMakePair(0.0, 2500.0));
        QCOMPARE(byAccount.value("4431"), qMakePair(0.0, 385.0));
    }

    // Each VAT rate gets its own credit line on the collected VAT account, its lines' VAT summed.
    void vatCreditedPerRate()
    {
        const TestAccount a = m_service.createAccount();
        const QString year = createYear(a, 2026);
        const QString client = created(a, "/clients", {{"nom", "SOCAM"}})["id"].toString();
        // Line VAT rounded to the franc: 1001 × 19.25 % = 192.69, giving 193, twice; 999 × 10 % =
        // 99.9, giving 100; and the 700 line at 0 % gives nothing.
        const QJsonArray lines{QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 1001}, {"tvaRate", 19.25}},
                               QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 999}, {"tvaRate", 10}},
                               QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 1001}, {"tvaRate", 19.25}},
                               QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 700}, {"tvaRate", 0}}};
        const QJsonObject inv = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-05-04"}, {"lines", lines}});
        QCOMPARE(inv["amountTVA"].toDouble(), 486.0); // 193 + 100 + 193, each line to the franc
        QCOMPARE(call(a, "PATCH", "/invoices/" + inv["id"].toString() + "/status", {{"status", "SENT"}}).status, 200);
        QMap<QString, double> vatByLabel;
        double debit = 0, credit = 0;
        // Entries on `4431` accounts are grouped by label, which names the rate and the invoice
        // reference, so each rate's net credit can be read.
        for (const QJsonValue &v : journal(a, year)) {
            const QJsonObject e = v.toObject();
            debit += e["debit"].toDouble();
            credit += e["credit"].toDouble();
            if (e["account"].toString().startsWith("4431"))
                vatByLabel[e["label"].toString()] += e["credit"].toDouble() - e["debit"].toDouble();
        }
        // The piece balances overall.
        QCOMPARE(debit, credit);
        // Two rates with VAT. The 0 % line produces no VAT entry.
        QCOMPARE(vatByLabel.size(), 2);
        // The two 19.25 % lines are summed into one entry: 193 + 193 = 386.
        QCOMPARE(vatByLabel.value("TVA collectée 19,25 % - FV-2026-0001"), 386.0);
        QCOMPARE(vatByLabel.value("TVA collectée 10 % - FV-2026-0001"), 100.0);
    }

    void frenchCompanyInvoicesAtItsRateToTheCent()
    {
        const TestAccount a = m_service.createAccount();
        {
            veltora::service::Connection db(m_service.databasePath());
            // Turned into a company in France with euros before any invoice, so the defaults below
            // come from the country. Scoped so the Connection is destroyed before the next
            // request.
            db.execute("UPDATE companies SET country = 'FR', currency = 'EUR' WHERE id = ?", {a.companyId});
        }
        const QString client = created(a, "/clients", {{"nom", "Durand SARL"}})["id"].toString();
        const QJsonObject plain = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-05-04"}, {"subtotal", 100}});
        // With no rate given, 20 % applies: 100 HT gives 120 TTC.
        QCOMPARE(plain["vatRate"].toDouble(), 20.0);
        QCOMPARE(plain["amountTTC"].toDouble(), 120.0);
        const QJsonArray lines{QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 333.33}}, QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 333.33}}};
        const QJsonObject inv = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-05-04"}, {"lines", lines}});
        QCOMPARE(inv["amountTVA"].toDouble(), 133.34); // 66.666 → 66.67 on each line
        // 666.66 HT plus 133.34 VAT gives 800.00 exactly.
        QCOMPARE(inv["amountTTC"].toDouble(), 800.0);
    }

    // Each kind over its life: posted once however often the status moves on, stock moved with
    // it, cancellation undoing both, and no way back to the draft once posted.
    void invoiceKindsPostAndMoveStock_data()
    {
        QTest::addColumn<QString>("modele");
        QTest::addColumn<QString>("revenue");   // first four digits of the account credited for HT, empty when not posted
        QTest::addColumn<bool>("clientDebit");  // 411 debited (a sale) or credited (a credit note)
        QTest::addColumn<double>("stockAfter"); // of an article holding 10 after selling 3
        // Standard sale of 3 units leaves 7 in stock.
        QTest::newRow("standard") << "standard" << "7011" << true << 7.0;
        // A credit note returns the 3 units, giving 13, and reverses every sign of the piece.
        QTest::newRow("credit note") << "avoir" << "7011" << false << 13.0;
        // A down payment credits `4191` for the whole HT and moves no stock.
        QTest::newRow("down payment") << "acompte" << "4191" << true << 10.0;
        // A pro forma posts nothing, moves nothing, and may go back to DRAFT.
        QTest::newRow("pro forma") << "proforma" << "" << true << 10.0;
    }
    void invoiceKindsPostAndMoveStock()
    {
        QFETCH(QString, modele);
        QFETCH(QString, revenue);
        QFETCH(bool, clientDebit);
        QFETCH(double, stockAfter);
        const TestAccount a = m_service.createAccount();
        const QString year = createYear(a, 2026);
        const QString client = created(a, "/clients", {{"nom", "SOCAM"}})["id"].toString();
        // Stocked goods at 10 units, with sales account `7011`. The service article made next has
        // no stock and so no sales account of its own.
        const QString goods = article(a, 10)["id"].toString();
        QCOMPARE(call(a, "PUT", "/stocks/articles/" + goods, {{"compteVente", "7011"}}).status, 200);
        const QString service = created(a, "/stocks/articles", {{"designation", "Pose"}, {"categorie", "Service"}, {"prixVente", 100}})["id"].toString();
        // Goods 3 × 1000 = 3000 with VAT 577.5, rounded to 578; service 2 × 500 = 1000 with VAT
        // 192.5, rounded to 193. That makes HT 4000, VAT 771 and TTC 4771.
        const QJsonArray lines{QJsonObject{{"description", "Ciment"}, {"quantite", 3}, {"prixUnitaireHT", 1000}, {"tvaRate", 19.25}, {"articleId", goods}},
                               QJsonObject{{"description", "Pose"}, {"quantite", 2}, {"prixUnitaireHT", 500}, {"tvaRate", 19.25}, {"articleId", service}}};
        const QString id = created(a, "/invoices", {{"clientId", client}, {"modele", modele}, {"issueDate", "2026-03-02"}, {"lines", lines}})["id"].toString();
        const QString path = "/invoices/" + id + "/status";
        const auto stock = [&] { return call(a, "GET", "/stocks/articles/" + goods).json["data"].toObject()["stockActuel"].toDouble(); };

        QCOMPARE(call(a, "PATCH", path, {{"status", "SENT"}}).status, 200);
        QCOMPARE(call(a, "PATCH", path, {{"status", "PAID"}}).status, 200);
        // Stock is read after PAID, so a second movement would already show here.
        QCOMPARE(stock(), stockAfter);
        const QJsonArray piece = journal(a, year);
        // Pro forma rows stop here, after checking there is no piece and that the way back to
        // DRAFT is open.
        if (revenue.isEmpty()) {
            QVERIFY(piece.isEmpty());
            QCOMPARE(call(a, "PATCH", path, {{"status", "DRAFT"}}).status, 200);
            return;
        }
        QMap<QString, qint64> net; // debit − credit in hundredths, by account's first four digits
        for (const QJsonValue &v : piece)
            net[v.toObject()["account"].toString().left(4)] += qRound64((v.toObject()["debit"].toDouble() - v.toObject()["credit"].toDouble()) * 100);
        // Every net for a credit note is the sale's net negated.
        const qint64 sign = clientDebit ? 1 : -1;
        QCOMPARE(net.value("4110"), sign * 477100); // 4 000 + 578 + 193 VAT, each line rounded to the franc
        QCOMPARE(net.value("4431"), sign * -77100);
        if (revenue == QLatin1String("4191")) {
            QCOMPARE(net.value("4191"), sign * -400000);
            QVERIFY(!net.contains("7011") && !net.contains("7010"));
        } else {
            QCOMPARE(net.value("7011"), sign * -300000); // the article's own account
            QCOMPARE(net.value("7010"), sign * -100000); // the service line, default account
        }

        const HttpResult back = call(a, "PATCH", path, {{"status", "DRAFT"}});
        QCOMPARE(back.status, 409);
        QCOMPARE(back.json["code"].toString(), QStringLiteral("INVOICE_POSTED"));
        // The refused move back leaves the status at PAID.
        QCOMPARE(call(a, "GET", "/invoices/" + id).json["data"].toObject()["status"].toString(), QStringLiteral("PAID"));

        QCOMPARE(call(a, "PATCH", path, {{"status", "CANCELLED"}}).status, 200);
        QCOMPARE(call(a, "PATCH", path, {{"status", "CANCELLED"}}).status, 200);
        // The second CANCELLED must not reverse again. Exactly one reversal doubles the number of
        // entries.
        QCOMPARE(journal(a, year).size(), 2 * piece.size());
        qint64 balance = 0;
        for (const QJsonValue &v : journal(a, year))
            if (v.toObject()["account"].toString().startsWith("411"))
                balance += qRound64((v.toObject()["debit"].toDouble() - v.toObject()["credit"].toDouble()) * 100);
        // The client account's posted and reversed amounts cancel to zero in hundredths.
        QCOMPARE(balance, 0);
        // Stock is back to 10 for every kind: for a sale the 3 units come back in, for a credit
        // note they go back out.
        QCOMPARE(stock(), 10.0);
    }

    void saleBeyondStockRefusedAndDraftCancellationPostsNothing()
    {
        const TestAccount a = m_service.createAccount();
        const QString year = createYear(a, 2026);
        const QString client = created(a, "/clients", {{"nom", "SOCAM"}})["id"].toString();
        const QString goods = article(a, 2)["id"].toString();
        // Selling 5 units of an article holding 2 would take stock below zero.
        const QJsonArray lines{QJsonObject{{"quantite", 5}, {"prixUnitaireHT", 1000}, {"tvaRate", 19.25}, {"articleId", goods}}};
        const QString sale = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-03-02"}, {"lines", lines}})["id"].toString();
        const HttpResult r = call(a, "PATCH", "/invoices/" + sale + "/status", {{"status", "SENT"}});
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("STOCK_INSUFFICIENT"));
        // The refused send leaves the invoice a draft with no piece.
        QCOMPARE(call(a, "GET", "/invoices/" + sale).json["data"].toObject()["status"].toString(), QStringLiteral("DRAFT"));
        QVERIFY(journal(a, year).isEmpty());
        // A draft cancelled posts nothing; a credit note may bring back more than is left.
        QCOMPARE(call(a, "PATCH", "/invoices/" + sale + "/status", {{"status", "CANCELLED"}}).status, 200);
        QVERIFY(journal(a, year).isEmpty());
        const QString credit = created(a, "/invoices", {{"clientId", client}, {"modele", "avoir"}, {"issueDate", "2026-03-02"}, {"lines", lines}})["id"].toString();
        // Same lines as a credit note: the 5 units come in even though the sale of them never went
        // out.
        QCOMPARE(call(a, "PATCH", "/invoices/" + credit + "/status", {{"status", "SENT"}}).status, 200);
        // The 2 in stock plus the 5 returned gives 7.
        QCOMPARE(call(a, "GET", "/stocks/articles/" + goods).json["data"].toObject()["stockActuel"].toDouble(), 7.0);
    }

    void stockNeverBelowZero()
    {
        const TestAccount a = m_service.createAccount();
        const QString id = article(a, 20)["id"].toString();
        // Outgoing movements here carry a negative quantity. Taking 50 out of 20 is refused.
        const HttpResult r = call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Sortie"}, {"quantite", -50}});
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("STOCK_INSUFFICIENT"));
        QCOMPARE(call(a, "GET", "/stocks/articles/" + id).json["data"].toObject()["stockActuel"].toDouble(), 20.0);
        // Still only the opening movement: the refused one was not recorded.
        QCOMPARE(items(a, "/stock-movements").size(), 1);
        // Taking exactly the 20 held is allowed and leaves 0, so zero itself is a permitted level.
        QCOMPARE(call(a, "POST", "/stock-movements", {{"articleId", id}, {"type", "Sortie"}, {"quantite", -20}}).status, 201);
        QCOMPARE(call(a, "GET", "/stocks/articles/" + id).json["data"].toObject()["stockActuel"].toDouble(), 0.0);
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        // Each row is a body the route must reject with 400.
        QTest::newRow("order status") << "/sales-orders" << QJsonObject{{"client", "X"}, {"statut", "Perdue"}};
        QTest::newRow("amount text") << "/sales-orders" << QJsonObject{{"client", "X"}, {"montant", "12,50"}};
        // February 30 does not exist, so the date is refused rather than rolled over into March.
        QTest::newRow("bad date") << "/delivery-notes" << QJsonObject{{"datePrevue", "2026-02-30"}};
        QTest::newRow("client without name") << "/suppliers" << QJsonObject{{"nom", "  "}};
        QTest::newRow("supplier category") << "/suppliers" << QJsonObject{{"nom", "A"}, {"categorie", "Divers"}};
        QTest::newRow("invoice unknown client") << "/invoices" << QJsonObject{{"clientId", "CLI-999"}, {"issueDate", "2026-01-01"}};
        QTest::newRow("purchase status") << "/purchases" << QJsonObject{{"fournisseur", "A"}, {"date", "2026-01-01"}, {"statut", "Payée"}};
        // A TTC below the HT is refused.
        QTest::newRow("TTC below HT") << "/purchases" << QJsonObject{{"fournisseur", "A"}, {"date", "2026-01-01"}, {"montantHT", 10}, {"montantTTC", 5}};
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        const TestAccount a = m_service.createAccount();
        QCOMPARE(call(a, "POST", path, body).status, 400);
        // The list's `total` shows nothing was stored by the refused POST.
        QCOMPARE(call(a, "GET", path).json["data"].toObject()["total"].toInt(), 0);
        // The refused creation took no number.
        if (path == QLatin1String("/sales-orders"))
            QCOMPARE(created(a, path, {{"client", "X"}})["id"].toString(), QStringLiteral("CMD-0001"));
    }

    void recurringCatchUpInvoicesEachPeriodOnce()
    {
        const TestAccount a = m_service.createAccount();
        const QDate today = QDate::currentDate();
        // The day is capped at 28 so every month has it. The start is two months back, so the
        // dates start, +1 month and +2 months are all on or before today, and the catch-up is
        // expected to produce exactly 3 invoices.
        const QDate start = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-2);
        const QJsonObject sale = created(a, "/recurring-sales", {
            {"client", "Hôtel Akwa"}, {"description", "Maintenance"}, {"montantHT", 100000}, {"tvaRate", 19.25}, {"frequence", "mensuel"},
            {"dateDebut", start.toString(Qt::ISODate)}, {"statut", "Actif"},
            {"lignes", QJsonArray{QJsonObject{{"description", "Maintenance"}, {"quantite", 1}, {"prixUnitaireHT", 100000}, {"tvaRate", 19.25}}}}});
        // The catch-up is called once for the whole company, with no body.
        const HttpResult first = call(a, "POST", "/recurring-sales/catch-up");
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json["data"].toObject()["invoices"].toArray().size(), 3);
        const QJsonObject updated = call(a, "GET", "/recurring-sales/" + sale["id"].toString()).json["data"].toObject();
        QCOMPARE(updated["facturesGenerees"].toInt(), 3);
        // After three periods, the next due date is the start moved forward three months by the
        // same domain function the service's schedule is compared against.
        QCOMPARE(updated["prochaineEcheance"].toString(), domain::commercial::addMonthsRunningOver(start, 3).toString(Qt::ISODate));
        const QJsonArray invoices = items(a, "/invoices");
        QCOMPARE(invoices.size(), 3);
        for (const QJsonValue &v : invoices) {
            QCOMPARE(v.toObject()["status"].toString(), QStringLiteral("DRAFT"));
            // 100000 HT with 19.25 % VAT gives 119250 TTC, and the invoices are left as drafts.
            QCOMPARE(v.toObject()["amountTTC"].toDouble(), 119250.0);
            QCOMPARE(v.toObject()["client"].toObject()["nom"].toString(), QStringLiteral("Hôtel Akwa"));
        }
        // A second catch-up finds no period due and generates nothing, so each period is invoiced
        // once.
        QCOMPARE(call(a, "POST", "/recurring-sales/catch-up").json["data"].toObject()["invoices"].toArray().size(), 0);
        QCOMPARE(items(a, "/invoices").size(), 3);
    }

    void companiesAreIsolated_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("orders") << "/sales-orders" << QJsonObject{{"client", "X"}};
        QTest::newRow("recurring") << "/recurring-sales" << QJsonObject{{"client", "X"}, {"dateDebut", "2099-01-01"}};
        QTest::newRow("notes") << "/delivery-notes" << QJsonObject{{"client", "X"}};
        QTest::newRow("returns") << "/returns" << QJsonObject{{"client", "X"}};
        QTest::newRow("receipts") << "/goods-receipts" << QJsonObject{{"fournisseur", "X"}};
        QTest::newRow("clients") << "/clients" << QJsonObject{{"nom", "X"}};
        QTest::newRow("suppliers") << "/suppliers" << QJsonObject{{"nom", "X"}};
        QTest::newRow("articles") << "/stocks/articles" << QJsonObject{{"designation", "X"}};
        QTest::newRow("purchases") << "/purchases" << QJsonObject{{"fournisseur", "X"}, {"date", "2026-01-01"}};
    }
    void companiesAreIsolated()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        const TestAccount a = m_service.createAccount();
        const TestAccount b = m_service.createAccount();
        // Created under company A. Company B then probes the same id by GET, list and DELETE.
        const QString id = created(a, path, body)["id"].toString();
        QVERIFY(!id.isEmpty());
        QCOMPARE(call(b, "GET", path + "/" + id).status, 404);
        const HttpResult list = call(b, "GET", path);
        QCOMPARE(list.status, 200);
        // Some lists put the records straight in `data` as an array, others in `data.items`. Both
        // shapes are accepted.
        const QJsonArray seen = list.json["data"].isArray() ? list.json["data"].toArray() : list.json["data"].toObject()["items"].toArray();
        QVERIFY(seen.isEmpty());
        if (path != QLatin1String("/purchases")) // purchases are never deleted
            QCOMPARE(call(b, "DELETE", path + "/" + id).status, 404);
        // The record is still there for A, so B's DELETE had no effect.
        QCOMPARE(call(a, "GET", path + "/" + id).status, 200);
    }

    void agencyUsersSeeTheirAgencyOnly()
    {
        const TestAccount a = m_service.createAccount();
        // A user of the same company restricted to a new agency named "Douala". Its token is used
        // through the string overload of `call`.
        const QString douala = restrictedColleague(a, "Douala");
        const QJsonObject head = created(a, "/sales-orders", {{"client", "Siège client"}});
        const QJsonObject mine = created(douala, "/sales-orders", {{"client", "Client Douala"}});
        // A restricted user's record gets that user's agency without asking for it.
        QCOMPARE(mine["agence"].toString(), QStringLiteral("Douala"));
        // Asking for another agency is forbidden, not silently replaced.
        QCOMPARE(call(douala, "POST", "/sales-orders", {{"client", "X"}, {"agence", "Siège"}}).status, 403);
        QCOMPARE(idsOf(call(douala, "GET", "/sales-orders").json["data"].toObject()["items"].toArray()), QStringList{mine["id"].toString()});
        // The head-office order is not found by the restricted user, even by its id.
        QCOMPARE(call(douala, "GET", "/sales-orders/" + head["id"].toString()).status, 404);
        // The unrestricted owner sees both agencies' orders.
        QCOMPARE(idsOf(call(a, "GET", "/sales-orders").json["data"].toObject()["items"].toArray()).size(), 2);
    }

    void listsArePaged()
    {
        const TestAccount a = m_service.createAccount();
        // 105 returns, numbered `RET-0001` to `RET-0105`.
        for (int i = 0; i < 105; ++i)
            created(a, "/returns", {{"client", QString::number(i)}});
        const QJsonObject first = call(a, "GET", "/returns?limit=100").json["data"].toObject();
        QCOMPARE(first["items"].toArray().size(), 100);
        // `total` counts all records, not just the page returned.
        QCOMPARE(first["total"].toInt(), 105);
        const QJsonObject rest = call(a, "GET", "/returns?limit=100&offset=100").json["data"].toObject();
        // The last page holds the five oldest returns in descending order, so lists run newest
        // first.
        QCOMPARE(idsOf(rest["items"].toArray()), (QStringList{"RET-0005", "RET-0004", "RET-0003", "RET-0002", "RET-0001"}));
    }

    void everyCollectionSurvivesRestart()
    {
        const TestAccount a = m_service.createAccount();
        const QStringList paths{"/sales-orders", "/recurring-sales", "/delivery-notes", "/returns", "/goods-receipts", "/suppliers"};
        QMap<QString, QString> ids;
        for (const QString &path : paths)
            ids[path] = created(a, path, {{"client", "X"}, {"fournisseur", "Y"}, {"nom", "Z"}, {"dateDebut", "2099-01-01"}})["id"].toString();
        const QString client = created(a, "/clients", {{"name", "SOCAM"}})["id"].toString();
        const QString art = article(a, 3)["id"].toString();
        const QString inv = created(a, "/invoices", {{"clientId", client}, {"issueDate", "2026-01-01"}, {"subtotal", 1000}})["id"].toString();
        const QString pur = created(a, "/purchases", {{"fournisseur", "Y"}, {"date", "2026-01-01"}, {"montantTTC", 10}})["id"].toString();
        // Categories answer 200 rather than 201. The name is sent with surrounding spaces to check
        // it is stored trimmed.
        QCOMPARE(call(a, "POST", "/article-categories", {{"name", " Quincaillerie "}}).status, 200);

        // A stop exit code of 0 is asserted before the same service is started again on the same
        // database.
        QCOMPARE(m_service.stop(), 0);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));

        // The token issued before the restart is still accepted, and every collection returns the
        // one record created before.
        for (const QString &path : paths)
            QCOMPARE(idsOf(items(a, path)), QStringList{ids[path]});
        QCOMPARE(call(a, "GET", "/clients").json["data"].toArray()[0].toObject()["id"].toString(), client);
        QCOMPARE(idsOf(items(a, "/stocks/articles")), QStringList{art});
        // The article's opening movement survived too.
        QCOMPARE(idsOf(items(a, "/stock-movements")).size(), 1);
        QCOMPARE(idsOf(items(a, "/invoices")), QStringList{inv});
        QCOMPARE(idsOf(items(a, "/purchases")), QStringList{pur});
        // The category reads back trimmed.
        QVERIFY(call(a, "GET", "/article-categories").json["data"].toArray().contains(QJsonValue("Quincaillerie")));
    }
};

// Runs the tests with a non-GUI application object, whose event loop the network replies and
// `QEventLoop` rely on.
QTEST_GUILESS_MAIN(TestCommercialService)
#include "test_commercial_service.moc"
