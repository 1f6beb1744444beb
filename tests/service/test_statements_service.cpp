// Financial statements and the closing of a year over real HTTP: the figures of a small book,
// the previous year's column, the opening piece the closing writes (once, also when closed
// again), and the closings that are refused.
#include "service/storage/database.h"
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
// Builds one journal line with a fixed label. Amounts are given in currency units as JSON numbers.
QJsonObject line(const QString &compte, double debit, double credit)
{
    return QJsonObject{{"compte", compte}, {"libelle", "Ligne"}, {"debit", debit}, {"credit", credit}};
}

// Follows a dotted path through nested objects, then reads the column named by which ("n" or
// "nm1"). Any missing step yields an empty object, so the result falls back to -1e18, which
// matches no expected figure. An absent field therefore fails the test instead of reading as 0.
double nOf(const QJsonObject &data, const QString &path, const char *which = "n")
{
    QJsonValue v = data;
    for (const QString &k : path.split(u'.'))
        v = v.toObject().value(k);
    return v.toObject().value(QLatin1String(which)).toDouble(-1e18);
}
} // namespace

class TestStatementsService : public ServiceTest
{
    Q_OBJECT

private:
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    // Switches a fresh account's zone through the settings route, so the statements use that
    // zone's layout and accounts.
    TestAccount company(const QString &zone)
    {
        const TestAccount a = m_service.createAccount();
        call(a, "PUT", "/settings/company", QJsonObject{{"accountingZone", zone}});
        return a;
    }
    // Posts one balanced OD entry. A failed QVERIFY2 here returns only from this helper: the
    // calling test is recorded as failed but keeps running.
    void post(const TestAccount &a, const QString &year, const QString &date, const QJsonArray &lines)
    {
        const HttpResult r = call(a, "POST", "/accounting/journal/batch",
                                  QJsonObject{{"fiscalYearId", year}, {"date", date}, {"journal", "OD"}, {"lines", lines}});
        QVERIFY2(r.status == 201, r.body.constData());
    }
    // The hand-computed OHADA book (result 4 250 000).
    void postOhadaBook(const TestAccount &a, const QString &y)
    {
        post(a, y, "2025-01-02", {line("521", 10'000'000, 0), line("101", 0, 10'000'000)});
        post(a, y, "2025-01-03", {line("521", 5'000'000, 0), line("162", 0, 5'000'000)});
        post(a, y, "2025-02-01", {line("2441", 3'000'000, 0), line("2451", 2'000'000, 0), line("521", 0, 5'000'000)});
        post(a, y, "2025-03-01", {line("601", 4'000'000, 0), line("4452", 770'000, 0), line("401", 0, 4'770'000)});
        post(a, y, "2025-04-01", {line("411", 11'925'000, 0), line("701", 0, 10'000'000), line("4431", 0, 1'925'000)});
        post(a, y, "2025-05-01", {line("521", 8'000'000, 0), line("411", 0, 8'000'000)});
        post(a, y, "2025-05-02", {line("401", 3'000'000, 0), line("521", 0, 3'000'000)});
        post(a, y, "2025-06-30", {line("661", 1'500'000, 0), line("422", 0, 1'200'000), line("431", 0, 300'000)});
        post(a, y, "2025-07-01", {line("422", 1'200'000, 0), line("521", 0, 1'200'000)});
        post(a, y, "2025-12-31", {line("681", 1'000'000, 0), line("2844", 0, 600'000), line("2845", 0, 400'000)});
        post(a, y, "2025-12-31", {line("671", 250'000, 0), line("521", 0, 250'000)});
        post(a, y, "2025-12-31", {line("521", 500'000, 0), line("4191", 0, 500'000)});
        post(a, y, "2025-12-31", {line("311", 1'000'000, 0), line("6031", 0, 1'000'000)});
    }
    // On a non-200 answer the body is logged and an empty object comes back, so every nOf on it
    // yields the -1e18 fallback.
    QJsonObject statements(const TestAccount &a, const QString &y)
    {
        const HttpResult r = call(a, "GET", "/accounting/financial-statements?fiscalYearId=" + y);
        if (r.status != 200)
            qWarning() << r.body;
        return r.json["data"].toObject();
    }
    // Returns the line list of the journal, one element per journal line, with account, debit,
    // credit, date, journalCode and pieceNumber.
    QJsonArray journal(const TestAccount &a, const QString &y)
    {
        return call(a, "GET", "/accounting/journal?fiscalYearId=" + y).json["data"].toObject()["entries"].toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Close 2025 with 2026 missing, look at the AN piece and at 2026's statements, close again
    // after a reopening, and see one AN piece only.
    void closeCarriesTheBooksForward()
    {
        const TestAccount a = company("OHADA");
        const QString y2025 = createYear(a, 2025);
        postOhadaBook(a, y2025);

        const QJsonObject s = statements(a, y2025);
        QCOMPARE(s["zone"].toString(), QStringLiteral("OHADA"));
        QCOMPARE(s["year"].toInt(), 2025);
        QCOMPARE(s["hasPrevYear"].toBool(), false);
        QCOMPARE(s["status"].toString(), QStringLiteral("OPEN"));
        QCOMPARE(s["entryCount"].toInt(), 13);
        // Assets are fixed 3M+2M less 0.6M+0.4M depreciation, stock 1M, VAT 4452 0.77M, customers
        // 411 3.925M and cash 14.05M, total 23.745M. The liabilities side matches:
        // 10M+4.25M+5M+1.77M+1.925M+0.3M+0.5M.
        QCOMPARE(nOf(s, "bilan.actif.totalActif"), 23'745'000.0);
        QCOMPARE(nOf(s, "bilan.passif.totalPassif"), 23'745'000.0);
        QCOMPARE(nOf(s, "compteDeResultat.resultat"), 4'250'000.0);
        QCOMPARE(nOf(s, "bilan.passif.resultatNet"), 4'250'000.0);
        QCOMPARE(nOf(s, "tafire.variationTresorerie"), 14'050'000.0);

        // The following year does not exist yet, so closing must create it, and generated reports
        // one opening piece.
        const HttpResult closed = call(a, "POST", "/accounting/fiscal-years/" + y2025 + "/close");
        QVERIFY2(closed.status == 200, closed.body.constData());
        const QJsonObject c = closed.json["data"].toObject();
        QCOMPARE(c["status"].toString(), QStringLiteral("CLOSED"));
        QCOMPARE(c["generated"].toInt(), 1);
        const QJsonObject next = c["nextFiscalYear"].toObject();
        QCOMPARE(next["year"].toInt(), 2026);
        QCOMPARE(next["startDate"].toString(), QStringLiteral("2026-01-01"));
        QCOMPARE(next["endDate"].toString(), QStringLiteral("2026-12-31"));
        const QString y2026 = next["id"].toString();

        // The AN piece: 2025's balances of classes 1–5 plus the result on 131, dated 1 January.
        auto anBalances = [&] {
            QMap<QString, qint64> sums;
            QSet<QString> pieces;
            for (const QJsonValue &l : journal(a, y2026)) {
                if (l["journalCode"].toString() != u"AN")
                    continue;
                // QCOMPARE returns from the enclosing function on failure, so it sits in its own
                // void lambda; the outer lambda returns a pair.
                [&] { QCOMPARE(l["date"].toString(), QStringLiteral("2026-01-01")); }();
                pieces.insert(l["pieceNumber"].toString());
                sums[l["account"].toString()] += qRound64((l["debit"].toDouble() - l["credit"].toDouble()) * 100);
            }
            return std::make_pair(sums, pieces);
        };
        // Values are in hundredths: 14.05M on 521 is 1,405,000,000. 422 nets to zero (1.2M
        // credited, then paid), so it must have no AN line, because even a 0 entry would add a key
        // and break the comparison.
        const QMap<QString, qint64> expected{
            {"521000000", 1'405'000'000}, {"101000000", -1'000'000'000}, {"162000000", -500'000'000},
            {"244100000", 300'000'000},   {"245100000", 200'000'000},    {"284400000", -60'000'000},
            {"284500000", -40'000'000},   {"445200000", 77'000'000},     {"401000000", -177'000'000},
            {"411000000", 392'500'000},   {"443100000", -192'500'000},   {"431000000", -30'000'000},
            {"419100000", -50'000'000},   {"311000000", 100'000'000},    {"131000000", -425'000'000},
        };
        auto [sums, pieces] = anBalances();
        QCOMPARE(sums, expected);
        QCOMPARE(pieces, QSet<QString>{QStringLiteral("AN-2026-000001")});

        // 2026: the carried result waits in "report à nouveau", N-1 is 2025's N.
        const QJsonObject s26 = statements(a, y2026);
        QCOMPARE(s26["hasPrevYear"].toBool(), true);
        QCOMPARE(s26["prevYear"].toInt(), 2025);
        // The AN piece is the new year's only entry.
        QCOMPARE(s26["entryCount"].toInt(), 1);
        QCOMPARE(nOf(s26, "bilan.actif.totalActif"), 23'745'000.0);
        QCOMPARE(nOf(s26, "bilan.actif.totalActif", "nm1"), 23'745'000.0);
        // The carried 4.25M shows as report à nouveau. The new year's own result is 0, since it
        // has no income or expense entries.
        QCOMPARE(nOf(s26, "bilan.passif.reportANouveau"), 4'250'000.0);
        QCOMPARE(nOf(s26, "bilan.passif.resultatNet"), 0.0);
        QCOMPARE(nOf(s26, "compteDeResultat.resultat", "nm1"), 4'250'000.0);
        // Opening equity is 10M capital plus 4.25M carried result.
        QCOMPARE(nOf(s26, "variationCapitauxPropres.ouverture"), 14'250'000.0);
        QCOMPARE(nOf(s26, "tafire.variationTresorerie"), 0.0);
        // Year N's N-1 column equals year N-1's N column, leaf by leaf.
        for (const QString &path : {"bilan.passif.totalCapitauxPropres", "compteDeResultat.charges.totalCharges", "tafire.cafBrute",
                                    "bilan.actif.materielTransport"})
            QCOMPARE(nOf(s26, path, "nm1"), nOf(s, path));

        // Twice: refused. Reopened and closed again: the AN piece is replaced, not added.
        const HttpResult twice = call(a, "POST", "/accounting/fiscal-years/" + y2025 + "/close");
        QCOMPARE(twice.status, 409);
        QCOMPARE(twice.json["code"].toString(), QStringLiteral("FISCAL_YEAR_CLOSED"));
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years/" + y2025 + "/reopen").status, 200);
        // A 50,000 charge paid from cash lowers 521 to 14.0M and the result to 4.2M. The re-close
        // must show this in the replaced AN piece.
        post(a, y2025, "2025-12-31", {line("671", 50'000, 0), line("521", 0, 50'000)}); // a late interest charge
        const HttpResult again = call(a, "POST", "/accounting/fiscal-years/" + y2025 + "/close");
        QVERIFY2(again.status == 200, again.body.constData());
        // Closing again reuses the existing next year instead of creating another.
        QCOMPARE(again.json["data"]["nextFiscalYear"]["id"].toString(), y2026);
        auto [sums2, pieces2] = anBalances();
        QCOMPARE(pieces2, QSet<QString>{QStringLiteral("AN-2026-000001")});
        QCOMPARE(sums2.value("521000000"), 1'400'000'000);
        QCOMPARE(sums2.value("131000000"), -420'000'000);
    }

    // A loss goes to 129 in the PCG (and 139 in SYSCOHADA), debit side.
    void lossGoesToTheLossAccount_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("lossAccount");
        QTest::newRow("OHADA") << "OHADA" << "521" << "139000000";
        QTest::newRow("FRANCE") << "FRANCE" << "512" << "129000000";
    }
    void lossGoesToTheLossAccount()
    {
        QFETCH(QString, zone);
        QFETCH(QString, bank);
        QFETCH(QString, lossAccount);
        const TestAccount a = company(zone);
        const QString y = createYear(a, 2025);
        post(a, y, "2025-01-02", {line(bank, 1000, 0), line("101", 0, 1000)});
        // A 1000 capital contribution and a 300 expense leave a 300 loss. The loss must appear as
        // a 300 debit on the zone's loss account in the next year's journal.
        post(a, y, "2025-03-02", {line("627", 300, 0), line(bank, 0, 300)});
        const HttpResult r = call(a, "POST", "/accounting/fiscal-years/" + y + "/close");
        QVERIFY2(r.status == 200, r.body.constData());
        const QString next = r.json["data"]["nextFiscalYear"]["id"].toString();
        bool found = false;
        for (const QJsonValue &l : journal(a, next))
            if (l["account"].toString() == lossAccount) {
                QCOMPARE(l["debit"].toDouble(), 300.0);
                found = true;
            }
        QVERIFY(found);
        const QJsonObject s = statements(a, next);
        const double assets = zone == u"OHADA" ? nOf(s, "bilan.actif.totalActif") : nOf(s, "bilan.actif.totalActif");
        // Cash is 1000 − 300 = 700. On the other side, capital 1000 less the 300 loss also gives
        // 700.
        QCOMPARE(assets, 700.0);
        QCOMPARE(nOf(s, "bilan.passif.totalPassif"), 700.0);
    }

    void refusals()
    {
        // An earlier year still open.
        const TestAccount a = company("OHADA");
        const QString y2024 = createYear(a, 2024);
        const QString y2025 = createYear(a, 2025);
        // Years must close in order, so 2025 is refused while 2024 is open. The error names the
        // open year.
        const HttpResult outOfOrder = call(a, "POST", "/accounting/fiscal-years/" + y2025 + "/close");
        QCOMPARE(outOfOrder.status, 409);
        QCOMPARE(outOfOrder.json["code"].toString(), QStringLiteral("EARLIER_YEAR_OPEN"));
        QVERIFY(outOfOrder.json["error"].toString().contains(u"2024"));

        // Books that do not balance to the cent (written behind the engine's back).
        post(a, y2024, "2024-05-01", {line("521", 100, 0), line("101", 0, 100)});
        {
            service::Connection db(m_service.databasePath());
            // Lowers the stored credit on 101 by one unit without going through the API, so the
            // year's debits exceed its credits.
            db.execute("UPDATE journal_lines SET credit = credit - 1 WHERE company_id = ? AND account = '101000000'", {a.companyId});
        }
        const HttpResult unbalanced = call(a, "POST", "/accounting/fiscal-years/" + y2024 + "/close");
        QCOMPARE(unbalanced.status, 409);
        QCOMPARE(unbalanced.json["code"].toString(), QStringLiteral("UNBALANCED_BOOKS"));
        // A refused close leaves the year OPEN.
        QCOMPARE(call(a, "GET", "/accounting/fiscal-years/" + y2024).json["data"].toObject()["status"].toString(), QStringLiteral("OPEN"));

        // Another company's year, a missing year id.
        const TestAccount other = company("OHADA");
        // Another company's year id answers 404 on both routes. Leaving out fiscalYearId is a 400.
        QCOMPARE(call(other, "POST", "/accounting/fiscal-years/" + y2024 + "/close").status, 404);
        QCOMPARE(call(other, "GET", "/accounting/financial-statements?fiscalYearId=" + y2024).status, 404);
        QCOMPARE(call(other, "GET", "/accounting/financial-statements").status, 400);
    }

    // Every zone answers its own groups; an empty year answers zeros, not missing fields.
    void groupsPerZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("OHADA") << "OHADA" << QStringList{"bilan.actif.totalActif", "tafire.cafBrute", "compteDeResultat.produits.totalProduits",
                                                         "bilan.actif.stocks", "bilan.passif.dettesCurtTerme", "compteDeResultat.charges.impotSurResultat"};
        QTest::newRow("FRANCE") << "FRANCE" << QStringList{"bilan.actif.tresorerie", "bilan.passif.resultatExercice", "compteDeResultat.resultatNet",
                                                           "variationCapitauxPropres.cloture"};
        QTest::newRow("IFRS") << "IFRS" << QStringList{"statementOfFinancialPosition.assets.totalAssets", "statementOfProfitOrLoss.profitForYear",
                                                       "statementOfCashFlows.closingCash", "statementOfChangesInEquity.closingEquity"};
    }
    // An empty year must still hold every listed leaf with 0 in both columns, not leave it out.
    // The -1e18 fallback in nOf turns an absent leaf into a failure.
    void groupsPerZone()
    {
        QFETCH(QString, zone);
        QFETCH(QStringList, paths);
        const TestAccount a = company(zone);
        const QJsonObject s = statements(a, createYear(a, 2026));
        QCOMPARE(s["zone"].toString(), zone);
        QCOMPARE(s["entryCount"].toInt(), 0);
        for (const QString &p : paths) {
            QCOMPARE(nOf(s, p), 0.0);
            QCOMPARE(nOf(s, p, "nm1"), 0.0);
        }
    }
};

QTEST_MAIN(TestStatementsService)
#include "test_statements_service.moc"
