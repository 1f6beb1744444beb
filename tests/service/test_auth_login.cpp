// Registration, confirmation, approval, login, lock-out, suspension and logout through real
// HTTP against a throw-away service.
#include "domain/country/country_profile.h"
#include "service/auth/jwt.h"
#include "service/storage/database.h"
#include "tests/support/auth_fixtures.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {

// The one password used for every account that must log in; the all-lowercase word in
// registrationRefusals is refused as weak.
const QString kPassword = QStringLiteral("Motdepasse1");

// Reads the refresh token from the first cookie of a response: "veltora_refresh=abc; HttpOnly"
// gives abc. Any other first cookie gives an empty array, and so does the cleared
// "veltora_refresh=;".
QByteArray cookieOf(const HttpResult &r)
{
    const QByteArray header = r.header("Set-Cookie");
    const QByteArray first = header.split(';').first();
    if (!first.startsWith("veltora_refresh="))
        return {};
    return first.mid(first.indexOf('=') + 1);
}

} // namespace

class TestAuthLogin : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by the slots, so each slot uses its own new address
    // or account to stay independent of the others.
    TestService m_service;
    QNetworkAccessManager m_network;
    int m_serial = 0;

    // The body is sent as compact JSON. Passing a TestService lets
    // autoApproveActivatesOnConfirmation and slowdownThenLock reach their own instances, while the
    // shorter overload targets the shared one.
    HttpResult post(const TestService &s, const QString &path, const QJsonObject &body,
                    const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return httpCall(m_network, "POST", s.baseUrl() + path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    HttpResult post(const QString &path, const QJsonObject &body, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return post(m_service, path, body, headers);
    }
    HttpResult get(const TestService &s, const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return httpCall(m_network, "GET", s.baseUrl() + path, {}, headers);
    }
    HttpResult login(const TestService &s, const QString &email, const QString &password = kPassword)
    {
        return post(s, "/auth/login", {{"email", email}, {"password", password}});
    }
    // Sends only the refresh cookie, with an empty body, to the shared service.
    HttpResult refreshWith(const QByteArray &cookie)
    {
        return httpCall(m_network, "POST", m_service.baseUrl() + "/auth/refresh", {}, {{"Cookie", "veltora_refresh=" + cookie}});
    }
    QString freshEmail() { return QStringLiteral("inscrit%1@exemple.test").arg(++m_serial); }

    // Verifies the token with the service's own signing key at the current time. A rejected token
    // yields an empty object, so the claim comparisons that follow fail on missing values.
    QJsonObject claimsOf(const TestService &s, const QString &token)
    {
        const auto verified = service::jwt::verify(token, s.signingKey(), QDateTime::currentSecsSinceEpoch());
        return verified.ok() ? verified.claims : QJsonObject();
    }

    // The token of the newest confirmation mail to `email`.
    QString verificationToken(const TestService &s, const QString &email)
    {
        // If no such mail exists, each lookup falls through to an empty object and finally to an
        // empty string.
        const QJsonObject mail = lastMessage(s, email, "verify-email");
        return mail.value("meta").toObject().value("token").toString();
    }

    // Checks the error envelope every refusal shares: the status, success explicitly false, the
    // machine code and a non-empty message. The default of true makes a missing success field
    // fail.
    static void expectFailure(const HttpResult &r, int status, const QString &code)
    {
        QCOMPARE(r.status, status);
        QCOMPARE(r.json.value("success").toBool(true), false);
        QCOMPARE(r.json.value("code").toString(), code);
        QVERIFY(!r.json.value("error").toString().isEmpty());
    }

private slots:
    void initTestCase()
    {
        // Hashing is switched to its fast mode before the shared service starts; a failed start
        // reports the service's own error text.
        useFastPasswordHashing();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void accountTypes_data()
    {
        // Each row gives the registration fields and the claims expected after login. A personal
        // account gets an empty role and 0 modules, both company rows get ADMIN with six modules,
        // and the firm gets ADMIN with none.
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("modules");
        QTest::newRow("personal") << QJsonObject{{"accountType", "PERSONAL"}, {"country", "SN"}} << QString() << "SN" << ""
                                  << 0;
        QTest::newRow("company") << QJsonObject{{"accountType", "COMPANY"}, {"companyName", "Kamer Distribution SARL"},
                                                {"taille", "PME"}, {"country", "CM"}, {"niu", "m123456789012z"},
                                                {"secteur", "Commerce"}}
                                 << "Kamer Distribution SARL" << "CM" << "ADMIN" << 6;
        QTest::newRow("company FR") << QJsonObject{{"accountType", "COMPANY"}, {"companyName", "Dupont SAS"},
                                                   {"taille", "TPE"}, {"country", "FR"}, {"siren", "123456789"}}
                                    << "Dupont SAS" << "FR" << "ADMIN" << 6;
        QTest::newRow("firm") << QJsonObject{{"accountType", "CABINET"}, {"cabinetName", "Cabinet Audit Plus"},
                                             {"country", "FR"}, {"siret", "12345678900012"}}
                              << "Cabinet Audit Plus" << "FR" << "ADMIN" << 0;
    }

    // The whole path of a new account: registered, refused until confirmed, confirmed through
    // the mailed link, refused until approved, approved by the operator, signed in.
    void accountTypes()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, companyName);
        QFETCH(QString, country);
        QFETCH(QString, role);
        QFETCH(int, modules);
        const QString email = freshEmail();
        QJsonObject body = fields;
        // The address is registered upper-cased but later logged in and compared in lower case, so
        // the service must match it regardless of case and return the lower-case form in the
        // claims.
        body.insert("email", email.toUpper());
        body.insert("password", kPassword);
        body.insert("firstName", "Awa");
        body.insert("lastName", "Ndiaye");

        const HttpResult reg = post("/auth/register", body);
        QCOMPARE(reg.status, 201);
        // Registration opens no session: the data holds only the verification flag and no cookie
        // is set.
        QCOMPARE(reg.json.value("data").toObject(), QJsonObject({{"requiresEmailVerification", true}}));
        QVERIFY(reg.header("Set-Cookie").isEmpty());

        // Even with the right password, login is refused until the address is confirmed; the
        // message is compared word for word.
        expectFailure(login(m_service, email), 403, "EMAIL_NOT_VERIFIED");
        QCOMPARE(login(m_service, email).json.value("error").toString(),
                 QString("Veuillez confirmer votre adresse e-mail avant de vous connecter."));

        const QJsonObject mail = lastMessage(m_service, email, "verify-email");
        QCOMPARE(mail.value("kind").toString(), QString("mail"));
        const QString link = mail.value("meta").toObject().value("link").toString();
        QVERIFY2(link.startsWith("veltora://auth/verify-email?token="), qPrintable(link));
        QVERIFY(mail.value("body").toString().contains(link));
        const QString path = mail.value("meta").toObject().value("path").toString();
        QCOMPARE("veltora:/" + path, link);

        const HttpResult confirmed = get(m_service, path);
        QCOMPARE(confirmed.status, 200);
        // Without --auto-approve, a confirmed account waits for the operator; compare
        // autoApproveActivatesOnConfirmation.
        QCOMPARE(confirmed.json.value("data").toObject().value("status").toString(), QString("PENDING_APPROVAL"));

        const HttpResult waiting = login(m_service, email);
        expectFailure(waiting, 403, "ACCOUNT_PENDING_APPROVAL");
        QVERIFY(waiting.json.value("error").toString().contains("attente de validation"));

        // The operator's approve command works on the same service data and mails the user once
        // approved.
        const CommandResult approved = runServiceCommand(m_service, {"approve", email});
        QCOMPARE(approved.exitCode, 0);
        QVERIFY(!lastMessage(m_service, email, "account-approved").isEmpty());
        QCOMPARE(runServiceCommand(m_service, {"approve", email}).exitCode, 0); // already active: nothing to do

        const HttpResult in = login(m_service, email);
        QCOMPARE(in.status, 200);
        const QString token = in.json.value("data").toObject().value("accessToken").toString();
        // requiresTotp must be absent, not merely false.
        QVERIFY(!in.json.value("data").toObject().contains("requiresTotp"));
        const QByteArray setCookie = in.header("Set-Cookie");
        // The refresh cookie is HttpOnly and limited to the auth path; its value is what cookieOf
        // extracts.
        QVERIFY(setCookie.contains("HttpOnly"));
        QVERIFY(setCookie.contains("Path=/api/auth"));
        QVERIFY(!cookieOf(in).isEmpty());

        const QJsonObject claims = claimsOf(m_service, token);
        QCOMPARE(claims.value("email").toString(), email);
        QCOMPARE(claims.value("firstName").toString(), QString("Awa"));
        QCOMPARE(claims.value("lastName").toString(), QString("Ndiaye"));
        QCOMPARE(claims.value("accountType").toString(), fields.value("accountType").toString());
        QVERIFY(!claims.contains("platformRole"));
        QCOMPARE(claims.value("role").toString(), role);
        QCOMPARE(claims.value("modules").toArray().size(), modules);
        QCOMPARE(claims.value("country").toString(), country);
        // The expected symbol comes from the country profile, so each row's country decides it.
        QCOMPARE(claims.value("currencySymbol").toString(), domain::countryProfile(country).currencySymbol);
        QCOMPARE(claims.value("companyName").toString(), companyName);
        // toBool(true) makes a missing isRestricted claim fail the comparison.
        QCOMPARE(claims.value("isRestricted").toBool(true), false);
        // QJsonValue::isNull is true only for an explicit JSON null, and a missing key reads as
        // Undefined. So agenceNom, and veltoraNumber below, must be present with a null value.
        QVERIFY(claims.value("agenceNom").isNull());
        QVERIFY(claims.value("exp").toInteger() > claims.value("iat").toInteger());
        const bool company = fields.value("accountType") == "COMPANY";
        const bool firm = fields.value("accountType") == "CABINET";
        // companyId is a string only for a company and cabinetId only for a firm. Only a company
        // also gets a number made of VLT- and eight digits.
        QCOMPARE(claims.value("companyId").isString(), company);
        QCOMPARE(claims.value("cabinetId").isString(), firm);
        if (company)
            QVERIFY(QRegularExpression("^VLT-[0-9]{8}$").match(claims.value("veltoraNumber").toString()).hasMatch());
        else
            QVERIFY(claims.value("veltoraNumber").isNull());

        // The access token alone, sent as a Bearer header, opens the session endpoint for the same
        // address.
        const HttpResult session = get(m_service, "/auth/session", {{"Authorization", "Bearer " + token.toLatin1()}});
        QCOMPARE(session.status, 200);
        QCOMPARE(session.json.value("data").toObject().value("email").toString(), email);
    }

    void registrationRefusals()
    {
        // Each refusal copies this valid body and breaks one thing, so the returned code points at
        // that single fault.
        const QJsonObject base{{"email", "refus@exemple.test"}, {"password", kPassword}, {"accountType", "COMPANY"},
                               {"companyName", "Refus SARL"}, {"country", "FR"}};
        QJsonObject noName = base;
        noName.remove("companyName");
        HttpResult r = post("/auth/register", noName);
        expectFailure(r, 400, "COMPANY_NAME_REQUIRED");
        QCOMPARE(r.json.value("error").toString(), QString("La raison sociale est obligatoire."));

        QJsonObject badSiren = base;
        badSiren.insert("siren", "1234");
        expectFailure(post("/auth/register", badSiren), 400, "INVALID_SIREN");
        QJsonObject weak = base;
        weak.insert("password", "motdepasse");
        expectFailure(post("/auth/register", weak), 400, "WEAK_PASSWORD");
        QJsonObject unknownCountry = base;
        unknownCountry.insert("country", "XX");
        expectFailure(post("/auth/register", unknownCountry), 400, "INVALID_COUNTRY");
        // A truncated body is refused as INVALID_JSON rather than as a missing field.
        expectFailure(httpCall(m_network, "POST", m_service.baseUrl() + "/auth/register", "{\"email\":"), 400, "INVALID_JSON");

        // Nothing was written by the refusals; the address is taken once, whatever its case.
        QCOMPARE(post("/auth/register", base).status, 201);
        QJsonObject again = base;
        again.insert("email", "Refus@Exemple.test");
        r = post("/auth/register", again);
        expectFailure(r, 409, "EMAIL_TAKEN");
        service::Connection c(m_service.databasePath());
        // One company of that name shows that neither the earlier refusals nor the 409 answer
        // added a row.
        QCOMPARE(c.selectOne("SELECT COUNT(*) AS n FROM companies WHERE name = 'Refus SARL'")->value("n").toInt(), 1);
    }

    void confirmationLinks()
    {
        const QString email = freshEmail();
        QCOMPARE(post("/auth/register", {{"email", email}, {"password", kPassword}, {"accountType", "PERSONAL"},
                                         {"country", "CM"}})
                     .status,
                 201);
        // The first token is kept to show below that a resend retires it.
        const QString first = verificationToken(m_service, email);
        QVERIFY(!first.isEmpty());

        // Whatever the address, the resend answer is the same, and only an unconfirmed account gets mail.
        const int before = m_service.outbox().size();
        const HttpResult known = post("/auth/resend-verification", {{"email", email}});
        const HttpResult unknown = post("/auth/resend-verification", {{"email", "personne@exemple.test"}});
        QCOMPARE(known.status, 200);
        QCOMPARE(unknown.status, 200);
        // A known and an unknown address get identical bodies, so the answer does not show whether
        // an account exists. The outbox still grows by exactly one mail.
        QCOMPARE(known.body, unknown.body);
        QCOMPARE(m_service.outbox().size(), before + 1);
        const QString second = verificationToken(m_service, email);
        QVERIFY(second != first);

        // The superseded first token answers VERIFY_TOKEN_EXPIRED, and a missing token parameter
        // is treated like an unknown one. The second token works once and then answers
        // VERIFY_TOKEN_USED.
        expectFailure(get(m_service, "/auth/verify-email?token=" + first), 400, "VERIFY_TOKEN_EXPIRED");
        expectFailure(get(m_service, "/auth/verify-email?token=inconnu"), 400, "VERIFY_TOKEN_INVALID");
        expectFailure(get(m_service, "/auth/verify-email"), 400, "VERIFY_TOKEN_INVALID");
        QCOMPARE(get(m_service, "/auth/verify-email?token=" + second).status, 200);
        expectFailure(get(m_service, "/auth/verify-email?token=" + second), 400, "VERIFY_TOKEN_USED");

        // A confirmed account gets no more mail.
        const int after = m_service.outbox().size();
        // For a confirmed account the reply is the same as for an unknown address.
        QCOMPARE(post("/auth/resend-verification", {{"email", email}}).body, unknown.body);
        QCOMPARE(m_service.outbox().size(), after);

        // A link past its 24 hours.
        const QString late = freshEmail();
        post("/auth/register", {{"email", late}, {"password", kPassword}, {"accountType", "PERSONAL"}, {"country", "CM"}});
        const QString token = verificationToken(m_service, late);
        {
            // expires_at is changed directly in the database to age the link without waiting. The
            // inner block ends this Connection before the request is made.
            service::Connection c(m_service.databasePath());
            c.execute("UPDATE email_verifications SET expires_at = 1 WHERE user_id = (SELECT id FROM users WHERE email = ?)",
                      {late});
        }
        expectFailure(get(m_service, "/auth/verify-email?token=" + token), 400, "VERIFY_TOKEN_EXPIRED");
        // An expired link leaves the account unconfirmed, so login is still refused.
        expectFailure(login(m_service, late), 403, "EMAIL_NOT_VERIFIED");
    }

    void wrongPasswordAndUnknownAddressAnswerAlike()
    {
        const TestAccount account = m_service.createAccount();
        setPassword(m_service, account.email, kPassword);
        // This account skips setPassword, so logging in with kPassword must fail for it just as a
        // wrong password does.
        const TestAccount noPassword = m_service.createAccount();

        const HttpResult wrong = login(m_service, account.email, "Mauvais1");
        const HttpResult unknown = login(m_service, "inconnu@exemple.test");
        const HttpResult none = login(m_service, noPassword.email);
        expectFailure(wrong, 401, "INVALID_CREDENTIALS");
        QCOMPARE(wrong.json.value("error").toString(), QString("Identifiants incorrects"));
        QCOMPARE(unknown.status, wrong.status);
        // All three failures share status and body byte for byte. A caller cannot tell a wrong
        // password from an unknown address or from the account without setPassword.
        QCOMPARE(unknown.body, wrong.body);
        QCOMPARE(none.body, wrong.body);
        QVERIFY(wrong.header("Set-Cookie").isEmpty());

        // Leaving out the password is a malformed request (400), not a failed login.
        expectFailure(post("/auth/login", {{"email", account.email}}), 400, "VALIDATION_ERROR");
        // The address is matched whatever its case.
        QCOMPARE(login(m_service, account.email.toUpper()).status, 200);
    }

    void suspendedAccountLosesItsSessions()
    {
        const TestAccount account = m_service.createAccount();
        setPassword(m_service, account.email, kPassword);
        const HttpResult in = login(m_service, account.email);
        QCOMPARE(in.status, 200);
        // The cookie from before the suspension is kept to show that suspension also ends existing
        // sessions.
        const QByteArray cookie = cookieOf(in);

        // suspend is an operator command like approve; exit code 0 means it went through.
        QCOMPARE(runServiceCommand(m_service, {"suspend", account.email}).exitCode, 0);
        const HttpResult refused = login(m_service, account.email);
        expectFailure(refused, 403, "ACCOUNT_SUSPENDED");
        QVERIFY(refused.json.value("error").toString().contains("suspendu"));
        expectFailure(refreshWith(cookie), 401, "REFRESH_INVALID");
        // A wrong password still says only that.
        expectFailure(login(m_service, account.email, "Mauvais1"), 401, "INVALID_CREDENTIALS");
    }

    void logoutEndsTheChain()
    {
        const TestAccount account = m_service.createAccount();
        setPassword(m_service, account.email, kPassword);
        // Two logins of one user start two separate refresh chains.
        const QByteArray first = cookieOf(login(m_service, account.email));
        const QByteArray other = cookieOf(login(m_service, account.email));
        // Refreshing with the first cookie returns a new cookie, current, on the same chain.
        const HttpResult renewed = refreshWith(first);
        QCOMPARE(renewed.status, 200);
        const QByteArray current = cookieOf(renewed);

        const HttpResult out = httpCall(m_network, "POST", m_service.baseUrl() + "/auth/logout", {},
                                        {{"Cookie", "veltora_refresh=" + current}});
        QCOMPARE(out.status, 200);
        // Logout clears the cookie by setting an empty value with Max-Age=0.
        QVERIFY(out.header("Set-Cookie").startsWith("veltora_refresh=;"));
        QVERIFY(out.header("Set-Cookie").contains("Max-Age=0"));
        expectFailure(refreshWith(current), 401, "REFRESH_INVALID");
        // After logout, both the latest token and the older one of the same chain are refused, not
        // just the token that was sent.
        expectFailure(refreshWith(first), 401, "REFRESH_INVALID");
        // Another login of the same user keeps its own chain.
        QCOMPARE(refreshWith(other).status, 200);
        // Logging out without a cookie, or twice, is harmless.
        QCOMPARE(httpCall(m_network, "POST", m_service.baseUrl() + "/auth/logout").status, 200);
    }

    void autoApproveActivatesOnConfirmation()
    {
        // A second service started with --auto-approve keeps its own accounts and outbox, so the
        // calls below pass it explicitly.
        TestService open;
        QVERIFY2(open.start({"--auto-approve"}), qPrintable(open.errorString()));
        const QString email = freshEmail();
        QCOMPARE(post(open, "/auth/register", {{"email", email}, {"password", kPassword}, {"accountType", "CABINET"},
                                              {"cabinetName", "Cabinet Local"}, {"country", "CI"}})
                     .status,
                 201);
        // Auto-approval removes only the operator step; confirming the address is still required.
        expectFailure(login(open, email), 403, "EMAIL_NOT_VERIFIED");
        const HttpResult confirmed = get(open, "/auth/verify-email?token=" + verificationToken(open, email));
        // Confirmation moves the account straight to ACTIVE instead of PENDING_APPROVAL.
        QCOMPARE(confirmed.json.value("data").toObject().value("status").toString(), QString("ACTIVE"));
        QCOMPARE(login(open, email).status, 200);
    }

    // Failures are counted per address, known or not: from the 2nd they space attempts out
    // (60 s here), at the 3rd the address is locked (a day here).
    void slowdownThenLock()
    {
        // The limits are placed in the environment only around start(), so only this instance is
        // started with them.
        qputenv("VELTORA_LOGIN_SLOWDOWN_AFTER", "2");
        qputenv("VELTORA_LOGIN_SLOWDOWN_SECS", "60");
        qputenv("VELTORA_LOGIN_MAX_FAILURES", "3");
        qputenv("VELTORA_LOGIN_LOCK_SECS", "86400");
        TestService strict;
        const bool started = strict.start();
        // The variables are removed before QVERIFY2, which returns early on failure, so a failed
        // start cannot leave them set for later TestService instances.
        for (const char *name : {"VELTORA_LOGIN_SLOWDOWN_AFTER", "VELTORA_LOGIN_SLOWDOWN_SECS", "VELTORA_LOGIN_MAX_FAILURES",
                                 "VELTORA_LOGIN_LOCK_SECS"})
            qunsetenv(name);
        QVERIFY2(started, qPrintable(strict.errorString()));
        const TestAccount account = strict.createAccount();
        setPassword(strict, account.email, kPassword);
        service::Connection db(strict.databasePath());
        // Subtracts secs from a timestamp column for one address, in place of waiting. The column
        // name is spliced into the SQL text because a bound parameter can only carry a value.
        const auto moveBack = [&db](const QString &email, const char *column, qint64 secs) {
            const QByteArray sql = QByteArray("UPDATE login_failures SET ") + column + " = " + column + " - ? WHERE email = ?";
            db.execute(sql.constData(), {secs, email});
        };

        // The same sequence runs for the real account and for an address with no account, since
        // failures are counted per address.
        for (const QString &email : {account.email, QString("inconnu@exemple.test")}) {
            expectFailure(login(strict, email, "Mauvais1"), 401, "INVALID_CREDENTIALS");
            expectFailure(login(strict, email, "Mauvais2"), 401, "INVALID_CREDENTIALS");
            // Even the right password waits: it is not looked at.
            const HttpResult slowed = login(strict, email);
            expectFailure(slowed, 429, "LOGIN_THROTTLED");
            QVERIFY(slowed.json.value("error").toString().contains("Réessayez dans"));
            // Moving the last failure back 61 seconds clears the 60-second slowdown, so the third
            // wrong password is checked and counted.
            moveBack(email, "last_failure_at", 61);
            expectFailure(login(strict, email, "Mauvais3"), 401, "INVALID_CREDENTIALS");
            const HttpResult locked = login(strict, email);
            // The third failure reaches the limit of 3. The 86400-second lock is then reported as
            // 86400 / 60 = 1440 minutes.
            expectFailure(locked, 429, "ACCOUNT_LOCKED");
            QVERIFY2(locked.json.value("error").toString().contains("1440 min"), qPrintable(locked.json.value("error").toString()));
        }

        // Moving locked_until back a full day ends the lock for the real account.
        moveBack(account.email, "locked_until", 86400);
        QCOMPARE(login(strict, account.email).status, 200);
        // Success forgets the failures.
        expectFailure(login(strict, account.email, "Mauvais1"), 401, "INVALID_CREDENTIALS");
        // With the count reset, one new failure stays below the slowdown threshold of 2, so the
        // next login succeeds.
        QCOMPARE(login(strict, account.email).status, 200);
    }

    void operatorCommandsRefuseBadInput()
    {
        // An unknown address gives exit code 1, while a missing argument or a malformed address
        // gives 2.
        QCOMPARE(runServiceCommand(m_service, {"approve", "personne@exemple.test"}).exitCode, 1);
        QCOMPARE(runServiceCommand(m_service, {"approve"}).exitCode, 2);
        QCOMPARE(runServiceCommand(m_service, {"approve", "pas-une-adresse"}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestAuthLogin)
#include "test_auth_login.moc"
