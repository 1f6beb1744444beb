// The service API client against a live HTTP server: token, cookies, envelope, renewal queue,
// time limit.
#include "client/core/activity.h"
#include "client/core/api_client.h"
#include "client/core/query_cache.h"
#include "client/core/token_holder.h"
#include "tests/support/api_wait.h"
#include "tests/support/in_process_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>
#include <condition_variable>
#include <mutex>

using namespace veltora;
using namespace veltora::service;
using namespace veltora::testing;
using core::ApiReply;

namespace {

// What the test server saw and how its renewal behaves; shared with its threads.
struct Gate
{
    // Guards every field; the route handlers take it on the server's threads and the test takes it
    // on its own thread.
    std::mutex mutex;
    std::condition_variable cv;
    // While false, the refresh handler blocks until release() is called or 20 seconds have passed.
    bool released = true;
    bool renewalSucceeds = true;
    // Counts every call to /auth/refresh, including failed ones and calls made directly by a test.
    int refreshes = 0;
    // Only this bearer passes /r/{n}. A successful renewal sets it to "jeton-" followed by
    // refreshes + 1, so the first renewal gives "jeton-2".
    QString validToken = QStringLiteral("jeton-1");
    QStringList served;   // "path token" of every read that passed

    // The flag is set under the lock before notify_all. Because wait_for checks the flag through
    // its predicate, a release that comes before the handler starts waiting is not lost.
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
};

// Returns what follows "Bearer " (7 characters), for example "jeton-1" from "Bearer jeton-1". A
// missing header or any other scheme gives an empty string.
QString bearerOf(const Context &c)
{
    const QString header = c.header("Authorization");
    return header.startsWith("Bearer ") ? header.mid(7) : QString();
}

} // namespace

class TestApiClient : public QObject
{
    Q_OBJECT

private:
    // The server lives for the whole run, while m_client is rebuilt before each test in init().
    std::unique_ptr<InProcessServer> m_server;
    std::unique_ptr<core::ApiClient> m_client;
    Gate m_gate;

    // Sends a GET with no context object and waits for its reply through awaitReply.
    ApiReply get(const QString &path)
    {
        return awaitReply([&](core::ReplyCallback cb) { m_client->get(path, nullptr, cb); });
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<InProcessServer>();
        Router &r = m_server->router();
        Gate *gate = &m_gate;
        // Refuses any bearer except the current valid token; each call that passes is recorded as
        // "n token".
        r.get("/r/{n}", [gate](Context &c) {
            std::lock_guard lock(gate->mutex);
            if (bearerOf(c) != gate->validToken)
                return Reply::fail(401, "Jeton expiré.");
            gate->served.append(c.param("n") + ' ' + bearerOf(c));
            return Reply::ok(QJsonObject{{"n", c.param("n")}});
        }, Access::Public);
        // Refuses every call, so a renewal can succeed while the replayed call is still refused.
        r.get("/always401", [](Context &) { return Reply::fail(401, "Toujours refusé."); }, Access::Public);
        // Refuses every sign-in with its own error code, so the tests can tell a wrong password
        // from an expired token.
        r.post("/auth/login", [](Context &) { return Reply::fail(401, "Identifiants incorrects", "INVALID_CREDENTIALS"); }, Access::Public);
        // refreshes is raised before the wait, so a renewal is counted while it is still blocked.
        // Once released, the handler either fails with REFRESH_INVALID or issues the next token.
        r.post("/auth/refresh", [gate](Context &) {
            std::unique_lock lock(gate->mutex);
            ++gate->refreshes;
            gate->cv.wait_for(lock, std::chrono::seconds(20), [gate] { return gate->released; });
            if (!gate->renewalSucceeds)
                return Reply::fail(401, "Session expirée.", "REFRESH_INVALID");
            gate->validToken = QStringLiteral("jeton-%1").arg(gate->refreshes + 1);
            return Reply::ok(QJsonObject{{"accessToken", gate->validToken}});
        }, Access::Public);
        // Echoes the Authorization and Content-Type headers it received, so the tests can check
        // what the client sent.
        r.get("/whoami", [](Context &c) { return Reply::ok(QJsonObject{{"authorization", c.header("Authorization")}, {"contentType", c.header("Content-Type")}}); }, Access::Public);
        // The cookie is scoped to /api, so the client has to send it back on a later call under
        // that path.
        r.post("/cookie", [](Context &) {
            return Reply::ok().header("Set-Cookie", "preference=sombre; Path=/api; HttpOnly");
        }, Access::Public);
        r.get("/cookie", [](Context &c) { return Reply::ok(c.cookie("preference")); }, Access::Public);
        // Answers with status 200 but with success set to false in the envelope.
        r.get("/refused", [](Context &) {
            Reply reply = Reply::ok(QJsonObject{{"partial", true}});
            reply.success = false;
            reply.error = "Refusé avec 200.";
            return reply;
        }, Access::Public);
        QVERIFY(m_server->start());
    }

