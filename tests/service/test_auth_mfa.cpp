// The second step of a login (authenticator app, e-mail code, SMS code) and the operator's
// create-admin and set-mfa commands, through real HTTP against a throw-away service.
#include "service/auth/jwt.h"
#include "service/auth/totp.h"
#include "service/storage/database.h"
#include "tests/support/auth_fixtures.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;
namespace totp = veltora::service::totp;

namespace {

// Shared by account(), which stores it, and login(), which sends it by default. It has a capital,
// a digit and more than seven characters, so it passes the password policy.
const QString kPassword = QStringLiteral("Motdepasse1");

// Read afresh on each call, so two codes computed in one test can fall on either side of a
// 30-second step boundary.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A code that is none of the codes the service could accept around now.
QString wrongTotp(const QByteArray &secret)
{
    // The search starts ten steps (300 s) ahead and walks forward, which keeps candidates well
    // away from the steps the service might accept.
    const qint64 t = now();
    for (qint64 offset = 10;; ++offset) {
        // Each candidate is checked against the codes for t−60 s through t+90 s (s = −2 … 3). That
        // window is wider than the one step of drift the service allows, and leaves room for the
        // clock to move during the test.
        const QString candidate = totp::code(secret, t + offset * 30);
        bool near = false;
        for (int s = -2; s <= 3; ++s)
            near = near || candidate == totp::code(secret, t + s * 30);
        // The loop ends at the first candidate that differs from all six nearby codes.
        if (!near)
            return candidate;
    }
}

} // namespace

