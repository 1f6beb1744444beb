// The books over real HTTP: the posting engine's refusals (nothing written when refused), its
// numbering under concurrent clients, the accounts it creates, the company accounts with their
// balances per fiscal year, and the reference chart of each zone.
#include "domain/accounting/posting.h"
#include "service/accounting/books.h"
#include "service/storage/database.h"
#include "tests/support/service_test.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
// Builds one posting line in the shape the batch endpoint reads, with debit and credit sent as
// JSON numbers. A row that needs a text amount writes its own object instead, as the "lenient
// amount text" row does.
QJsonObject line(const QString &compte, double debit, double credit, const QString &libelle = QStringLiteral("Ligne"))
{
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}
} // namespace

// Each slot creates a fresh test account through the running service, so rows and slots never
// share fiscal years, accounts or piece counters. Only the service started in initTestCase is
// shared.
class TestBooksService : public ServiceTest
{
    Q_OBJECT

private:
    // Returns the id of the new fiscal year, which the later calls pass as fiscalYearId.
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    // With no year id the query string is left off and the service chooses the year itself;
    // balancesPerYear expects that choice to be the latest open year.
    QJsonArray accounts(const TestAccount &who, const QString &fiscalYearId = {})
    {
        const QString q = fiscalYearId.isEmpty() ? QString() : "?fiscalYearId=" + fiscalYearId;
        return call(who, "GET", "/accounting/comptes" + q).json["data"].toArray();
    }
    // Returns one element per posting line, not per piece: three three-line pieces give 9 entries
    // in postingCreatesAccountsAndNumbers.
    QJsonArray journal(const TestAccount &who, const QString &fiscalYearId)
    {
        return call(who, "GET", "/accounting/journal?fiscalYearId=" + fiscalYearId).json["data"].toObject()["entries"].toArray();
    }
    // Linear search on the stored, normalised number. A miss returns an empty object, which
    // deleteMatrix checks to prove a deletion, and which reads as 0 or "" in any other comparison.
    static QJsonObject account(const QJsonArray &list, const QString &numero)
    {
        for (const QJsonValue &v : list)
            if (v["numero"].toString() == numero)
                return v.toObject();
        return {};
    }

private slots:
    // Every slot talks to this process, so it must be up first; on failure the service's own error
    // becomes the test message.
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Every refusal over HTTP, each leaving no account, line or number behind.
    void refusals_data()
    {
        // refusals() maps this key through its ids table. "none" is absent from it, so no
        // fiscalYearId is sent and the service must find the year from the date; "unknown" sends
        // an id that no year has.
        QTest::addColumn<QString>("yearKey");   // which year id to send: 2026, 2025, 2024, none, unknown
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // A balanced body (100 debit on 601, 100 credit on 4011), so the rows that use it can fail
        // only for the date, journal or year they test.
        const QJsonArray ok{line("601", 100, 0), line("4011", 0, 100)};
        auto piece = [](const QString &date, const QString &journal, const QJsonArray &lines) {
            return QJsonObject{{"date", date}, {"journal", journal}, {"reference", "REF-1"}, {"lines", lines}};
        };
        // 100 against 99.99: a one-cent gap must already count as unbalanced.
        QTest::newRow("unbalanced by a cent") << "2026" << piece("2026-03-05", "OD", {line("601", 100, 0), line("4011", 0, 99.99)}) << 400 << "UNBALANCED";
        QTest::newRow("one line") << "2026" << piece("2026-03-05", "OD", {line("601", 100, 0)}) << 400 << "TOO_FEW_LINES";
        QTest::newRow("both sides") << "2026" << piece("2026-03-05", "OD", {line("601", 50, 50), line("4011", 50, 50)}) << 400 << "LINE_BOTH_SIDES";
        // The first two lines balance, so the refusal can only come from the 0/0 third line.
        QTest::newRow("no side") << "2026" << piece("2026-03-05", "OD", {line("601", 100, 0), line("4011", 0, 100), line("512", 0, 0)}) << 400 << "LINE_WITHOUT_AMOUNT";
        QTest::newRow("negative") << "2026" << piece("2026-03-05", "OD", {line("601", -100, 0), line("4011", 0, -100)}) << 400 << "NEGATIVE_AMOUNT";
        // The debit is text with a currency suffix and the line has no credit key; the row expects
        // a refusal rather than a lenient reading as 100.
        QTest::newRow("lenient amount text") << "2026" << piece("2026-03-05", "OD", {QJsonObject{{"compte", "601"}, {"debit", "100 F"}}, line("4011", 0, 100)}) << 400 << "INVALID_AMOUNT";
        QTest::newRow("malformed account") << "2026" << piece("2026-03-05", "OD", {line("60'1", 100, 0), line("4011", 0, 100)}) << 400 << "INVALID_ACCOUNT";
        // AN is reserved for opening pieces; balancesPerYear writes one through the engine with
        // the Closing source instead of over HTTP.
        QTest::newRow("AN sent by a client") << "2026" << piece("2026-03-05", "AN", ok) << 400 << "AN_JOURNAL_FORBIDDEN";
        QTest::newRow("date outside the named year") << "2026" << piece("2027-01-01", "OD", ok) << 400 << "DATE_OUTSIDE_FISCAL_YEAR";
        QTest::newRow("date in no year") << "none" << piece("2031-06-01", "OD", ok) << 400 << "NO_FISCAL_YEAR";
        QTest::newRow("closed year") << "2025" << piece("2025-06-01", "OD", ok) << 409 << "FISCAL_YEAR_CLOSED";
        // Same closed 2025 as the row above but with no id sent, so the closed check must hold
        // however the year is found.
        QTest::newRow("closed year found by date") << "none" << piece("2025-06-01", "OD", ok) << 409 << "FISCAL_YEAR_CLOSED";
        QTest::newRow("locked year") << "2024" << piece("2024-06-01", "OD", ok) << 409 << "FISCAL_YEAR_LOCKED";
        QTest::newRow("unknown year") << "unknown" << piece("2026-03-05", "OD", ok) << 404 << "NOT_FOUND";
        QTest::newRow("bad date") << "2026" << piece("05/03/2026", "OD", ok) << 400 << "INVALID_DATE";
    }
    // For every row a fresh company gets three years: 2024 locked through the API, 2025 closed
    // directly in the database, and 2026 open.
    void refusals()
    {
        QFETCH(QString, yearKey);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const TestAccount a = m_service.createAccount();
        const QString y2024 = createYear(a, 2024);
        QCOMPARE(call(a, "PUT", "/accounting/fiscal-years/" + y2024 + "/lock").status, 200);
        const QString y2025 = createYear(a, 2025);
        {
            // Closed behind the service's back: closing itself refuses to pass over the open 2024.
            service::Connection db(m_service.databasePath());
            // The connection lives only inside this block, so it is released before the HTTP calls
            // that follow.
            db.execute("UPDATE fiscal_years SET status = 'CLOSED' WHERE id = ?", {y2025});
        }
        const QString y2026 = createYear(a, 2026);
        // "unknown" maps to an id no year has; "none" has no entry, so the body keeps no
        // fiscalYearId.
        const QMap<QString, QString> ids{{"2024", y2024}, {"2025", y2025}, {"2026", y2026}, {"unknown", "nope"}};
        if (ids.contains(yearKey))
            body.insert("fiscalYearId", ids.value(yearKey));

        // Every refusal must give the row's status and code, success false, and a non-empty
        // message.
        const HttpResult r = call(a, "POST", "/accounting/journal/batch", body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.json["success"].toBool(), false);
        QCOMPARE(r.json["code"].toString(), code);
        QVERIFY(!r.json["error"].toString().isEmpty());

        // Nothing behind: no account created, no line, and the next piece takes number 1.
        QCOMPARE(accounts(a).size(), 0);
        for (const QString &y : {y2024, y2025, y2026})
            QCOMPARE(journal(a, y).size(), 0);
        // A valid OD piece posted right after must take OD-2026-000001. A refused attempt that had
        // used up a number would push this to 000002.
        const HttpResult next = call(a, "POST", "/accounting/journal/batch",
                                     QJsonObject{{"fiscalYearId", y2026}, {"date", "2026-03-05"}, {"journal", "OD"},
                                                 {"lines", QJsonArray{line("601", 100, 0), line("4011", 0, 100)}}});
        QCOMPARE(next.status, 201);
        QCOMPARE(next.json["data"].toObject()["pieceNumber"].toString(), QStringLiteral("OD-2026-000001"));
    }

