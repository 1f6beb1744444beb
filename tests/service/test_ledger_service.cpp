// The ledger, the trial balance, the party accounts and the matching writes over real HTTP:
// ranges with their opening balances, a two-year book with its opening piece, the matching
// refusals in the order the ledger shows them, codes under concurrent calls, release and
// re-posting.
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
// Accounts are given short, as "411"; the reads below find them padded to nine digits, as
// 411000000.
QJsonObject line(const QString &compte, double debit, double credit, const QString &libelle = QStringLiteral("Ligne"))
{
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}
// Gives the first object whose key holds the value as a string, or an empty object, so tests use
// isEmpty to assert that a row is absent.
QJsonObject find(const QJsonArray &list, const QString &key, const QString &value)
{
    for (const QJsonValue &v : list)
        if (v[key].toString() == value)
            return v.toObject();
    return {};
}
} // namespace

class TestLedgerService : public ServiceTest
{
    Q_OBJECT

private:
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    // Posts a piece and gives its line ids in order.
    QStringList post(const TestAccount &who, const QString &year, const QString &date, const QJsonArray &lines,
                     const QString &journal = QStringLiteral("OD"))
    {
        // The reference is "P-" followed by the date, which the ledger check reads back as
        // P-2025-03-10.
        const HttpResult r = call(who, "POST", "/accounting/journal/batch",
                                  QJsonObject{{"fiscalYearId", year}, {"date", date}, {"journal", journal}, {"reference", "P-" + date}, {"lines", lines}});
        QStringList ids;
        for (const QJsonValue &l : r.json.value("data")["lines"].toArray())
            ids << l["id"].toString();
        // A refused posting gives fewer ids than lines, and the warning shows the status and
        // error. Tests that index the result also compare the total count first.
        if (ids.size() != lines.size())
            qWarning() << "posting refused" << r.status << r.json.value("error").toString();
        return ids;
    }
    QJsonObject get(const TestAccount &who, const QString &path)
    {
        const HttpResult r = call(who, "GET", path);
        // Gives only the data object; status codes are checked through call directly.
        return r.json.value("data").toObject();
    }
    HttpResult lettrer(const TestAccount &who, const QString &year, const QStringList &ids)
    {
        // Matching sends the year and the chosen line ids; the reply's data carries the letter
        // code or the refusal.
        return call(who, "POST", "/accounting/lettrer", QJsonObject{{"fiscalYearId", year}, {"entryIds", QJsonArray::fromStringList(ids)}});
    }
    void postOpening(const TestAccount &who, const QString &year, const QDate &date, const QList<domain::PostingLine> &lines)
    {
        // The opening piece, as closing writes it through the same engine.
        service::Connection db(m_service.databasePath());
        service::Transaction t(db);
        service::books::PostingRequest request;
        // The Closing source with the AN journal makes this the opening piece that
        // withoutOpening=1 leaves out below.
        request.source = domain::PieceSource::Closing;
        request.piece.fiscalYearId = year;
        request.piece.date = date;
        request.piece.journal = "AN";
        request.piece.lines = lines;
        service::books::post(db, who.companyId, request);
        t.commit();
    }

private slots:
    void initTestCase()
    {
        // The service is started once for every slot, and a failed start stops with its error
        // text.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // One year read whole and through ranges: the ledger's lines inside the range with each
    // balance-sheet account's opening, the balance's movements, openings and closing balances.
    void rangesAndOpenings()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2025);
        // Four pieces: sales of 1000 and 500 on 411, a payment of 800 off 411, and a June purchase
        // of 200 that falls outside the March–April range.
        post(a, y, "2025-01-15", {line("411", 1000, 0, "Facture 1"), line("701", 0, 1000)}, "VTE");
        post(a, y, "2025-03-10", {line("411", 500, 0, "Facture 2"), line("701", 0, 500)}, "VTE");
        post(a, y, "2025-04-20", {line("521", 800, 0), line("411", 0, 800, "Règlement")}, "BNQ");
        post(a, y, "2025-06-01", {line("601", 200, 0), line("401", 0, 200)}, "ACH");

