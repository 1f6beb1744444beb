// Operations as areas declare them, against a live server: keys, paths, attempts, invalidation.
#include "client/core/api_operation.h"
#include "tests/support/api_wait.h"
#include "tests/support/in_process_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <atomic>

using namespace veltora;
using namespace veltora::service;
using namespace veltora::testing;
using core::ApiReply;
using core::CallArgs;
using core::HttpMethod;

namespace api {
// How an area writes its operations.
inline const core::ReadOperation kThings{"/things", {"things"}};
// The second argument is the key's leading part; keysAndPaths shows the path value and any query
// parameters appended after it, so every kThing entry begins with "things".
inline const core::ReadOperation kThing{"/things/{id}", {"things"}, 60'000};
inline const core::ReadOperation kMissing{"/missing", {"missing"}};
inline const core::ReadOperation kBroken{"/broken", {"broken"}};
// The last argument lists key prefixes to invalidate; writeInvalidatesObservedReads shows an
// observed read under "things" read again after a successful send and left alone after a failed
// one.
inline const core::WriteOperation kAddThing{HttpMethod::Post, "/things", {{"things"}, {"dashboard"}}};
inline const core::WriteOperation kBrokenWrite{HttpMethod::Post, "/broken", {{"things"}}};
} // namespace api

// One server serves all tests, while init builds a new client and clock for each, so cache entries
// and scheduled retries do not carry from one test or data row to the next.
class TestApiOperation : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<InProcessServer> m_server;
    std::unique_ptr<core::ApiClient> m_client;
    std::shared_ptr<core::ManualScheduler> m_clock;
    // Not reset in init, so writeInvalidatesObservedReads takes its baseline from the first reply
    // rather than assuming zero.
    std::atomic<int> m_thingReads{0};
    // Reset in init; attempts compares their sum to the expected call count, since each row moves
    // only one of them.
    std::atomic<int> m_brokenCalls{0};
    std::atomic<int> m_missingCalls{0};

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<InProcessServer>();
        Router &r = m_server->router();
        // Each real read returns a new count, so a test can tell a read that reached the server
        // from data served by the cache.
        r.get("/things", [this](Context &) { return Reply::ok(QJsonArray{++m_thingReads}); }, Access::Public);
        // Echoes the path parameter and the q query value, so a test can check they arrive
        // decoded.
        r.get("/things/{id}", [](Context &c) { return Reply::ok(QJsonObject{{"id", c.param("id")}, {"q", c.query("q")}}); }, Access::Public);
        r.post("/things", [](Context &c) { return Reply::created(c.json()); }, Access::Public);
        r.get("/missing", [this](Context &) { ++m_missingCalls; return Reply::fail(404, "Introuvable."); }, Access::Public);
        r.get("/broken", [this](Context &) { ++m_brokenCalls; return Reply::fail(503, "Indisponible."); }, Access::Public);
        r.post("/broken", [this](Context &) { ++m_brokenCalls; return Reply::fail(503, "Indisponible."); }, Access::Public);
        QVERIFY(m_server->start());
    }

    void init()
    {
        m_client = std::make_unique<core::ApiClient>(m_server->baseUrl());
        m_clock = std::make_shared<core::ManualScheduler>();
        // Freshness and retry waits now follow this clock, which moves only when a test advances
        // it.
        m_client->cache().setScheduler(m_clock);
        m_brokenCalls = 0;
        m_missingCalls = 0;
    }

    void cleanup()
    {
        m_client.reset();
    }

    void keysAndPaths_data()
    {
        QTest::addColumn<QVariantMap>("path");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("expandedPath");
        QTest::addColumn<QJsonArray>("key");
        // A number in the path values stays a number in the key, while the path gets its text
        // form.
        QTest::newRow("id") << QVariantMap{{"id", 12}} << QString() << "/things/12" << QJsonArray{"things", 12};
        QTest::newRow("id and params") << QVariantMap{{"id", "a"}} << "x" << "/things/a"
                                       << QJsonArray{"things", "a", QJsonObject{{"q", "x"}}};
        // The path percent-encodes the slash and the space, but the key keeps the raw value.
        QTest::newRow("encoded") << QVariantMap{{"id", "a/b c"}} << QString() << "/things/a%2Fb%20c" << QJsonArray{"things", "a/b c"};
        // Without a value the expanded path is empty and the key holds null in its place.
        QTest::newRow("missing value") << QVariantMap{} << QString() << "" << QJsonArray{"things", QJsonValue::Null};
    }
    void keysAndPaths()
    {
        QFETCH(QVariantMap, path);
        QFETCH(QString, q);
        QFETCH(QString, expandedPath);
        QFETCH(QJsonArray, key);
        CallArgs args{path, {}, {}, {}, {}};
        // Params are set only for rows with q, so the key gains its trailing object only in those
        // rows.
        if (!q.isEmpty())
            args.params = {{"q", q}};
        QCOMPARE(core::expandPath(api::kThing.path(), path), expandedPath);
        QCOMPARE(api::kThing.key(args), key);
    }

    void readsThroughCache()
    {
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) {
            // The q value holds characters that must be encoded in a query string; the echo
            // checked below proves they round-trip.
            api::kThing.read({{{"id", "7"}}, {{"q", "é+&"}}, {}, {}, {}}, nullptr, cb, m_client.get());
        });
        QVERIFY(r.ok);
        QCOMPARE(r.data.toObject().value("id").toString(), QStringLiteral("7"));
        QCOMPARE(r.data.toObject().value("q").toString(), QStringLiteral("é+&"));
        QVERIFY(m_client->cache().isFresh(api::kThing.key({{{"id", "7"}}, {{"q", "é+&"}}, {}, {}, {}})));
        // A call that cannot be addressed is refused before anything is sent.
        const ApiReply refused = awaitReply([&](core::ReplyCallback cb) { api::kThing.read({}, nullptr, cb, m_client.get()); });
        QVERIFY(!refused.ok);
        // Status 0 is not an HTTP code, which separates this local refusal from any server reply.
        QCOMPARE(refused.status, 0);
    }

    void attempts_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("calls");
        // A 404 read is tried once, a 503 read three times in all, and a write once even on 503.
        QTest::newRow("read 404") << "read404" << 1;
        QTest::newRow("read 503") << "read503" << 3;
        QTest::newRow("write 503") << "write503" << 1;
    }
    void attempts()
    {
        QFETCH(QString, which);
        QFETCH(int, calls);
        ApiReply result;
        bool done = false;
        const auto finish = [&](const ApiReply &r) { result = r; done = true; };
        if (which == "read404")
            api::kMissing.read({}, nullptr, finish, m_client.get());
        else if (which == "read503")
            api::kBroken.read({}, nullptr, finish, m_client.get());
        else
            api::kBrokenWrite.send({}, nullptr, finish, m_client.get());
        // Each retry waits on the injected clock: move it as soon as one is due.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            // Advance only when a retry is scheduled with a positive delay and the call is not
            // done; otherwise leave the event loop to deliver the reply in flight.
            if (m_clock->pendingTasks() > 0 && m_clock->nextDelay() > 0 && !done)
                m_clock->advance(m_clock->nextDelay());
            return done;
        })(), 30'000);
        QVERIFY(!result.ok);
        QCOMPARE(m_brokenCalls + m_missingCalls, calls);
    }

    void writeInvalidatesObservedReads()
    {
        QObject view;
        core::QueryObserver *things = api::kThings.watch({}, &view, m_client.get());
        QTRY_VERIFY(things->state().hasData);
        // The first element is the server's read count at this point.
        const int before = things->state().data.toArray().first().toInt();

        const ApiReply written = awaitReply([&](core::ReplyCallback cb) {
            api::kAddThing.send({{}, {}, QJsonObject{{"name", "Chaise"}}, {}, {}}, nullptr, cb, m_client.get());
        });
        QCOMPARE(written.status, 201);
        QCOMPARE(written.data.toObject().value("name").toString(), QStringLiteral("Chaise"));
        // Exactly one more read reached the server, so the write caused a single re-read of the
        // observed key.
        QTRY_COMPARE(things->state().data.toArray().first().toInt(), before + 1);
        QVERIFY(!things->state().fetching);

        // A failed write changes nothing.
        awaitReply([&](core::ReplyCallback cb) { api::kBrokenWrite.send({}, nullptr, cb, m_client.get()); });
        // Still before + 1: the failed write started no read.
        QCOMPARE(m_thingReads.load(), before + 1);
    }
};

// Runs under QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestApiOperation)
#include "test_api_operation.moc"