    void postingCreatesAccountsAndNumbers()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // Only this line gives its own account title; the other two rely on the chart or on their
        // label.
        QJsonObject titled = line("4111", 1250.5, 0, "Facture Dupont");
        titled.insert("intituleCompte", "Client Dupont");
        // The lowercase journal "vt" and the spaced number "CLI X" test normalisation; the debit
        // 1250.5 equals the credits 200.5 + 1050.
        const QJsonObject body{{"fiscalYearId", y}, {"date", "2026-03-05"}, {"journal", "vt"}, {"reference", "FAC-2026-001"},
                               {"lines", QJsonArray{titled, line("4452", 0, 200.5, "TVA"), line("CLI X", 0, 1050, "Vente à Monsieur X")}}};
        const HttpResult r = call(a, "POST", "/accounting/journal/batch", body);
        QCOMPARE(r.status, 201);
        const QJsonObject p = r.json["data"].toObject();
        QCOMPARE(p["pieceNumber"].toString(), QStringLiteral("VTE-2026-000001"));
        QCOMPARE(p["journal"].toString(), QStringLiteral("VTE"));
        QCOMPARE(p["reference"].toString(), QStringLiteral("FAC-2026-001"));
        QCOMPARE(p["source"].toString(), QStringLiteral("manual"));
        // One new account per line, since the company had none before.
        QCOMPARE(p["createdAccounts"].toArray().size(), 3);

