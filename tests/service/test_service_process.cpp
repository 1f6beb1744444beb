// The veltora-service program as scripts and tests run it: start-up, envelope, tokens,
// renewal credential, outbox, clean stop.
#include "service/auth/jwt.h"
#include "service/storage/database.h"
#include "service/storage/outbox.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

using namespace veltora;
using namespace veltora::testing;

namespace {

// Returns only the permission bits of the path (st_mode masked with 0777), so a directory reported
// as 040700 compares as 0700. A failed stat gives -1, which never equals an expected mode, so a
// missing file fails the comparison instead of passing by accident.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Builds the Authorization header value. The Latin-1 conversion is enough because the tokens
// compared here are made only of base64url characters and dots.
QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toLatin1();
}

// Keeps the text before the first ';' and then everything after the first '=' in it. For example
// "veltora_refresh=abc; HttpOnly; Path=/api/auth" gives "abc". With no '=', indexOf returns -1 and
// mid(0) returns the whole first segment.
QByteArray cookieValue(const QByteArray &setCookie)
{
    const QByteArray first = setCookie.split(';').first();
    return first.mid(first.indexOf('=') + 1);
}

} // namespace

// Every slot shares one service process started in initTestCase and runs in declaration order.
// Accounts created by earlier slots stay in the database, so each test creates its own account
// rather than relying on an empty store.
class TestServiceProcess : public QObject
{
    Q_OBJECT

private:
    // Owns the child service process. stopsCleanlyAndKeepsItsSecret stops and restarts it in
    // place, so slots declared after it talk to the restarted instance.
    TestService m_service;
    QNetworkAccessManager m_network;

    // Paths are relative to baseUrl(). failuresCarryEnvelope builds its URLs from origin()
    // instead, so that one row can reach a path such as /index.html.
    HttpResult get(const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return httpCall(m_network, "GET", m_service.baseUrl() + path, {}, headers);
    }
    // Sends the credential only as the veltora_refresh cookie, with an empty body. This is the way
    // the Set-Cookie issued by the service comes back from a client.
    HttpResult refreshWith(const QByteArray &value)
    {
        return httpCall(m_network, "POST", m_service.baseUrl() + "/auth/refresh", {},
                        {{"Cookie", "veltora_refresh=" + value}});
    }

private slots:
    // If start-up fails, the whole test case stops here, and the service's own error text is
    // shown.
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // The data folder must be 0700 and the key file and database 0600. The signing key must be
    // exactly 32 bytes.
    void startsWithOwnerOnlySecret()
    {
        QCOMPARE(modeOf(m_service.dataDir()), 0700);
        const QString keyFile = QDir(m_service.dataDir()).filePath("signing.key");
        QCOMPARE(modeOf(keyFile), 0600);
        QCOMPARE(m_service.signingKey().size(), 32);
        QCOMPARE(modeOf(m_service.databasePath()), 0600);
    }

    // Even the health check answers inside the success/data envelope, with a JSON content type.
    void healthAnswersWithEnvelope()
    {
        const HttpResult r = get("/health");
        QCOMPARE(r.status, 200);
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
        QCOMPARE(r.json.value("success").toBool(), true);
        QCOMPARE(r.json.value("data").toObject().value("status").toString(), QStringLiteral("ok"));
    }

