// The HTTP layer every area builds on, with routes of the test's own, through the real client.
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "service/storage/database.h"
#include "tests/support/api_wait.h"
#include "tests/support/in_process_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace veltora;
using namespace veltora::service;
using namespace veltora::testing;
using core::ApiReply;

class TestHttpRouter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<InProcessServer> m_server;
    std::unique_ptr<core::ApiClient> m_client;

    void addRoutes(Router &r)
    {
        // This route is registered before the literal "/items/special", and the "literal wins" row
        // shows that the literal route is still chosen for that exact path, whatever the order of
        // registration.
        r.get("/items/{id}", [](Context &c) { return Reply::ok(QJsonObject{{"id", c.param("id")}}); });
        r.get("/items/special", [](Context &) { return Reply::ok(QJsonObject{{"id", "literal"}}); });
        r.get("/items/{id}/parts/{part}", [](Context &c) {
            return Reply::ok(QJsonObject{{"id", c.param("id")}, {"part", c.param("part")}});
        });
        // hasR tells a missing "r" apart from an empty one. queryParametersRoundTrip expects it to
        // be false even when the value of q contains "&r=".
        r.get("/echo-query", [](Context &c) {
            return Reply::ok(QJsonObject{{"q", c.query("q")}, {"r", c.query("r")}, {"hasR", c.hasQuery("r")}});
        }, Access::Public);
        r.post("/echo", [](Context &c) { return Reply::ok(c.json()); });
        // The row is inserted before the flags are checked. Whether it survives therefore shows
        // whether the router rolls back the write for each outcome. oneTransactionPerWrite reads
        // the table back to check this.
        r.post("/notes", [](Context &c) {
            const QJsonObject body = c.jsonObject();
            // The body's companyId is ignored on purpose: only the token says whose row it is.
            c.db().execute("INSERT INTO notes (company_id, text) VALUES (?, ?)", {c.companyId(), body.value("text").toString()});
            if (body.value("throw").toBool())
                throw HttpError(422, "Texte refusé.", "NOTE_REFUSED");
            if (body.value("crash").toBool())
                throw std::runtime_error("disk on fire");
            if (body.value("refuse").toBool())
                return Reply::fail(409, "Gardé malgré le refus.");
            return Reply::created(QJsonObject{{"text", body.value("text")}});
        });
        r.get("/notes", [](Context &c) {
            QJsonArray out;
            for (const QJsonObject &row : c.db().selectJson("SELECT text FROM notes WHERE company_id = ? ORDER BY id", {c.companyId()}))
                out.append(row.value("text"));
            return Reply::ok(out);
        });
        r.post("/upload", [](Context &c) {
            QJsonArray files;
            for (const MultipartFormData *f : c.files("files"))
                files.append(QJsonObject{{"filename", QString::fromStdString(f->filename)},
                                         {"size", qint64(f->content.size())},
                                         {"type", QString::fromStdString(f->content_type)}});
            return Reply::ok(QJsonObject{{"note", c.formField("note")}, {"files", files}, {"multipart", c.isMultipart()}});
        });
        r.get("/stream", [](Context &) {
            Reply reply;
            reply.contentType = "text/plain; charset=utf-8";
            // The sink is called again with the byte offset written so far. Offsets 0, 8 and 11
            // give indexes 0, 1 and 2, because "Bonjour " is 8 bytes and "le " is 3 more. Only the
            // third call ends the stream.
            reply.stream = [](std::size_t offset, DataSink &sink) {
                static const std::string parts[] = {"Bonjour ", "le ", "monde"};
                const std::size_t index = offset == 0 ? 0 : offset == 8 ? 1 : 2;
                sink.write(parts[index].data(), parts[index].size());
                if (index == 2)
                    sink.done();
                return true;
            };
            return reply;
        });
    }

    ApiReply get(const QString &path, const core::RequestOptions &o = {})
    {
        // awaitReply blocks until the callback fires. The lambda can therefore capture path and o
        // by reference.
        return awaitReply([&](core::ReplyCallback cb) { m_client->get(path, nullptr, cb, o); });
    }
    ApiReply post(const QString &path, const QJsonValue &body)
    {
        return awaitReply([&](core::ReplyCallback cb) { m_client->post(path, body, nullptr, cb); });
    }

