// The tax area over real HTTP: settings with their checks, regimes confirmed and detected from
// the books, and the monthly VAT return computed from the month's journal lines, declared once,
// carried forward and listed in the history.
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora::testing;

namespace {
// Builds one journal line with a fixed label. Amounts are sent as JSON numbers.
QJsonObject line(const QString &compte, double debit, double credit)
{
    return QJsonObject{{"compte", compte}, {"libelle", "Ligne"}, {"debit", debit}, {"credit", credit}};
}
} // namespace

class TestFiscalService : public ServiceTest
{
    Q_OBJECT

private:
    // Posts a whole piece through the batch endpoint and expects 201.
    void post(const TestAccount &who, const QString &date, const QString &journal, const QJsonArray &lines)
    {
        const HttpResult r = call(who, "POST", "/accounting/journal/batch", QJsonObject{{"date", date}, {"journal", journal}, {"lines", lines}});
        QVERIFY2(r.status == 201, r.body.constData());
    }
    // A company with a 2026 year and the March books of an invoice of 1 000 000 HT and a purchase
    // carrying 38 500 of VAT, plus an export without VAT.
    TestAccount companyWithMarchBooks()
    {
        // Each call creates a new account, so every test gets books of its own.
        const TestAccount a = m_service.createAccount();
        call(a, "POST", "/accounting/fiscal-years", QJsonObject{{"year", 2026}});
        // A sale of 1 000 000 plus 192 500 of VAT on 4431, debited to the customer as 1 192 500.
        post(a, "2026-03-10", "VTE", {line("411", 1'192'500, 0), line("701", 0, 1'000'000), line("4431", 0, 192'500)});
        // A purchase of 200 000 plus 38 500 of deductible VAT on 4452, credited to the supplier as
        // 238 500.
        post(a, "2026-03-12", "ACH", {line("601", 200'000, 0), line("4452", 38'500, 0), line("401", 0, 238'500)});
        // The export: 300 000 on 7012 with no VAT line.
        post(a, "2026-03-20", "VTE", {line("411", 300'000, 0), line("7012", 0, 300'000)});
        // Outside March: must not count.
        post(a, "2026-04-02", "VTE", {line("411", 119'250, 0), line("706", 0, 100'000), line("4431", 0, 19'250)});
        // The April sale is 100 000 on 706 with 19 250 of VAT.
        return a;
    }
    // Finds a VAT row by label. A missing label gives an empty object, whose fields read as 0.0.
    static QJsonObject row(const QJsonArray &rows, const QString &label)
    {
        for (const QJsonValue &v : rows)
            if (v["label"].toString() == label)
                return v.toObject();
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void settingsDefaultsChecksAndRoundTrip()
    {
        const TestAccount a = m_service.createAccount();
        // A new company starts from these defaults, with no NIU set.
        QJsonObject c = call(a, "GET", "/fiscal/config").json["data"].toObject();
        QCOMPARE(c["taxRegime"].toString(), QStringLiteral("REEL_NORMAL"));
        QCOMPARE(c["vatRegime"].toString(), QStringLiteral("MENSUEL"));
        // The CNPS rate is stored as a fraction, 0.172 rather than 17.2.
        QCOMPARE(c["cnpsRate"].toDouble(), 0.172);
        QCOMPARE(c["isAssujetti"].toBool(), true);
        QCOMPARE(c["isFirstYear"].toBool(), true);
        QCOMPARE(c["country"].toString(), QStringLiteral("CM"));
        QVERIFY(c["niu"].isNull());

        // Refusals write nothing, not even the fields that were right.
        struct Bad { QJsonObject body; QString text; };
        // Each bad body is paired with text its error must contain. The first pairs a valid rccm
        // with a bad NIU. The percent-style CNPS rate, the unknown regime, the string given for a
        // boolean and the U+202E control character are all refused.
        const QList<Bad> bad{
            {{{"niu", "M01234567890A"}, {"rccm", "RC/DLA/1"}}, "NIU invalide"},
            {{{"centerImpots", "CDI Paris"}}, "Centre des impôts"},
            {{{"cnpsRate", 17.2}}, "Taux CNPS"},
            {{{"taxRegime", "AUTRE"}}, "Régime"},
            {{{"professionLiberale", "oui"}}, "Profession libérale"},
            {{{"rccm", "RC\u202E1"}}, "RCCM"},
        };
        for (const Bad &b : bad) {
            const HttpResult r = call(a, "PUT", "/fiscal/config", b.body);
            QCOMPARE(r.status, 400);
            QVERIFY2(r.json["error"].toString().contains(b.text), r.body.constData());
        }
        // The valid rccm sent with the bad NIU was not written.
        QVERIFY(call(a, "GET", "/fiscal/config").json["data"].toObject()["rccm"].isNull());

        // Messy input is accepted and normalised, as the reads below show.
        const HttpResult ok = call(a, "PUT", "/fiscal/config",
                                   {{"niu", "m 012345678901 a"}, {"rccm", " RC/DLA/2024/B/123 "}, {"centerImpots", "CDI Douala Wouri"},
                                    {"codeActivite", "6201Z"}, {"cnpsRate", 0.1645}, {"professionLiberale", true},
                                    {"taxRegime", "REEL_NORMAL"}, {"vatRegime", "MENSUEL"}, {"isAssujetti", true}});
        QVERIFY2(ok.status == 200, ok.body.constData());
        c = call(a, "GET", "/fiscal/config").json["data"].toObject();
        // Spaces are removed and letters are uppercased: "m 012345678901 a" becomes
        // "M012345678901A".
        QCOMPARE(c["niu"].toString(), QStringLiteral("M012345678901A"));
        // The surrounding spaces are trimmed.
        QCOMPARE(c["rccm"].toString(), QStringLiteral("RC/DLA/2024/B/123"));
        QCOMPARE(c["centerImpots"].toString(), QStringLiteral("CDI Douala Wouri"));
        QCOMPARE(c["cnpsRate"].toDouble(), 0.1645);
        QCOMPARE(c["professionLiberale"].toBool(), true);
        // A blank text clears; absent fields stay.
        call(a, "PUT", "/fiscal/config", {{"centerImpots", ""}});
        c = call(a, "GET", "/fiscal/config").json["data"].toObject();
        QVERIFY(c["centerImpots"].isNull());
        QCOMPARE(c["codeActivite"].toString(), QStringLiteral("6201Z"));

        // Another company sees its own defaults.
        const TestAccount b = m_service.createAccount();
        // The second company still reads null for the NIU set by the first.
        QVERIFY(call(b, "GET", "/fiscal/config").json["data"].toObject()["niu"].isNull());
    }

    void regimesConfirmedAndDetected()
    {
        const TestAccount a = companyWithMarchBooks();
        // Detection reads sales for 2026 from the company's journal.
        QJsonObject d = call(a, "GET", "/fiscal/regime-detection?year=2026").json["data"].toObject();
        // 1 000 000 + 300 000 + 100 000 of sales in 2026.
        QCOMPARE(d["caActuel"].toDouble(), 1'400'000.0);
        QCOMPARE(d["currentRegime"].toString(), QStringLiteral("REEL_NORMAL"));
        // Detection proposes IGS for next year while REEL_NORMAL is still in force.
        QCOMPARE(d["nextRegime"].toString(), QStringLiteral("IGS"));
        QCOMPARE(d["hasChanged"].toBool(), true);
        QVERIFY(!d["changeReason"].toString().isEmpty());
        QCOMPARE(d["newObligations"].toArray().size(), 3);
        // Running detection raises the change alert in the settings.
        QVERIFY(call(a, "GET", "/fiscal/config").json["data"].toObject()["regimeChangeAlert"].toBool());
        // A year that is not a number is refused.
        QCOMPARE(call(a, "GET", "/fiscal/regime-detection?year=abc").status, 400);

        // Next year's regime waits in the history; the running year's regime is in force now.
        HttpResult r = call(a, "POST", "/fiscal/regime-confirm", {{"year", 2027}, {"regime", "IGS"}, {"igsClass", 3}, {"paymentMode", "TRIMESTRIEL"}, {"adherentCga", true}});
        QVERIFY2(r.status == 200, r.body.constData());
        QJsonObject c = call(a, "GET", "/fiscal/config").json["data"].toObject();
        QCOMPARE(c["taxRegime"].toString(), QStringLiteral("REEL_NORMAL"));
        QCOMPARE(c["regimeHistory"].toObject()["2027"].toString(), QStringLiteral("IGS"));
        // Confirming the regime clears the alert.
        QCOMPARE(c["regimeChangeAlert"].toBool(), false);

        // Confirming the running year changes the regime in force at once, with IGS class 3.
        r = call(a, "POST", "/fiscal/regime-confirm", {{"year", 2026}, {"regime", "IGS"}, {"igsClass", 3}});
        QVERIFY2(r.status == 200, r.body.constData());
        c = call(a, "GET", "/fiscal/config").json["data"].toObject();
        QCOMPARE(c["taxRegime"].toString(), QStringLiteral("IGS"));
        QCOMPARE(c["igsClass"].toInt(), 3);
        d = call(a, "GET", "/fiscal/regime-detection?year=2026").json["data"].toObject();
        QCOMPARE(d["currentRegime"].toString(), QStringLiteral("IGS"));
        // Detection now agrees with the regime in force, so it reports no change.
        QCOMPARE(d["hasChanged"].toBool(), false);
        // Class 3 gives an IGS amount of 40 000.
        QCOMPARE(d["igsAmount"].toDouble(), 40'000.0);

        QCOMPARE(call(a, "POST", "/fiscal/regime-confirm", {{"year", 2026}, {"regime", "NOPE"}}).status, 400);
        // The scale below has 10 classes, so class 11 is out of range.
        QCOMPARE(call(a, "POST", "/fiscal/regime-confirm", {{"year", 2026}, {"regime", "IGS"}, {"igsClass", 11}}).status, 400);

        const QJsonArray scale = call(a, "GET", "/fiscal/igs-bareme").json["data"].toArray();
        QCOMPARE(scale.size(), 10);
        // The top class ends at 49 999 999 of turnover.
        QCOMPARE(scale.last()["caMax"].toDouble(), 49'999'999.0);
        const QJsonObject info = call(a, "GET", "/fiscal/company-info").json["data"].toObject();
        // Company info gives the test account's name and a null city.
        QCOMPARE(info["nom"].toString(), QStringLiteral("Société Test SARL"));
        QVERIFY(info["ville"].isNull());
    }

    // March: collected 192 500 on a base of 1 000 000, the export on its own row, deductible
    // 38 500, to pay 154 000; declared once; April carries a credit into May.
    void vatFromTheBooks()
    {
        const TestAccount a = companyWithMarchBooks();
        // March is not yet declared and reports LATE.
        QJsonObject m = call(a, "GET", "/fiscal/tva?year=2026&month=3").json["data"].toObject();
        QCOMPARE(m["status"].toString(), QStringLiteral("LATE"));
        const QJsonArray rows = m["collectee"].toArray();
        QCOMPARE(row(rows, "Ventes de marchandises et produits")["baseHT"].toDouble(), 1'000'000.0);
        QCOMPARE(row(rows, "Ventes de marchandises et produits")["tva"].toDouble(), 192'500.0);
        // The services row is 0 because the only 706 line is dated in April.
        QCOMPARE(row(rows, "Prestations de services")["baseHT"].toDouble(), 0.0);
        // The 7012 export lands on the zero-rate row with its 300 000 base.
        QCOMPARE(row(rows, "Exportations et opérations à taux zéro")["baseHT"].toDouble(), 300'000.0);
        QCOMPARE(m["totalDeductible"].toDouble(), 38'500.0);
        // No earlier return exists, so no credit is carried into March.
        QCOMPARE(m["creditReporte"].toDouble(), 0.0);
        QVERIFY(m["declaration"].isNull());

        // Declared without the form: computed from the books as the pre-fill would.
        HttpResult r = call(a, "POST", "/fiscal/tva/2026/3/declare");
        // With no body, the return uses the book figures: 192 500 − 38 500 = 154 000 to pay.
        QVERIFY2(r.status == 201, r.body.constData());
        QJsonObject d = r.json["data"].toObject();
        QCOMPARE(d["tvaCollectee"].toDouble(), 192'500.0);
        QCOMPARE(d["tvaDeductible"].toDouble(), 38'500.0);
        QCOMPARE(d["totalAPayer"].toDouble(), 154'000.0);
        QCOMPARE(d["taxAmount"].toDouble(), 154'000.0);
        // A period can be declared only once. The second attempt gets 409 ALREADY_DECLARED.
        r = call(a, "POST", "/fiscal/tva/2026/3/declare");
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("ALREADY_DECLARED"));
        m = call(a, "GET", "/fiscal/tva?year=2026&month=3").json["data"].toObject();
        QCOMPARE(m["status"].toString(), QStringLiteral("DECLARED"));
        // The stored form keeps the bases that were computed, 1 000 000 in the first slot.
        QCOMPARE(m["declaration"].toObject()["form"].toObject()["bases"].toArray().at(0).toDouble(), 1'000'000.0);

        // April declared with the form's own figures: more deductible than collected → credit.
        r = call(a, "POST", "/fiscal/tva/2026/4/declare",
                 {{"bases", QJsonArray{0, 100'000, 0, 0, 0, 0}}, {"deductible", QJsonArray{60'000, 0, 0, 0}}, {"penalites", 1'500}, {"paymentMode", "cheque"}});
        QVERIFY2(r.status == 201, r.body.constData());
        d = r.json["data"].toObject();
        QCOMPARE(d["tvaCollectee"].toDouble(), 19'250.0);
        QCOMPARE(d["creditReporter"].toDouble(), 40'750.0);
        QCOMPARE(d["totalAPayer"].toDouble(), 1'500.0);
        QCOMPARE(d["taxAmount"].toDouble(), 0.0);
        // May carries it: once in totalDeductible, and only once after the pre-fill.
        m = call(a, "GET", "/fiscal/tva?year=2026&month=5").json["data"].toObject();
        QCOMPARE(m["creditReporte"].toDouble(), 40'750.0);
        // May has no purchase lines, so its total deductible is the carried credit alone.
        QCOMPARE(m["totalDeductible"].toDouble(), 40'750.0);

        // Bad bodies and periods; nothing stored.
        QCOMPARE(call(a, "POST", "/fiscal/tva/2026/5/declare", {{"bases", QJsonArray{1, 2}}, {"deductible", QJsonArray{0, 0, 0, 0}}}).status, 400);
        // A deductible given as text is refused.
        QCOMPARE(call(a, "POST", "/fiscal/tva/2026/5/declare", {{"bases", QJsonArray{0, 0, 0, 0, 0, 0}}, {"deductible", QJsonArray{"1 000", 0, 0, 0}}}).status, 400);
        // Month 13, year 2999 and month 0 are all refused.
        QCOMPARE(call(a, "POST", "/fiscal/tva/2026/13/declare").status, 400);
        QCOMPARE(call(a, "POST", "/fiscal/tva/2999/1/declare").status, 400);
        QCOMPARE(call(a, "GET", "/fiscal/tva?year=2026&month=0").status, 400);

        const QJsonArray h = call(a, "GET", "/fiscal/tva/history?year=2026").json["data"].toArray();
        // Two returns exist, March and April, and March comes first.
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].toObject()["month"].toInt(), 3);
        // The period label uses the French month name.
        QCOMPARE(h[0].toObject()["period"].toString(), QStringLiteral("Mars 2026"));
        // The stored figures: the export stays off the taxed lines, so no base × 19.25 % here.
        QCOMPARE(h[0].toObject()["baseAmount"].toDouble(), 1'000'000.0);
        QCOMPARE(h[0].toObject()["tvaCollectee"].toDouble(), 192'500.0);
        QCOMPARE(h[0].toObject()["status"].toString(), QStringLiteral("DECLARED"));
        QVERIFY(!h[0].toObject()["declaredAt"].toString().isEmpty());
        // A year with no declarations gives an empty history.
        QCOMPARE(call(a, "GET", "/fiscal/tva/history?year=2025").json["data"].toArray().size(), 0);

        // Another company sees neither the books nor the returns.
        const TestAccount b = m_service.createAccount();
        QCOMPARE(call(b, "GET", "/fiscal/tva/history?year=2026").json["data"].toArray().size(), 0);
        // The second company's March return reads 0 on the taxed sales row.
        QCOMPARE(row(call(b, "GET", "/fiscal/tva?year=2026&month=3").json["data"].toObject()["collectee"].toArray(), "Ventes de marchandises et produits")["baseHT"].toDouble(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestFiscalService)
#include "test_fiscal_service.moc"
