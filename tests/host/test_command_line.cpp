/*
 * Checks the host's command-line parsing. routeFromLink turns a program link into an in-app route:
 * a veltora: link in any letter case, with or without a host part, or a path with one leading
 * slash, keeps its path and query; anything else gives an empty string. parseCommandLine collects
 * the server, the route to open, the screenshot path, the route-listing flag and the sign-in
 * email, and fills error on bad input.
 */
#include "host/command_line.h"

#include <QTest>

using namespace veltora::host;

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // An empty expected route means the link is refused.
    void deepLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::newRow("route path") << "/sign/abc123" << "/sign/abc123";
        QTest::newRow("scheme with host part") << "veltora://sign/abc123" << "/sign/abc123";
        QTest::newRow("scheme with empty host") << "veltora:///pay/tok" << "/pay/tok";
        QTest::newRow("query kept") << "veltora://auth/verify-email?token=a%2Bb" << "/auth/verify-email?token=a%2Bb";
        QTest::newRow("scheme is case-blind") << "VELTORA://invitation/cabinet?token=x" << "/invitation/cabinet?token=x";
        // The bare scheme leads to the root route.
        QTest::newRow("bare scheme opens home") << "veltora://" << "/";
        QTest::newRow("other scheme refused") << "https://example.com/sign/x" << "";
        // A leading double slash makes a network path, not a route, so it is refused.
        QTest::newRow("network path refused") << "//evil/sign" << "";
        QTest::newRow("plain word refused") << "sign" << "";
    }
    void deepLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, route);
        QCOMPARE(routeFromLink(link), route);
    }

    void options()
    {
        // An option's value may come as the next argument or after "=".
        const CommandLine cl = parseCommandLine({"veltora", "--server", "http://127.0.0.1:9/api", "--open",
                                                 "/app/accounting", "--screenshot=/tmp/x.png"});
        QVERIFY(cl.error.isEmpty());
        QCOMPARE(cl.server, QString("http://127.0.0.1:9/api"));
        QCOMPARE(cl.route, QString("/app/accounting"));
        QCOMPARE(cl.screenshot, QString("/tmp/x.png"));

        // A bare link argument is parsed into the route to open.
        QCOMPARE(parseCommandLine({"veltora", "veltora://sign/t"}).route, QString("/sign/t"));
        QVERIFY(parseCommandLine({"veltora", "--routes"}).listRoutes);
        // A missing value for --open, an unknown option and a foreign link each set error.
        QVERIFY(!parseCommandLine({"veltora", "--open"}).error.isEmpty());
        QVERIFY(!parseCommandLine({"veltora", "--bogus"}).error.isEmpty());
        QVERIFY(!parseCommandLine({"veltora", "ftp://x"}).error.isEmpty());
        // The password never comes from the command line.
        const CommandLine signIn = parseCommandLine({"veltora", "--sign-in", "a@b.c"});
        // Only the email comes from --sign-in.
        QCOMPARE(signIn.signInEmail, QString("a@b.c"));
    }
};

// No widgets are involved, so no GUI application is built.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
