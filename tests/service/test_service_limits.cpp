// The service under abuse, over real sockets, with its limits shortened through settings: slow
// and oversized requests, idle connections, writes during a login flood; and the faults found
// in the same probe (strict values, typed texts, files and modes, mail rate, bare POSTs).
#include "service/storage/database.h"
#include "tests/support/auth_fixtures.h"
#include "tests/support/service_test.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

using namespace veltora;
using namespace veltora::testing;

namespace {

// A raw connection, for what a well-behaved client never sends.
struct Raw
{
    // Held through unique_ptr because a QTcpSocket cannot be copied or moved, while Raw has to
    // live in std::vector.
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();

    // Connects over loopback; returns false when the connection is not made within 5 s.
    bool open(int port)
    {
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        return socket->waitForConnected(5000);
    }
    // Waits up to a second for the bytes to leave, and ignores whether they did.
    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->waitForBytesWritten(1000);
    }
    // Everything until the server closes, or `ms` without news.
    QByteArray readUntilClosed(int ms = 5000)
    {
        // The loop ends when the server closes or nothing arrives for `ms`. The last readAll
        // collects bytes that arrived together with the close.
        QByteArray all;
        while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(ms))
            all += socket->readAll();
        return all + socket->readAll();
    }
    // True at once if the socket is no longer connected; otherwise waits up to `ms` for the server
    // to drop it.
    bool closedByServer(int ms)
    {
        return socket->state() != QAbstractSocket::ConnectedState || socket->waitForDisconnected(ms);
    }
};

// In "HTTP/1.1 413 …" the code sits at bytes 9 to 11, so mid(9, 3) gives "413". An empty or
// non-HTTP reply, such as a plain close, yields 0.
int statusOf(const QByteArray &reply)
{
    // "HTTP/1.1 413 …"
    return reply.startsWith("HTTP/1.") ? reply.mid(9, 3).toInt() : 0;
}

// Keeps only the permission bits. A failed stat gives 0, which never equals 0600.
mode_t modeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

