// The treasury over real HTTP: places with accounts of their kind, movements with their processed
// status across a restart, balances per place and per currency, paging, statement files of every
// format read to the same movements and imported once, agencies and companies kept apart.
#include "service/auth/session.h"
#include "service/storage/database.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"
#include "tests/treasury/expected_statement.h"
#include "tests/treasury/statement_pdf.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUuid>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;
namespace fixture = veltora::testing::treasury_fixture;

namespace {
// Builds the request body for a bank place, with the opening balance sent as the spaced text "1
// 000 000". placesGetAccountsOfTheirKind reads that back as 1000000, so the service has to accept
// grouped digits. The currency defaults to XAF, and only balancesPerCurrencyAndPaging passes a
// second one.
QJsonObject bank(const QString &banque, const QString &intitule, const QString &devise = QStringLiteral("XAF"))
{
    return {{"type", "banque"}, {"banque", banque}, {"intitule", intitule}, {"devise", devise}, {"soldeInitial", "1 000 000"}};
}

// "date|libelle|cents" of the analysis's lines.
QStringList analysed(const QJsonObject &data)
{
    // Each line of the analysis becomes "date|libelle|cents", so it can be compared as plain
    // strings with fixture::expected() whatever the upload's format.
    QStringList out;
    // If "transactions" is missing or not an array, the loop runs zero times and the empty list
    // fails the later QCOMPARE instead of crashing.
    for (const QJsonValue &v : data.value("transactions").toArray()) {
        const QJsonObject o = v.toObject();
        // Credit and debit are each rounded to whole cents before subtracting, so double noise
        // cannot make equal amounts differ. For example, 0.1 * 100 gives 10.000000000000002 and
        // rounds to 10, and a 250000 debit alone gives -25000000.
        const qint64 cents = qRound64(o.value("credit").toDouble() * 100) - qRound64(o.value("debit").toDouble() * 100);
        // The date and libelle go through the two-argument arg() first, and the cents through a
        // second arg(), because the integer overload is a separate call.
        out << QStringLiteral("%1|%2|%3").arg(o.value("date").toString(), o.value("libelle").toString()).arg(cents);
    }
    return out;
}
} // namespace

// One service is started in initTestCase and shared by every slot. Each slot creates its own
// account and therefore its own company, so counts such as "total" of 0 are not affected by what
// earlier slots stored.
class TestTreasuryService : public QObject
{
    Q_OBJECT

private:
    // The service is stopped and restarted inside movementsAndProcessedStatus. Slots that run
    // after it use the restarted instance.
    TestService m_service;
    QNetworkAccessManager m_network;