        // Titles: the one given, else the chart's, else the line's label.
        const QJsonArray list = accounts(a, y);
        // "4111" is stored right-padded with zeros to nine characters, 411100000, and the title
        // given on the line wins.
        QCOMPARE(account(list, "411100000")["intitule"].toString(), QStringLiteral("Client Dupont"));
        QCOMPARE(account(list, "411100000")["type"].toString(), QStringLiteral("ACTIF"));
        // 4452 had no given title, so it gets the chart's; chartOfTheZone expects the same title
        // for 4452 in the default OHADA chart.
        QCOMPARE(account(list, "445200000")["intitule"].toString(), QStringLiteral("TVA récupérable sur achats"));
        // "CLI X" is stored as CLIX without padding, and with neither a given title nor a chart
        // entry it takes the line's label.
        QCOMPARE(account(list, "CLIX")["intitule"].toString(), QStringLiteral("Vente à Monsieur X"));
        QCOMPARE(account(list, "CLIX")["classe"].toInt(), 4);
        // After one piece the debit balance is exactly the single debit, 1250.5.
        QCOMPARE(account(list, "411100000")["soldeDebiteur"].toDouble(), 1250.5);

        // Numbering is per journal; the number rides on every line beside the typed reference.
        QCOMPARE(call(a, "POST", "/accounting/journal/batch", body).json["data"].toObject()["pieceNumber"].toString(), QStringLiteral("VTE-2026-000002"));
        QJsonObject od = body;
        od.insert("journal", "OD");
        // The OD counter starts at 1 even though VTE is already at 2, so numbering is kept per
        // journal.
        QCOMPARE(call(a, "POST", "/accounting/journal/batch", od).json["data"].toObject()["pieceNumber"].toString(), QStringLiteral("OD-2026-000001"));
        const QJsonArray lines = journal(a, y);
        // 3 pieces of 3 lines each give 9 journal lines.
        QCOMPARE(lines.size(), 9);
        for (const QJsonValue &l : lines) {
            QVERIFY(!l["pieceNumber"].toString().isEmpty());
            QCOMPARE(l["reference"].toString(), QStringLiteral("FAC-2026-001"));
        }

