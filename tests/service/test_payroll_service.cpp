// The monthly payroll run over real HTTP: who is in the month, the figures of the shared rules,
// the state machine, the PAY pieces (post, payment, cancellation), one processed movement per
// payslip, mails with the PDF, and a salary paid only once.
#include "domain/payroll/payroll_rules.h"
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

class TestPayrollService : public ServiceTest
{
    Q_OBJECT

private:
    // Payload of a response's "data" object, or an empty object when it is missing.
    static QJsonObject data(const HttpResult &r) { return r.json.value("data").toObject(); }
    // Creates a full-time, bank-transfer employee and returns its id. An empty end date or e-mail
    // leaves that field out of the request. On any status other than 201 it logs the body, and the
    // returned id is then empty.
    QString employee(const TestAccount &who, const QString &first, const QString &last, double gross, const QString &start,
                     const QString &end = {}, const QString &email = {})
    {
        QJsonObject body{{"firstName", first}, {"lastName", last}, {"employmentType", "FULL_TIME"}, {"grossSalary", gross},
                         {"startDate", start}, {"paymentMethod", "BANK_TRANSFER"}};
        if (!end.isEmpty())
            body["endDate"] = end;
        if (!email.isEmpty())
            body["email"] = email;
        const HttpResult r = call(who, "POST", "/employees", body);
        if (r.status != 201)
            qWarning() << r.body;
        return data(r)["id"].toString();
    }
    // A company with a 2026 fiscal year (and today's), a bank place and three employees: Ngono
    // all year with an address, Talla hired mid-June without one, Eto'o gone in May.
    struct Setup
    {
        // Each Setup uses a fresh account, so every test gets its own company, runs, journal and
        // treasury moves.
        TestAccount account;
        QString ngono, talla, fiscalYearId, placeId, placeAccount;
    };
    Setup setup(const QString &zone = {})
    {
        Setup s;
        s.account = m_service.createAccount();
        // The zone setting is only sent when a zone is given. If it fails, the run goes on with a
        // warning, and the account checks of the zone test would then fail.
        if (!zone.isEmpty() && call(s.account, "PUT", "/settings/company", QJsonObject{{"accountingZone", zone}}).status != 200)
            qWarning() << "zone not set" << zone;
        s.fiscalYearId = data(call(s.account, "POST", "/accounting/fiscal-years", QJsonObject{{"year", 2026}}))["id"].toString();
        // When today is not in 2026, today's year gets its own fiscal year too; its id is not
        // kept.
        if (QDate::currentDate().year() != 2026)
            call(s.account, "POST", "/accounting/fiscal-years", QJsonObject{{"year", QDate::currentDate().year()}});
        const QJsonObject place = data(call(s.account, "POST", "/treasury/accounts",
                                            {{"type", "banque"}, {"banque", "BICEC"}, {"intitule", "Compte courant"}}));
        s.placeId = place["id"].toString();
        // The treasury account number the service assigned to the bank place; the pay calls and
        // the result checks use it.
        s.placeAccount = place["accountTresorerie"].toString();
        // Data per month: Ngono (from 2025) is in every 2026 month, Talla only from June, Eto'o
        // only until 20 May. So June and July cover Ngono and Talla, while March and April cover
        // Ngono and Eto'o.
        s.ngono = employee(s.account, "Awa", "Ngono", 1'000'000, "2025-01-01", {}, "awa.ngono@exemple.test");
        s.talla = employee(s.account, "Jean", "Talla", 100'000, "2026-06-15");
        employee(s.account, "Samuel", "Eto'o", 500'000, "2024-01-01", "2026-05-20", "samuel@exemple.test");
        return s;
    }
    QJsonArray journal(const Setup &s)
    {
        // Only the 2026 fiscal year's entries are returned, across every piece in it.
        return data(call(s.account, "GET", "/accounting/journal?fiscalYearId=" + s.fiscalYearId))["entries"].toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void wholeMonth()
    {
        const Setup s = setup();
        QVERIFY(!s.placeAccount.isEmpty());
        HttpResult r = call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 6}});
        QCOMPARE(r.status, 201);
        const QString runId = data(r)["id"].toString();
        // Two, not three: Eto'o left on 2026-05-20, before June.
        QCOMPARE(data(r)["employeesCount"].toInt(), 2);

        // The payslips carry the shared rules' figures.
        QJsonObject run = data(call(s.account, "GET", "/payroll/" + runId));
        QCOMPARE(run["status"].toString(), QStringLiteral("DRAFT"));
        const QJsonArray slips = run["payslips"].toArray();
        QCOMPARE(slips.size(), 2);
        qint64 totalNet = 0;
        for (const QJsonValue &v : slips) {
            const QJsonObject p = v.toObject();
            // Gross is turned into cents before the shared rule is called. Each figure on the
            // payslip is compared in cents the same way, so the service and the rule must agree to
            // the cent.
            const auto f = domain::payroll::computeRunPayslip(qint64(p["grossSalary"].toDouble() * 100), 2026, 6, 0);
            QCOMPARE(qint64(p["cnpsSal"].toDouble() * 100), f.cnpsSalCents);
            QCOMPARE(qint64(p["irpp"].toDouble() * 100), f.irppCents);
            QCOMPARE(qint64(p["cac"].toDouble() * 100), f.cacCents);
            QCOMPARE(qint64(p["netToPay"].toDouble() * 100), f.netCents);
            QCOMPARE(p["paymentMethod"].toString(), QStringLiteral("BANK_TRANSFER"));
            totalNet += f.netCents;
        }
        // Payslip order is not assumed; Ngono is picked by name.
        const QJsonObject ngono = slips[0].toObject()["employeeName"].toString() == "Awa Ngono" ? slips[0].toObject()
                                                                                                 : slips[1].toObject();
        QCOMPARE(ngono["irpp"].toDouble(), 162283.0);
        QCOMPARE(ngono["cac"].toDouble(), 16228.0);
        QCOMPARE(ngono["netToPay"].toDouble(), 789'989.0);
        QCOMPARE(qint64(run["totalNet"].toDouble() * 100), totalNet);
        // 1,000,000 for Ngono plus Talla's full 100,000, even though Talla was hired on 15 June.
        QCOMPARE(run["totalGross"].toDouble(), 1'100'000.0);

        // Out of order steps are refused; a draft can be recalculated (same period, one run).
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/pay", {{"treasuryAccount", "521"}}).status, 409);
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/send").status, 409);
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/cancel").status, 409);
        r = call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 6}});
        QCOMPARE(r.status, 201);
        const QString second = data(r)["id"].toString();
        // Recalculating a draft replaces it: the new run has a new id and the old id answers 404.
        QCOMPARE(call(s.account, "GET", "/payroll/" + runId).status, 404);
        QCOMPARE(r.json["data"].toObject()["employeesCount"].toInt(), 2);

        // Post: one balanced PAY piece dated the month's last day.
        r = call(s.account, "POST", "/payroll/" + second + "/post");
        QCOMPARE(r.status, 200);
        // A second post of the same run is refused, and once the period is posted, calculating it
        // again is refused too.
        QCOMPARE(data(r)["lines"].toInt(), 5);
        const QString pieceId = data(r)["pieceId"].toString();
        QCOMPARE(call(s.account, "POST", "/payroll/" + second + "/post").status, 409);
        QCOMPARE(call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 6}}).status, 409);
        double debit = 0, credit = 0, wages = 0, due = 0;
        for (const QJsonValue &v : journal(s)) {
            const QJsonObject l = v.toObject();
            // Only lines of this piece are checked; other entries in the fiscal year are skipped.
            if (l["pieceId"].toString() != pieceId)
                continue;
            QCOMPARE(l["journalCode"].toString(), QStringLiteral("PAY"));
            QCOMPARE(l["date"].toString(), QStringLiteral("2026-06-30"));
            QCOMPARE(l["source"].toString(), QStringLiteral("payroll"));
            debit += l["debit"].toDouble();
            credit += l["credit"].toDouble();
            if (l["account"].toString() == "661000000")
                wages += l["debit"].toDouble();
            if (l["account"].toString() == "422000000")
                due += l["credit"].toDouble();
        }
        QCOMPARE(debit, credit);
        QCOMPARE(wages, 1'100'000.0);
        // The 422 credit is compared in cents with the net summed from the shared rule, so it must
        // equal the total of what the payslips pay out.
        QCOMPARE(qint64(due * 100), totalNet);

        // Pay from the company's bank (its class number suffices when it is the only one).
        QCOMPARE(call(s.account, "POST", "/payroll/" + second + "/pay", {{"treasuryAccount", "999"}}).status, 400);
        r = call(s.account, "POST", "/payroll/" + second + "/pay", {{"treasuryAccount", "521"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(data(r)["paid"].toInt(), 2);
        QCOMPARE(qint64(data(r)["totalPaid"].toDouble() * 100), totalNet);
        // "521" was resolved to the bank place created in setup, the company's only treasury
        // account.
        QCOMPARE(data(r)["treasuryAccount"].toString(), s.placeAccount);
        const QJsonArray moves = data(call(s.account, "GET", "/treasury?placeId=" + s.placeId))["items"].toArray();
        QCOMPARE(moves.size(), 2);
        for (const QJsonValue &v : moves) {
            QCOMPARE(v.toObject()["status"].toString(), QStringLiteral("traite"));
            // Each payslip gives one processed ("traite") move with a negative amount, i.e. money
            // going out of the place.
            QVERIFY(v.toObject()["montant"].toDouble() < 0);
        }
        run = data(call(s.account, "GET", "/payroll/" + second));
        QCOMPARE(run["status"].toString(), QStringLiteral("PAID"));
        for (const QJsonValue &v : run["payslips"].toArray())
            QCOMPARE(v.toObject()["paymentStatus"].toString(), QStringLiteral("PAID"));

        // The indicative payslip's transfer cannot pay June a second time.
        r = call(s.account, "POST", "/payroll/transfers",
                 {{"employeeId", s.ngono}, {"year", 2026}, {"month", 6}, {"amount", 806217}, {"placeId", s.placeId}});
        // June is already paid through the run, so a separate transfer for that employee and month
        // gets 409, and the error names the employee.
        QCOMPARE(r.status, 409);
        QVERIFY(r.json["error"].toString().contains("Awa Ngono"));

        // Send: Ngono gets the PDF, Talla has no address.
        r = call(s.account, "POST", "/payroll/" + second + "/send");
        QCOMPARE(r.status, 200);
        // Only Ngono was given an e-mail address; Talla is counted as skipped instead of failing
        // the send.
        QCOMPARE(data(r)["sent"].toInt(), 1);
        QCOMPARE(data(r)["skipped"].toInt(), 1);
        QList<QJsonObject> mails;
        for (const QJsonObject &m : m_service.outbox())
            if (m["to"].toString() == "awa.ngono@exemple.test")
                mails << m;
        QCOMPARE(mails.size(), 1);
        const QJsonObject attachment = mails[0]["meta"].toObject()["attachments"].toArray().first().toObject();
        QCOMPARE(attachment["contentType"].toString(), QStringLiteral("application/pdf"));
        // The attachment is base64 in the mail's meta; after decoding it must start with the PDF
        // signature.
        QVERIFY(QByteArray::fromBase64(attachment["base64"].toString().toLatin1()).startsWith("%PDF"));
        QCOMPARE(data(call(s.account, "GET", "/payroll/" + second))["status"].toString(), QStringLiteral("SENT"));
        // Once the run is SENT, sending again gets 409.
        QCOMPARE(call(s.account, "POST", "/payroll/" + second + "/send").status, 409);
    }

    void cancelReversesThePiece()
    {
        const Setup s = setup();
        // The run's id is read without checking the status code.
        const QString runId = data(call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 7}}))["id"].toString();
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/post").status, 200);
        HttpResult r = call(s.account, "POST", "/payroll/" + runId + "/cancel");
        QCOMPARE(r.status, 200);
        QCOMPARE(data(r)["status"].toString(), QStringLiteral("CANCELLED"));
        double wages = 0;
        // Summing debit minus credit on 661000000 over the whole journal gives 0 only if
        // cancelling booked an exact reversal of the posted wages.
        for (const QJsonValue &v : journal(s))
            if (v.toObject()["account"].toString() == "661000000")
                wages += v.toObject()["debit"].toDouble() - v.toObject()["credit"].toDouble();
        QCOMPARE(wages, 0.0);
        // A cancelled run can no longer be paid.
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/pay", {{"treasuryAccount", s.placeAccount}}).status, 409);
        // Calculating July again succeeds, so a cancelled run no longer blocks its period.
        QCOMPARE(call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 7}}).status, 201);
    }

    // Wages land where the zone's chart puts personnel costs, so the statements count them there:
    // 661 in SYSCOHADA (641 is a tax there), 641 in the PCG (661 is interest there).
    void postsToTheZonesPersonnelAccounts_data()
    {
        // Each row names the zone and the accounts that wages, employer contributions and net pay
        // owed must use in that zone.
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("wages");
        QTest::addColumn<QString>("employer");
        QTest::addColumn<QString>("netDue");
        QTest::newRow("OHADA") << "OHADA" << "661000000" << "664000000" << "422000000";
        QTest::newRow("FRANCE") << "FRANCE" << "641000000" << "645000000" << "421000000";
    }
    void postsToTheZonesPersonnelAccounts()
    {
        QFETCH(QString, zone);
        QFETCH(QString, wages);
        QFETCH(QString, employer);
        QFETCH(QString, netDue);
        const Setup s = setup(zone);
        const QString runId = data(call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 3}}))["id"].toString();
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/post").status, 200);
        const QJsonObject run = data(call(s.account, "GET", "/payroll/" + runId));
        // The payment is dated 2026-03-31, inside March, so both the run and its payment fall in
        // the 2026 fiscal year that the journal query reads.
        HttpResult r = call(s.account, "POST", "/payroll/" + runId + "/pay", {{"treasuryAccount", s.placeAccount}, {"paymentDate", "2026-03-31"}});
        QVERIFY2(r.status == 200, r.body.constData());

        QHash<QString, double> net; // debit − credit by account
        QSet<QString> accounts;
        for (const QJsonValue &v : journal(s)) {
            const QJsonObject l = v.toObject();
            // Balances are summed over every line in the fiscal year, so they already include the
            // payment piece and not only the run's piece.
            net[l["account"].toString()] += l["debit"].toDouble() - l["credit"].toDouble();
            accounts.insert(l["account"].toString());
        }
        QCOMPARE(net.value(wages), run["totalGross"].toDouble());
        QCOMPARE(net.value(employer), run["totalCnpsEmp"].toDouble());
        // Zero only if the payment cleared exactly what the run owed; the next check makes sure
        // the account was used at all.
        QCOMPARE(net.value(netDue), 0.0); // owed by the run, settled by the payment
        QVERIFY(accounts.contains(netDue));
        // Every account from the other zone's row must be missing from the journal. For OHADA that
        // means 641000000, 645000000 and 421000000.
        for (const QString &wrong : {"641000000", "661000000", "664000000", "645000000", "422000000", "421000000"})
            if (wrong != wages && wrong != employer && wrong != netDue)
                QVERIFY2(!accounts.contains(wrong), qPrintable(wrong));

        const QJsonObject st = data(call(s.account, "GET", "/accounting/financial-statements?fiscalYearId=" + s.fiscalYearId));
        // Reads the current-year figure "n" of one expense line in the income statement.
        const auto figure = [&](const char *key) {
            return st["compteDeResultat"].toObject()["charges"].toObject()[QLatin1String(key)].toObject()["n"].toDouble();
        };
        // Personnel costs in the statements must equal gross wages plus employer contributions,
        // and none of it may be counted as taxes.
        QCOMPARE(figure("chargesPersonnel"), run["totalGross"].toDouble() + run["totalCnpsEmp"].toDouble());
        QCOMPARE(figure("impotsTaxes"), 0.0);
    }

    // The payment is dated the day given (a day of the period up to today), else today.
    void paymentDate_data()
    {
        QTest::addColumn<QJsonValue>("given");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dated");
        // Expected dates are built from today's date when the data is built, so these rows follow
        // the day the test runs.
        QTest::newRow("none: today") << QJsonValue() << 200 << QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("the period's last day") << QJsonValue("2026-04-30") << 200 << "2026-04-30";
        QTest::newRow("the period's first day") << QJsonValue("2026-04-01") << 200 << "2026-04-01";
        QTest::newRow("before the period") << QJsonValue("2026-03-31") << 400 << "";
        QTest::newRow("after today") << QJsonValue(QDate::currentDate().addDays(1).toString(Qt::ISODate)) << 400 << "";
        QTest::newRow("French order") << QJsonValue("30/04/2026") << 400 << "";
        // April has no 31st, so the date does not parse even though its format is valid.
        QTest::newRow("no such day") << QJsonValue("2026-04-31") << 400 << "";
        // A number is refused even though its digits spell a valid date.
        QTest::newRow("a number") << QJsonValue(20260430) << 400 << "";
    }
    void paymentDate()
    {
        QFETCH(QJsonValue, given);
        QFETCH(int, status);
        QFETCH(QString, dated);
        const Setup s = setup();
        const QString runId = data(call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 4}}))["id"].toString();
        QCOMPARE(call(s.account, "POST", "/payroll/" + runId + "/post").status, 200);
        QJsonObject body{{"treasuryAccount", s.placeAccount}};
        // A null value leaves "paymentDate" out of the body, which is what the "today" row tests.
        if (!given.isNull())
            body["paymentDate"] = given;
        const HttpResult r = call(s.account, "POST", "/payroll/" + runId + "/pay", body);
        QCOMPARE(r.status, status);
        const QJsonArray moves = data(call(s.account, "GET", "/treasury?placeId=" + s.placeId))["items"].toArray();
        if (status != 200) {
            // Refused whole: nothing paid, nothing moved.
            QCOMPARE(moves.size(), 0);
            // A refused payment leaves the run POSTED, so it could still be paid with a valid
            // date.
            QCOMPARE(data(call(s.account, "GET", "/payroll/" + runId))["status"].toString(), QStringLiteral("POSTED"));
            return;
        }
        // Two moves: April covers Ngono and Eto'o.
        QCOMPARE(moves.size(), 2);
        for (const QJsonValue &v : moves)
            QCOMPARE(v.toObject()["date"].toString().left(10), dated);
        const QString paymentPiece = data(r)["pieceId"].toString();
        // Every line of the payment piece must carry the same date as the moves.
        for (const QJsonValue &v : journal(s))
            if (v.toObject()["pieceId"].toString() == paymentPiece)
                QCOMPARE(v.toObject()["date"].toString(), dated);
    }

    void transfersAndRefusals()
    {
        const Setup s = setup();
        // Nobody in a month before every hire; an impossible period.
        QCOMPARE(call(s.account, "POST", "/payroll/calculate", {{"year", 2020}, {"month", 1}}).status, 400);
        QCOMPARE(call(s.account, "POST", "/payroll/calculate", {{"year", 2026}, {"month", 13}}).status, 400);
        const QJsonObject transfer{{"employeeId", s.talla}, {"year", 2026}, {"month", 8}, {"placeId", s.placeId}};
        QJsonObject negative = transfer;
        negative["amount"] = -1000;
        // A negative amount is refused before anything is stored, so the good transfer below is
        // the first for August.
        QCOMPARE(call(s.account, "POST", "/payroll/transfers", negative).status, 400);
        QJsonObject good = transfer;
        good["amount"] = 89'846;
        QCOMPARE(call(s.account, "POST", "/payroll/transfers", good).status, 201);
        // The same employee and month again gets 409, and the error names the employee.
        const HttpResult again = call(s.account, "POST", "/payroll/transfers", good);
        QCOMPARE(again.status, 409);
        QVERIFY(again.json["error"].toString().contains("Jean Talla"));
        // Another company sees none of it.
        const TestAccount other = m_service.createAccount();
        // The second account's company lists no runs at all.
        QCOMPARE(call(other, "GET", "/payroll").json["data"].toArray().size(), 0);
        QJsonObject foreign = good;
        foreign["month"] = 9;
        // Month 9 avoids the duplicate case, so the 404 comes from Talla's id and place belonging
        // to the other company.
        QCOMPARE(call(other, "POST", "/payroll/transfers", foreign).status, 404);
    }
};

QTEST_GUILESS_MAIN(TestPayrollService)
#include "test_payroll_service.moc"