class TestServiceLimits : public ServiceTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every setting below is exported before start(), so the service under test runs with
        // them.
        useFastPasswordHashing();
        // Two request threads and short deadlines, so that a handful of bad clients would be
        // enough to starve the service if they held threads.
        qputenv("VELTORA_HTTP_THREADS", "2");
        // This deadline is far shorter than the roughly 8 s the trickling loops below can last, so
        // only a cut from the server ends them early.
        qputenv("VELTORA_HEADER_TIMEOUT_MS", "600");
        qputenv("VELTORA_BODY_GRACE_MS", "400");
        qputenv("VELTORA_BODY_MIN_RATE", "1000");
        // Below the 200 headers of the "too many headers" row.
        qputenv("VELTORA_MAX_HEADERS", "50");
        // Matches the three accepted mails in documentMailsAreLimitedPerCompany.
        qputenv("VELTORA_MAIL_PER_HOUR", "3");
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Fault 1 and 4: slow, trickling and idle connections cost a socket, not a thread.
    void slowClientsDoNotStarveTheService()
    {
        // Twelve sockets, four of each kind (i % 3): unfinished headers, unfinished body, silence.
        // With two request threads, any of them holding a thread would block the health check
        // below.
        std::vector<Raw> slow(12);
        for (int i = 0; i < int(slow.size()); ++i) {
            QVERIFY(slow[i].open(m_service.port()));
            if (i % 3 == 0)
                slow[i].send("GET /api/health HTTP/1.1\r\nHost: x\r\n");   // headers never end
            else if (i % 3 == 1)
                slow[i].send("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                             "Content-Length: 100000\r\n\r\n{");               // body never ends
            // else: connected, silent
        }
        // Kept-alive connections that asked once and then wait.
        std::vector<Raw> idle(6);
        // Each idle socket gets its answer and then stays open as an HTTP/1.1 connection that is
        // kept alive.
        for (Raw &r : idle) {
            QVERIFY(r.open(m_service.port()));
            r.send("GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n");
            QVERIFY(r.socket->waitForReadyRead(5000));
            r.socket->readAll();
        }
        // Eighteen connections are held open at this point, and a normal client must still be
        // served.
        const HttpResult health = httpCall(m_network, "GET", m_service.baseUrl() + "/health");
        QCOMPARE(health.status, 200);

        // The trickling ones are cut once past their deadline, though they keep sending.
        Raw header;
        QVERIFY(header.open(m_service.port()));
        header.send("GET /api/health HTTP/1.1\r\n");
        bool cut = false;
        // A new header line about every 200 ms keeps bytes flowing. The header deadline has to
        // count from the start of the request, not from the last byte, for the cut to come within
        // 40 rounds.
        for (int i = 0; i < 40 && !cut; ++i) {
            header.send("X-Slow: " + QByteArray::number(i) + "\r\n");
            cut = header.closedByServer(200);
        }
        QVERIFY2(cut, "a request whose headers never end is closed");

        Raw body;
        QVERIFY(body.open(m_service.port()));
        // The request promises 100000 bytes and then sends one space per round, far below the
        // minimum rate set at start.
        body.send("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
        cut = false;
        for (int i = 0; i < 40 && !cut; ++i) {
            body.send(" ");
            cut = body.closedByServer(200);
        }
        QVERIFY2(cut, "a body trickling under the minimum rate is closed");
    }

    // Fault 3: oversized requests are refused from their headers, before any body is read.
    void oversizedRequestsAreRefusedEarly_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // No body follows: the 413 must come from Content-Length alone.
        QTest::newRow("huge Content-Length")
            << QByteArray("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n") << 413;
        // 200 headers against a limit of 50.
        QByteArray many = "GET /api/health HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 200; ++i)
            many += "X-H" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("too many headers") << many + "\r\n" << 431;
        // A single header of 200000 bytes.
        QTest::newRow("headers too large")
            << QByteArray("GET /api/health HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(200'000, 'a') + "\r\n\r\n") << 431;
        // The 20 MB body is never sent. 401 must come from the headers alone, before the service
        // answers 100-continue.
        QTest::newRow("upload without token")
            << QByteArray("POST /api/attachments/upload HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                          "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 20000000\r\n\r\n")
            << 401;
    }
    void oversizedRequestsAreRefusedEarly()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Raw raw;
        QVERIFY(raw.open(m_service.port()));
        // Written in one go without waiting for the flush; readUntilClosed then collects the
        // answer or the close.
        raw.socket->write(request);
        const QByteArray reply = raw.readUntilClosed(3000);
        // A header flood may also be answered by closing: never by serving it.
        if (status == 431 && statusOf(reply) != 431)
            QVERIFY2(statusOf(reply) == 413 || reply.isEmpty(), reply.left(200).constData());
        else
            QCOMPARE(statusOf(reply), status);
    }

    // Fault 10: a POST without body nor Content-Length has an empty body.
    void barePostHasAnEmptyBody()
    {
        const TestAccount a = m_service.createAccount();
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years", {{"year", 2024}}).status, 201);
        // The account's only year.
        const QString id = call(a, "GET", "/accounting/fiscal-years").json["data"].toArray().at(0).toObject()["id"].toString();
        Raw raw;
        QVERIFY(raw.open(m_service.port()));
        // The request has neither Content-Length nor a body. Connection: close makes the server
        // end the connection after replying, so readUntilClosed returns without waiting out its
        // timeout.
        raw.send("POST /api/accounting/fiscal-years/" + id.toLatin1() + "/close HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                 + a.accessToken.toLatin1() + "\r\nConnection: close\r\n\r\n");
        const QByteArray reply = raw.readUntilClosed();
        QCOMPARE(statusOf(reply), 200);
        // The close action really ran on the empty body, and the year now reads CLOSED.
        QVERIFY(reply.contains("\"CLOSED\""));
    }

    // Fault 2: wrong-password logins hash outside the write lock; writes never fail meanwhile.
    void writesSucceedDuringALoginFlood()
    {
        const TestAccount a = m_service.createAccount();
        QList<QNetworkReply *> logins;
        QList<QNetworkReply *> writes;
        // All 48 requests are queued before any finishes. QNetworkAccessManager sends them
        // concurrently, so the wrong-password logins overlap the writes.
        for (int i = 0; i < 24; ++i) {
            QNetworkRequest login(QUrl(m_service.baseUrl() + "/auth/login"));
            login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            logins.append(m_network.post(login, QJsonDocument(QJsonObject{{"email", QStringLiteral("x%1@exemple.test").arg(i)},
                                                                           {"password", "Mauvais1"}})
                                                    .toJson()));
            QNetworkRequest write(QUrl(m_service.baseUrl() + "/settings/company"));
            write.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            write.setRawHeader("Authorization", "Bearer " + a.accessToken.toLatin1());
            // Each write sets a different city for the same company.
            writes.append(m_network.put(write, QJsonDocument(QJsonObject{{"city", QStringLiteral("Ville %1").arg(i)}}).toJson()));
        }
        const auto finished = [](const QList<QNetworkReply *> &list) {
            for (QNetworkReply *r : list) {
                if (!r->isFinished())
                    return false;
            }
            return true;
        };
        // QTRY_VERIFY_WITH_TIMEOUT runs the event loop while it waits, which lets the replies
        // complete.
        QTRY_VERIFY_WITH_TIMEOUT(finished(logins) && finished(writes), 30'000);
        for (QNetworkReply *r : std::as_const(writes)) {
            // Every write must succeed. Each login may be refused either as a bad password (401)
            // or as rate-limited (429).
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            r->deleteLater();
        }
        for (QNetworkReply *r : std::as_const(logins)) {
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            QVERIFY2(status == 401 || status == 429, QByteArray::number(status).constData());
            r->deleteLater();
        }
    }

    // Fault 5: the two-open rule on unlocking too; a year's dates hold a day of it and span ≤ 24 months.
    void fiscalYearRules_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // The dates must hold at least one day of the named year and span at most 24 months. The
        // "straddling" row passes because its second half falls in 2030.
        QTest::newRow("far dates") << QJsonObject{{"year", 2030}, {"startDate", "1900-01-01"}, {"endDate", "9999-12-31"}} << 400
                                   << "INVALID_DATES";
        QTest::newRow("other year") << QJsonObject{{"year", 2030}, {"startDate", "2031-01-01"}, {"endDate", "2031-12-31"}} << 400
                                    << "INVALID_DATES";
        QTest::newRow("25 months") << QJsonObject{{"year", 2030}, {"startDate", "2030-01-01"}, {"endDate", "2032-01-31"}} << 400
                                   << "INVALID_DATES";
        QTest::newRow("24 months") << QJsonObject{{"year", 2030}, {"startDate", "2030-01-01"}, {"endDate", "2031-12-31"}} << 201
                                   << "";
        QTest::newRow("straddling") << QJsonObject{{"year", 2030}, {"startDate", "2029-07-01"}, {"endDate", "2030-06-30"}} << 201
                                    << "";
        QTest::newRow("date not a text") << QJsonObject{{"year", 2030}, {"startDate", 20300101}} << 400 << "INVALID_DATES";
    }
    void fiscalYearRules()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // A fresh account per row, so years created by earlier rows never count against the
        // open-year limit.
        const TestAccount a = m_service.createAccount();
        const HttpResult r = call(a, "POST", "/accounting/fiscal-years", body);
        QCOMPARE(r.status, status);
        // A success carries no "code", and toString() of the missing value gives the empty string
        // expected for the 201 rows.
        QCOMPARE(r.json["code"].toString(), code);
    }
    // 2023 and 2024 are open; locking 2023 frees a slot for 2025. The same PUT on /lock then tries
    // to reopen 2023, which would make three open years.
    void unlockingKeepsTwoOpenYears()
    {
        const TestAccount a = m_service.createAccount();
        QString id2023;
        for (int year : {2023, 2024}) {
            const HttpResult r = call(a, "POST", "/accounting/fiscal-years", {{"year", year}});
            QCOMPARE(r.status, 201);
            if (year == 2023)
                id2023 = r.json["data"].toObject()["id"].toString();
        }
        QCOMPARE(call(a, "PUT", "/accounting/fiscal-years/" + id2023 + "/lock").status, 200);
        QCOMPARE(call(a, "POST", "/accounting/fiscal-years", {{"year", 2025}}).status, 201);
        const HttpResult unlock = call(a, "PUT", "/accounting/fiscal-years/" + id2023 + "/lock");
        QCOMPARE(unlock.status, 409);
        QCOMPARE(unlock.json["code"].toString(), QStringLiteral("MAX_OPEN_FISCAL_YEARS"));
        // Counting OPEN afterwards shows that the refused unlock changed nothing.
        int open = 0;
        for (const QJsonValue &y : call(a, "GET", "/accounting/fiscal-years").json["data"].toArray())
            open += y.toObject()["status"].toString() == QLatin1String("OPEN");
        QCOMPARE(open, 2);
    }

    // Fault 6 and 7: values are refused with the field named, never stored as 0 or clamped;
    // single-line texts refuse invisible and direction characters; multi-line ones keep theirs.
    void companyValues_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");   // empty: accepted
        // Text holding digits is accepted for paymentTerms. That key is left out of the literal
        // comparison below.
        QTest::newRow("days as word") << QJsonObject{{"paymentTerms", "abc"}} << "paymentTerms";
        QTest::newRow("days as text") << QJsonObject{{"paymentTerms", "30"}} << "";
        QTest::newRow("huge capital") << QJsonObject{{"capital", 1e300}} << "capital";
        QTest::newRow("capital past cents") << QJsonObject{{"capital", 1e14}} << "capital";
        QTest::newRow("length as word") << QJsonObject{{"accountNumberLength", "six"}} << "accountNumberLength";
        // U+200B is a zero-width space and U+202E a right-to-left override; both are refused in
        // single-line fields.
        QTest::newRow("zero width in city") << QJsonObject{{"city", QStringLiteral("Dakar\u200B")}} << "city";
        QTest::newRow("override in name") << QJsonObject{{"name", QStringLiteral("SARL \u202Eabc")}} << "name";
        QTest::newRow("line break in phone") << QJsonObject{{"phone", "+221\n77"}} << "phone";
        // Newline, tab and emoji joined by zero-width joiners must all survive in a multi-line
        // field. The city row shows that joined emoji pass in single-line fields too.
        QTest::newRow("mentions keep lines") << QJsonObject{{"invoiceMentions", QStringLiteral("Ligne 1\n\tLigne 2 👩‍💻 ❤️")}} << "";
        QTest::newRow("emoji in city") << QJsonObject{{"city", QStringLiteral("Thiès 👨‍👩‍👧")}} << "";
    }
    void companyValues()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        const TestAccount a = m_service.createAccount();
        const HttpResult r = call(a, "PUT", "/settings/company", body);
        // An empty field means the row is accepted. Every text sent, except paymentTerms, must
        // come back exactly as typed.
        if (field.isEmpty()) {
            QCOMPARE(r.status, 200);
            const QJsonObject stored = r.json["data"].toObject();
            for (auto it = body.begin(); it != body.end(); ++it) {
                if (it.value().isString() && it.key() != QLatin1String("paymentTerms"))
                    QCOMPARE(stored[it.key()].toString(), it.value().toString());
            }
            return;
        }
        // Each refused row has one key. Reading the company again shows that its value was not
        // stored in any form equal to what was sent.
        QCOMPARE(r.status, 400);
        QVERIFY2(r.json["error"].toString().contains(field), qPrintable(r.json["error"].toString()));
        const QJsonObject stored = call(a, "GET", "/settings/company").json["data"].toObject();
        QVERIFY(stored[body.begin().key()] != body.begin().value());
    }
    void agencyCodesCompareAsTyped()
    {
        const TestAccount a = m_service.createAccount();
        QCOMPARE(call(a, "POST", "/settings/agences", {{"code", "N1"}, {"nom", QStringLiteral("Agence Nord")}}).status, 201);
        // The code is refused as invalid, with "code" named in the error, rather than taken as a
        // new code next to N1.
        const HttpResult hidden = call(a, "POST", "/settings/agences", {{"code", QStringLiteral("N1\u200B")}, {"nom", "Autre"}});
        QCOMPARE(hidden.status, 400);
        QVERIFY(hidden.json["error"].toString().contains("code"));
        // U+FF2E is a fullwidth N, so this code conflicts with the existing N1.
        const HttpResult wide = call(a, "POST", "/settings/agences", {{"code", QStringLiteral("\uFF2E1")}, {"nom", "Autre"}});
        QCOMPARE(wide.status, 409);
        QCOMPARE(wide.json["code"].toString(), QStringLiteral("AGENCE_CODE_EXISTS"));
        // A name typed decomposed (e + combining accent) is kept composed.
        const HttpResult decomposed
            = call(a, "POST", "/settings/agences", {{"code", "S1"}, {"nom", QStringLiteral("Agence de Thie\u0300s")}});
        QCOMPARE(decomposed.status, 201);
        QCOMPARE(decomposed.json["data"].toObject()["nom"].toString(), QStringLiteral("Agence de Thi\u00E8s"));
    }

    // Fault 9: mails of documents are limited per company; the service's own mails are not counted.
    void documentMailsAreLimitedPerCompany()
    {
        const TestAccount a = m_service.createAccount();
        const TestAccount b = m_service.createAccount();
        const QJsonObject mail{{"to", "client@exemple.test"}, {"subject", "Facture"}, {"html", "<p>Bonjour</p>"}};
        // Three mails reach the hourly limit set at start; the fourth is refused with a
        // Retry-After header.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(call(a, "POST", "/mail/send-document", mail).status, 200);
        const HttpResult refused = call(a, "POST", "/mail/send-document", mail);
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.json["code"].toString(), QStringLiteral("MAIL_RATE_LIMITED"));
        QVERIFY(refused.json["error"].toString().startsWith(QStringLiteral("Limite d'envoi atteinte : 3 e-mails par heure")));
        QVERIFY(!refused.header("Retry-After").isEmpty());
        // Company b has its own count and is still served while a is at its limit.
        QCOMPARE(call(b, "POST", "/mail/send-document", mail).status, 200);
        // A confirmation mail the service writes itself still goes.
        const HttpResult registered = jsonCall(m_network, "POST", m_service.baseUrl() + "/auth/register", {},
                                               {{"email", "nouveau@exemple.test"}, {"password", "Motdepasse1"},
                                                {"accountType", "PERSONAL"}, {"country", "SN"}});
        QCOMPARE(registered.status, 201);
    }

    // Fault 8: a deleted attachment's file goes with the commit.
    void attachmentFilesFollowTheirRows()
    {
        const TestAccount a = m_service.createAccount();
        // The file content is these bytes followed by 64 zero bytes, uploaded under the name
        // p.png.
        QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
        png += QByteArray(64, '\0');
        // A multipart body with boundary "b" and a single part named "files".
        const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"files\"; filename=\"p.png\"\r\n"
                                "Content-Type: image/png\r\n\r\n"
            + png + "\r\n--b--\r\n";
        const HttpResult up = httpCall(m_network, "POST", m_service.baseUrl() + "/attachments/upload", body,
                                       {{"Content-Type", "multipart/form-data; boundary=b"},
                                        {"Authorization", "Bearer " + a.accessToken.toLatin1()}});
        QCOMPARE(up.status, 201);
        const QString id = up.json["data"].toArray().at(0).toObject()["id"].toString();
        // Counts .png files anywhere under the data folder.
        const auto files = [&] {
            int n = 0;
            QDirIterator it(m_service.dataDir(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                n += it.next().endsWith(QLatin1String(".png"));
            return n;
        };
        // The file is gone as soon as DELETE has answered, and the file route then gives 404.
        QCOMPARE(files(), 1);
        QCOMPARE(call(a, "DELETE", "/attachments/" + id).status, 200);
        QCOMPARE(files(), 0);
        QCOMPARE(call(a, "GET", "/attachments/" + id + "/file").status, 404);
    }

    // Fault 7: files of the data folder become owner-only at start; a key others can read is refused.
    void dataFilesAreOwnerOnly()
    {
        // A separate service with its own data folder, so changing modes here cannot affect
        // m_service. It is started once to create the files and stopped (exit code 0) before their
        // modes are opened to 0644.
        TestService service;
        QVERIFY(service.start());
        QCOMPARE(service.stop(), 0);
        for (const QString &name : {QStringLiteral("veltora.db"), QStringLiteral("signing.key")})
            QVERIFY(::chmod(QFile::encodeName(QDir(service.dataDir()).filePath(name)).constData(), 0644) == 0);
        QVERIFY(service.start());
        QCOMPARE(modeOf(service.databasePath()), mode_t(0600));
        QCOMPARE(modeOf(QDir(service.dataDir()).filePath("signing.key")), mode_t(0600));
        QCOMPARE(service.stop(), 0);

        // The key lies outside the data folder and is readable by others. The binary is started
        // directly and must exit with code 1, within 20 s, instead of serving.
        QTemporaryDir elsewhere;
        const QString key = QDir(elsewhere.path()).filePath("shared.key");
        QFile file(key);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'a'));
        file.close();
        QVERIFY(::chmod(QFile::encodeName(key).constData(), 0644) == 0);
        QProcess p;
        p.start(TestService::serviceBinary(), {"--data", service.dataDir(), "--port", "0", "--signing-key-file", key});
        QVERIFY(p.waitForFinished(20'000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(p.readAllStandardError().contains("too open"), "the refusal says why");
    }
};

// No GUI is needed; QTEST_GUILESS_MAIN still provides the event loop that the network replies
// depend on.
QTEST_GUILESS_MAIN(TestServiceLimits)
#include "test_service_limits.moc"