        // Another company sees none of it.
        const TestAccount b = m_service.createAccount();
        QCOMPARE(accounts(b).size(), 0);
        // The other company gets 404 for this year id, not an empty list.
        QCOMPARE(call(b, "GET", "/accounting/journal?fiscalYearId=" + y).status, 404);
    }

    // 8 clients posting 500 pieces each into one journal: numbers 1 … 4000, none twice, none missing.
    void concurrentNumbering()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // 8 × 500 = 4000 pieces expected, all in the VTE journal of one year.
        constexpr int clients = 8, perClient = 500;
        const QByteArray body = QJsonDocument(QJsonObject{{"fiscalYearId", y}, {"date", "2026-06-30"}, {"journal", "VTE"},
                                                          {"lines", QJsonArray{line("411", 10, 0), line("701", 0, 10)}}})
                                    .toJson(QJsonDocument::Compact);
        // Each client has its own QNetworkAccessManager and sends its next request only once the
        // previous reply finishes, so up to 8 posts are in flight at once.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QEventLoop loop;
        // running counts clients not yet done; the loop quits when the last one sends its 500th
        // piece.
        int running = clients, failures = 0;
        std::vector<int> sent(clients, 0);
        // Held in a std::function so the finished handler can call it again. Capturing by
        // reference is sound here because loop.exec() keeps this scope alive until every client is
        // done.
        std::function<void(int)> next = [&](int i) {
            QNetworkRequest req(QUrl(m_service.baseUrl() + "/accounting/journal/batch"));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + a.accessToken.toUtf8());
            QNetworkReply *reply = managers[i]->post(req, body);
            connect(reply, &QNetworkReply::finished, this, [&, i, reply] {
                // deleteLater is used because the reply is still emitting its own finished signal.
                reply->deleteLater();
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
                    ++failures;
                // Each client stops after perClient replies, counting failed ones too, so a
                // failure cannot make the loop hang; the failures are checked afterwards.
                if (++sent[i] < perClient)
                    next(i);
                else if (--running == 0)
                    loop.quit();
            });
        };
        for (int i = 0; i < clients; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            next(i);
        }
        loop.exec();
        QCOMPARE(failures, 0);

        // Each piece has two lines, so the 8000 journal lines collapse to a set of distinct piece
        // numbers.
        QSet<QString> numbers;
        for (const QJsonValue &l : journal(a, y))
            numbers.insert(l["pieceNumber"].toString());
        // 4000 distinct numbers, plus every n from 1 to 4000 being present, means no number was
        // given twice and none was skipped.
        QCOMPARE(numbers.size(), clients * perClient);
        for (int n = 1; n <= clients * perClient; ++n)
            QVERIFY2(numbers.contains(domain::pieceNumber("VTE", 2026, n)), qPrintable(QString::number(n)));
    }

    void companyAccounts()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // The body claims class 9, type CHARGE and isSystem true; the assertions below show the
        // service overriding each one.
        auto create = [&](const QString &numero, const QString &intitule, bool centralizer = false) {
            return call(a, "POST", "/accounting/comptes",
                        QJsonObject{{"numero", numero}, {"intitule", intitule}, {"classe", 9}, {"type", "CHARGE"},
                                    {"isSystem", true}, {"isCentralizer", centralizer}});
        };
        // Surrounding spaces are trimmed before padding: " 6011 " becomes 601100000.
        const HttpResult made = create(" 6011 ", "Achats de marchandises");
        QCOMPARE(made.status, 201);
        const QJsonObject acc = made.json["data"].toObject();
        QCOMPARE(acc["numero"].toString(), QStringLiteral("601100000"));
        QCOMPARE(acc["classe"].toInt(), 6);          // from the number, not from the body
        QCOMPARE(acc["type"].toString(), QStringLiteral("CHARGE"));
        QCOMPARE(acc["isSystem"].toBool(), false);   // a client never makes system accounts
        // The body still says CHARGE, yet 101 comes back PASSIF and 512 ACTIF, so the type follows
        // the number as the class does.
        QCOMPARE(create("101", "Capital").json["data"].toObject()["type"].toString(), QStringLiteral("PASSIF"));
        QCOMPARE(create("512", "Banque").json["data"].toObject()["type"].toString(), QStringLiteral("ACTIF"));

        // The duplicate is found on the normalised form, and the message names the existing
        // account's title.
        const HttpResult dup = create("601100000", "Encore");
        QCOMPARE(dup.status, 409);
        QCOMPARE(dup.json["code"].toString(), QStringLiteral("ACCOUNT_EXISTS"));
        QCOMPARE(dup.json["error"].toString(), QStringLiteral("Ce numéro existe déjà (Achats de marchandises)"));
        // A semicolon, an empty number and a blank title are each refused with 400; only the blank
        // title's code is checked.
        QCOMPARE(create("60;1", "X").status, 400);
        QCOMPARE(create("", "X").status, 400);
        QCOMPARE(create("602", "  ").json["code"].toString(), QStringLiteral("TITLE_REQUIRED"));

        const QString id = acc["id"].toString();
        QCOMPARE(call(a, "PUT", "/accounting/comptes/" + id, QJsonObject{{"intitule", "Achats Région"}}).status, 200);
        QCOMPARE(account(accounts(a), "601100000")["intitule"].toString(), QStringLiteral("Achats Région"));
        // Renaming to an empty title is refused, just as creating with one is.
        QCOMPARE(call(a, "PUT", "/accounting/comptes/" + id, QJsonObject{{"intitule", ""}}).status, 400);

        // Another company can neither see, rename nor delete it.
        const TestAccount b = m_service.createAccount();
        // Another company's id answers 404, the same as an id that does not exist.
        QCOMPARE(call(b, "PUT", "/accounting/comptes/" + id, QJsonObject{{"intitule", "Pris"}}).status, 404);
        QCOMPARE(call(b, "DELETE", "/accounting/comptes/" + id).status, 404);
    }

    // Which accounts may go: none with lines (centralising ones included), no system account.
    void deleteMatrix()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // No class or type is sent here; only number, title and the centraliser flag.
        auto create = [&](const QString &numero, bool centralizer) {
            return call(a, "POST", "/accounting/comptes",
                        QJsonObject{{"numero", numero}, {"intitule", "Compte " + numero}, {"isCentralizer", centralizer}})
                .json["data"].toObject()["id"].toString();
        };
        const QString unused = create("606", false);
        const QString unusedCentral = create("401", true);
        const QString usedCentral = create("411", true);
        const QString used = create("701", false);
        // Posting to 411 and 701 reuses the accounts created above, since both normalise to the
        // same nine-digit numbers, so no new account appears.
        QCOMPARE(call(a, "POST", "/accounting/journal/batch",
                      QJsonObject{{"fiscalYearId", y}, {"date", "2026-02-01"}, {"journal", "VTE"},
                                  {"lines", QJsonArray{line("411", 100, 0), line("701", 0, 100)}}})
                     .status,
                 201);
        {
            service::Connection db(m_service.databasePath());
            // 606 is made a system account directly in the database, because a client cannot
            // create one (companyAccounts checks this).
            db.execute("UPDATE accounts SET is_system = 1 WHERE numero = '606000000' AND company_id = ?", {a.companyId});
        }
        // 606 has no lines, so only its system flag can explain this refusal.
        const HttpResult system = call(a, "DELETE", "/accounting/comptes/" + unused);
        QCOMPARE(system.status, 409);
        QCOMPARE(system.json["code"].toString(), QStringLiteral("ACCOUNT_SYSTEM"));
        // Having lines blocks deletion whether or not the account centralises.
        for (const QString &id : {used, usedCentral}) {
            const HttpResult r = call(a, "DELETE", "/accounting/comptes/" + id);
            QCOMPARE(r.status, 409);
            QCOMPARE(r.json["code"].toString(), QStringLiteral("ACCOUNT_HAS_ENTRIES"));
        }
        // An unused centraliser may be deleted.
        QCOMPARE(call(a, "DELETE", "/accounting/comptes/" + unusedCentral).status, 200);
        QCOMPARE(account(accounts(a), "401000000").isEmpty(), true);
        // Four created, one deleted, none added by the posting: 3 remain.
        QCOMPARE(accounts(a).size(), 3);
    }

    // Balances are those of one fiscal year: the opening piece carries the earlier years once,
    // and charges start again from zero.
    void balancesPerYear()
    {
        const TestAccount a = m_service.createAccount();
        const QString y2025 = createYear(a, 2025);
        const QString y2026 = createYear(a, 2026);
        auto post = [&](const QString &year, const QString &date, const QJsonArray &lines) {
            return call(a, "POST", "/accounting/journal/batch",
                        QJsonObject{{"fiscalYearId", year}, {"date", date}, {"journal", "OD"}, {"lines", lines}})
                .status;
        };
        // 2025: 601 debit 100, 401 credit 100.
        QCOMPARE(post(y2025, "2025-05-01", {line("601", 100, 0), line("401", 0, 100)}), 201);
        // 2026: 601 debit 50, 521 credit 50.
        QCOMPARE(post(y2026, "2026-05-01", {line("601", 50, 0), line("521", 0, 50)}), 201);
        {
            // The opening piece, as closing writes it through the same engine.
            service::Connection db(m_service.databasePath());
            // The piece is committed before the connection closes at the end of the block, and
            // only then are the balances read over HTTP.
            service::Transaction t(db);
            service::books::PostingRequest request;
            request.source = domain::PieceSource::Closing;
            request.piece.fiscalYearId = y2026;
            request.piece.date = QDate(2026, 1, 1);
            request.piece.journal = "AN";
            // The test expects 401 to show 100.0 in 2026 from this piece alone, so these amounts
            // read as hundredths: 10000 becomes 100.00, credited to 401 and debited to 130.
            request.piece.lines = {{"401000000", "À-nouveau", {}, 0, 10000}, {"130000000", "Résultat", {}, 10000, 0}};
            const auto posted = service::books::post(db, a.companyId, request);
            QCOMPARE(posted.pieceNumber, QStringLiteral("AN-2026-000001"));
            t.commit();
        }
        const QJsonArray now = accounts(a, y2026);
        // Only 2026's 50: the 2025 charge of 100 is not carried into the new year.
        QCOMPARE(account(now, "601000000")["soldeDebiteur"].toDouble(), 50.0);
        // 401 has no 2026 line of its own, so its 100 comes only from the opening piece and is
        // carried once, not added to 2025's 100.
        QCOMPARE(account(now, "401000000")["soldeCrediteur"].toDouble(), 100.0);
        // The net balance is debit minus credit: 0 − 100 = −100.
        QCOMPARE(account(now, "401000000")["soldeNet"].toDouble(), -100.0);
        QCOMPARE(account(now, "521000000")["soldeCrediteur"].toDouble(), 50.0);
        QCOMPARE(account(now, "521000000")["soldeDebiteur"].toDouble(), 0.0);
        const QJsonArray before = accounts(a, y2025);
        QCOMPARE(account(before, "601000000")["soldeDebiteur"].toDouble(), 100.0);
        // Without a year: the latest open one.
        QCOMPARE(account(accounts(a), "601000000")["soldeDebiteur"].toDouble(), 50.0);
        // An unknown year id is refused rather than falling back to a default year.
        QCOMPARE(call(a, "GET", "/accounting/comptes?fiscalYearId=nope").status, 404);
    }

    void chartOfTheZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("labelPart");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("intitule");
        // An empty zone means no settings call, so this row checks the chart a new company starts
        // with.
        QTest::newRow("OHADA") << "" << "SYSCOHADA" << "4452" << "TVA récupérable sur achats";
        QTest::newRow("FRANCE") << "FRANCE" << "PCG" << "44566" << "TVA sur autres biens et services";
        QTest::newRow("IFRS") << "IFRS" << "IFRS" << "22" << "Immeubles de placement";
    }
    void chartOfTheZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, labelPart);
        QFETCH(QString, numero);
        QFETCH(QString, intitule);
        const TestAccount a = m_service.createAccount();
        // Changing the zone goes through the company settings; the plan is then read back with the
        // same token.
        if (!zone.isEmpty())
            QCOMPARE(call(a, "PUT", "/settings/company", QJsonObject{{"accountingZone", zone}}).status, 200);
        const HttpResult r = call(a, "GET", "/accounting/plan");
        QCOMPARE(r.status, 200);
        const QJsonObject plan = r.json["data"].toObject();
        QVERIFY(plan["zoneLabel"].toObject()["label"].toString().contains(labelPart));
        QVERIFY(!plan["zoneLabel"].toObject()["flag"].toString().isEmpty());
        const QJsonArray entries = plan["entries"].toArray();
        // Stays empty if the number is not in the chart, and then the title comparison fails.
        QJsonObject found;
        for (const QJsonValue &e : entries)
            if (e["numero"].toString() == numero)
                found = e.toObject();
        QCOMPARE(found["intitule"].toString(), intitule);
        // The class must be the number's first digit: "4452" gives 4 and "22" gives 2.
        QCOMPARE(found["classe"].toInt(), numero.left(1).toInt());
        QVERIFY(!found["type"].toString().isEmpty());
    }
};

// Generates the main function, which runs every private slot in turn, including each data row.
QTEST_MAIN(TestBooksService)
#include "test_books_service.moc"