    // Sends a JSON request with the given bearer token to the service's base URL plus path; every
    // helper below goes through this one or through upload().
    HttpResult call(const QString &token, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, token, body);
    }
    // Overload for a TestAccount, forwarding its access token, so tests can pass either an account
    // or a raw token such as the one colleague() returns.
    HttpResult call(const TestAccount &who, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return call(who.accessToken, method, path, body);
    }
    // Unwraps the "data" object of the reply envelope. When "data" is an array, as with
    // /treasury/balances, this gives an empty object, so those tests read r.json directly.
    QJsonObject data(const HttpResult &r) { return r.json.value("data").toObject(); }
    // POSTs a new place. On any status other than 201 it only logs the body and still returns
    // whatever "data" holds, so the caller's next QCOMPARE fails with the service's message
    // visible in the log.
    QJsonObject createPlace(const QString &token, const QJsonObject &body)
    {
        const HttpResult r = call(token, "POST", "/treasury/accounts", body);
        if (r.status != 201)
            qWarning() << r.body;
        return data(r);
    }
    // Builds a multipart/form-data body by hand. The "placeId" part is added only when a place is
    // given, and it goes before the "file" part. Without a place the service just analyses the
    // file (statementFormats). With one it can also count lines already recorded there
    // (reimportSkipsRecordedLines).
    HttpResult upload(const QString &token, const QByteArray &bytes, const QString &fileName, const QByteArray &type,
                      const QString &placeId = {})
    {
        // The fixed boundary has to stay absent from every uploaded file's bytes, or the service
        // would cut the file part short.
        const QByteArray boundary = "----veltora-test-boundary";
        QByteArray body;
        if (!placeId.isEmpty())
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"placeId\"\r\n\r\n" + placeId.toUtf8() + "\r\n";
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8()
            + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        // Goes through httpCall rather than jsonCall so it can set the multipart Content-Type with
        // its boundary along with the bearer header.
        return httpCall(m_network, "POST", m_service.baseUrl() + "/bank/import/upload", body,
                        {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
    // Inserts a second MANAGER user straight into the owner's company and returns a token for that
    // user. is_restricted is 1 only when agencies are given, and each agency gets one
    // agence_members row.
    QString colleague(const TestAccount &owner, const QStringList &agences)
    {
        using namespace veltora::service;
        Connection c(m_service.databasePath());
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.execute("INSERT INTO users (id, email, first_name, last_name, account_type, role, modules, company_id, email_verified, is_restricted)"
                  " VALUES (?, ?, 'Paul', 'Mbarga', 'COMPANY', 'MANAGER', '[\"gestion\"]', ?, 1, ?)",
                  {id, id + "@exemple.test", owner.companyId, agences.isEmpty() ? 0 : 1});
        for (const QString &a : agences)
            c.execute("INSERT INTO agence_members (agence_id, user_id) VALUES (?, ?)", {a, id});
        // sessionClaims reads the rows inserted just above, so both inserts must come first. The
        // claims are issued now with a 900-second lifetime and signed by the service's own
        // minting.
        const auto claims = sessionClaims(c, id, QDateTime::currentSecsSinceEpoch(), 900);
        return m_service.mintToken(*claims);
    }

private slots:
    void initTestCase()
    {
        // Nothing else can run until the service is up; errorString() explains why start() failed.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Each place gets an account and journal of its kind, the next free one, and it is in the chart.
    void placesGetAccountsOfTheirKind()
    {
        // A fresh account starts with no places, so the numbers expected below are the first free
        // ones for its company.
        const TestAccount a = m_service.createAccount();
        const QJsonObject p1 = createPlace(a.accessToken, bank("Afriland", "Compte courant"));
        // The first bank place gets 521100 and the second one (106) gets 521200, which shows
        // numbering moves to the next free account within the kind.
        QCOMPARE(p1["accountTresorerie"].toString(), QStringLiteral("521100"));
        QCOMPARE(p1["journalCode"].toString(), QStringLiteral("BQ"));
        QCOMPARE(p1["name"].toString(), QStringLiteral("Afriland — Compte courant"));
        QCOMPARE(p1["solde"].toDouble(), 1000000.0);
        // With no agenceId in the body, the place is put under the head office, named "Siège".
        QCOMPARE(p1["agenceNom"].toString(), QStringLiteral("Siège"));
        QCOMPARE(createPlace(a.accessToken, bank("BICEC", "Épargne"))["accountTresorerie"].toString(), QStringLiteral("521200"));
        const QJsonObject cash = createPlace(a.accessToken, {{"type", "caisse"}, {"nom", "Caisse principale"}, {"responsable", "Awa"}});
        QCOMPARE(cash["accountTresorerie"].toString(), QStringLiteral("571000"));
        // A cash place's account label adds the head-office suffix to the place's own name.
        QCOMPARE(cash["accountTresorerieLabel"].toString(), QStringLiteral("Caisse principale (siège)"));
        QCOMPARE(cash["journalCode"].toString(), QStringLiteral("CAI"));
        const QJsonObject wallet = createPlace(a.accessToken, {{"type", "mobile-money"}, {"operateur", "Orange Money"}, {"numero", "699 00 11 22"}});
        QCOMPARE(wallet["accountTresorerie"].toString(), QStringLiteral("517200"));
        QCOMPARE(wallet["journalCode"].toString(), QStringLiteral("OD"));
        QCOMPARE(wallet["name"].toString(), QStringLiteral("Orange Money"));

        service::Connection c(m_service.databasePath());
        // Checks the account created for the cash place is in the company's chart, not just echoed
        // back in the reply.
        QVERIFY(c.selectOne("SELECT 1 FROM accounts WHERE company_id = ? AND numero = '571000'", {a.companyId}));

        // Refusals.
        QCOMPARE(call(a, "POST", "/treasury/accounts", {{"type", "banque"}, {"banque", "UBA"}}).status, 400);
        // Each refusal lacks or breaks one thing: the bank without an intitule, a one-digit
        // mobile-money number, a non-numeric opening balance, and the unknown type "coffre".
        QCOMPARE(call(a, "POST", "/treasury/accounts", {{"type", "mobile-money"}, {"operateur", "Airtel"}, {"numero", "1"}}).status, 400);
        QCOMPARE(call(a, "POST", "/treasury/accounts", {{"type", "caisse"}, {"nom", "X"}, {"soldeInitial", "douze"}}).status, 400);
        QCOMPARE(call(a, "POST", "/treasury/accounts", {{"type", "coffre"}, {"nom", "X"}}).status, 400);
    }

    // A 250 000 outflow lowers the balance; edits and deletions change the stored records and
    // balances; a posted movement keeps its status across a restart and can no longer change.
    void movementsAndProcessedStatus()
    {
        const TestAccount a = m_service.createAccount();
        const QJsonObject place = createPlace(a.accessToken, bank("BICEC", "Compte courant"));
        const QString placeId = place["id"].toString();
        // A negative montant records an outflow. The place's balance is what the service computes
        // from the movements, never a value sent by the client.
        HttpResult r = call(a, "POST", "/treasury", {{"placeId", placeId}, {"date", "2026-04-25"}, {"libelle", "Achat fournitures"},
                                                     {"montant", -250000}});
        QCOMPARE(r.status, 201);
        const QJsonObject m = data(r);
        QCOMPARE(m["montant"].toDouble(), -250000.0);
        // The reference starts with the place's journal code BQ; this movement is dated 2026-04-25
        // and gets "BQ-2026-260425".
        QCOMPARE(m["ref"].toString(), QStringLiteral("BQ-2026-260425"));
        QCOMPARE(m["status"].toString(), QStringLiteral("a_traiter"));
        QCOMPARE(m["sourceType"].toString(), QStringLiteral("banque"));
        // 1 000 000 opening minus 250 000 gives 750 000.
        QCOMPARE(data(call(a, "GET", "/treasury/accounts/" + placeId))["solde"].toDouble(), 750000.0);

        const QString id = m["id"].toString();
        // PATCH replaces the amount instead of adding to it: 1 000 000 - 300 000 = 700 000, not
        // 450 000.
        QCOMPARE(data(call(a, "PATCH", "/treasury/" + id, {{"montant", -300000}, {"libelle", "Achat fournitures avril"}}))["montant"].toDouble(),
                 -300000.0);
        QCOMPARE(data(call(a, "GET", "/treasury/accounts/" + placeId))["solde"].toDouble(), 700000.0);
        // A 50 000 deposit is added and then deleted. The balance is back at 700 000, so deleting
        // removes its effect.
        const QString other = data(call(a, "POST", "/treasury", {{"placeId", placeId}, {"date", "2026-04-26"}, {"libelle", "Dépôt"},
                                                                  {"montant", 50000}}))["id"].toString();
        QCOMPARE(call(a, "DELETE", "/treasury/" + other).status, 200);
        QCOMPARE(data(call(a, "GET", "/treasury/accounts/" + placeId))["solde"].toDouble(), 700000.0);

        // A zero amount, a date not in ISO form and a blank libelle are each refused with 400.
        QCOMPARE(call(a, "POST", "/treasury", {{"placeId", placeId}, {"date", "2026-04-25"}, {"libelle", "X"}, {"montant", 0}}).status, 400);
        QCOMPARE(call(a, "POST", "/treasury", {{"placeId", placeId}, {"date", "25/04/2026"}, {"libelle", "X"}, {"montant", 1}}).status, 400);
        QCOMPARE(call(a, "POST", "/treasury", {{"placeId", placeId}, {"date", "2026-04-25"}, {"libelle", " "}, {"montant", 1}}).status, 400);

        // Marking it "traite" together with a counterpart account is what locks the movement
        // below.
        r = call(a, "PATCH", "/treasury/" + id, {{"status", "traite"}, {"contrepartie", QJsonObject{{"account", "601100"}}}});
        QCOMPARE(data(r)["status"].toString(), QStringLiteral("traite"));
        // stop() returning 0 is the service's exit code. Restarting on the same database proves
        // the status and counterpart were stored rather than held in memory.
        QCOMPARE(m_service.stop(), 0);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        const QJsonObject back = data(call(a, "GET", "/treasury/" + id));
        QCOMPARE(back["status"].toString(), QStringLiteral("traite"));
        QCOMPARE(back["contrepartie"].toObject()["account"].toString(), QStringLiteral("601100"));
        // Once processed, changing the amount, going back to "a_traiter" or deleting give 409, but
        // the libelle alone can still be edited. The place itself cannot be deleted while it holds
        // a posted movement.
        QCOMPARE(call(a, "PATCH", "/treasury/" + id, {{"montant", -1}}).status, 409);
        QCOMPARE(call(a, "PATCH", "/treasury/" + id, {{"status", "a_traiter"}}).status, 409);
        QCOMPARE(call(a, "DELETE", "/treasury/" + id).status, 409);
        QCOMPARE(call(a, "PATCH", "/treasury/" + id, {{"libelle", "Fournitures de bureau"}}).status, 200);
        QCOMPARE(call(a, "DELETE", "/treasury/accounts/" + placeId).status, 409);
    }

    // A movement for a place that does not exist yet makes it, with an account of its kind.
    void unknownPlaceGetsAnAccountOfItsKind()
    {
        const TestAccount a = m_service.createAccount();
        // There is no placeId here, only sourceType and sourceName. The service creates the place
        // and gives it an account and journal of that kind.
        HttpResult r = call(a, "POST", "/treasury", {{"sourceType", "caisse"}, {"sourceName", "Caisse Garoua"}, {"date", "2026-05-02"},
                                                     {"libelle", "Recette"}, {"montant", 12000}});
        QCOMPARE(r.status, 201);
        QCOMPARE(data(r)["accountTresorerie"].toString(), QStringLiteral("571000"));
        QCOMPARE(data(r)["journalCode"].toString(), QStringLiteral("CAI"));
        // This call spells the type "mobile_money" with an underscore, while place creation in
        // placesGetAccountsOfTheirKind uses "mobile-money".
        r = call(a, "POST", "/treasury", {{"sourceType", "mobile_money"}, {"sourceName", "MTN Mobile Money"}, {"date", "2026-05-02"},
                                          {"libelle", "Paiement client"}, {"montant", 5000}});
        QCOMPARE(data(r)["accountTresorerie"].toString(), QStringLiteral("517100"));
        // The same name again feeds the same balance.
        call(a, "POST", "/treasury", {{"sourceType", "caisse"}, {"sourceName", "Caisse Garoua"}, {"date", "2026-05-03"},
                                      {"libelle", "Recette"}, {"montant", 3000}});
        // Expects two places because the second cash movement (3 000) matched the existing cash
        // place by name: 12 000 + 3 000 = 15 000 on one line.
        const QJsonArray balances = call(a, "GET", "/treasury/balances").json.value("data").toArray();
        QCOMPARE(balances.size(), 2);
        // The cash place is at index 0 and the mobile-money place at index 1.
        QCOMPARE(balances.at(0)["sourceName"].toString(), QStringLiteral("Caisse Garoua"));
        QCOMPARE(balances.at(0)["solde"].toDouble(), 15000.0);
        QCOMPARE(balances.at(1)["sourceType"].toString(), QStringLiteral("mobile_money"));
    }

    void balancesPerCurrencyAndPaging()
    {
        const TestAccount a = m_service.createAccount();
        // Two bank places with 1 000 000 each, one in XAF and one in EUR. With no movements yet,
        // each currency's total equals its opening balance.
        const QString xaf = createPlace(a.accessToken, bank("BICEC", "Courant"))["id"].toString();
        createPlace(a.accessToken, bank("Ecobank", "Devises", "EUR"));
        const QJsonArray totals = call(a, "GET", "/treasury/balances/by-currency").json.value("data").toArray();
        QCOMPARE(totals.size(), 2);
        // The EUR total comes first in the list.
        QCOMPARE(totals.at(0)["devise"].toString(), QStringLiteral("EUR"));
        QCOMPARE(totals.at(0)["solde"].toDouble(), 1000000.0);
        QCOMPARE(totals.at(1)["solde"].toDouble(), 1000000.0);

        // Three movements of 1, 2 and 3, dated 2026-04-01 to 2026-04-03. The single "0%1" pattern
        // only gives valid dates for i up to 9.
        for (int i = 1; i <= 3; ++i)
            call(a, "POST", "/treasury", {{"placeId", xaf}, {"date", QStringLiteral("2026-04-0%1").arg(i)}, {"libelle", "Op"}, {"montant", i}});
        // With limit=2 the first page holds the two newest movements (2026-04-03 first), "total"
        // still counts all 3, and "next" is a ready path with offset 2.
        QJsonObject page = data(call(a, "GET", "/treasury?limit=2"));
        QCOMPARE(page["items"].toArray().size(), 2);
        QCOMPARE(page["total"].toInt(), 3);
        QCOMPARE(page["items"].toArray().at(0)["date"].toString(), QStringLiteral("2026-04-03"));
        const QString next = page["next"].toString();
        QCOMPARE(next, QStringLiteral("/treasury?limit=2&offset=2"));
        // Following "next" gives the remaining movement, and "next" becomes null once nothing is
        // left.
        page = data(call(a, "GET", next));
        QCOMPARE(page["items"].toArray().size(), 1);
        QVERIFY(page["next"].isNull());
        // A limit of 100000 is cut down to 500, and the reply reports the limit it actually used.
        QCOMPARE(data(call(a, "GET", "/treasury?limit=100000"))["limit"].toInt(), 500);
        // from and to both include their own day, so 2026-04-02 to 2026-04-02 matches exactly one
        // movement.
        QCOMPARE(data(call(a, "GET", "/treasury?from=2026-04-02&to=2026-04-02"))["total"].toInt(), 1);
    }

    // One statement in four formats reads to the same movements.
    void statementFormats_data()
    {
        // Each row gives the raw bytes, the file name sent, the declared MIME type and the
        // provider the analysis is expected to report.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("provider");
        QTest::newRow("csv") << fixture::bytes("releve_bicec_avril.csv") << "releve.csv" << QByteArray("text/csv") << "CSV";
        QTest::newRow("ofx") << fixture::bytes("releve_bicec_avril.ofx") << "releve.ofx" << QByteArray("application/x-ofx") << "OFX";
        // The QFX row is declared as octet-stream with an upper-case name, so the format has to be
        // found without the MIME type or a lower-case extension.
        QTest::newRow("qfx as octet-stream, upper-case name") << fixture::bytes("releve_bicec_avril.qfx") << "RELEVE.QFX"
                                                              << QByteArray("application/octet-stream") << "QFX";
        QTest::newRow("pdf with text") << fixture::statementPdf() << "releve.pdf" << QByteArray("application/pdf") << "PDF";
    }
    void statementFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, type);
        QFETCH(QString, provider);
        // Stops early if the fixture could not be loaded, rather than testing an empty upload.
        QVERIFY(!bytes.isEmpty());
        const TestAccount a = m_service.createAccount();
        const HttpResult r = upload(a.accessToken, bytes, fileName, type);
        QCOMPARE(r.status, 200);
        const QJsonObject d = data(r);
        // Every format has to give the same list of "date|libelle|cents" lines as the shared
        // expectation.
        QCOMPARE(analysed(d), fixture::expected());
        QCOMPARE(d["provider"].toString(), provider);
        // The closing balance 10 934 999.5 has to come out the same whatever the format.
        QCOMPARE(d["closingBalance"].toDouble(), 10934999.5);
        // The confidence is an integer of at least 75; the message shows the actual value when the
        // check fails.
        QVERIFY2(d["confidence"].toInt() >= 75, qPrintable(QString::number(d["confidence"].toInt())));
        QVERIFY(!d["accountNumber"].toString().isEmpty());
        // Nothing is stored by the analysis.
        QCOMPARE(data(call(a, "GET", "/treasury"))["total"].toInt(), 0);
    }

    void refusedFiles_data()
    {
        // Each row gives the bytes, the file name, the expected HTTP status and a piece of text
        // the error has to contain.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Eight fixed leading bytes followed by 200 filler bytes under an .xlsx name must give 415
        // with the full message listing PDF, CSV and OFX.
        QTest::newRow("spreadsheet") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, '\x01') << "releve.xlsx" << 415
                                     << "Format non supporté — utilisez PDF, CSV ou OFX";
        // A scanned PDF gives 422 and a PDF with nothing after its header gives 400. Only a
        // distinctive word of each message is checked.
        QTest::newRow("scanned pdf") << fixture::scannedPdf() << "scan.pdf" << 422 << "scanné";
        QTest::newRow("broken pdf") << QByteArray("%PDF-1.4\nnothing") << "x.pdf" << 400 << "illisible";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(int, status);
        QFETCH(QString, error);
        const TestAccount a = m_service.createAccount();
        // Every refused file is declared as octet-stream, so the status depends only on the name
        // and the bytes.
        const HttpResult r = upload(a.accessToken, bytes, fileName, "application/octet-stream");
        QCOMPARE(r.status, status);
        // On failure the raw body is printed, which shows the actual error text.
        QVERIFY2(r.json.value("error").toString().contains(error), r.body.constData());
    }

    // Importing twice records the movements once; the statement's closing balance is kept beside
    // the place's own balance, with the difference.
    void reimportSkipsRecordedLines()
    {
        const TestAccount a = m_service.createAccount();
        // Here the opening balance is sent as a number, 5 000 000, not as spaced text.
        const QJsonObject place = createPlace(a.accessToken, {{"type", "banque"}, {"banque", "BICEC"}, {"intitule", "Courant"},
                                                              {"soldeInitial", 5000000}});
        const QString placeId = place["id"].toString();
        // The upload names the place, so the analysis can count lines already recorded there. The
        // first time, that count is 0.
        QJsonObject d = data(upload(a.accessToken, fixture::bytes("releve_bicec_avril.ofx"), "releve.ofx", "application/x-ofx", placeId));
        QCOMPARE(d["alreadyRecorded"].toInt(), 0);
        // The confirm body passes the analysed transactions, closing balance and period end back
        // exactly as the analysis returned them.
        const QJsonObject body{{"placeId", placeId}, {"transactions", d["transactions"]}, {"closingBalance", d["closingBalance"]},
                               {"periodEnd", d["periodEnd"]}};
        HttpResult r = call(a, "POST", "/bank/import/confirm", body);
        QCOMPARE(r.status, 201);
        QCOMPARE(data(r)["imported"].toInt(), 5);
        QCOMPARE(data(r)["skipped"].toInt(), 0);
        QJsonObject account = data(r)["account"].toObject();
        // After the five lines the place balance is 10 934 999.5, the same as the statement's
        // closing balance, so "ecart" is 0.
        QCOMPARE(account["solde"].toDouble(), 10934999.5);
        QCOMPARE(account["releve"].toObject()["soldeCloture"].toDouble(), 10934999.5);
        QCOMPARE(account["releve"].toObject()["ecart"].toDouble(), 0.0);

        // The same statement as CSV: every line is already there (no bank ids in it).
        d = data(upload(a.accessToken, fixture::bytes("releve_bicec_avril.csv"), "releve.csv", "text/csv", placeId));
        QCOMPARE(d["alreadyRecorded"].toInt(), 5);
        // This confirm sends no closingBalance. The five lines are skipped, and the balance stays
        // at 10 934 999.5.
        r = call(a, "POST", "/bank/import/confirm", {{"placeId", placeId}, {"transactions", d["transactions"]}});
        QCOMPARE(data(r)["imported"].toInt(), 0);
        QCOMPARE(data(r)["skipped"].toInt(), 5);
        QCOMPARE(data(r)["account"].toObject()["solde"].toDouble(), 10934999.5);

        // A later hand-made movement makes the two balances disagree: both shown, never merged.
        call(a, "POST", "/treasury", {{"placeId", placeId}, {"date", "2026-05-02"}, {"libelle", "Retrait"}, {"montant", -100000}});
        account = data(call(a, "GET", "/treasury/accounts/" + placeId));
        QCOMPARE(account["solde"].toDouble(), 10834999.5);
        QCOMPARE(account["releve"].toObject()["ecart"].toDouble(), -100000.0);
    }

    void agenciesAndCompaniesKeptApart()
    {
        // The admin has an unrestricted account. It creates a NORD and a SUD agency, a bank place
        // with no agency (head office), a cash place in SUD, and one movement on the head-office
        // bank.
        const TestAccount admin = m_service.createAccount();
        const QString nord = data(call(admin, "POST", "/settings/agences", {{"code", "NORD"}, {"nom", "Agence Garoua"}}))["id"].toString();
        const QString sud = data(call(admin, "POST", "/settings/agences", {{"code", "SUD"}, {"nom", "Agence Kribi"}}))["id"].toString();
        const QString hq = createPlace(admin.accessToken, bank("BICEC", "Courant"))["id"].toString();
        QJsonObject cash = {{"type", "caisse"}, {"nom", "Caisse Kribi"}, {"agenceId", sud}};
        const QString kribi = createPlace(admin.accessToken, cash)["id"].toString();
        call(admin, "POST", "/treasury", {{"placeId", hq}, {"date", "2026-04-01"}, {"libelle", "Siège"}, {"montant", 10}});

        // This colleague is restricted to NORD only, which holds no place yet.
        const QString north = colleague(admin, {nord});
        // No bank account in its agency: the bank list is empty; places of others are not found.
        QCOMPARE(data(call(north, "GET", "/treasury/accounts?type=banque"))["total"].toInt(), 0);
        QCOMPARE(call(north, "GET", "/treasury/accounts/" + kribi).status, 404);
        QCOMPARE(data(call(north, "GET", "/treasury"))["total"].toInt(), 0);
        QCOMPARE(call(north, "POST", "/treasury", {{"placeId", hq}, {"date", "2026-04-01"}, {"libelle", "X"}, {"montant", 1}}).status, 404);
        // Naming another agency when creating a place gives 403.
        QCOMPARE(call(north, "POST", "/treasury/accounts", QJsonObject{{"type", "caisse"}, {"nom", "Caisse"}, {"agenceId", sud}}).status, 403);
        // Its own new place lands in its agency.
        const QJsonObject own = createPlace(north, {{"type", "caisse"}, {"nom", "Caisse Garoua"}});
        QCOMPARE(own["agenceNom"].toString(), QStringLiteral("Agence Garoua"));
        // Only its own new place counts in its balances.
        QCOMPARE(call(north, "GET", "/treasury/balances").json.value("data").toArray().size(), 1);

        // A separate company sees none of the admin's places or movements. Confirming an import
        // into the admin's bank place also gives 404.
        const TestAccount stranger = m_service.createAccount();
        QCOMPARE(call(stranger, "GET", "/treasury/accounts/" + hq).status, 404);
        QCOMPARE(data(call(stranger, "GET", "/treasury/accounts"))["total"].toInt(), 0);
        QCOMPARE(data(call(stranger, "GET", "/treasury"))["total"].toInt(), 0);
        QCOMPARE(call(stranger, "POST", "/bank/import/confirm",
                      {{"placeId", hq}, {"transactions", QJsonArray{QJsonObject{{"date", "2026-04-01"}, {"libelle", "X"}, {"credit", 1}}}}})
                     .status,
                 404);
    }
};

// The service tests open no widgets, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestTreasuryService)
#include "test_treasury_service.moc"
