/*
 * Checks the api_address helpers that turn a typed server address into the client's base URL.
 * normalize trims, drops trailing slashes, appends /api once, and returns either a base URL or an
 * error message, never both in the rows shown. It refuses blank input, schemes other than http and
 * https, and plain http to a public host. prefill strips /api for the input field, while resolve
 * and setupNeeded choose between two candidate addresses.
 */
#include "client/core/api_address.h"

#include <QTest>

using namespace veltora::core;

class TestApiAddress : public QObject
{
    Q_OBJECT
private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("error");
        // The expected errors come from the same constants the code uses, so a wording change does
        // not break these rows; kPlainHttpMessage is a byte string read as UTF-8.
        const QString empty = api_address::kEmptyMessage;
        const QString scheme = api_address::kSchemeMessage;
        const QString plain = QString::fromUtf8(api_address::kPlainHttpMessage);
        QTest::newRow("https appended") << "https://erp.example.com" << "https://erp.example.com/api" << "";
        QTest::newRow("one trailing slash") << "https://erp.example.com/" << "https://erp.example.com/api" << "";
        QTest::newRow("many trailing slashes") << "  https://erp.example.com///  " << "https://erp.example.com/api" << "";
        QTest::newRow("api kept once") << "https://erp.example.com/api" << "https://erp.example.com/api" << "";
        QTest::newRow("api with slash kept once") << "https://erp.example.com/api/" << "https://erp.example.com/api" << "";
        QTest::newRow("sub path") << "https://example.com/veltora" << "https://example.com/veltora/api" << "";
        QTest::newRow("empty") << "   " << "" << empty;
        // Input made only of slashes counts as empty, not as a missing scheme.
        QTest::newRow("only slashes") << "///" << "" << empty;
        QTest::newRow("no scheme") << "erp.example.com" << "" << scheme;
        QTest::newRow("ftp") << "ftp://erp.example.com" << "" << scheme;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/api" << "";
        QTest::newRow("http localhost") << "http://localhost:3001" << "http://localhost:3001/api" << "";
        QTest::newRow("http private 192.168") << "http://192.168.1.20" << "http://192.168.1.20/api" << "";
        QTest::newRow("http private 10") << "http://10.0.0.5:8000/" << "http://10.0.0.5:8000/api" << "";
        QTest::newRow("http private 172.16") << "http://172.20.1.1" << "http://172.20.1.1/api" << "";
        QTest::newRow("http 172.32 is public") << "http://172.32.0.1" << "" << plain;
        QTest::newRow("http public host") << "http://erp.example.com" << "" << plain;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:8080" << "http://[::1]:8080/api" << "";
    }
    void normalize()
    {
        QFETCH(QString, typed);
        QFETCH(QString, base);
        QFETCH(QString, error);
        const auto result = api_address::normalize(typed);
        QCOMPARE(result.baseUrl, base);
        QCOMPARE(result.error, error);
    }

    void prefill_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("api") << "https://x.example.com/api" << "https://x.example.com";
        QTest::newRow("api slash") << "https://x.example.com/api/" << "https://x.example.com";
        QTest::newRow("no api") << "https://x.example.com" << "https://x.example.com";
    }
    void prefill()
    {
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QCOMPARE(api_address::prefill(stored), field);
    }

    void buildDefaultBeatsStored()
    {
        // The first address, once trimmed, wins when it is not blank; otherwise the second is
        // used, and two blanks give an empty string.
        QCOMPARE(api_address::resolve("  https://public.example.com/api ", "http://127.0.0.1:1/api"),
                 QString("https://public.example.com/api"));
        QCOMPARE(api_address::resolve("", "http://127.0.0.1:1/api"), QString("http://127.0.0.1:1/api"));
        QCOMPARE(api_address::resolve("", ""), QString());
        QVERIFY(!api_address::setupNeeded("https://public.example.com/api", ""));
        QVERIFY(!api_address::setupNeeded("", "http://127.0.0.1:1/api"));
        // Setup is expected when both addresses are blank, a lone space counting as blank, and not
        // when either one holds an address.
        QVERIFY(api_address::setupNeeded(" ", ""));
    }
};

QTEST_GUILESS_MAIN(TestApiAddress)
#include "test_api_address.moc"