        // Whole year.
        const QJsonObject whole = get(a, "/accounting/balance-journal?fiscalYearId=" + y);
        QCOMPARE(whole["equilibre"].toBool(), true);
        const QJsonObject r411 = find(whole["rows"].toArray(), "account", "411000000");
        // For the whole year 411 has 1000 + 500 = 1500 in debit, 800 in credit and a debit balance
        // of 700, with no opening because the range starts with the year.
        QCOMPARE(r411["totalDebit"].toDouble(), 1500.0);
        QCOMPARE(r411["totalCredit"].toDouble(), 800.0);
        QCOMPARE(r411["soldeDebiteur"].toDouble(), 700.0);
        QCOMPARE(r411["ouvertureDebit"].toDouble(), 0.0);
        // Total debit is 1000 + 500 + 800 + 200 = 2500, one debit per piece.
        QCOMPARE(whole["totals"]["totalDebit"].toDouble(), 2500.0);

        // 1 March – 30 April: movements inside, opening before for classes 1–5 only.
        const QJsonObject ma = get(a, "/accounting/balance-journal?fiscalYearId=" + y + "&from=2025-03-01&to=2025-04-30");
        QCOMPARE(ma["equilibre"].toBool(), true);
        const QJsonArray rows = ma["rows"].toArray();
        const QJsonObject b411 = find(rows, "account", "411000000");
        // The 1000 January sale becomes 411's opening, so the closing balance is 1000 + 500 − 800
        // = 700, the same as for the whole year.
        QCOMPARE(b411["ouvertureDebit"].toDouble(), 1000.0);
        QCOMPARE(b411["totalDebit"].toDouble(), 500.0);
        QCOMPARE(b411["totalCredit"].toDouble(), 800.0);
        QCOMPARE(b411["soldeDebiteur"].toDouble(), 700.0);
        const QJsonObject b701 = find(rows, "account", "701000000");
        // Revenue class 7 gets no opening even though January credited 1000 to 701, so its closing
        // balance is only the 500 March sale.
        QCOMPARE(b701["ouvertureCredit"].toDouble(), 0.0); // a product starts the range at 0
        QCOMPARE(b701["soldeCrediteur"].toDouble(), 500.0);
        // 601 and 401 only move in June, so with no opening and no movement they have no row at
        // all.
        QVERIFY(find(rows, "account", "601000000").isEmpty()); // after the range
        QVERIFY(find(rows, "account", "401000000").isEmpty());

        // The general ledger gives the same opening and balance for 411, with only the two lines
        // inside the range.
        const QJsonObject gl = get(a, "/accounting/grand-livre-journal?fiscalYearId=" + y + "&from=2025-03-01&to=2025-04-30");
        const QJsonArray comptes = gl["comptes"].toArray();
        const QJsonObject g411 = find(comptes, "account", "411000000");
        QCOMPARE(g411["ouverture"].toDouble(), 1000.0);
        QCOMPARE(g411["solde"].toDouble(), 700.0);
        const QJsonArray l411 = g411["lignes"].toArray();
        QCOMPARE(l411.size(), 2);
        // Lines are listed by date, so the March sale comes before the April payment.
        QCOMPARE(l411[0]["date"].toString(), QStringLiteral("2025-03-10"));
        QCOMPARE(l411[0]["reference"].toString(), QStringLiteral("P-2025-03-10"));
        QCOMPARE(l411[0]["journalCode"].toString(), QStringLiteral("VTE"));
        QCOMPARE(l411[1]["credit"].toDouble(), 800.0);
        QCOMPARE(find(comptes, "account", "701000000")["ouverture"].toDouble(), 0.0);
        QVERIFY(find(comptes, "account", "601000000").isEmpty());
        // Each account in the ledger carries a label.
        QCOMPARE(g411["label"].toString().isEmpty(), false);