    // Each test gets a new client. The gate is reset under the lock because server threads read
    // it.
    void init()
    {
        m_client = std::make_unique<core::ApiClient>(m_server->baseUrl());
        std::lock_guard lock(m_gate.mutex);
        m_gate.released = true;
        m_gate.renewalSucceeds = true;
        m_gate.refreshes = 0;
        m_gate.validToken = QStringLiteral("jeton-1");
        m_gate.served.clear();
    }

    // Every test has to leave no call counted as in flight; the token is cleared so it cannot leak
    // into the next test.
    void cleanup()
    {
        m_client.reset();
        core::TokenHolder::instance().clear();
        QCOMPARE(core::Activity::instance().pending(), 0);
    }

    void cleanupTestCase()
    {
        m_server.reset();
    }

    void sendsBearerTokenAndJsonType()
    {
        // With no token set, no Authorization header is sent, so the echo comes back empty.
        QCOMPARE(get("/whoami").data.toObject().value("authorization").toString(), QString());
        core::TokenHolder::instance().set("abc.def.ghi");
        const QJsonObject seen = get("/whoami").data.toObject();
        QCOMPARE(seen.value("authorization").toString(), QStringLiteral("Bearer abc.def.ghi"));
        QCOMPARE(seen.value("contentType").toString(), QStringLiteral("application/json"));
    }

    void keepsCookies()
    {
        // The POST stores the cookie, and the following GET has to present it.
        QVERIFY(awaitReply([&](core::ReplyCallback cb) { m_client->post("/cookie", QJsonValue(), nullptr, cb); }).ok);
        QCOMPARE(get("/cookie").data.toString(), QStringLiteral("sombre"));
    }

    void successFalseIsAFailure()
    {
        // A 200 whose envelope says success is false still counts as a failure, carries the
        // envelope's error text, and does not start a renewal.
        const ApiReply r = get("/refused");
        QCOMPARE(r.status, 200);
        QVERIFY(!r.ok);
        QCOMPARE(r.error.displayText("Erreur"), QStringLiteral("Refusé avec 200."));
        QCOMPARE(m_gate.refreshes, 0);
    }

    void fiveRefusedReadsShareOneRenewal()
    {
        // The token is refused, and the gate stays closed so the renewal is held in flight while
        // more reads arrive.
        core::TokenHolder::instance().set("jeton-perime");
        {
            std::lock_guard lock(m_gate.mutex);
            m_gate.released = false;
        }
        QStringList replayed;
        connect(m_client.get(), &core::ApiClient::callReplayed, this, [&](const QString &p) { replayed.append(p); });
        QMap<QString, ApiReply> results;
        const auto read = [&](const QString &n) {
            m_client->get("/r/" + n, this, [&results, n](const ApiReply &r) { results.insert(n, r); });
        };
        read("1");
        // Read 1 is refused with 401, which starts the renewal.
        QTRY_VERIFY(m_client->renewing());
        for (int n = 2; n <= 5; ++n) {
            read(QString::number(n));
            // While the renewal is blocked, each further read is queued: after read 2 one call
            // waits, and after read 5 four do.
            QTRY_COMPARE(m_client->queuedCount(), n - 1);
        }
        m_gate.release();
        QTRY_COMPARE(results.size(), 5);

        QCOMPARE(m_gate.refreshes, 1);
        // Once renewed, the queued reads are replayed in arrival order, and read 1, whose refusal
        // started the renewal, goes last.
        QCOMPARE(replayed, (QStringList{"/r/2", "/r/3", "/r/4", "/r/5", "/r/1"}));
        for (auto it = results.begin(); it != results.end(); ++it) {
            QVERIFY(it->ok);
            QCOMPARE(it->data.toObject().value("n").toString(), it.key());
        }
        QCOMPARE(m_gate.served.size(), 5);
        // Every read that passed carried the renewed token, and all of them shared the single
        // renewal.
        for (const QString &s : m_gate.served)
            QVERIFY2(s.endsWith(" jeton-2"), qPrintable(s));
        QCOMPARE(core::TokenHolder::instance().token(), QStringLiteral("jeton-2"));
    }

