// The staff register, leaves and reviews over real HTTP: salaries in hundredths, the active rule
// on its boundaries, toggle, manager links (same company, no cycle), PATCH with null clearing,
// isolation between companies and between agencies, and records kept across a restart.
#include "service/auth/session.h"
#include "service/storage/database.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUuid>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
// Builds a YYYY-MM-DD date a number of days from the current date, so the tests that depend on
// today move with the clock; for example, iso(-1) is yesterday and iso(0) is today.
QString iso(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// A minimal body the service accepts. The default start, 400 days back, with no end date makes the
// person active today. The salary is a QJsonValue so that callers can send a number or a text such
// as "1600000.25" or "beaucoup" and exercise the parsing.
QJsonObject person(const QString &first, const QString &last, const QJsonValue &salary = 450000, const QString &start = iso(-400))
{
    return {{"firstName", first}, {"lastName", last}, {"employmentType", "FULL_TIME"}, {"grossSalary", salary}, {"startDate", start}};
}
} // namespace

// Each slot creates its own accounts through m_service, so companies never share rows between
// tests. The service is started once and restarted only by the last slot, over the same database.
class TestHrService : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;

    // Takes a raw bearer token as well as a TestAccount, because the tokens minted by colleague()
    // belong to no TestAccount.
    HttpResult call(const QString &token, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, token, body);
    }
    HttpResult call(const TestAccount &who, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return call(who.accessToken, method, path, body);
    }
    QJsonObject create(const TestAccount &who, const QJsonObject &body)
    {
        return create(who.accessToken, body);
    }
    // Returns the "data" object of the creation reply. When the status is not 201 it logs the
    // body, so that a later failing comparison on an id shows why the create went wrong.
    QJsonObject create(const QString &token, const QJsonObject &body)
    {
        const HttpResult r = call(token, "POST", "/employees", body);
        if (r.status != 201)
            qWarning() << r.body;
        return r.json.value("data").toObject();
    }
    // Collects data.items ids in the order the service sends them. The tests compare these lists
    // exactly, so they also check that order.
    QStringList ids(const HttpResult &r)
    {
        QStringList out;
        for (const QJsonValue &v : r.json.value("data").toObject().value("items").toArray())
            out << v.toObject().value("id").toString();
        return out;
    }
    // A second user of `owner`'s company, restricted to `agences` when the list is not empty.
    QString colleague(const TestAccount &owner, const QStringList &agences)
    {
        using namespace veltora::service;
        // Writes straight into the service's database file, outside HTTP, to add a user to an
        // existing company.
        Connection c(m_service.databasePath());
        // The id is reused as the local part of the email, so each colleague gets a distinct
        // address.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // is_restricted is 1 only when agencies are given. An empty list therefore yields a user
        // who is not limited to any agency.
        c.execute("INSERT INTO users (id, email, first_name, last_name, account_type, role, modules, company_id, email_verified, is_restricted)"
                  " VALUES (?, ?, 'Paul', 'Mbarga', 'COMPANY', 'MANAGER', '[\"rh\"]', ?, 1, ?)",
                  {id, id + "@exemple.test", owner.companyId, agences.isEmpty() ? 0 : 1});
        // One membership row per agency links the new user to the agencies they may see.
        for (const QString &a : agences)
            c.execute("INSERT INTO agence_members (agence_id, user_id) VALUES (?, ?)", {a, id});
        // Builds session claims for the new user from this connection, then has the service mint a
        // bearer token from them.
        const auto claims = sessionClaims(c, id, QDateTime::currentSecsSinceEpoch(), 900);
        return m_service.mintToken(*claims);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // "french text" uses spaces as thousands separators and a comma as the decimal mark. With
    // "binary slip", 0.29 × 100 in double is 28.999999999999996, so a conversion to hundredths
    // that truncates would read back 0.28 instead of 0.29.
    void createReadsBackInHundredths_data()
    {
        QTest::addColumn<QJsonValue>("sent");
        QTest::addColumn<double>("stored");
        QTest::newRow("number") << QJsonValue(450000) << 450000.0;
        QTest::newRow("decimal text") << QJsonValue("1250000.50") << 1250000.5;
        QTest::newRow("french text") << QJsonValue("1 250 000,5") << 1250000.5;
        QTest::newRow("binary slip") << QJsonValue(0.29) << 0.29;
    }
    void createReadsBackInHundredths()
    {
        QFETCH(QJsonValue, sent);
        QFETCH(double, stored);
        const TestAccount a = m_service.createAccount();
        // The names carry leading and trailing spaces that are expected to be trimmed. An email of
        // spaces only is expected to come back null rather than blank.
        QJsonObject body = person("  Aïcha ", " Bello ", sent);
        body["email"] = "   ";
        body["phone"] = "237 699 000 111";
        body["paymentMethod"] = "MOBILE_MONEY";
        body["mobileMoneyProvider"] = "MTN";
        const QJsonObject e = create(a, body);
        QCOMPARE(e["firstName"].toString(), QStringLiteral("Aïcha"));
        QCOMPARE(e["lastName"].toString(), QStringLiteral("Bello"));
        QCOMPARE(e["grossSalary"].toDouble(), stored);
        QVERIFY(e["email"].isNull());
        QCOMPARE(e["phone"].toString(), QStringLiteral("237 699 000 111"));
        QCOMPARE(e["mobileMoneyProvider"].toString(), QStringLiteral("MTN"));
        QVERIFY(e["endDate"].isNull());
        // Reads the employee again with GET, so the salary is checked as stored and not just
        // echoed by the POST reply.
        const HttpResult again = call(a, "GET", "/employees/" + e["id"].toString());
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json.value("data").toObject()["grossSalary"].toDouble(), stored);
    }

    // Each row is one invalid body paired with the exact French message and a VALIDATION_ERROR
    // code. "2026-02-30" has the right format but is not a real date.
    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("error");
        QJsonObject zero = person("A", "B", 0);
        QJsonObject negative = person("A", "B", -5);
        QJsonObject text = person("A", "B", "beaucoup");
        QJsonObject blankName = person("  ", "B");
        QJsonObject noStart = person("A", "B");
        noStart.remove("startDate");
        QJsonObject badType = person("A", "B");
        badType["employmentType"] = "FREELANCE";
        QJsonObject badDate = person("A", "B", 1000, "2026-02-30");
        QJsonObject badMethod = person("A", "B");
        badMethod["paymentMethod"] = "BITCOIN";
        QTest::newRow("gross 0") << zero << "Le salaire brut doit être supérieur à 0.";
        QTest::newRow("negative") << negative << "Le salaire brut doit être supérieur à 0.";
        QTest::newRow("unparseable") << text << "Salaire brut : montant attendu.";
        QTest::newRow("blank first name") << blankName << "Le prénom est requis.";
        QTest::newRow("no start") << noStart << "La date d'entrée est requise.";
        QTest::newRow("type") << badType << "Type de contrat : valeur non reconnue.";
        QTest::newRow("30 February") << badDate << "Date d'entrée : date attendue au format AAAA-MM-JJ.";
        QTest::newRow("payment method") << badMethod << "Mode de paiement : valeur non reconnue.";
    }
    void refusals()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, error);
        const TestAccount a = m_service.createAccount();
        const HttpResult r = call(a, "POST", "/employees", body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["error"].toString(), error);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("VALIDATION_ERROR"));
        // The account is fresh, so an empty list proves the refused POST stored nothing.
        QVERIFY(ids(call(a, "GET", "/employees")).isEmpty());
    }

    // PATCH changes only what it carries; null or a blank text clears an optional field.
    void patchClearsWithNull()
    {
        // Covers three ways a PATCH treats a field: null clears email, an empty string clears
        // bankName, and the absent bankAccountNumber keeps its value. The salary is sent as the
        // text "500000".
        const TestAccount a = m_service.createAccount();
        QJsonObject body = person("Jean", "Kamga");
        body["email"] = "jean@exemple.test";
        body["bankName"] = "Afriland";
        body["bankAccountNumber"] = "CM21 10005 00001 12345678901 23";
        const QString id = create(a, body)["id"].toString();
        const HttpResult r = call(a, "PATCH", "/employees/" + id,
                                  {{"email", QJsonValue::Null}, {"bankName", ""}, {"grossSalary", "500000"}, {"poste", "Comptable"}});
        QCOMPARE(r.status, 200);
        const QJsonObject e = r.json.value("data").toObject();
        QVERIFY(e["email"].isNull());
        QVERIFY(e["bankName"].isNull());
        QCOMPARE(e["bankAccountNumber"].toString(), QStringLiteral("CM21 10005 00001 12345678901 23"));
        QCOMPARE(e["grossSalary"].toDouble(), 500000.0);
        QCOMPARE(e["poste"].toString(), QStringLiteral("Comptable"));
        QCOMPARE(e["firstName"].toString(), QStringLiteral("Jean"));
        // A refused change writes nothing.
        QCOMPARE(call(a, "PATCH", "/employees/" + id, {{"poste", "Directeur"}, {"grossSalary", 0}}).status, 400);
        // The refused PATCH also carried a valid poste. Poste still being "Comptable" shows that
        // no part of that PATCH was written.
        QCOMPARE(call(a, "GET", "/employees/" + id).json.value("data").toObject()["poste"].toString(), QStringLiteral("Comptable"));
        // lastName is required, so null is refused instead of clearing it.
        QCOMPARE(call(a, "PATCH", "/employees/" + id, {{"lastName", QJsonValue::Null}}).status, 400);
    }

    // Active on a day: started on or before it, and no end date or one on or after it.
    void activeRuleAndStats()
    {
        // Five people sit on the active boundaries: one ends today (active), one ended yesterday
        // (inactive), one starts in 10 days (inactive), one starts today (active), and one has a
        // contract ending in 200 days (active).
        const TestAccount a = m_service.createAccount();
        QJsonObject endsToday = person("Fin", "Aujourdhui", 100000);
        endsToday["endDate"] = iso(0);
        QJsonObject endedYesterday = person("Fin", "Hier", 200000);
        endedYesterday["endDate"] = iso(-1);
        QJsonObject future = person("Futur", "Embauché", 400000, iso(10));
        QJsonObject startsToday = person("Debut", "Aujourdhui", 800000, iso(0));
        startsToday["employmentType"] = "INTERN";
        QJsonObject contract = person("Contrat", "Long", "1600000.25");
        contract["employmentType"] = "CONTRACT";
        contract["endDate"] = iso(200);
        const QString today = create(a, endsToday)["id"].toString();
        const QString yesterday = create(a, endedYesterday)["id"].toString();
        const QString later = create(a, future)["id"].toString();
        const QString starts = create(a, startsToday)["id"].toString();
        const QString fixedTerm = create(a, contract)["id"].toString();

        // The expected lists follow creation order within each filter.
        QCOMPARE(ids(call(a, "GET", "/employees?active=true")), (QStringList{today, starts, fixedTerm}));
        QCOMPARE(ids(call(a, "GET", "/employees?active=false")), (QStringList{yesterday, later}));
        QCOMPARE(ids(call(a, "GET", "/employees")).size(), 5);
        // The active filter accepts only recognised values; "oui" is refused with 400.
        QCOMPARE(call(a, "GET", "/employees?active=oui").status, 400);

        const QJsonObject s = call(a, "GET", "/employees/stats").json.value("data").toObject();
        QCOMPARE(s["active"].toObject()["count"].toInt(), 3);
        // Only the three active salaries are summed: 100000 + 800000 + 1600000.25 = 2500000.25.
        // The two inactive ones (200000 and 400000) are left out.
        QCOMPARE(s["active"].toObject()["totalMonthly"].toDouble(), 100000 + 800000 + 1600000.25);
        QCOMPARE(s["total"].toInt(), 5);
        QMap<QString, int> byType;
        for (const QJsonValue &v : s["byType"].toArray())
            byType[v["employmentType"].toString()] = v["_count"].toInt();
        // byType counts active staff only. Over all five people FULL_TIME would be 3, but among
        // the active ones each type appears exactly once.
        QCOMPARE(byType, (QMap<QString, int>{{"FULL_TIME", 1}, {"INTERN", 1}, {"CONTRACT", 1}}));
    }

    void toggleStatus()
    {
        const TestAccount a = m_service.createAccount();
        const QString id = create(a, person("Marie", "Ngo"))["id"].toString();
        // Toggling an active employee with no end date sets the end date to yesterday, so the
        // person is no longer active today by the rule above.
        HttpResult r = call(a, "POST", "/employees/" + id + "/toggle-status");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value("data").toObject()["endDate"].toString(), iso(-1));
        QCOMPARE(r.json.value("data").toObject()["isActive"].toBool(), false);
        QVERIFY(ids(call(a, "GET", "/employees?active=true")).isEmpty());
        QCOMPARE(call(a, "GET", "/employees/stats").json.value("data").toObject()["active"].toObject()["count"].toInt(), 0);
        // A second toggle clears the end date again, which makes the employee active.
        r = call(a, "POST", "/employees/" + id + "/toggle-status");
        QVERIFY(r.json.value("data").toObject()["endDate"].isNull());
        QCOMPARE(ids(call(a, "GET", "/employees?active=true")), QStringList{id});
        // A fixed-term contract ending next year is active and ends today when toggled.
        QJsonObject cdd = person("Paul", "Eto");
        cdd["endDate"] = iso(300);
        const QString c = create(a, cdd)["id"].toString();
        // A contract whose end date is in the future also gets yesterday as its end date when
        // toggled, the same as an open-ended one.
        QCOMPARE(call(a, "POST", "/employees/" + c + "/toggle-status").json.value("data").toObject()["endDate"].toString(), iso(-1));
        QCOMPARE(call(a, "POST", "/employees/unknown/toggle-status").status, 404);
    }

    void managerLinks()
    {
        const TestAccount a = m_service.createAccount();
        const TestAccount other = m_service.createAccount();
        // Builds a three-level chain, boss above middle above leaf, for the cycle checks below.
        const QString boss = create(a, person("Chef", "Un"))["id"].toString();
        QJsonObject mid = person("Chef", "Deux");
        mid["managerId"] = boss;
        const QString middle = create(a, mid)["id"].toString();
        QJsonObject low = person("Agent", "Trois");
        low["managerId"] = middle;
        const QString leaf = create(a, low)["id"].toString();
        QVERIFY(!leaf.isEmpty());
        const QString stranger = create(other, person("Autre", "Société"))["id"].toString();

        // Under one of one's own reports, directly or not: refused, nothing changes.
        for (const QString &under : {middle, leaf}) {
            // Putting boss under middle (its direct report) or leaf (an indirect one) would close
            // a loop, so both are refused with 409.
            const HttpResult r = call(a, "PATCH", "/employees/" + boss, {{"managerId", under}});
            QCOMPARE(r.status, 409);
            QCOMPARE(r.json["code"].toString(), QStringLiteral("MANAGER_CYCLE"));
        }
        QCOMPARE(call(a, "PATCH", "/employees/" + boss, {{"managerId", boss}}).status, 409);
        // After the three refusals, boss is still a root.
        QVERIFY(call(a, "GET", "/employees/" + boss).json.value("data").toObject()["managerId"].isNull());
        // Another company's employee is unknown here.
        QJsonObject foreign = person("X", "Y");
        foreign["managerId"] = stranger;
        // An employee id from another company is answered with the same "not found" message as an
        // unknown id.
        HttpResult r = call(a, "POST", "/employees", foreign);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["error"].toString(), QStringLiteral("Responsable introuvable."));
        // Moving sideways is fine; clearing makes a root.
        QCOMPARE(call(a, "PATCH", "/employees/" + leaf, {{"managerId", boss}}).status, 200);
        // Setting managerId to null on middle makes it a root.
        r = call(a, "PATCH", "/employees/" + middle, {{"managerId", QJsonValue::Null}});
        QVERIFY(r.json.value("data").toObject()["managerId"].isNull());
        // Deleting a manager leaves its reports as roots.
        QCOMPARE(call(a, "DELETE", "/employees/" + boss).status, 200);
        // leaf was moved under boss earlier in this test. Once boss is deleted, leaf's managerId
        // reads null.
        QVERIFY(call(a, "GET", "/employees/" + leaf).json.value("data").toObject()["managerId"].isNull());
        QCOMPARE(call(a, "GET", "/employees/" + boss).status, 404);
    }

    void companyIsolation()
    {
        const TestAccount a = m_service.createAccount();
        const TestAccount b = m_service.createAccount();
        const QString id = create(a, person("Secret", "Salarié"))["id"].toString();
        QJsonObject sneaky = person("Intrus", "B");
        // The companyId sent in the body is expected to be ignored. The employee lands in b's
        // company, as the stats check below confirms.
        sneaky["companyId"] = a.companyId;
        create(b, sneaky);
        QCOMPARE(ids(call(a, "GET", "/employees")), QStringList{id});
        QCOMPARE(call(b, "GET", "/employees/" + id).status, 404);
        QCOMPARE(call(b, "PATCH", "/employees/" + id, {{"poste", "Pirate"}}).status, 404);
        QCOMPARE(call(b, "POST", "/employees/" + id + "/toggle-status").status, 404);
        QCOMPARE(call(b, "DELETE", "/employees/" + id).status, 404);
        // For leaves, an employee of another company makes the request invalid with 400, where the
        // employee routes answer 404.
        QCOMPARE(call(b, "POST", "/leaves", {{"employeeId", id}, {"startDate", iso(1)}, {"endDate", iso(2)}}).status, 400);
        // b's one active employee is the sneaky one, which shows that the body's companyId did not
        // move it into a's company.
        QCOMPARE(call(b, "GET", "/employees/stats").json.value("data").toObject()["active"].toObject()["count"].toInt(), 1);
        // Poste still null confirms that b's PATCH wrote nothing.
        QCOMPARE(call(a, "GET", "/employees/" + id).json.value("data").toObject()["poste"].isNull(), true);
        AccountProfile personal;
        personal.accountType = "PERSONAL";
        personal.withCompany = false;
        // A personal account with no company is refused the staff register with 403.
        QCOMPARE(call(m_service.createAccount(personal), "GET", "/employees").status, 403);
    }

    void agencyScope()
    {
        const TestAccount admin = m_service.createAccount();
        const QString nord = call(admin, "POST", "/settings/agences", {{"code", "NORD"}, {"nom", "Garoua"}}).json.value("data")["id"].toString();
        const QString sud = call(admin, "POST", "/settings/agences", {{"code", "SUD"}, {"nom", "Kribi"}}).json.value("data")["id"].toString();
        QVERIFY(!nord.isEmpty() && !sud.isEmpty());
        QJsonObject n = person("Nord", "Un");
        n["agenceId"] = nord;
        QJsonObject s = person("Sud", "Un");
        s["agenceId"] = sud;
        // Three employees: one in NORD, one in SUD, and one at head office with no agency.
        const QString north = create(admin, n)["id"].toString();
        const QString south = create(admin, s)["id"].toString();
        const QString head = create(admin, person("Siège", "Un"))["id"].toString();
        QCOMPARE(call(admin, "POST", "/leaves", {{"employeeId", south}, {"startDate", iso(3)}, {"endDate", iso(4)}}).status, 201);

        const QString restricted = colleague(admin, {nord});
        // A user restricted to NORD sees only the NORD employee; the employee with no agency is
        // hidden as well.
        QCOMPARE(ids(call(restricted, "GET", "/employees")), QStringList{north});
        QCOMPARE(call(restricted, "GET", "/employees/" + south).status, 404);
        QCOMPARE(call(restricted, "PATCH", "/employees/" + head, {{"poste", "X"}}).status, 404);
        // The SUD employee's leave is invisible to the restricted user.
        QCOMPARE(call(restricted, "GET", "/leaves").json.value("data")["items"].toArray().size(), 0);
        QCOMPARE(call(restricted, "GET", "/employees/stats").json.value("data")["active"]["count"].toInt(), 1);
        // New staff lands in the caller's agency; another agency is refused.
        const QJsonObject made = create(restricted, person("Nord", "Deux"));
        // With no agenceId in the body, a restricted caller's new employee is placed in that
        // caller's agency.
        QCOMPARE(made["agenceId"].toString(), nord);
        QJsonObject elsewhere = person("Sud", "Deux");
        elsewhere["agenceId"] = sud;
        // Naming an agency outside the caller's scope is refused with 403, both on create and on
        // move, while an employee outside that scope reads as 404.
        QCOMPARE(call(restricted, "POST", "/employees", elsewhere).status, 403);
        QCOMPARE(call(restricted, "PATCH", "/employees/" + north, {{"agenceId", sud}}).status, 403);

        const QString everyone = colleague(admin, {});
        // The unrestricted colleague sees all four employees: north, south, head, and the one made
        // by the restricted user.
        QCOMPARE(ids(call(everyone, "GET", "/employees")).size(), 4);
    }

    void leavesAndReviewsSurviveRestart()
    {
        const TestAccount a = m_service.createAccount();
        const QString id = create(a, person("Awa", "Diallo"))["id"].toString();
        HttpResult r = call(a, "POST", "/leaves", {{"employeeId", id}, {"type", "CP"}, {"startDate", "2026-05-12"},
                                                    {"endDate", "2026-05-16"}, {"reason", "Vacances familiales"}});
        QCOMPARE(r.status, 201);
        const QJsonObject leave = r.json.value("data").toObject();
        // Leave days are counted in calendar days, both ends included: 12 to 16 May gives 5.
        QCOMPARE(leave["days"].toInt(), 5);
        QCOMPARE(leave["status"].toString(), QStringLiteral("PENDING"));
        const QString leaveId = leave["id"].toString();
        QCOMPARE(call(a, "POST", "/leaves", {{"employeeId", id}, {"startDate", "2026-06-05"}, {"endDate", "2026-06-08"}})
                     .json.value("data")["days"].toInt(), 4);
        // An end date before the start date is not refused, and the leave counts 1 day.
        QCOMPARE(call(a, "POST", "/leaves", {{"employeeId", id}, {"startDate", "2026-06-05"}, {"endDate", "2026-06-01"}})
                     .json.value("data")["days"].toInt(), 1);
        // All three leaves are still PENDING at this point.
        QCOMPARE(call(a, "GET", "/leaves/stats").json.value("data")["pending"].toInt(), 3);
        QCOMPARE(call(a, "PATCH", "/leaves/" + leaveId + "/review", {{"status", "APPROVED"}}).json.value("data")["status"].toString(),
                 QStringLiteral("APPROVED"));
        // A leave that has already been approved cannot be reviewed again; the service answers
        // 409.
        QCOMPARE(call(a, "PATCH", "/leaves/" + leaveId + "/review", {{"status", "REJECTED"}}).status, 409);

        r = call(a, "POST", "/reviews", {{"employeeId", id}, {"year", 2025}, {"status", "COMPLETED"}, {"rating", 4},
                                         {"completedAt", "2026-01-10"},
                                         {"objectives", QJsonArray{QJsonObject{{"title", "Augmenter le CA"}, {"target", "+20% vs 2024"},
                                                                               {"progress", 100}, {"done", true}}}}});
        QCOMPARE(r.status, 201);
        const QString reviewId = r.json.value("data")["id"].toString();
        // A second review for the same employee and year, with rating 6, is refused with 400.
        QCOMPARE(call(a, "POST", "/reviews", {{"employeeId", id}, {"year", 2025}, {"rating", 6}}).status, 400);
        QCOMPARE(call(a, "PATCH", "/reviews/" + reviewId, {{"notes", "Très bonne année"}}).status, 200);

        // Stops the service, which must exit with 0, then starts it again. Everything read
        // afterwards must come from storage.
        QCOMPARE(m_service.stop(), 0);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));

        const QJsonArray leaves = call(a, "GET", "/leaves?employeeId=" + id).json.value("data")["items"].toArray();
        QCOMPARE(leaves.size(), 3);
        // The approved leave comes first in the list after the restart.
        QCOMPARE(leaves.at(0)["status"].toString(), QStringLiteral("APPROVED"));
        QCOMPARE(leaves.at(0)["reason"].toString(), QStringLiteral("Vacances familiales"));
        const QJsonObject review = call(a, "GET", "/reviews/" + reviewId).json.value("data").toObject();
        QCOMPARE(review["rating"].toInt(), 4);
        QCOMPARE(review["notes"].toString(), QStringLiteral("Très bonne année"));
        QCOMPARE(review["objectives"].toArray().at(0)["title"].toString(), QStringLiteral("Augmenter le CA"));
        // Objectives sent without an id are given one when stored.
        QVERIFY(!review["objectives"].toArray().at(0)["id"].toString().isEmpty());
        // A leave that was approved before the restart can still be cancelled.
        QCOMPARE(call(a, "POST", "/leaves/" + leaveId + "/cancel").json.value("data")["status"].toString(), QStringLiteral("CANCELLED"));
        QCOMPARE(call(a, "DELETE", "/reviews/" + reviewId).status, 200);
        QCOMPARE(call(a, "GET", "/reviews").json.value("data")["items"].toArray().size(), 0);
    }
};

// Runs the tests under a QCoreApplication, without a GUI application, which is enough for the
// event loop that network calls need.
QTEST_GUILESS_MAIN(TestHrService)
#include "test_hr_service.moc"