// Every slot creates its own accounts, so per-address counters such as login_failures start at
// zero for each scenario even though all slots share one running service.
class TestAuthMfa : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase; every slot sends its HTTP calls and operator commands to this
    // same instance.
    TestService m_service;
    QNetworkAccessManager m_network;

    // Sends no access token: every endpoint used through it is reached before sign-in or
    // identifies the login by its tempToken.
    HttpResult post(const QString &path, const QJsonObject &body)
    {
        return httpCall(m_network, "POST", m_service.baseUrl() + path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // Defaults to kPassword, the password account() sets, so a bare login(email) passes the first
    // step.
    HttpResult login(const QString &email, const QString &password = kPassword)
    {
        return post("/auth/login", {{"email", email}, {"password", password}});
    }
    // The path picks the second-step endpoint: /auth/login/2fa takes authenticator codes, and
    // /auth/login/mfa/verify takes codes sent by mail or SMS.
    HttpResult verify(const char *path, const QString &tempToken, const QString &code)
    {
        return post(QLatin1String(path), {{"tempToken", tempToken}, {"code", code}});
    }
    // Yields an empty string when the first step returned no tempToken, for example after a
    // refused password.
    QString startLogin(const QString &email)
    {
        const HttpResult r = login(email);
        return r.json.value("data").toObject().value("tempToken").toString();
    }
    // Takes meta.code from the latest login-code message the service recorded for this recipient,
    // so after a resend or a new login it returns the newest code.
    QString lastCode(const QString &to)
    {
        return lastMessage(m_service, to, "login-code").value("meta").toObject().value("code").toString();
    }
    // When method is totp, secret receives the raw seed. A refused set-mfa only warns, so the
    // later assertions on the login flow are what fail.
    TestAccount account(const QString &method, QByteArray *secret = nullptr, const QString &phone = {})
    {
        const TestAccount a = m_service.createAccount();
        setPassword(m_service, a.email, kPassword);
        if (!setMfa(m_service, a.email, method, phone, secret))
            qWarning("set-mfa refused");
        return a;
    }

    // QCOMPARE and QVERIFY return from this helper only, so after a failed check here the calling
    // slot keeps running. A failed step must never set the refresh cookie.
    static void expectFailure(const HttpResult &r, int status, const QString &code)
    {
        QCOMPARE(r.status, status);
        QCOMPARE(r.json.value("code").toString(), code);
        QVERIFY(!r.json.value("error").toString().isEmpty());
        QVERIFY(r.header("Set-Cookie").isEmpty());
    }
    // A finished login carries an access token in the body and a refresh cookie. Both are
    // required, since either alone would be a partial sign-in.
    static void expectSignedIn(const HttpResult &r)
    {
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json.value("data").toObject().value("accessToken").toString().isEmpty());
        QVERIFY(r.header("Set-Cookie").startsWith("veltora_refresh="));
    }

private slots:
    void initTestCase()
    {
        // The limits are read by the service when it starts. They are set just before start() and
        // removed just after, so nothing else in the process sees them.
        useFastPasswordHashing();
        // Wrong codes count as failed logins; the spacing-out they cause is tested with the password.
        qputenv("VELTORA_LOGIN_SLOWDOWN_AFTER", "100");
        qputenv("VELTORA_LOGIN_MAX_FAILURES", "200");
        const bool started = m_service.start();
        qunsetenv("VELTORA_LOGIN_SLOWDOWN_AFTER");
        qunsetenv("VELTORA_LOGIN_MAX_FAILURES");
        // started is checked only after the variables are unset, so the environment is restored
        // even when start() fails.
        QVERIFY2(started, qPrintable(m_service.errorString()));
    }

    void totpLogin()
    {
        QByteArray secret;
        const TestAccount a = account("totp", &secret);
        // The seed the service creates is 20 bytes long.
        QCOMPARE(secret.size(), 20);

        const HttpResult first = login(a.email);
        QCOMPARE(first.status, 200);
        const QJsonObject data = first.json.value("data").toObject();
        QCOMPARE(data.value("requiresTotp").toBool(), true);
        QCOMPARE(data.value("mfaMethod").toString(), QString("TOTP"));
        QVERIFY(!data.contains("accessToken"));
        QVERIFY(!data.contains("maskedTarget"));
        // The first step hands out no session: no access token, no masked target for an app code,
        // and no cookie.
        QVERIFY(first.header("Set-Cookie").isEmpty());
        const QString tempToken = data.value("tempToken").toString();
        QVERIFY(tempToken.size() >= 40);

        const HttpResult wrong = verify("/auth/login/2fa", tempToken, wrongTotp(secret));
        expectFailure(wrong, 400, "TOTP_INVALID");
        // An e-mail code is not what this login waits for.
        expectFailure(verify("/auth/login/mfa/verify", tempToken, "123456"), 400, "MFA_NO_CODE");
        // Asking for a code to be sent is refused when the pending login expects an app code.
        expectFailure(post("/auth/mfa/send-code-public", {{"tempToken", tempToken}}), 400, "MFA_METHOD_MISMATCH");

        // If the 30-second step turns between this line and the request, the service's one-step
        // drift tolerance still accepts the code.
        const QString code = totp::code(secret, now());
        expectSignedIn(verify("/auth/login/2fa", tempToken, code));
        // The pending login is used up, and the code cannot serve a second login.
        expectFailure(verify("/auth/login/2fa", tempToken, code), 400, "MFA_SESSION_INVALID");
        // A new pending login refuses the same code with TOTP_INVALID, so an app code that has
        // been accepted once does not work again.
        expectFailure(verify("/auth/login/2fa", startLogin(a.email), code), 400, "TOTP_INVALID");
    }

    void totpAcceptsOneStepOfDrift()
    {
        QByteArray secret;
        const TestAccount a = account("totp", &secret);
        // The next step's code: one step ahead now, or the current one if the step turns meanwhile.
        expectSignedIn(verify("/auth/login/2fa", startLogin(a.email), totp::code(secret, now() + 30)));
        // Three steps behind is too far.
        QByteArray other;
        const TestAccount b = account("totp", &other);
        // The code from 90 s ago is three steps back.
        const QString stale = totp::code(other, now() - 90);
        // The check runs only when that stale code does not happen to equal the current or next
        // code, since the service would accept it in those cases.
        if (stale != totp::code(other, now()) && stale != totp::code(other, now() + 30))
            expectFailure(verify("/auth/login/2fa", startLogin(b.email), stale), 400, "TOTP_INVALID");
    }

    void totpAttemptsAreLimited()
    {
        QByteArray secret;
        const TestAccount a = account("totp", &secret);
        const QString tempToken = startLogin(a.email);
        // Attempts 1 to 4 get 400. The fifth wrong code hits the limit and gets 429.
        for (int i = 1; i < 5; ++i)
            expectFailure(verify("/auth/login/2fa", tempToken, wrongTotp(secret)), 400, "TOTP_INVALID");
        expectFailure(verify("/auth/login/2fa", tempToken, wrongTotp(secret)), 429, "MFA_TOO_MANY_ATTEMPTS");
        // Once the limit is reached, even the right code is refused, so this pending login is
        // finished.
        expectFailure(verify("/auth/login/2fa", tempToken, totp::code(secret, now())), 429, "MFA_TOO_MANY_ATTEMPTS");
        // Each wrong code also counts against the address, as a wrong password would.
        {
            // The braces close the database connection before the next HTTP call.
            service::Connection c(m_service.databasePath());
            // The five wrong codes left five failures for the address. With the raised limits,
            // that is not enough to block the next login.
            QCOMPARE(c.selectOne("SELECT failures FROM login_failures WHERE email = ?", {a.email})->value("failures").toInt(), 5);
        }
        // A new login starts a new count.
        expectSignedIn(verify("/auth/login/2fa", startLogin(a.email), totp::code(secret, now())));
    }

    void emailCode()
    {
        const TestAccount a = account("email");
        const HttpResult first = login(a.email);
        const QJsonObject data = first.json.value("data").toObject();
        QCOMPARE(data.value("requiresTotp").toBool(), true);
        QCOMPARE(data.value("mfaMethod").toString(), QString("EMAIL"));
        // The mask keeps the first two characters of the local part and the full domain.
        QCOMPARE(data.value("maskedTarget").toString(), a.email.left(2) + "***@exemple.test");
        const QString tempToken = data.value("tempToken").toString();

        const QJsonObject mail = lastMessage(m_service, a.email, "login-code");
        QCOMPARE(mail.value("kind").toString(), QString("mail"));
        const QString code = mail.value("meta").toObject().value("code").toString();
        // A sent code is exactly six decimal digits and also appears in the message body.
        QVERIFY(QRegularExpression("^[0-9]{6}$").match(code).hasMatch());
        QVERIFY(mail.value("body").toString().contains(code));

        // Picks a six-digit code that cannot equal the real one.
        const QString wrong = code == "000000" ? "000001" : "000000";
        expectFailure(verify("/auth/login/mfa/verify", tempToken, wrong), 400, "MFA_CODE_INVALID");
        // The right e-mail code sent to the app-code endpoint is refused as a method mismatch, not
        // as a wrong code.
        expectFailure(verify("/auth/login/2fa", tempToken, code), 400, "MFA_METHOD_MISMATCH");
        const HttpResult in = verify("/auth/login/mfa/verify", tempToken, code);
        expectSignedIn(in);
        // The access token is checked with the service's own signing key. Its subject must be the
        // account's user id.
        const auto claims = service::jwt::verify(in.json.value("data").toObject().value("accessToken").toString(),
                                                 m_service.signingKey(), now());
        QCOMPARE(claims.claims.value("sub").toString(), a.userId);
        expectFailure(verify("/auth/login/mfa/verify", tempToken, code), 400, "MFA_SESSION_INVALID");
    }

    void emailCodeExpires()
    {
        const TestAccount a = account("email");
        const QString tempToken = startLogin(a.email);
        const QString code = lastCode(a.email);
        {
            service::Connection c(m_service.databasePath());
            // Expiry is set to epoch second 1 on every row in the table, which expires the code
            // without waiting.
            c.execute("UPDATE mfa_codes SET expires_at = 1");
        }
        expectFailure(verify("/auth/login/mfa/verify", tempToken, code), 400, "MFA_CODE_EXPIRED");

        // A new code replaces it; the old one no longer counts.
        const HttpResult sent = post("/auth/mfa/send-code-public", {{"tempToken", tempToken}});
        QCOMPARE(sent.status, 200);
        const QString fresh = lastCode(a.email);
        // A new random code can equal the old one. The check on the old code runs only when they
        // differ.
        if (fresh != code)
            expectFailure(verify("/auth/login/mfa/verify", tempToken, code), 400, "MFA_CODE_INVALID");
        expectSignedIn(verify("/auth/login/mfa/verify", tempToken, fresh));
    }

    void emailCodeAttemptsAreLimited()
    {
        const TestAccount a = account("email");
        const QString tempToken = startLogin(a.email);
        const QString code = lastCode(a.email);
        // Chosen to differ from the real code, so every attempt counts as a failure.
        const QString wrong = code == "999999" ? "999998" : "999999";
        for (int i = 1; i < 5; ++i)
            expectFailure(verify("/auth/login/mfa/verify", tempToken, wrong), 400, "MFA_CODE_INVALID");
        expectFailure(verify("/auth/login/mfa/verify", tempToken, wrong), 429, "MFA_TOO_MANY_ATTEMPTS");
        // After the fifth failure, the right code is refused too.
        expectFailure(verify("/auth/login/mfa/verify", tempToken, code), 429, "MFA_TOO_MANY_ATTEMPTS");
        // A new code comes with new attempts.
        QCOMPARE(post("/auth/mfa/send-code-public", {{"tempToken", tempToken}}).status, 200);
        expectSignedIn(verify("/auth/login/mfa/verify", tempToken, lastCode(a.email)));
    }

    void codesSentPerLoginAreLimited()
    {
        const TestAccount a = account("email");
        const QString tempToken = startLogin(a.email);
        // The login already sent one code. Two resends are accepted, and the third is refused.
        QCOMPARE(post("/auth/mfa/send-code-public", {{"tempToken", tempToken}}).status, 200);
        QCOMPARE(post("/auth/mfa/send-code-public", {{"tempToken", tempToken}}).status, 200);
        expectFailure(post("/auth/mfa/send-code-public", {{"tempToken", tempToken}}), 429, "MFA_TOO_MANY_ATTEMPTS");
        // An unknown token is reported as an invalid session, not as a limit.
        expectFailure(post("/auth/mfa/send-code-public", {{"tempToken", "inconnu"}}), 400, "MFA_SESSION_INVALID");
    }

    void noCodeToCheck()
    {
        const TestAccount a = account("email");
        const QString tempToken = startLogin(a.email);
        {
            service::Connection c(m_service.databasePath());
            // With the pending login's code removed, verifying reports MFA_NO_CODE. That is the
            // same answer an app-code login gives on this endpoint.
            c.execute("DELETE FROM mfa_codes");
        }
        expectFailure(verify("/auth/login/mfa/verify", tempToken, "123456"), 400, "MFA_NO_CODE");
    }

    void newLoginEndsThePendingOne()
    {
        const TestAccount a = account("email");
        const QString first = startLogin(a.email);
        const QString firstCode = lastCode(a.email);
        const QString second = startLogin(a.email);
        // Each login gets its own temp token.
        QVERIFY(first != second);
        expectFailure(verify("/auth/login/mfa/verify", first, firstCode), 400, "MFA_SESSION_INVALID");
        // lastCode now returns the code sent for the second login, the latest message.
        expectSignedIn(verify("/auth/login/mfa/verify", second, lastCode(a.email)));
        // A wrong password never starts a second step.
        expectFailure(login(a.email, "Mauvais1"), 401, "INVALID_CREDENTIALS");
    }

    void smsCode()
    {
        // The number is given with spaces. Messages are recorded under the digits-only form used
        // below.
        const TestAccount a = account("sms", nullptr, "+237 691 234 567");
        const HttpResult first = login(a.email);
        const QJsonObject data = first.json.value("data").toObject();
        QCOMPARE(data.value("mfaMethod").toString(), QString("SMS"));
        // The mask keeps the country prefix and the last two digits, and stars the rest, so it has
        // the same length as the number.
        QCOMPARE(data.value("maskedTarget").toString(), QString("+237*******67"));
        const QJsonObject sms = lastMessage(m_service, "+237691234567", "login-code");
        QCOMPARE(sms.value("kind").toString(), QString("sms"));
        const QString code = sms.value("meta").toObject().value("code").toString();
        QVERIFY(sms.value("body").toString().contains(code));
        expectSignedIn(verify("/auth/login/mfa/verify", data.value("tempToken").toString(), code));

        const TestAccount noPhone = m_service.createAccount();
        // SMS needs a phone number, and an unknown method name is refused. Both refusals show up
        // as a false return.
        QVERIFY(!setMfa(m_service, noPhone.email, "sms"));
        QVERIFY(!setMfa(m_service, noPhone.email, "pigeon"));
        // Back to a password alone.
        QVERIFY(setMfa(m_service, a.email, "none"));
        expectSignedIn(login(a.email));
    }

    void setMfaPrintsTheEnrolment()
    {
        const TestAccount a = m_service.createAccount();
        const CommandResult r = runServiceCommand(m_service, {"set-mfa", a.email, "totp"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("secret: "));
        // The label is the issuer and the account's e-mail, joined by a URL-encoded colon.
        QVERIFY(r.out.contains("uri: otpauth://totp/Veltora%3A" + a.email.toLatin1() + "?secret="));
        // The secret is kept sealed, never in clear.
        const QString secret = QRegularExpression("secret: ([A-Z2-7]+)").match(QString::fromUtf8(r.out)).captured(1);
        service::Connection c(m_service.databasePath());
        const QString stored = c.selectOne("SELECT totp_secret FROM users WHERE id = ?", {a.userId})->value("totp_secret").toString();
        // The stored value has the same "v1:" prefix that secrets::seal produces, and the printed
        // secret does not appear in it.
        QVERIFY(stored.startsWith("v1:"));
        QVERIFY(!stored.contains(secret));
    }

    void createAdmin()
    {
        // From the environment.
        CommandResult r = runServiceCommand(m_service, {"create-admin", "operateur@exemple.test"}, {},
                                            {"VELTORA_ADMIN_PASSWORD=Operateur2024"});
        QCOMPARE(r.exitCode, 0);
        const HttpResult in = login("operateur@exemple.test", "Operateur2024");
        expectSignedIn(in);
        const auto claims = service::jwt::verify(in.json.value("data").toObject().value("accessToken").toString(),
                                                 m_service.signingKey(), now());
        // An operator account has the platform role and no company, so companyId is null.
        QCOMPARE(claims.claims.value("platformRole").toString(), QString("SUPER_ADMIN"));
        QVERIFY(claims.claims.value("companyId").isNull());

        // From standard input.
        QCOMPARE(runServiceCommand(m_service, {"create-admin", "second@exemple.test"}, "Operateur2025\n").exitCode, 0);
        expectSignedIn(login("second@exemple.test", "Operateur2025"));

        // Refused: no password at all, a weak one, an address already taken, a password in argv.
        QCOMPARE(runServiceCommand(m_service, {"create-admin", "vide@exemple.test"}).exitCode, 1);
        QCOMPARE(runServiceCommand(m_service, {"create-admin", "faible@exemple.test"}, "faible\n").exitCode, 1);
        // The refused weak-password command created no account, so the login fails exactly as a
        // wrong password would.
        expectFailure(login("faible@exemple.test", "faible"), 401, "INVALID_CREDENTIALS");
        QCOMPARE(runServiceCommand(m_service, {"create-admin", "operateur@exemple.test"}, "Autre2024x\n").exitCode, 1);
        // A password given as an argument exits with 2, apart from the other refusals.
        QCOMPARE(runServiceCommand(m_service, {"create-admin", "argv@exemple.test", "Operateur2024"}).exitCode, 2);
        // The refused duplicate left the first operator's password unchanged.
        expectSignedIn(login("operateur@exemple.test", "Operateur2024"));
    }
};

// Runs with a QCoreApplication and no GUI. Its event loop is what QNetworkAccessManager needs for
// the HTTP calls.
QTEST_GUILESS_MAIN(TestAuthMfa)
#include "test_auth_mfa.moc"