    void refusedTwiceFailsWithoutSecondRenewal()
    {
        core::TokenHolder::instance().set("jeton-perime");
        // The first 401 leads to one renewal; the replayed call is refused again and that refusal
        // goes back to the caller without a second renewal.
        const ApiReply r = get("/always401");
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error.error, QStringLiteral("Toujours refusé."));
        QCOMPARE(m_gate.refreshes, 1);
    }

    void failedRenewalEndsTheSession()
    {
        core::TokenHolder::instance().set("jeton-perime");
        // A cached entry that the failed renewal must wipe out.
        m_client->cache().setData({"accounting", "journal"}, QJsonArray{1, 2});
        {
            std::lock_guard lock(m_gate.mutex);
            m_gate.released = false;
            m_gate.renewalSucceeds = false;
        }
        QSignalSpy ended(m_client.get(), &core::ApiClient::sessionEnded);
        QMap<QString, ApiReply> results;
        // Read 1 starts the renewal; reads 2 and 3 are queued behind it, so all three share its
        // failure.
        for (const QString n : {"1", "2", "3"}) {
            m_client->get("/r/" + n, this, [&results, n](const ApiReply &r) { results.insert(n, r); });
            if (n == QLatin1String("1"))
                QTRY_VERIFY(m_client->renewing());
            else
                QTRY_COMPARE(m_client->queuedCount(), n.toInt() - 1);
        }
        m_gate.release();
        QTRY_COMPARE(results.size(), 3);
        for (const ApiReply &r : results) {
            QVERIFY(!r.ok);
            QCOMPARE(r.status, 401);
            QCOMPARE(r.error.code, QStringLiteral("REFRESH_INVALID"));
        }
        QCOMPARE(m_gate.refreshes, 1);
        QVERIFY(!core::TokenHolder::instance().hasToken());
        // Ending the session clears both the token and the cache, and clears the renewing state.
        QCOMPARE(m_client->cache().size(), 0);
        QVERIFY(!m_client->renewing());
        QTRY_COMPARE(ended.size(), 1);
        // No read ever passed, because the token stayed refused.
        QVERIFY(m_gate.served.isEmpty());
    }

    void refreshOwn401GoesToCaller()
    {
        m_gate.renewalSucceeds = false;
        QSignalSpy ended(m_client.get(), &core::ApiClient::sessionEnded);
        // A 401 from the refresh call itself goes back to its caller. The one counted refresh is
        // this call, and no renewal is started.
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) { m_client->post("/auth/refresh", QJsonValue(), nullptr, cb); });
        QCOMPARE(r.status, 401);
        QCOMPARE(m_gate.refreshes, 1);
        // Delivers any queued signal before sessionEnded is counted.
        QCoreApplication::processEvents();
        QCOMPARE(ended.size(), 0);
    }

    void signInRefusalIsAnAnswerNotAnExpiredToken()
    {
        core::TokenHolder::instance().set("jeton-ancien");
        QSignalSpy ended(m_client.get(), &core::ApiClient::sessionEnded);
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) {
            // A refused sign-in comes back to the caller as is: no renewal is started and the
            // session does not end.
            m_client->post("/auth/login", QJsonObject{{"email", "a@b.cm"}, {"password", "x"}}, nullptr, cb);
        });
        QCOMPARE(r.status, 401);
        QCOMPARE(r.error.error, QString("Identifiants incorrects"));
        QCOMPARE(r.error.code, QString("INVALID_CREDENTIALS"));
        QCOMPARE(m_gate.refreshes, 0);
        QCoreApplication::processEvents();
        QCOMPARE(ended.size(), 0);
        // Only the three paths checked here are proven: ordinary and /auth/session calls renew on
        // a 401, and the login check path does not.
        QVERIFY(core::ApiClient::renewsOn401("/accounting/journal"));
        QVERIFY(core::ApiClient::renewsOn401("/auth/session"));
        QVERIFY(!core::ApiClient::renewsOn401("/auth/login/mfa/verify"));
    }

    void destroyedContextGetsNoCallback()
    {
        auto *context = new QObject;
        bool called = false;
        // Deleting the context before the reply arrives means its callback is never run.
        m_client->get("/whoami", context, [&](const ApiReply &) { called = true; });
        delete context;
        const ApiReply after = get("/whoami");   // the first reply has come back by now too
        QVERIFY(after.ok);
        QVERIFY(!called);
    }

    void networkFailureHasNoStatus()
    {
        // Listening and then closing gives a local port where nothing is listening, so the
        // connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        core::ApiClient client(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) { client.get("/health", nullptr, cb); });
        QVERIFY(!r.ok);
        // With no HTTP answer there is no status, so status is 0, and the message differs from the
        // fallback text passed in.
        QCOMPARE(r.status, 0);
        QVERIFY(r.error.isNetwork());
        QVERIFY(!r.error.displayText("Erreur").isEmpty());
        QVERIFY(r.error.displayText("Erreur") != QLatin1String("Erreur"));
        QCOMPARE(m_gate.refreshes, 0);
    }

    void stalledCallHitsTimeLimit()
    {
        // QTcpServer accepts pending connections on its own, so the request goes out but never
        // gets an answer.
        QTcpServer silent;   // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        core::ApiClient client(QStringLiteral("http://127.0.0.1:%1/api").arg(silent.serverPort()));
        // A 150 ms limit keeps the test short; going over it marks the reply as timed out with its
        // own message.
        client.setTimeoutMs(150);
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) { client.get("/health", nullptr, cb); });
        QVERIFY(!r.ok);
        QVERIFY(r.error.timedOut);
        QCOMPARE(r.error.displayText("Erreur"), QStringLiteral("Délai dépassé : le serveur ne répond pas."));
    }

    void activityCountsCallsInFlight()
    {
        bool done = false;
        m_client->get("/whoami", nullptr, [&](const ApiReply &) { done = true; });
        // The call is counted as soon as it is sent, before the event loop has run, and is
        // uncounted once its callback has run.
        QCOMPARE(core::Activity::instance().pending(), 1);
        QTRY_VERIFY(done);
        QCOMPARE(core::Activity::instance().pending(), 0);
    }

    void installReplacesTheCurrentClient()
    {
        core::ApiClient &first = core::ApiClient::install(m_server->baseUrl());
        QCOMPARE(core::ApiClient::current(), &first);
        QPointer<core::ApiClient> old(&first);
        bool called = false;
        first.get("/whoami", nullptr, [&](const ApiReply &) { called = true; });
        // A second install destroys the first client together with its call in flight; that call's
        // callback never runs and its count is released.
        core::ApiClient &second = core::ApiClient::install("http://127.0.0.1:1/api/");
        QVERIFY(old.isNull());
        QCOMPARE(core::ApiClient::current(), &second);
        // A trailing slash on the base URL is dropped.
        QCOMPARE(second.baseUrl(), QStringLiteral("http://127.0.0.1:1/api"));
        QCOMPARE(core::Activity::instance().pending(), 0);
        core::ApiClient::uninstall();
        QVERIFY(!core::ApiClient::current());
        QVERIFY(!called);
    }
};

// No widgets are used, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
