// A program that installs the service client and ends without taking it down itself (a bench, a
// tool) must still end cleanly: the client goes with the application, not among the static
// objects at exit, after the application and its threads are gone.
#include "client/core/api_client.h"
#include "tests/support/api_wait.h"
#include "tests/support/in_process_server.h"

#include <QProcess>
#include <QtTest>

using namespace veltora;
using namespace veltora::service;
using namespace veltora::testing;

class TestApiTeardown : public QObject
{
    Q_OBJECT

private slots:
    void installedClientEndsWithTheApplication()
    {
        if (qEnvironmentVariableIsSet("VELTORA_TEARDOWN_CHILD")) {
            // The child: a call answered, the client left installed at the end of the program.
            InProcessServer server;
            server.router().get("/ping", [](Context &) { return Reply::ok(QJsonObject{{"pong", true}}); }, Access::Public);
            QVERIFY(server.start());
            core::ApiClient &client = core::ApiClient::install(server.baseUrl());
            QVERIFY(awaitReply([&](core::ReplyCallback cb) { client.get("/ping", nullptr, cb); }).ok);
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTORA_TEARDOWN_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"TestApiTeardown"});
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray err = child.readAllStandardError();
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(out.contains("PASS   : TestApiTeardown::installedClientEndsWithTheApplication"), out.constData());
        QVERIFY2(!err.contains("QObject") && !out.contains("shared QObject"), (out + err).constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

QTEST_MAIN(TestApiTeardown)
#include "test_api_teardown.moc"