private slots:
    void initTestCase()
    {
        ServiceConfig config;
        // The cap of 4096 bytes is what makes the "too large" row in jsonBodies fail. Its body is
        // over 5000 bytes, so it is answered with 413.
        config.maxJsonBytes = 4096;
        m_server = std::make_unique<InProcessServer>(config);
        {
            // The connection is scoped so that it goes back to the pool before the server starts
            // serving. The notes table is created here because only the routes above use it.
            auto c = m_server->database().acquire();
            c->exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, company_id TEXT NOT NULL, text TEXT NOT NULL)");
        }
        // Routes are added before start(), so every request the tests send finds them in place.
        addRoutes(m_server->router());
        QVERIFY(m_server->start());
        m_client = std::make_unique<core::ApiClient>(m_server->baseUrl());
        // The token lives in a process-wide singleton that every request of the client reads.
        // Tests that switch it must put this company-a token back for the tests that run after
        // them.
        core::TokenHolder::instance().set(m_server->token("u1", "company-a"));
    }

    void cleanupTestCase()
    {
        // The shared token is cleared, then the client is destroyed before the server it points
        // at.
        core::TokenHolder::instance().clear();
        m_client.reset();
        m_server.reset();
    }

    void matchesRoutes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("id");
        using K = Router::Match::Kind;
        QTest::newRow("param") << "GET" << "/items/42" << int(K::Found) << "/items/{id}" << "42";
        QTest::newRow("literal wins") << "GET" << "/items/special" << int(K::Found) << "/items/special" << "";
        QTest::newRow("decoded segment") << "GET" << "/items/a%20b" << int(K::Found) << "/items/{id}" << "a b";
        QTest::newRow("two params") << "GET" << "/items/7/parts/x" << int(K::Found) << "/items/{id}/parts/{part}" << "7";
        QTest::newRow("trailing slash") << "GET" << "/items/42/" << int(K::Found) << "/items/{id}" << "42";
        QTest::newRow("too short") << "GET" << "/items" << int(K::NoPath) << "" << "";
        QTest::newRow("too long") << "GET" << "/items/1/parts" << int(K::NoPath) << "" << "";
        QTest::newRow("method") << "PUT" << "/items/42" << int(K::NoMethod) << "" << "";
    }
    void matchesRoutes()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, pattern);
        QFETCH(QString, id);
        // The router is queried directly, without HTTP, so the kind, pattern and params can be
        // compared as they are.
        const Router::Match m = m_server->router().match(method, path);
        QCOMPARE(int(m.kind), kind);
        // The rows that are not Found carry an empty pattern, so they pass only if no route comes
        // back for them. For "literal wins" the expected id is empty because the literal route has
        // no params.
        if (m.route) {
            QCOMPARE(m.route->pattern, pattern);
            QCOMPARE(m.params.count("id") ? m.params.at("id") : QString(), id);
        }
    }

    void queryParametersRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "abc";
        QTest::newRow("plus and space") << "1 + 1 = 2";
        // Unless the client encodes "&", "=", "#", "?" and "/", the server would see a second
        // parameter r or a cut-off value. That is why hasR is checked as well.
        QTest::newRow("reserved") << "a&r=b#c?d/e";
        QTest::newRow("accents") << "Société générale – été";
        // A lone "%" must be encoded too, or the server would try to decode "%" followed by
        // nothing.
        QTest::newRow("percent") << "100%";
    }
    void queryParametersRoundTrip()
    {
        QFETCH(QString, value);
        core::RequestOptions o;
        o.params = {{"q", value}};
        const ApiReply r = get("/echo-query", o);
        QVERIFY(r.ok);
        QCOMPARE(r.data.toObject().value("q").toString(), value);
        QCOMPARE(r.data.toObject().value("hasR").toBool(), false);
    }

    void jsonBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("object") << QByteArray(R"({"a":1,"b":"é"})") << 200;
        QTest::newRow("array") << QByteArray("[1,2,3]") << 200;
        QTest::newRow("number") << QByteArray("12.5") << 200;
        QTest::newRow("broken") << QByteArray(R"({"a":)") << 400;
        // A value followed by more text is refused as a whole rather than parsed up to the first
        // value.
        QTest::newRow("two values") << QByteArray("1] [2") << 400;
        QTest::newRow("too large") << QByteArray(R"({"a":")") + QByteArray(5000, 'x') + "\"}" << 413;
    }
    void jsonBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        core::ApiRequest request;
        request.method = core::HttpMethod::Post;
        request.path = "/echo";
        // Raw bytes, so that broken JSON reaches the service as typed.
        QNetworkRequest raw(m_client->urlFor(request.path, {}));
        raw.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        raw.setRawHeader("Authorization", "Bearer " + core::TokenHolder::instance().token().toLatin1());
        QNetworkReply *reply = m_client->network()->post(raw, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(30'000));
        // The raw reply is passed through the same envelope parsing the client uses. r.status,
        // r.ok and r.error then mean the same as for the other tests.
        const ApiReply r = core::envelope::interpret(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), {}, reply->readAll());
        reply->deleteLater();
        QCOMPARE(r.status, status);
        QCOMPARE(r.ok, status == 200);
        if (status == 200)
            QCOMPARE(QJsonDocument(QJsonArray{r.data}).toJson(QJsonDocument::Compact),
                     QJsonDocument::fromJson("[" + body + "]").toJson(QJsonDocument::Compact));
        else
            QVERIFY(!r.error.error.isEmpty());
        if (status == 400)
            QCOMPARE(r.error.code, QStringLiteral("INVALID_JSON"));
    }

    void oneTransactionPerWrite()
    {
        // The body claims company-b, but the row is stored under company-a from the token. The
        // company-b check below then finds nothing.
        QCOMPARE(post("/notes", QJsonObject{{"text", "gardée"}, {"companyId", "company-b"}}).status, 201);
        // The HttpError is thrown after the insert. The 422 reply carries its message and code,
        // and the list below shows that "annulée" was rolled back.
        const ApiReply thrown = post("/notes", QJsonObject{{"text", "annulée"}, {"throw", true}});
        QCOMPARE(thrown.status, 422);
        QCOMPARE(thrown.error.error, QStringLiteral("Texte refusé."));
        QCOMPARE(thrown.error.code, QStringLiteral("NOTE_REFUSED"));
        // Any other exception becomes a 500 with a fixed French message. The exception text must
        // not appear anywhere in the body, and the insert is rolled back as well.
        const ApiReply crashed = post("/notes", QJsonObject{{"text", "plantée"}, {"crash", true}});
        QCOMPARE(crashed.status, 500);
        QCOMPARE(crashed.error.error, QStringLiteral("Erreur interne du serveur."));
        QVERIFY(!crashed.body.contains("disk on fire"));
        // A failure that is returned rather than thrown still commits: "refusée mais gardée" is in
        // the list.
        QCOMPARE(post("/notes", QJsonObject{{"text", "refusée mais gardée"}, {"refuse", true}}).status, 409);

        const ApiReply list = get("/notes");
        // ORDER BY id keeps the two surviving rows in insertion order.
        QCOMPARE(list.data.toArray(), (QJsonArray{"gardée", "refusée mais gardée"}));

        // Another company sees none of it, whatever it claims in a body.
        core::TokenHolder::instance().set(m_server->token("u2", "company-b"));
        QCOMPARE(get("/notes").data.toArray(), QJsonArray());
        // A token with no company is refused with 403 instead of listing rows with an empty
        // company_id.
        core::TokenHolder::instance().set(m_server->token("u3", QString()));
        QCOMPARE(get("/notes").status, 403);
        core::TokenHolder::instance().set(m_server->token("u1", "company-a"));
    }

    void multipartUpload()
    {
        QList<core::UploadProgress> progress;
        core::RequestOptions o;
        o.onUploadProgress = [&](const core::UploadProgress &p) { progress.append(p); };
        // A 300 000-byte part, so that the upload is large enough to report progress. Its size
        // comes back unchanged in files[0].
        const QByteArray big(300'000, 'z');
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) {
            m_client->upload("/upload",
                             {core::FormPart::field("note", "Relevé de mars"),
                              core::FormPart::file("files", "relevé.pdf", big, "application/pdf"),
                              core::FormPart::file("files", "b\"c.csv", "x;y\n1;2\n", "text/csv")},
                             nullptr, cb, o);
        });
        QVERIFY2(r.ok, r.body.constData());
        const QJsonObject data = r.data.toObject();
        QCOMPARE(data.value("note").toString(), QStringLiteral("Relevé de mars"));
        const QJsonArray files = data.value("files").toArray();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].toObject().value("size").toInt(), 300'000);
        QCOMPARE(files[0].toObject().value("type").toString(), QStringLiteral("application/pdf"));
        QCOMPARE(files[1].toObject().value("size").toInt(), 8);
        QVERIFY(!progress.isEmpty());
        // The last progress event must report completion, with sent equal to total. No event may
        // ever fall outside 0 to 100.
        QCOMPARE(progress.last().percent, 100);
        QCOMPARE(progress.last().sent, progress.last().total);
        for (const auto &p : progress)
            QVERIFY(p.percent >= 0 && p.percent <= 100);
    }

    void chunkedStream()
    {
        QByteArrayList chunks;
        const ApiReply r = awaitReply([&](core::ReplyCallback cb) {
            // No body is sent. Each chunk goes to the lambda as it arrives, and cb fires once at
            // the end with the status.
            m_client->stream(core::HttpMethod::Get, "/stream", std::nullopt, nullptr,
                             [&](const QByteArray &chunk) { chunks.append(chunk); }, cb);
        });
        QCOMPARE(r.status, 200);
        // Only the joined text is compared, because how the bytes are split into chunks on the
        // wire is not fixed.
        QCOMPARE(chunks.join(), QByteArray("Bonjour le monde"));
    }
};

QTEST_GUILESS_MAIN(TestHttpRouter)
#include "test_http_router.moc"
