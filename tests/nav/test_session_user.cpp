/*
 * Tests turning a session token into a SessionUser, the home path for each account type and
 * platform role, and display names. token() wraps a JSON payload between a fixed first segment and
 * a fixed signature, in either Base64 alphabet, so only the payload's content varies between
 * checks.
 */
#include "client/core/session_user.h"

#include <QJsonDocument>
#include <QTest>

using namespace veltora::core;

namespace {
QString token(const QByteArray &payloadJson, bool urlSafe)
{
    // The url-safe form uses '-' and '_' with no '=' padding, the standard form '+', '/' and
    // padding; decodeToken must read both to the same claims.
    QByteArray p = payloadJson.toBase64(urlSafe ? (QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                                : QByteArray::Base64Encoding);
    return "eyJhbGciOiJIUzI1NiJ9." + QString::fromLatin1(p) + ".sig";
}
} // namespace

class TestSessionUser : public QObject
{
    Q_OBJECT
private slots:
    void decoding()
    {
        // Characters chosen so that the Base64 text holds '-' and '_' in its url-safe form.
        const QByteArray json = R"({"sub":"u1","email":"zoé@exemple.cm","accountType":"COMPANY","companyName":"Société ~~~>>>???",)"
                                R"("modules":["rh","gestion"],"cabinetId":null,"isRestricted":true,"iat":1700000000})";
        const QString urlSafe = token(json, true);
        // Guards the test itself: without these characters the url-safe alphabet would not really
        // be exercised.
        QVERIFY(urlSafe.contains('-') || urlSafe.contains('_'));
        const auto a = decodeToken(urlSafe);
        const auto b = decodeToken(token(json, false));
        QVERIFY(a && b);
        QCOMPARE(a->claims, b->claims);
        QCOMPARE(a->email, QString("zoé@exemple.cm"));
        QCOMPARE(a->modules, QStringList({"rh", "gestion"}));
        QVERIFY(a->cabinetId.isEmpty());
        QVERIFY(a->isRestricted);
        QCOMPARE(a->iat, qint64(1700000000));

        // Rejected in turn: a single segment, an empty payload, a payload that is not JSON, JSON
        // that is an array instead of an object, and characters outside Base64.
        QVERIFY(!decodeToken("onlyonesegment"));
        QVERIFY(!decodeToken("a..c"));
        QVERIFY(!decodeToken(token("not json", true)));
        QVERIFY(!decodeToken(token("[1,2]", true)));
        QVERIFY(!decodeToken("a.@@@@.c"));
    }

    void homePaths_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("home");
        QTest::newRow("company") << "COMPANY" << "" << "/app";
        QTest::newRow("personal") << "PERSONAL" << "" << "/personal/dashboard";
        QTest::newRow("cabinet") << "CABINET" << "" << "/cabinet/dashboard";
        QTest::newRow("other") << "SOMETHING" << "" << "/app";
        QTest::newRow("operator of a company account") << "COMPANY" << "SUPER_ADMIN" << "/admin";
    }
    void homePaths()
    {
        QFETCH(QString, account);
        QFETCH(QString, role);
        QFETCH(QString, home);
        // The platformRole claim is present here even when empty.
        const auto u = SessionUser::fromClaims({{"accountType", account}, {"platformRole", role}});
        QCOMPARE(homePath(u), home);
        // With no user at all the home path is the company home.
        QCOMPARE(homePath(std::nullopt), QString("/app"));
    }

    void names()
    {
        const auto u = SessionUser::fromClaims({{"email", "paul@x.cm"}, {"firstName", "élise"}, {"lastName", "Ngo"}});
        QCOMPARE(u->displayName(), QString("élise Ngo"));
        // The initial is the first name's first letter in upper case, accents kept; without names
        // it comes from the email.
        QCOMPARE(u->initial(), QString("É"));
        const auto v = SessionUser::fromClaims({{"email", "paul@x.cm"}});
        QCOMPARE(v->displayName(), QString("paul@x.cm"));
        QCOMPARE(v->initial(), QString("P"));
        const auto f = SessionUser::fromClaims({{"accountType", "COMPANY"}, {"cabinetId", "k1"}});
        // A company account carrying a cabinetId counts as a firm viewing a company.
        QVERIFY(f->isViewingAsCompany());
    }
};

QTEST_GUILESS_MAIN(TestSessionUser)
#include "test_session_user.moc"
