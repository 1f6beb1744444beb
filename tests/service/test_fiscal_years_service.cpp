// /accounting/fiscal-years over real HTTP: creation rules (unique year, at most two open, no
// overlapping dates), the lock / close / reopen machine, isolation between companies, and the
// guard that later areas call before writing on a date of the books.
#include "domain/calendar/fiscal_year.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/registry.h"
#include "service/storage/database.h"
#include "tests/support/in_process_server.h"
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace veltora::service {
// Declared here so the guard test can mount the accounting routes on its own server.
void register_accounting(Registry &registry);
}


class TestFiscalYearsService : public ServiceTest
{
    Q_OBJECT

private:
    // Dates are sent only when given, so an empty argument lets the service choose them.
    HttpResult create(const TestAccount &who, int year, const QString &start = {}, const QString &end = {})
    {
        QJsonObject body{{"year", year}};
        if (!start.isEmpty())
            body.insert("startDate", start);
        if (!end.isEmpty())
            body.insert("endDate", end);
        return call(who, "POST", "/accounting/fiscal-years", body);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void createAndList()
    {
        const TestAccount a = m_service.createAccount();
        const HttpResult r = create(a, 2025, "2025-01-01", "2025-12-31");
        QCOMPARE(r.status, 201);
        const QJsonObject y = r.json.value("data").toObject();
        // The response echoes the stored year, with status OPEN and a new id.
        QCOMPARE(y["year"].toInt(), 2025);
        QCOMPARE(y["startDate"].toString(), QStringLiteral("2025-01-01"));
        QCOMPARE(y["endDate"].toString(), QStringLiteral("2025-12-31"));
        QCOMPARE(y["status"].toString(), QStringLiteral("OPEN"));
        QVERIFY(!y["id"].toString().isEmpty());

        // Without dates: the calendar year.
        const HttpResult bare = create(a, 2026);
        QCOMPARE(bare.status, 201);
        // A year created without dates starts on 1 January of that year.
        QCOMPARE(bare.json.value("data")["startDate"].toString(), QStringLiteral("2026-01-01"));

        const HttpResult list = call(a, "GET", "/accounting/fiscal-years");
        QCOMPARE(list.status, 200);
        QCOMPARE(list.json.value("data").toArray().size(), 2);
        // A single year can be fetched by its id.
        const HttpResult one = call(a, "GET", "/accounting/fiscal-years/" + y["id"].toString());
        QCOMPARE(one.json.value("data")["year"].toInt(), 2025);
    }

    void refusals()
    {
        const TestAccount a = m_service.createAccount();
        QCOMPARE(create(a, 2024).status, 201);
        QCOMPARE(create(a, 2025).status, 201);

        // A third open year is refused, and the message names 2024, the year to close first.
        const HttpResult third = create(a, 2026);
        QCOMPARE(third.status, 409);
        QCOMPARE(third.json.value("code").toString(), QStringLiteral("MAX_OPEN_FISCAL_YEARS"));
        QCOMPARE(third.json.value("error").toString(),
                 QStringLiteral("Maximum 2 exercices ouverts simultanément. Clôturez l’exercice 2024 avant d’en créer un nouveau."));

        // A year can exist only once per company.
        const HttpResult twice = create(a, 2025);
        QCOMPARE(twice.status, 409);
        QCOMPARE(twice.json.value("code").toString(), QStringLiteral("FISCAL_YEAR_EXISTS"));

        // The list is read newest first, so its last entry is 2024.
        const QString id2024 = call(a, "GET", "/accounting/fiscal-years").json.value("data").toArray().last()["id"].toString();
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years/" + id2024 + "/close").status, 200);
        // With 2024 closed there is room for one more open year, but these dates overlap the open
        // 2025, which the error names.
        const HttpResult overlap = create(a, 2026, "2025-07-01", "2026-06-30");
        QCOMPARE(overlap.status, 409);
        QCOMPARE(overlap.json.value("code").toString(), QStringLiteral("FISCAL_YEAR_OVERLAP"));
        QVERIFY(overlap.json.value("error").toString().contains("2025"));

        // A start after the end is refused.
        QCOMPARE(create(a, 2027, "2027-12-31", "2027-01-01").status, 400);
        // A date not in ISO form is refused.
        QCOMPARE(create(a, 2027, "31/12/2027", "2027-12-31").status, 400);
        // A year given as text is refused.
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years", {{"year", "deux mille"}}).status, 400);
        QCOMPARE(create(a, 2026).status, 201); // after the close, a second open year is fine
        // The list now holds 2024 (closed), 2025 and 2026.
        QCOMPARE(call(a, "GET", "/accounting/fiscal-years").json.value("data").toArray().size(), 3);
    }

    void statusMachine()
    {
        const TestAccount a = m_service.createAccount();
        const QString id = create(a, 2025).json.value("data")["id"].toString();
        const QString base = "/accounting/fiscal-years/" + id;

        // Repeated PUT /lock toggles the year between LOCKED and OPEN.
        QCOMPARE(call(a, "PUT", base + "/lock").json.value("data")["status"].toString(), QStringLiteral("LOCKED"));
        QCOMPARE(call(a, "PUT", base + "/lock").json.value("data")["status"].toString(), QStringLiteral("OPEN"));
        QCOMPARE(call(a, "PUT", base + "/lock").json.value("data")["status"].toString(), QStringLiteral("LOCKED"));
        QCOMPARE(call(a, "POST", base + "/reopen").status, 409); // only a closed year reopens
        // A locked year can be closed.
        QCOMPARE(call(a, "POST", base + "/close").json.value("data")["status"].toString(), QStringLiteral("CLOSED"));
        const HttpResult again = call(a, "POST", base + "/close");
        QCOMPARE(again.status, 409);
        QCOMPARE(again.json.value("code").toString(), QStringLiteral("FISCAL_YEAR_CLOSED"));
        // A closed year can no longer be locked or unlocked.
        QCOMPARE(call(a, "PUT", base + "/lock").status, 409);

        // Reopening would make a third open year: refused until one closes.
        QCOMPARE(create(a, 2026).status, 409); // the closing created it
        // 2026 and 2027 are now the two open years.
        QCOMPARE(create(a, 2027).status, 201);
        // Reopening 2025 would make a third open year, so it is refused and the year stays CLOSED.
        const HttpResult crowded = call(a, "POST", base + "/reopen");
        QCOMPARE(crowded.status, 409);
        QCOMPARE(crowded.json.value("code").toString(), QStringLiteral("MAX_OPEN_FISCAL_YEARS"));
        QCOMPARE(call(a, "GET", base).json.value("data")["status"].toString(), QStringLiteral("CLOSED"));
    }

    void companiesAreApart()
    {
        const TestAccount a = m_service.createAccount();
        const TestAccount b = m_service.createAccount();
        const QString id = create(a, 2025).json.value("data")["id"].toString();
        QCOMPARE(create(b, 2025).status, 201); // the same year in another company
        QCOMPARE(call(b, "GET", "/accounting/fiscal-years").json.value("data").toArray().size(), 1);
        // Another company's year reads as not found (404), for reads and for status changes alike.
        QCOMPARE(call(b, "GET", "/accounting/fiscal-years/" + id).status, 404);
        QCOMPARE(call(b, "PUT", "/accounting/fiscal-years/" + id + "/lock").status, 404);
        QCOMPARE(call(b, "POST", "/accounting/fiscal-years/" + id + "/close").status, 404);
        // The refused calls left company a's year untouched.
        QCOMPARE(call(a, "GET", "/accounting/fiscal-years/" + id).json.value("data")["status"].toString(), QStringLiteral("OPEN"));

        // A copy of the account without its token gets 401.
        TestAccount noToken = a;
        noToken.accessToken.clear();
        QCOMPARE(call(noToken, "GET", "/accounting/fiscal-years").status, 401);
    }

    // A later area's write, as it will call the guard: dated entries refused in a locked or
    // closed year, accepted in an open one and outside every year, nothing kept when refused.
    void guardRefusesWritesInLockedYears()
    {
        // A separate in-process server with the accounting routes and their migrations, plus a
        // test route that calls the guard.
        InProcessServer server;
        service::Migrations migrations;
        service::Registry registry{server.router(), migrations, server.config()};
        service::register_accounting(registry);
        {
            auto db = server.database().acquire();
            migrations.apply(*db);
            db->exec("CREATE TABLE test_entries (company_id TEXT, date TEXT)");
            db->execute("INSERT INTO companies (id, name) VALUES ('c1', 'Une'), ('c2', 'Deux')");
        }
        // The route writes its row before calling the guard. A refused date leaves no row only if
        // the request's writes are rolled back, which the row count further down checks.
        server.router().post("/test/entries", [](service::Context &c) {
            const QString date = c.jsonObject().value("date").toString();
            c.db().execute("INSERT INTO test_entries (company_id, date) VALUES (?, ?)", {c.companyId(), date});
            service::fiscal_guard::requireWritableDate(c.db(), c.companyId(), date);
            return service::Reply::created(QJsonObject{{"date", date}});
        });
        QVERIFY(server.start());
        // Each company gets a token for a user named "u-" plus the company id.
        const auto post = [&](const QString &company, const QString &path, const QJsonObject &body = {}) {
            return jsonCall(m_network, "POST", server.baseUrl() + path, server.token("u-" + company, company), body);
        };
        // PUT is sent with an empty body and an explicit bearer header.
        const auto put = [&](const QString &company, const QString &path) {
            return httpCall(m_network, "PUT", server.baseUrl() + path, {},
                            {{"Authorization", "Bearer " + server.token("u-" + company, company).toLatin1()}});
        };
        const QString y2025 = post("c1", "/accounting/fiscal-years", {{"year", 2025}}).json.value("data")["id"].toString();
        const QString y2026 = post("c1", "/accounting/fiscal-years", {{"year", 2026}}).json.value("data")["id"].toString();
        QCOMPARE(put("c1", "/accounting/fiscal-years/" + y2025 + "/lock").json.value("data")["status"].toString(), QStringLiteral("LOCKED"));

        const HttpResult locked = post("c1", "/test/entries", {{"date", "2025-06-30"}});
        QCOMPARE(locked.status, 409);
        QCOMPARE(locked.json.value("code").toString(), QStringLiteral("FISCAL_YEAR_LOCKED"));
        QCOMPARE(locked.json.value("error").toString(), QStringLiteral("L'exercice 2025 est verrouillé : aucune écriture n'y est possible."));
        // This timestamp still falls in 2025, so it is refused.
        QCOMPARE(post("c1", "/test/entries", {{"date", "2025-12-31T23:00:00Z"}}).status, 409);
        // The open year 2026 accepts writes.
        QCOMPARE(post("c1", "/test/entries", {{"date", "2026-01-01"}}).status, 201);
        QCOMPARE(post("c1", "/test/entries", {{"date", "2030-01-01"}}).status, 201); // no year there
        // A date that does not parse is a 400, not a guard refusal.
        QCOMPARE(post("c1", "/test/entries", {{"date", "pas une date"}}).status, 400);
        // Another company's locked year does not bind this one.
        QCOMPARE(post("c2", "/test/entries", {{"date", "2025-06-30"}}).status, 201);

        {
            // Closing 2026 is refused while 2025 is only locked; the guard is what is tested here.
            auto w = server.database().acquire();
            // The status is set with SQL instead of through the close route.
            w->execute("UPDATE fiscal_years SET status = 'CLOSED' WHERE id = ?", {y2026});
        }
        const HttpResult closed = post("c1", "/test/entries", {{"date", "2026-02-01"}});
        QCOMPARE(closed.json.value("code").toString(), QStringLiteral("FISCAL_YEAR_CLOSED"));
        QCOMPARE(closed.json.value("error").toString(), QStringLiteral("L'exercice 2026 est clôturé : aucune écriture n'y est possible."));

        auto db = server.database().acquire();
        // Only the two accepted c1 rows remain: 2026-01-01 and 2030-01-01.
        QCOMPARE(db->select("SELECT * FROM test_entries WHERE company_id = 'c1'").size(), 2); // refused writes rolled back
        // yearOf finds the year that holds a date.
        QCOMPARE(service::fiscal_guard::yearOf(*db, "c1", "2025-03-01")->year, 2025);
        try {
            // The check by year id throws HttpError with FISCAL_YEAR_LOCKED.
            service::fiscal_guard::requireWritableYear(*db, "c1", y2025);
            QFAIL("a locked year must be refused");
        } catch (const service::HttpError &e) {
            QCOMPARE(e.code, QStringLiteral("FISCAL_YEAR_LOCKED"));
        }
        // Asking for c1's year id under company c2 also throws, whatever the code.
        QVERIFY_THROWS_EXCEPTION(service::HttpError, service::fiscal_guard::requireWritableYear(*db, "c2", y2025));
        server.stop();
    }
};

QTEST_MAIN(TestFiscalYearsService)
#include "test_fiscal_years_service.moc"
