/*
 * Runs HealthCheck against a loopback TinyHttpServer and checks the Result carried by its finished
 * signal: the outcome and the French message shown to the user. start(base) sends one GET to base
 * plus /health. Each test waits with QTRY macros, which spin the event loop until finished has
 * fired once. networkErrorText and interpret are also checked directly, without a network.
 */
#include "client/core/health_check.h"
#include "client/core/api_error.h"
#include "tiny_http_server.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace veltora::core;

class TestHealthCheck : public QObject
{
    Q_OBJECT
private slots:
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("200 envelope") << 200 << QByteArray(R"({"success":true})") << int(HealthCheck::Outcome::Ok) << "";
        // A 200 with a body that is not JSON still counts as Ok; the next row shows that only an
        // explicit success:false turns a 200 into Refused.
        QTest::newRow("200 not json is accepted") << 200 << QByteArray("<html>ok</html>") << int(HealthCheck::Outcome::Ok) << "";
        QTest::newRow("200 success false is refused") << 200 << QByteArray(R"({"success":false,"error":"x"})")
                                                      << int(HealthCheck::Outcome::Refused)
                                                      << "Le serveur a refusé la requête de test.";
        // A 500 is HttpError even though its body is valid JSON; the status code is written into
        // the message.
        QTest::newRow("500") << 500 << QByteArray(R"({"success":false})") << int(HealthCheck::Outcome::HttpError)
                             << "Le serveur répond mais avec un code d'erreur 500. Vérifiez l'URL.";
        QTest::newRow("404") << 404 << QByteArray() << int(HealthCheck::Outcome::HttpError)
                             << "Le serveur répond mais avec un code d'erreur 404. Vérifiez l'URL.";
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        TinyHttpServer server;
        server.status = status;
        server.body = body;
        HealthCheck check;
        QSignalSpy spy(&check, &HealthCheck::finished);
        check.start(server.base());
        QTRY_COMPARE(spy.count(), 1);
        // The Result travels as the first argument of the first emission and is read back out of
        // its QVariant.
        const auto result = spy.at(0).at(0).value<HealthCheck::Result>();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);

        // The test goes to {base}/health and carries neither token nor cookie.
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        // base() ends in /api, so the expected path is /api/health.
        QVERIFY(request.startsWith("GET /api/health HTTP/1.1"));
        // Lowercasing first makes the check catch the header whatever case it is sent in.
        QVERIFY(!request.toLower().contains("authorization:"));
        QVERIFY(!request.toLower().contains("cookie:"));
    }

    // The silent server accepts the connection but never replies, so only the 150 ms limit ends
    // the check, well within the 5 s wait.
    void timeLimit()
    {
        TinyHttpServer server;
        server.silent = true;
        HealthCheck check;
        check.setTimeoutMs(150);
        QSignalSpy spy(&check, &HealthCheck::finished);
        check.start(server.base());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
        const auto result = spy.at(0).at(0).value<HealthCheck::Result>();
        QCOMPARE(result.outcome, HealthCheck::Outcome::Timeout);
        QCOMPARE(result.message, QString("Délai dépassé. Vérifiez l'URL et votre connexion internet."));
    }

    void unreachable()
    {
        // Listening on port 0 gets a free port; leaving the block closes the probe, so a
        // connection to that port is refused.
        quint16 port;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        HealthCheck check;
        QSignalSpy spy(&check, &HealthCheck::finished);
        check.start(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        QTRY_COMPARE(spy.count(), 1);
        const auto result = spy.at(0).at(0).value<HealthCheck::Result>();
        QCOMPARE(result.outcome, HealthCheck::Outcome::NetworkError);
        QCOMPARE(result.message, QString("Impossible de joindre le serveur. Détail : "
                                         "connexion refusée (aucun service n'écoute à cette adresse)"));
    }

    // Whatever the transport says, the user reads French.
    void networkFailuresInFrench_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << "connexion refusée (aucun service n'écoute à cette adresse)";
        QTest::newRow("no host") << int(QNetworkReply::HostNotFoundError) << "serveur introuvable (vérifiez l'adresse)";
        QTest::newRow("tls") << int(QNetworkReply::SslHandshakeFailedError) << "échec de la connexion sécurisée (certificat refusé)";
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << "connexion fermée par le serveur";
        QTest::newRow("unknown") << int(QNetworkReply::UnknownNetworkError) << "erreur réseau";
    }
    void networkFailuresInFrench()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(networkErrorText(code), text);
    }

    void interpretWithoutMessage()
    {
        // With every argument zero, empty or false except the fourth, the expected detail is
        // "erreur inconnue".
        const auto result = HealthCheck::interpret(0, {}, false, true, {});
        QCOMPARE(result.message, QString("Impossible de joindre le serveur. Détail : erreur inconnue"));
    }
};

QTEST_GUILESS_MAIN(TestHealthCheck)
#include "test_health_check.moc"
