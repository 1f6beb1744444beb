// POST /accounting/journal/batch over real HTTP: its reply is built from what was written, so it
// must be exactly what reading the piece back gives; several pieces in one body are all or
// nothing; numbers stay gapless when single and multi-piece bodies race; record ids sort by
// creation.
#include "domain/accounting/posting.h"
#include "service/storage/database.h"
#include "tests/support/service_test.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <thread>

using namespace veltora;
using namespace veltora::testing;

namespace {

QJsonObject line(const QString &compte, const QString &debit, const QString &credit, const QString &libelle = QStringLiteral("Ligne"))
{
    // Amounts are sent as decimal strings, not numbers. A line gives either a debit or a credit,
    // with "0" on the other side.
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}

QJsonObject piece(const QString &date, const QString &journal, const QJsonArray &lines, const QString &reference = {})
{
    QJsonObject p{{"date", date}, {"journal", journal}, {"lines", lines}};
    // A default QString is null, so the key is left out. An empty but non-null reference would
    // still be sent.
    if (!reference.isNull())
        p.insert("reference", reference);
    return p;
}

// One line of 100.00 debit on 601 and one of 100.00 credit on 4011, a balanced two-line piece
// reused across the tests.
const QJsonArray kBalanced{line("601", "100.00", "0"), line("4011", "0", "100.00")};

} // namespace

class TestJournalBatch : public ServiceTest
{
    Q_OBJECT

private:
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    QJsonArray journal(const TestAccount &who, const QString &fiscalYearId)
    {
        // The journal lists one entry per line, not per piece. That is why three two-line pieces
        // count as 6 below.
        return call(who, "GET", "/accounting/journal?fiscalYearId=" + fiscalYearId).json["data"].toObject()["entries"].toArray();
    }
    int accountCount(const TestAccount &who)
    {
        return int(call(who, "GET", "/accounting/comptes").json["data"].toArray().size());
    }

    // The reply without what differs between two writes of the same piece: line ids.
    static QJsonObject withoutLineIds(QJsonObject p)
    {
        QJsonArray lines;
        for (const QJsonValue &l : p["lines"].toArray()) {
            QJsonObject o = l.toObject();
            o.remove("id");
            lines.append(o);
        }
        p.insert("lines", lines);
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // The reply of a post is compared with the piece read back from the books (the replacement
    // of a piece by itself answers with what it reads back).
    void replyIsWhatIsStored_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QJsonObject titled = line("4111", "1250.50", "0", "Facture Dupont");
        titled.insert("intituleCompte", "Client Dupont");
        // The credits 200.51 and 1049.99 add up to exactly the 1250.50 debit. This balances only
        // if the cents are summed exactly, and account "CLI X" has a space in it.
        QTest::newRow("reference, new accounts, odd cents")
            << piece("2026-03-05", "vt", {titled, line("4452", "0", "200.51", "TVA"), line("CLI X", "0", "1049.99", "Vente à « X »")},
                     "FAC-2026-001");
        // The smallest amount, 0.01, falls on the last day of the year, with empty labels and no
        // reference key.
        QTest::newRow("no reference, empty label") << piece("2026-12-31", "OD", {line("601", "0.01", "0", ""), line("4011", "0", "0.01", "")});
    }
    void replyIsWhatIsStored()
    {
        QFETCH(QJsonObject, body);
        const TestAccount a = m_service.createAccount();
        // A single-piece body has date, journal and lines at the top level, and its reply is one
        // object rather than an array.
        body.insert("fiscalYearId", createYear(a, 2026));
        const HttpResult posted = call(a, "POST", "/accounting/journal/batch", body);
        QCOMPARE(posted.status, 201);
        QJsonObject reply = posted.json["data"].toObject();
        // A fresh account has no chart yet, so every account used is created here. createdAccounts
        // is dropped before comparing because the re-read creates none.
        QVERIFY(!reply["createdAccounts"].toArray().isEmpty());
        reply.remove("createdAccounts");

        // The line ids given are those the journal shows.
        QSet<QString> given, shown;
        for (const QJsonValue &l : reply["lines"].toArray())
            given.insert(l["id"].toString());
        for (const QJsonValue &e : journal(a, body["fiscalYearId"].toString()))
            shown.insert(e["id"].toString());
        // The set being as large as the list proves the line ids are distinct. Equality with the
        // journal's set proves they are the stored ids.
        QCOMPARE(given.size(), int(reply["lines"].toArray().size()));
        QCOMPARE(given, shown);

        // The piece is replaced with the same body through PUT. That reply is read back from
        // storage, so it serves as the reference for what was stored.
        const HttpResult reread = call(a, "PUT", "/accounting/journal/piece/" + reply["pieceId"].toString(), body);
        QCOMPARE(reread.status, 200);
        QJsonObject stored = reread.json["data"].toObject();
        QCOMPARE(stored["createdAccounts"].toArray().size(), 0);
        stored.remove("createdAccounts");
        QCOMPARE(withoutLineIds(reply), withoutLineIds(stored));
    }