        // A range with nothing but an opening keeps the balance-sheet account, with no line.
        const QJsonObject late = get(a, "/accounting/grand-livre-journal?fiscalYearId=" + y + "&from=2025-07-01&to=2025-12-31");
        // From July on, 411 has no movement but keeps its row, with the 700 carried as opening;
        // 701 disappears because class 7 carries no opening.
        QCOMPARE(find(late["comptes"].toArray(), "account", "411000000")["lignes"].toArray().size(), 0);
        QCOMPARE(find(late["comptes"].toArray(), "account", "411000000")["ouverture"].toDouble(), 700.0);
        QVERIFY(find(late["comptes"].toArray(), "account", "701000000").isEmpty());

        // Month 13 is not a date, and a range whose start is after its end is also refused with
        // 400.
        QCOMPARE(call(a, "GET", "/accounting/balance-journal?fiscalYearId=" + y + "&from=2025-13-01").status, 400);
        QCOMPARE(call(a, "GET", "/accounting/balance-journal?fiscalYearId=" + y + "&from=2025-05-01&to=2025-04-01").status, 400);
        // An unknown year gives 404, and a ledger request with no fiscalYearId gives 400.
        QCOMPARE(call(a, "GET", "/accounting/balance-journal?fiscalYearId=nope").status, 404);
        QCOMPARE(call(a, "GET", "/accounting/grand-livre-journal").status, 400);
        // Another company sees none of it.
        const TestAccount b = m_service.createAccount();
        // The year id belongs to a, so for b it is unknown and gives 404.
        QCOMPARE(call(b, "GET", "/accounting/balance-journal?fiscalYearId=" + y).status, 404);
    }

    // Debit in one year, credit the next, with the second year's opening piece: leaving the opening
    // piece out of the second year gives movements that add up once.
    void twoYearsWithoutDoubleCounting()
    {
        const TestAccount a = m_service.createAccount();
        const QString y1 = createYear(a, 2025), y2 = createYear(a, 2026);
        post(a, y1, "2025-11-05", {line("411", 1000, 0), line("701", 0, 1000)}, "VTE");
        // Engine amounts are cents: 100000 is 1000.00, carried onto 411 against 130 as the second
        // year's opening.
        postOpening(a, y2, QDate(2026, 1, 1), {{"411000000", "À-nouveau", {}, 100000, 0}, {"130000000", "Résultat", {}, 0, 100000}});
        post(a, y2, "2026-02-10", {line("521", 1000, 0), line("411", 0, 1000)}, "BNQ");

        const QJsonObject withAn = get(a, "/accounting/balance-journal?fiscalYearId=" + y2);
        // With the opening, the 1000 carried onto 411 counts as this year's debit.
        QCOMPARE(find(withAn["rows"].toArray(), "account", "411000000")["totalDebit"].toDouble(), 1000.0);
        const QJsonObject without = get(a, "/accounting/balance-journal?fiscalYearId=" + y2 + "&withoutOpening=1");
        const QJsonObject r = find(without["rows"].toArray(), "account", "411000000");
        // Without the opening, 411 shows only the 2026 payment: no debit and 1000 in credit,
        // giving a credit balance of 1000.
        QCOMPARE(r["totalDebit"].toDouble(), 0.0);
        QCOMPARE(r["totalCredit"].toDouble(), 1000.0);
        QCOMPARE(r["soldeCrediteur"].toDouble(), 1000.0);
        // Account 130's only line is the opening, so leaving it out drops the row, and the balance
        // still holds.
        QVERIFY(find(without["rows"].toArray(), "account", "130000000").isEmpty());
        QCOMPARE(without["equilibre"].toBool(), true);

        const QJsonObject gl = get(a, "/accounting/grand-livre-journal?fiscalYearId=" + y2 + "&withoutOpening=1");
        const QJsonArray l411 = find(gl["comptes"].toArray(), "account", "411000000")["lignes"].toArray();
        // The general ledger follows the same flag and keeps only the BNQ line.
        QCOMPARE(l411.size(), 1);
        QCOMPARE(l411[0]["journalCode"].toString(), QStringLiteral("BNQ"));
    }

    // The refusals of matching, each in the ledger's words, the first failing rule first.
    void matchingRefusals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Each row picks lines so that only its target rule fails. For example, "mixed" pairs 100
        // against 100, so only the account rule can refuse it.
        QTest::newRow("one line") << "one" << 400 << "Sélectionnez au moins 2 écritures";
        QTest::newRow("unknown line") << "unknown" << 404 << "Aucune écriture trouvée";
        QTest::newRow("two accounts, balanced") << "mixed" << 400 << "Toutes les écritures doivent être sur le même compte";
        QTest::newRow("charges") << "charges" << 400 << "Le lettrage est réservé aux comptes de tiers (classe 4)";
        QTest::newRow("other year") << "otherYear" << 400 << "Les écritures doivent appartenir au même exercice";
        // The count and the letter A in the message come from the one line that is already
        // matched.
        QTest::newRow("already matched") << "matched" << 409 << "1 écriture(s) déjà lettrée(s) (A)";
        // The amounts come from the 100 sale against the 99.99 payment, one cent short.
        QTest::newRow("a cent apart") << "cent" << 400 << "Déséquilibre — débit 100 ≠ crédit 99.99";
        QTest::newRow("closed year") << "closed" << 409 << "L'exercice 2024 est clôturé : aucune écriture n'y est possible.";
    }
    void matchingRefusals()
    {
        QFETCH(QString, which);
        QFETCH(int, status);
        QFETCH(QString, error);
        const TestAccount a = m_service.createAccount();
        const QString y24 = createYear(a, 2024), y25 = createYear(a, 2025);
        const QStringList s1 = post(a, y25, "2025-02-01", {line("411", 100, 0), line("701", 0, 100)});
        const QStringList p1 = post(a, y25, "2025-02-02", {line("521", 100, 0), line("401", 0, 100)});
        // The 99.99 payment c1 and the 100 payment c2 give the "cent" case and the "matched" case
        // their credit lines on 411.
        const QStringList c1 = post(a, y25, "2025-02-03", {line("521", 99.99, 0), line("411", 0, 99.99)});
        const QStringList c2 = post(a, y25, "2025-02-04", {line("521", 100, 0), line("411", 0, 100)});
        const QStringList d7 = post(a, y25, "2025-02-05", {line("701", 100, 0), line("411", 0, 100)});
        // Both 2024 lines on 411 balance, so the "closed" case can fail only because 2024 is
        // closed before matching.
        const QStringList old = post(a, y24, "2024-02-04", {line("411", 100, 0), line("701", 0, 100)});
        const QStringList old2 = post(a, y24, "2024-03-04", {line("521", 100, 0), line("411", 0, 100)});
        // Seven pieces of two lines each make 14 ids; a shorter count would mean a posting was
        // refused.
        QCOMPARE(old.size() + old2.size() + d7.size() + s1.size() + p1.size() + c1.size() + c2.size(), 14);
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years/" + y24 + "/close").status, 200);

        QString year = y25;
        QStringList ids;
        if (which == "one") ids = {s1[0]};
        if (which == "unknown") ids = {s1[0], "nope"};
        // The 411 debit and the 401 credit are both 100, so they balance but sit on different
        // accounts.
        if (which == "mixed") ids = {s1[0], p1[1]};
        // Both lines are on 701, 100 in credit and 100 in debit, so only the class-4 rule can
        // refuse them.
        if (which == "charges") ids = {s1[1], d7[0]};
        // Both lines are on 411, but the credit belongs to 2024 while the request names 2025.
        if (which == "otherYear") ids = {s1[0], old2[1]};
        if (which == "cent") ids = {s1[0], c1[1]};
        if (which == "closed") { year = y24; ids = {old[0], old2[1]}; }
        if (which == "matched") {
            // The first match takes A and fixes s1[0] and c2[1]. The new debit s2 then balances
            // c2's credit, which is already matched.
            QCOMPARE(lettrer(a, y25, {s1[0], c2[1]}).json.value("data")["code"].toString(), QStringLiteral("A"));
            const QStringList s2 = post(a, y25, "2025-03-01", {line("411", 100, 0), line("701", 0, 100)});
            ids = {s2[0], c2[1]};
        }
        const HttpResult r = lettrer(a, year, ids);
        QCOMPARE(r.status, status);
        QCOMPARE(r.json["error"].toString(), error);
        // Nothing matched by a refusal.
        const QJsonObject sheet = get(a, "/accounting/lettrage-compte?fiscalYearId=" + y25 + "&compte=411");
        int matched = 0;
        for (const QJsonValue &l : sheet["lignes"].toArray())
            matched += l["lettrage"].toString().isEmpty() ? 0 : 1;
        QCOMPARE(matched, which == "matched" ? 2 : 0);
    }

    // Codes follow A, B… per year, a released code is never given again, the party summary and
    // the sheet count and sum what is matched.
    void matchingReleaseAndSheets()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2025);
        const QStringList s1 = post(a, y, "2025-01-10", {line("411", 300, 0, "Facture A"), line("701", 0, 300)}, "VTE");
        const QStringList s2 = post(a, y, "2025-01-20", {line("411", 200, 0, "Facture B"), line("701", 0, 200)}, "VTE");
        // The payment splits 300 into 100 and 200 credits on 411, so three lines together balance
        // the 300 invoice.
        const QStringList r1 = post(a, y, "2025-02-05", {line("521", 300, 0), line("411", 0, 100), line("411", 0, 200)}, "BNQ");

        const HttpResult first = lettrer(a, y, {s1[0], r1[1], r1[2]});
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json.value("data")["code"].toString(), QStringLiteral("A"));
        QCOMPARE(first.json.value("data")["lettered"].toInt(), 3);

        QJsonObject tiers = find(call(a, "GET", "/accounting/comptes-tiers?fiscalYearId=" + y).json.value("data").toArray(), "compte", "411000000");
        // 411 holds four lines: the three matched ones and the 200 invoice s2, which stays open.
        // The balance is 500 − 300 = 200.
        QCOMPARE(tiers["lettres"].toInt(), 3);
        QCOMPARE(tiers["nonLettres"].toInt(), 1);
        QCOMPARE(tiers["solde"].toDouble(), 200.0);
        // 701 is not a party account, so it has no row.
        QVERIFY(find(call(a, "GET", "/accounting/comptes-tiers?fiscalYearId=" + y).json.value("data").toArray(), "compte", "701000000").isEmpty());

        const QJsonObject sheet = get(a, "/accounting/lettrage-compte?fiscalYearId=" + y + "&compte=411");
        QCOMPARE(sheet["totalDebit"].toDouble(), 500.0);
        QCOMPARE(sheet["totalCredit"].toDouble(), 300.0);
        QCOMPARE(sheet["solde"].toDouble(), 200.0);
        const QJsonArray lignes = sheet["lignes"].toArray();
        QCOMPARE(lignes.size(), 4);
        // The sheet's balance is a running one by date: 300 + 200 = 500 after both invoices, then
        // 500 − 100 − 200 = 200 after the two credits.
        QCOMPARE(lignes[1]["solde"].toDouble(), 500.0);
        QCOMPARE(lignes[3]["solde"].toDouble(), 200.0);
        QCOMPARE(lignes[0]["lettrage"].toString(), QStringLiteral("A"));
        // The second row is invoice s2, which stays unmatched.
        QCOMPARE(lignes[1]["lettrage"].toString(), QString());

        const HttpResult released = call(a, "DELETE", "/accounting/lettrage/A?fiscalYearId=" + y);
        QCOMPARE(released.status, 200);
        // Releasing A frees all three lines of the group; a second release of A finds nothing and
        // gives 404.
        QCOMPARE(released.json.value("data")["unlettered"].toInt(), 3);
        QCOMPARE(call(a, "DELETE", "/accounting/lettrage/A?fiscalYearId=" + y).status, 404);
        // Matching the same lines again gives B, not the released A.
        QCOMPARE(lettrer(a, y, {s1[0], r1[1], r1[2]}).json.value("data")["code"].toString(), QStringLiteral("B"));
        // Another company neither matches nor releases these lines.
        const TestAccount b = m_service.createAccount();
        const QString yb = createYear(b, 2025);
        // The ids are a's lines, so b's own year does not reach them and the call gives 404.
        QCOMPARE(lettrer(b, yb, {s2[0], r1[1]}).status, 404);
        QCOMPARE(call(b, "DELETE", "/accounting/lettrage/B?fiscalYearId=" + y).status, 404);
        // B exists only in a's year; b gets 404 through a's year id and through its own.
        QCOMPARE(call(b, "DELETE", "/accounting/lettrage/B?fiscalYearId=" + yb).status, 404);
    }

    void codesUniqueUnderConcurrentCalls()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2025);
        constexpr int clients = 8;
        std::vector<QStringList> pairs;
        for (int i = 0; i < clients; ++i) {
            // Each pair is a debit and a credit of the same 10 + i on 411 within one piece, so
            // every pair qualifies for matching on its own.
            const QStringList ids = post(a, y, "2025-03-01", {line("411", 10 + i, 0), line("411", 0, 10 + i)});
            pairs.push_back(ids);
        }
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QEventLoop loop;
        int running = clients;
        QStringList codes;
        for (int i = 0; i < clients; ++i) {
            // One manager per request, kept alive in the vector until the loop ends, so the eight
            // posts go out without waiting on each other.
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest req(QUrl(m_service.baseUrl() + "/accounting/lettrer"));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + a.accessToken.toUtf8());
            const QByteArray body = QJsonDocument(QJsonObject{{"fiscalYearId", y}, {"entryIds", QJsonArray::fromStringList(pairs[i])}}).toJson();
            QNetworkReply *reply = managers.back()->post(req, body);
            // The handler captures codes, running and loop by reference; they stay valid because
            // loop.exec blocks until the last reply is counted. A failed reply adds an empty code,
            // which the comparison then rejects.
            connect(reply, &QNetworkReply::finished, this, [&, reply] {
                reply->deleteLater();
                codes << QJsonDocument::fromJson(reply->readAll())["data"]["code"].toString();
                if (--running == 0)
                    loop.quit();
            });
        }
        loop.exec();
        // Replies finish in any order, so the codes are sorted. Exactly A to H means no code was
        // given twice or skipped.
        codes.sort();
        QCOMPARE(codes, (QStringList{"A", "B", "C", "D", "E", "F", "G", "H"}));
    }

    // Re-posting moves the lines, creates the target account, releases whole groups, and is
    // refused on closed and locked years.
    void reposting()
    {
        const TestAccount a = m_service.createAccount();
        const QString y24 = createYear(a, 2024), y25 = createYear(a, 2025);
        // Paid in cash, so closing 2024 carries nothing onto 411.
        const QStringList old = post(a, y24, "2024-02-01", {line("521", 10, 0), line("701", 0, 10)});
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years/" + y24 + "/close").status, 200);
        // 2026 is created after 2024 is closed and is locked once its 411 line is posted, which
        // gives one closed year and one locked year next to the open 2025.
        const QString y26 = createYear(a, 2026);
        const QStringList later = post(a, y26, "2026-02-01", {line("411", 10, 0), line("701", 0, 10)});
        QCOMPARE(call(a, "PUT", "/accounting/fiscal-years/" + y26 + "/lock").status, 200);
        const QStringList s1 = post(a, y25, "2025-01-10", {line("411", 300, 0), line("701", 0, 300)});
        const QStringList r1 = post(a, y25, "2025-02-05", {line("521", 300, 0), line("411", 0, 300)});
        QCOMPARE(old.size() + later.size() + s1.size() + r1.size(), 8);
        // s1's debit and r1's credit on 411 are matched together before the move.
        QCOMPARE(lettrer(a, y25, {s1[0], r1[1]}).status, 200);

        // The account is sent with spaces and in short form; it comes back trimmed and padded to
        // 411100000.
        const HttpResult moved = call(a, "PUT", "/accounting/journal/reimpute",
                                      QJsonObject{{"entryIds", QJsonArray{r1[1]}}, {"newAccount", " 4111 "}});
        QCOMPARE(moved.status, 200);
        QCOMPARE(moved.json.value("data")["updated"].toInt(), 1);
        QCOMPARE(moved.json.value("data")["newAccount"].toString(), QStringLiteral("411100000"));
        // Moving one line releases its whole group, so both lines of the match are freed.
        QCOMPARE(moved.json.value("data")["unlettered"].toInt(), 2);
        const QJsonArray left = get(a, "/accounting/lettrage-compte?fiscalYearId=" + y25 + "&compte=411")["lignes"].toArray();
        // Only the 300 invoice is left on 411, and it is no longer matched.
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0]["lettrage"].toString(), QString());
        const QJsonArray target = get(a, "/accounting/lettrage-compte?fiscalYearId=" + y25 + "&compte=4111")["lignes"].toArray();
        QCOMPARE(target.size(), 1);
        QCOMPARE(target[0]["credit"].toDouble(), 300.0);
        const QJsonArray comptes = call(a, "GET", "/accounting/comptes?fiscalYearId=" + y25).json.value("data").toArray();
        // The target account did not exist before and now appears in 2025's chart of accounts.
        QVERIFY(!find(comptes, "numero", "411100000").isEmpty());

        // One line from closed 2024 and one from open 2025 in the same request: the whole request
        // is refused with 409.
        const HttpResult closed = call(a, "PUT", "/accounting/journal/reimpute", QJsonObject{{"entryIds", QJsonArray{old[0], s1[0]}}, {"newAccount", "412"}});
        QCOMPARE(closed.status, 409);
        QCOMPARE(closed.json["code"].toString(), QStringLiteral("FISCAL_YEAR_CLOSED"));
        QCOMPARE(call(a, "PUT", "/accounting/journal/reimpute", QJsonObject{{"entryIds", QJsonArray{later[0]}}, {"newAccount", "412"}}).json["code"].toString(),
                 QStringLiteral("FISCAL_YEAR_LOCKED"));
        // Nothing moved by the refusal, the open year's line included.
        QCOMPARE(get(a, "/accounting/lettrage-compte?fiscalYearId=" + y25 + "&compte=411")["lignes"].toArray().size(), 1);
        // An account with a quote in it is refused with 400, and an unknown line id gives 404.
        QCOMPARE(call(a, "PUT", "/accounting/journal/reimpute", QJsonObject{{"entryIds", QJsonArray{s1[0]}}, {"newAccount", "4'1"}}).status, 400);
        QCOMPARE(call(a, "PUT", "/accounting/journal/reimpute", QJsonObject{{"entryIds", QJsonArray{"nope"}}, {"newAccount", "412"}}).status, 404);
    }
};

QTEST_GUILESS_MAIN(TestLedgerService)
#include "test_ledger_service.moc"