    // Each row gives the HTTP method, a path from the origin, a body, the expected status and the
    // exact French message the envelope must carry.
    void failuresCarryEnvelope_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        QTest::newRow("unknown route") << QByteArray("GET") << "/api/nowhere" << QByteArray() << 404 << "Ressource introuvable.";
        QTest::newRow("outside /api") << QByteArray("GET") << "/index.html" << QByteArray() << 404 << "Ressource introuvable.";
        QTest::newRow("wrong method") << QByteArray("DELETE") << "/api/health" << QByteArray() << 405 << "Méthode non autorisée.";
        QTest::newRow("no token") << QByteArray("GET") << "/api/auth/session" << QByteArray() << 401
                                  << "Session expirée ou invalide. Veuillez vous reconnecter.";
        // 3 << 20 is 3,145,728 bytes. With no cookie, a refresh normally gets 401 (see
        // refreshRefusesUnknownCredentials), so getting 413 here shows that the size limit is
        // applied before the credential is looked at.
        QTest::newRow("oversize body") << QByteArray("POST") << "/api/auth/refresh" << QByteArray(3 << 20, 'x') << 413
                                       << "Requête trop volumineuse.";
    }
    void failuresCarryEnvelope()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HttpResult r = httpCall(m_network, method, m_service.origin() + path, body);
        QCOMPARE(r.status, status);
        // The fallback of true makes a missing "success" field fail, rather than read as false.
        QCOMPARE(r.json.value("success").toBool(true), false);
        QCOMPARE(r.json.value("error").toString(), error);
        // Only the 405 row checks the Allow header, which must list GET as the single accepted
        // method for /api/health.
        if (status == 405)
            QCOMPARE(r.header("Allow"), QByteArray("GET"));
    }

    void tokensAreChecked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("valid") << "valid" << 200;
        QTest::newRow("expired") << "expired" << 401;
        QTest::newRow("forged signature") << "forged" << 401;
        QTest::newRow("alg none") << "none" << 401;
        QTest::newRow("alg HS512") << "hs512" << 401;
        QTest::newRow("payload changed") << "tampered" << 401;
        QTest::newRow("not a token") << "garbage" << 401;
    }
    // Each row builds one kind of bad token from the same claims and expects 401 for all except
    // the service-issued one. A fresh account per row keeps the rows independent.
    void tokensAreChecked()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        const TestAccount account = m_service.createAccount();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The claims are valid for ten minutes. Only the way each row encodes or signs them makes
        // the token bad.
        QJsonObject claims{{"sub", account.userId}, {"companyId", account.companyId}, {"iat", now}, {"exp", now + 600}};
        const auto b64 = [](const QByteArray &json) { return service::jwt::base64url(json); };
        // The compact JSON payload, base64url-encoded, is shared by the "none" and "hs512" rows.
        // They only change the header and signature around it.
        const QByteArray payload = b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
        QString token;
        if (kind == "valid") {
            token = account.accessToken;
        } else if (kind == "expired") {
            // Both times lie in the past: issued 1000 s ago, expired 10 s ago.
            claims["iat"] = now - 1000;
            claims["exp"] = now - 10;
            token = m_service.mintToken(claims);
        } else if (kind == "forged") {
            // Correct structure and claims, but signed with 32 bytes of 'k' instead of the
            // service's key.
            token = service::jwt::sign(claims, QByteArray(32, 'k'));
        } else if (kind == "none") {
            // The header claims no algorithm and the signature part is empty, which leaves a
            // trailing dot.
            token = QString::fromLatin1(b64(R"({"alg":"none","typ":"JWT"})") + '.' + payload + '.');
        } else if (kind == "hs512") {
            // Same key, another algorithm: the service must not follow the header's choice.
            const QByteArray header = b64(R"({"alg":"HS512","typ":"JWT"})");
            // The HMAC-SHA512 is computed over "header.payload" with the real signing key, so the
            // only defect is the algorithm.
            const QByteArray mac = QMessageAuthenticationCode::hash(header + '.' + payload, m_service.signingKey(),
                                                                    QCryptographicHash::Sha512);
            token = QString::fromLatin1(header + '.' + payload + '.' + b64(mac));
        } else if (kind == "tampered") {
            // Decodes the real token's payload, swaps companyId and re-encodes it, but keeps the
            // original header and signature. The signature then no longer matches the payload.
            const QStringList parts = account.accessToken.split('.');
            QJsonObject other = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object();
            other["companyId"] = QStringLiteral("une-autre-entreprise");
            token = parts[0] + '.' + QString::fromLatin1(b64(QJsonDocument(other).toJson(QJsonDocument::Compact))) + '.' + parts[2];
        } else {
            // Only two dot-separated parts, so it cannot parse as a token.
            token = QStringLiteral("abc.def");
        }
        const HttpResult r = get("/auth/session", {{"Authorization", bearer(token)}});
        QCOMPARE(r.status, status);
        QCOMPARE(r.json.value("success").toBool(), status == 200);
        if (status == 200) {
            QCOMPARE(r.json.value("data").toObject().value("email").toString(), account.email);
            QCOMPARE(r.json.value("data").toObject().value("companyId").toString(), account.companyId);
        } else {
            // Every rejection kind yields the same UNAUTHORIZED code, so the cause is not
            // revealed.
            QCOMPARE(r.json.value("code").toString(), QStringLiteral("UNAUTHORIZED"));
        }
    }

    // One refresh must return a new access token and a rotated HttpOnly cookie scoped to
    // /api/auth. The rotated value must then be renewable in turn.
    void refreshRotatesTheCredential()
    {
        const TestAccount account = m_service.createAccount();
        const HttpResult first = refreshWith(account.refreshValue.toLatin1());
        QCOMPARE(first.status, 200);
        const QString token = first.json.value("data").toObject().value("accessToken").toString();
        QVERIFY(!token.isEmpty());
        const QByteArray setCookie = first.header("Set-Cookie");
        QVERIFY(setCookie.startsWith("veltora_refresh="));
        QVERIFY(setCookie.contains("HttpOnly"));
        QVERIFY(setCookie.contains("Path=/api/auth"));
        const QByteArray next = cookieValue(setCookie);
        // A lower bound on the length of the rotated value.
        QVERIFY(next.size() >= 43);
        QVERIFY(next != account.refreshValue.toLatin1());

        // The new token works; the database keeps only hashes of credentials.
        QCOMPARE(get("/auth/session", {{"Authorization", bearer(token)}}).status, 200);
        service::Connection c(m_service.databasePath());
        // Looks up the raw credential in the token_hash column. It must not be found there,
        // because only hashes are stored.
        QVERIFY(!c.selectOne("SELECT 1 FROM refresh_tokens WHERE token_hash = ?", {QString::fromLatin1(next)}));

        // The next credential renews in its turn.
        const HttpResult second = refreshWith(next);
        QCOMPARE(second.status, 200);
        // The second rotation must give yet another value, different from the one just used.
        QVERIFY(cookieValue(second.header("Set-Cookie")) != next);
    }

    // Replaying a credential that was already rotated must fail and must also cancel the value
    // issued in its place, while leaving other users' chains alone.
    void reusingARotatedCredentialEndsTheChain()
    {
        const TestAccount account = m_service.createAccount();
        const HttpResult first = refreshWith(account.refreshValue.toLatin1());
        QCOMPARE(first.status, 200);
        const QByteArray current = cookieValue(first.header("Set-Cookie"));

        // This is the original value again, which was rotated away by the call above.
        const HttpResult replay = refreshWith(account.refreshValue.toLatin1());
        QCOMPARE(replay.status, 401);
        QCOMPARE(replay.json.value("success").toBool(true), false);
        QCOMPARE(replay.json.value("code").toString(), QStringLiteral("REFRESH_INVALID"));
        // The thief's use also cost the legitimate holder: the whole chain is gone.
        QCOMPARE(refreshWith(current).status, 401);

        // Another user's chain is untouched.
        const TestAccount other = m_service.createAccount();
        QCOMPARE(refreshWith(other.refreshValue.toLatin1()).status, 200);
    }

    // Covers a request with no cookie at all and a cookie whose value the service never issued.
    void refreshRefusesUnknownCredentials_data()
    {
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("unknown") << QByteArray("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo");
    }
    void refreshRefusesUnknownCredentials()
    {
        QFETCH(QByteArray, cookie);
        // The "none" row sends no Cookie header at all, rather than an empty veltora_refresh
        // value.
        const HttpResult r = cookie.isEmpty() ? httpCall(m_network, "POST", m_service.baseUrl() + "/auth/refresh")
                                              : refreshWith(cookie);
        QCOMPARE(r.status, 401);
        // Both cases get the same message, so a caller cannot tell a missing credential from an
        // unknown one.
        QCOMPARE(r.json.value("error").toString(), QStringLiteral("Session expirée. Veuillez vous reconnecter."));
    }

    // Writes two messages straight into the outbox table, then reads them back through the service
    // helper in insertion order. The inner block closes the connection before the read.
    void outboxPrintsOneObjectPerLine()
    {
        {
            service::Connection c(m_service.databasePath());
            service::outbox::add(c, {"mail", "awa@exemple.test", "Bienvenue", "Bonjour Awa", {}, {}, {{"link", "/auth/verify-email?token=t"}}});
            service::outbox::add(c, {"sms", "+237690000000", {}, "Votre code : 123456", {}, {}, {}});
        }
        const QList<QJsonObject> messages = m_service.outbox();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].value("kind").toString(), QStringLiteral("mail"));
        QCOMPARE(messages[0].value("to").toString(), QStringLiteral("awa@exemple.test"));
        QCOMPARE(messages[0].value("subject").toString(), QStringLiteral("Bienvenue"));
        QCOMPARE(messages[0].value("meta").toObject().value("link").toString(), QStringLiteral("/auth/verify-email?token=t"));
        QCOMPARE(messages[1].value("kind").toString(), QStringLiteral("sms"));
        QCOMPARE(messages[1].value("body").toString(), QStringLiteral("Votre code : 123456"));
        // The sms was stored with an empty subject, and it must come back as JSON null, not as an
        // empty string.
        QVERIFY(messages[1].value("subject").isNull());
    }

    // A clean stop exits with code 0 and leaves no "-wal" file behind. A restart must reuse the
    // stored signing key and serve again.
    void stopsCleanlyAndKeepsItsSecret()
    {
        const QByteArray key = m_service.signingKey();
        QCOMPARE(m_service.stop(), 0);
        // The last connection closed: the write-ahead log was folded back into the database.
        QVERIFY(!QFile::exists(m_service.databasePath() + "-wal"));
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QCOMPARE(m_service.signingKey(), key);
        QCOMPARE(get("/health").status, 200);
    }

    // Starts the binary directly, without VELTORA_DATA_DIR. It must exit with code 2 within 20
    // seconds and write nothing to standard output.
    void refusesToStartWithoutDataFolder()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("VELTORA_DATA_DIR");
        p.setProcessEnvironment(env);
        p.start(TestService::serviceBinary(), {"--port", "0"});
        QVERIFY(p.waitForFinished(20'000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }
};

// Runs under QCoreApplication, since no GUI is needed.
QTEST_GUILESS_MAIN(TestServiceProcess)
#include "test_service_process.moc"