    void severalPieces()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        const QJsonObject body{{"fiscalYearId", y},
                               {"pieces", QJsonArray{piece("2026-02-01", "VTE", {line("411", "120.00", "0"), line("701", "0", "120.00")}, "F-1"),
                                                     piece("2026-01-15", "OD", kBalanced),
                                                     piece("2026-02-02", "VTE", {line("411", "5.00", "0"), line("701", "0", "5.00")}, "F-2")}}};
        const HttpResult r = call(a, "POST", "/accounting/journal/batch", body);
        QCOMPARE(r.status, 201);
        const QJsonArray out = r.json["data"].toArray();
        QCOMPARE(out.size(), 3);
        // In the order sent, numbered per journal, each shaped as a single post's reply.
        const QStringList numbers{"VTE-2026-000001", "OD-2026-000001", "VTE-2026-000002"};
        // A piece without a reference reads back as an empty string, whether the key is missing or
        // empty.
        const QStringList references{"F-1", "", "F-2"};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject p = out.at(i).toObject();
            QCOMPARE(p["pieceNumber"].toString(), numbers.at(i));
            QCOMPARE(p["reference"].toString(), references.at(i));
            QCOMPARE(p["fiscalYearId"].toString(), y);
            QCOMPARE(p["lines"].toArray().size(), 2);
            QVERIFY(p.contains("createdAccounts"));
        }
        // The first piece creates 411 and 701. The third reuses them and so creates none.
        QCOMPARE(out.at(0)["createdAccounts"].toArray().size(), 2);   // 411, 701
        QCOMPARE(out.at(2)["createdAccounts"].toArray().size(), 0);   // already there
        QCOMPARE(journal(a, y).size(), 6);
    }

    // A refusal anywhere in a multi-piece body stores nothing: no piece, no account, no number.
    void severalPiecesRefused_data()
    {
        QTest::addColumn<QJsonValue>("pieces");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // The text starts with the 1-based position of the faulty piece, or with a general message
        // when there is no usable list at all.
        QTest::addColumn<QString>("which");   // the start of the French text
        const QJsonObject good = piece("2026-03-01", "VTE", {line("411", "10.00", "0"), line("701", "0", "10.00")});
        QTest::newRow("third unbalanced")
            << QJsonValue(QJsonArray{good, good, piece("2026-03-02", "OD", {line("601", "10.00", "0"), line("4011", "0", "9.99")})}) << 400
            << "UNBALANCED" << "Pièce n° 3 : ";
        QTest::newRow("second outside the year")
            << QJsonValue(QJsonArray{good, piece("2027-01-01", "OD", kBalanced), good}) << 400 << "DATE_OUTSIDE_FISCAL_YEAR" << "Pièce n° 2 : ";
        QTest::newRow("first not an object") << QJsonValue(QJsonArray{42, good}) << 400 << "INVALID_JSON" << "Pièce n° 1 : ";
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << 400 << "NO_PIECES" << "Aucune pièce";
        // An object in place of the array is treated like an empty list, with NO_PIECES rather
        // than INVALID_JSON.
        QTest::newRow("not a list") << QJsonValue(good) << 400 << "NO_PIECES" << "Aucune pièce";
    }
    void severalPiecesRefused()
    {
        QFETCH(QJsonValue, pieces);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, which);
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        const HttpResult r = call(a, "POST", "/accounting/journal/batch", QJsonObject{{"fiscalYearId", y}, {"pieces", pieces}});
        QCOMPARE(r.status, status);
        QCOMPARE(r.json["success"].toBool(), false);
        QCOMPARE(r.json["code"].toString(), code);
        QVERIFY2(r.json["error"].toString().startsWith(which), qPrintable(r.json["error"].toString()));

        QCOMPARE(journal(a, y).size(), 0);
        // Not even the accounts of the good pieces that came before the faulty one survive.
        QCOMPARE(accountCount(a), 0);
        // This body has no fiscalYearId, yet it is still expected to be stored. Its number 000001
        // shows that the refused body used up no number.
        const HttpResult next = call(a, "POST", "/accounting/journal/batch",
                                     QJsonObject{{"pieces", QJsonArray{piece("2026-03-01", "VTE", kBalanced)}}});
        QCOMPARE(next.status, 201);
        QCOMPARE(next.json["data"].toArray().at(0)["pieceNumber"].toString(), QStringLiteral("VTE-2026-000001"));
    }

    // Single and multi-piece bodies racing on one journal: every number from 1 to N once.
    void numberingGaplessUnderMixedBodies()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // 6 clients each send 40 bodies one after another. A multi-piece body carries 5 pieces.
        constexpr int clients = 6, rounds = 40, perBody = 5;
        const QJsonObject one = piece("2026-06-30", "VTE", kBalanced);
        QJsonArray many;
        for (int i = 0; i < perBody; ++i)
            many.append(one);
        const QByteArray single = QJsonDocument(QJsonObject{{"fiscalYearId", y}, {"date", "2026-06-30"}, {"journal", "VTE"}, {"lines", kBalanced}})
                                      .toJson(QJsonDocument::Compact);
        const QByteArray multi = QJsonDocument(QJsonObject{{"fiscalYearId", y}, {"pieces", many}}).toJson(QJsonDocument::Compact);
        // Every third client refuses one body in two, which must take no number.
        const QByteArray refused = QJsonDocument(QJsonObject{{"fiscalYearId", y}, {"pieces", QJsonArray{one, piece("2026-06-30", "VTE", {line("411", "1", "0")})}}})
                                       .toJson(QJsonDocument::Compact);
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QEventLoop loop;
        int running = clients, unexpected = 0, expectedPieces = 0;
        std::vector<int> sent(clients, 0);
        // Each call sends one body for client i, and the finished handler calls next again. A
        // client therefore never has more than one request in flight, while the 6 clients overlap.
        std::function<void(int)> next = [&](int i) {
            QNetworkRequest req(QUrl(m_service.baseUrl() + "/accounting/journal/batch"));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + a.accessToken.toUtf8());
            // Clients 2 and 5 refuse on their odd rounds, 20 times each. The round is read before
            // sent[i] is incremented in the handler.
            const bool refuse = i % 3 == 2 && sent[i] % 2 == 1;
            const bool isMulti = i % 2 == 0;
            const int wanted = refuse ? 400 : 201;
            // Clients 0 and 4 add 200 pieces each, client 2 adds 100, clients 1 and 3 add 40 each,
            // and client 5 adds 20. Together that is 600.
            expectedPieces += refuse ? 0 : (isMulti ? perBody : 1);
            QNetworkReply *reply = managers[i]->post(req, refuse ? refused : isMulti ? multi : single);
            // The handler captures locals by reference. This holds only because loop.exec below
            // blocks until the last client ends.
            connect(reply, &QNetworkReply::finished, this, [&, i, reply, wanted] {
                reply->deleteLater();
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != wanted)
                    ++unexpected;
                if (++sent[i] < rounds)
                    next(i);
                else if (--running == 0)
                    loop.quit();
            });
        };
        for (int i = 0; i < clients; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            next(i);
        }
        // There is no timeout: the loop quits only when running reaches zero.
        loop.exec();
        QCOMPARE(unexpected, 0);

        // Each piece shows up once for each of its lines, so the set folds the two lines of a
        // piece into one number.
        QSet<QString> numbers;
        for (const QJsonValue &l : journal(a, y))
            numbers.insert(l["pieceNumber"].toString());
        // The count rules out extra numbers and the loop rules out gaps. Together they require
        // each number from 1 to 600 exactly once.
        QCOMPARE(numbers.size(), expectedPieces);
        for (int n = 1; n <= expectedPieces; ++n)
            QVERIFY2(numbers.contains(domain::pieceNumber("VTE", 2026, n)), qPrintable(QString::number(n)));
    }

    // Ids made later sort later, across threads too, and keep the UUID text form.
    void orderedIds()
    {
        // The ids must be lowercase hex with version digit 7 and variant digit 8, 9, a or b.
        static const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        constexpr int threads = 4, perThread = 20000;
        std::vector<std::vector<QString>> made(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i)
                    made[t].push_back(service::orderedId());
            });
        for (std::thread &w : workers)
            w.join();
        QSet<QString> all;
        for (const std::vector<QString> &ids : made) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                QVERIFY2(form.match(ids[i]).hasMatch(), qPrintable(ids[i]));
                // Strict order is checked only within one thread. Across threads only uniqueness
                // is checked, and one later id is compared at the end.
                if (i > 0)
                    QVERIFY2(ids[i - 1] < ids[i], qPrintable(ids[i - 1] + " / " + ids[i]));
                all.insert(ids[i]);
            }
        }
        QCOMPARE(all.size(), threads * perThread);
        // An id made after every join must sort after the last id thread 0 made.
        QVERIFY(made[0].back() < service::orderedId());
    }
};

QTEST_MAIN(TestJournalBatch)
#include "test_journal_batch.moc"
