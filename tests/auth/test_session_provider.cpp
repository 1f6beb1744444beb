// The session provider end to end against a throw-away service: login paths and second factors,
// registration of each kind of account, restore at start, logout, and restarts in between.
#include "auth_harness.h"
#include "client/auth/rules/registration.h"
#include "client/core/persistent_cookie_jar.h"
#include "service/auth/totp.h"
#include "service/storage/database.h"
#include "tests/support/api_wait.h"
#include "tests/support/auth_fixtures.h"
#include "tests/support/test_service.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace veltora;
using Kind = core::auth::LoginOutcome::Kind;

namespace {
constexpr const char *kPassword = "Motdepasse1";

} // namespace

class TestSessionProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // This is set up before the shared service starts and before any account gets a password.
        testing::useFastPasswordHashing();
        // On failure, the service's error text is printed with the check.
        QVERIFY2(m_service.start({"--auto-approve"}), qPrintable(m_service.errorString()));
        QVERIFY(m_dir.isValid());
    }

    void wrongPasswordIsNotAnExpiredSession()
    {
        // Each test makes its own account on the shared service, so tests do not depend on each
        // other's logins.
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("wrong"));
        QSignalSpy ended(run.client.get(), &core::ApiClient::sessionEnded);
        // A known address and an unknown one must get the same INVALID_CREDENTIALS answer, so an
        // unknown address cannot be told apart.
        for (const QString &email : {account.email, QStringLiteral("inconnu@exemple.cm")}) {
            const auto o = run.login(email, "Mauvais1");
            // Enums are compared as int so QCOMPARE can print both values.
            QCOMPARE(int(o.kind), int(Kind::Failed));
            QCOMPARE(o.error.code, QStringLiteral("INVALID_CREDENTIALS"));
            QVERIFY(!o.error.error.isEmpty());
        }
        QVERIFY(!run.session->user());
        // Any queued signal gets delivered before the count is read. A wrong password must never
        // raise sessionEnded, which is kept for sessions that really end.
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 0);
    }

    void totp()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QByteArray secret;
        // The last argument receives the TOTP secret, so the test can compute valid codes itself.
        QVERIFY(testing::setMfa(m_service, account.email, "totp", {}, &secret));
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("totp"));

        const auto first = run.login(account.email, kPassword);
        QCOMPARE(int(first.kind), int(Kind::SecondFactor));
        QCOMPARE(first.mfaMethod, QStringLiteral("TOTP"));
        QVERIFY(!first.tempToken.isEmpty());
        QVERIFY(!run.session->user());   // no token before the second step

        // The code is computed with the service's own function at the current time, so the
        // client's verify sees the code the service expects.
        const QString right = service::totp::code(secret, QDateTime::currentSecsSinceEpoch());
        const auto wrong = run.verify("TOTP", first.tempToken, testing::otherCode(right));
        QVERIFY(!wrong.ok);
        QCOMPARE(wrong.error.code, QStringLiteral("TOTP_INVALID"));
        // codeFailureText turns the error code into the text shown to the user.
        QCOMPARE(core::auth::codeFailureText(wrong.error), QStringLiteral("Code incorrect ou expiré"));
        QVERIFY(!run.session->user());

        const auto ok = run.verify("TOTP", first.tempToken, right);
        QVERIFY2(ok.ok, qPrintable(ok.error.error));
        QVERIFY(ok.user);
        QCOMPARE(run.session->user()->email, account.email);
        // An account from createAccount lands on /app after login.
        QCOMPARE(run.session->user()->homePath(), QStringLiteral("/app"));
    }

    void emailCode()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QVERIFY(testing::setMfa(m_service, account.email, "email"));
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("email"));

        const auto first = run.login(account.email, kPassword);
        QCOMPARE(int(first.kind), int(Kind::SecondFactor));
        QCOMPARE(first.mfaMethod, QStringLiteral("EMAIL"));
        QVERIFY(!first.maskedTarget.isEmpty());
        // The masked target must not show the full address.
        QVERIFY(!first.maskedTarget.contains(account.email));
        const QString code = testing::codeFromOutbox(m_service, account.email);
        QCOMPARE(code.size(), 6);

        const auto wrong = run.verify("EMAIL", first.tempToken, testing::otherCode(code));
        QCOMPARE(wrong.error.code, QStringLiteral("MFA_CODE_INVALID"));
        // The TOTP route does not take a code sent by mail.
        QVERIFY(!run.verify("TOTP", first.tempToken, code).ok);

        // Another code: the kept handle is replaced, and the new code opens the session.
        core::auth::LoginOutcome resent;
        bool done = false;
        // resendCode logs in again with the same credentials and hands a fresh outcome to the
        // callback. The test waits for it like loadNow does in the credential-store test.
        run.provider->resendCode(first.tempToken, account.email, kPassword, nullptr, [&](const core::auth::LoginOutcome &o) {
            resent = o;
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 30000));
        QCOMPARE(int(resent.kind), int(Kind::SecondFactor));
        // The new outcome carries its own temporary token, and the second code is checked against
        // that token.
        QVERIFY(resent.tempToken != first.tempToken);
        const QString second = testing::codeFromOutbox(m_service, account.email);
        const auto ok = run.verify("EMAIL", resent.tempToken, second);
        QVERIFY2(ok.ok, qPrintable(ok.error.error));
        QCOMPARE(run.session->user()->email, account.email);
    }

    void emailCodeTooManyAttempts()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QVERIFY(testing::setMfa(m_service, account.email, "email"));
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("many"));
        const auto first = run.login(account.email, kPassword);
        const QString code = testing::codeFromOutbox(m_service, account.email);
        QString last;
        // Up to eight wrong codes are sent, stopping as soon as the service answers
        // MFA_TOO_MANY_ATTEMPTS. The limit is therefore at most eight without pinning its exact
        // value.
        for (int i = 0; i < 8 && last != QLatin1String("MFA_TOO_MANY_ATTEMPTS"); ++i)
            last = run.verify("EMAIL", first.tempToken, testing::otherCode(code)).error.code;
        QCOMPARE(last, QStringLiteral("MFA_TOO_MANY_ATTEMPTS"));
        // An error built by hand with only a code gives the same text, so the mapping depends on
        // the code alone.
        core::ApiError e;
        e.code = last;
        QCOMPARE(core::auth::codeFailureText(e), QStringLiteral("Trop de tentatives. Demande un nouveau code."));
        // Even the right code is refused now.
        QVERIFY(!run.verify("EMAIL", first.tempToken, code).ok);
        QVERIFY(!run.session->user());
    }

    void emailCodeExpired()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QVERIFY(testing::setMfa(m_service, account.email, "email"));
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("expired"));
        const auto first = run.login(account.email, kPassword);
        const QString code = testing::codeFromOutbox(m_service, account.email);
        // After aging, the right code is refused as expired rather than as incorrect.
        QVERIFY(ageLoginCodes(account.email));
        const auto late = run.verify("EMAIL", first.tempToken, code);
        QCOMPARE(late.error.code, QStringLiteral("MFA_CODE_EXPIRED"));
        QCOMPARE(core::auth::codeFailureText(late.error), QStringLiteral("Le code a expiré. Demande un nouveau code."));
    }

    void codeRouteWithoutCode()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QVERIFY(testing::setMfa(m_service, account.email, "totp"));
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("nocode"));
        const auto first = run.login(account.email, kPassword);
        QCOMPARE(first.mfaMethod, QStringLiteral("TOTP"));
        // A code "sent by mail" to a login that has none.
        const auto none = run.verify("EMAIL", first.tempToken, "123456");
        QVERIFY(!none.ok);
        QCOMPARE(none.error.code, QStringLiteral("MFA_NO_CODE"));
        // This gets the same user text as a wrong code, so the user cannot tell the two cases
        // apart.
        QCOMPARE(core::auth::codeFailureText(none.error), QStringLiteral("Code incorrect ou expiré"));
    }

    void registrationOfEachKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("home");
        // Each row gives the account type, country, organization name and the home path expected
        // after login. A personal account has no name.
        QTest::newRow("personal") << "PERSONAL" << "SN" << "" << "/personal/dashboard";
        QTest::newRow("company in France") << "COMPANY" << "FR" << "Ndiaye Import SAS" << "/app";
        QTest::newRow("firm in Cameroon") << "CABINET" << "CM" << "Cabinet Fotso & Associés" << "/cabinet/dashboard";
    }
    void registrationOfEachKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, country);
        QFETCH(QString, name);
        QFETCH(QString, home);
        // The address comes from the lower-cased type, for example a COMPANY row starts with
        // "company.", so the rows do not collide in the shared service.
        const QString email = type.toLower() + ".inscrit@exemple.africa";
        auth::RegistrationForm f;
        f.accountType = type;
        f.email = email;
        f.password = kPassword;
        f.firstName = "Fatou";
        f.lastName = "Diallo";
        f.country = country;
        // The same name fills both the company and cabinet fields, and the identifiers are set on
        // every row whatever the type.
        f.companyName = name;
        f.cabinetName = name;
        f.siren = "552100554";
        f.niu = "M051812345678Z";
        f.secteur = "Commerce";
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("reg-" + type));
        const auto reg = run.registerAccount(auth::registrationBody(f));
        QVERIFY2(reg.ok, qPrintable(reg.error.error));
        // Registration asks for email confirmation first and opens no session, as the next line
        // checks.
        QVERIFY(reg.requiresEmailVerification);
        QVERIFY(!run.session->user());

        // The confirmation link comes from the outbox, as the user would click it.
        const QString token = testing::verifyTokenFromOutbox(m_service, email);
        QVERIFY(!token.isEmpty());
        const core::ApiReply verified = run.verifyEmail(token);
        QVERIFY2(verified.ok, qPrintable(verified.error.error));
        // The same link asked again by this run gets the first answer, not a refusal.
        QVERIFY(run.verifyEmail(token).ok);

        const auto login = run.login(email, kPassword);
        QCOMPARE(int(login.kind), int(Kind::LoggedIn));
        QVERIFY(login.user);
        QCOMPARE(login.user->accountType, type);
        QCOMPARE(login.user->homePath(), home);
        QCOMPARE(login.user->firstName, QStringLiteral("Fatou"));
        // Country is checked only for non-personal accounts, and the company name only for
        // COMPANY.
        if (type != "PERSONAL")
            QCOMPARE(login.user->country, country);
        if (type == "COMPANY")
            QCOMPARE(login.user->companyName, name);
    }

    void registrationRefusalCarriesServiceText()
    {
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("refused"));
        auth::RegistrationForm f;
        f.accountType = "COMPANY";
        f.email = "sans.nom@exemple.cm";
        f.password = kPassword;
        // A COMPANY form without a company name is refused with text from the service.
        const auto reg = run.registerAccount(auth::registrationBody(f));
        QVERIFY(!reg.ok);
        QVERIFY(!reg.error.error.isEmpty());
        f.companyName = "Avec Nom SARL";
        // The form keeps its earlier fields, so this attempt differs only by a weak password and a
        // name being present.
        f.password = "faible";
        const auto weak = run.registerAccount(auth::registrationBody(f));
        QVERIFY(!weak.ok);
        QVERIFY(!weak.error.error.isEmpty());
    }

    void restoreWithAndWithoutCredential()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        // Four runs in turn share this file. Each block destroys its run before the next begins,
        // which acts as a restart.
        const QString file = m_dir.filePath("restore");
        {
            // Nothing stored: the restore ends without a user, and stores nothing.
            testing::ClientRun run(m_service.baseUrl(), file);
            QVERIFY(!run.restore());
            QVERIFY(!run.session->user());
            QVERIFY(!run.session->isLoading());
            // A failed restore writes no file; the file appears only after the login below.
            QVERIFY(!QFile::exists(file));
            QCOMPARE(int(run.login(account.email, kPassword).kind), int(Kind::LoggedIn));
            QVERIFY(QFile::exists(file));
        }
        // What the first run left on disk is read here, to compare with after the restart.
        const QByteArray before = core::FileCredentialStore(file).readNow();
        QVERIFY(before.contains("veltora_refresh="));
        {
            // A restart: the stored credential gives the session back, and is rotated.
            testing::ClientRun run(m_service.baseUrl(), file);
            QVERIFY(run.restore());
            QCOMPARE(run.session->user()->email, account.email);
            QCOMPARE(run.session->user()->sub, account.userId);
            // QTRY is used because the rotated credential may be written after restore has already
            // returned.
            QTRY_VERIFY(core::FileCredentialStore(file).readNow() != before);
        }
        {
            testing::ClientRun run(m_service.baseUrl(), file);
            QVERIFY(run.restore());
            QVERIFY(run.logout());
            QVERIFY(!run.session->user());
            // Logout deletes the stored file, so the next run has nothing to restore.
            QVERIFY(!QFile::exists(file));
        }
        {
            // Logged out, then restarted: still logged out.
            testing::ClientRun run(m_service.baseUrl(), file);
            QVERIFY(!run.restore());
            QVERIFY(!run.session->user());
        }
    }

    // A renewal in the middle of the work: the user is decoded again from the new token, and the
    // rotated credential is what a restart finds.
    void renewalDecodesTheUserAgain()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        const QString file = m_dir.filePath("renewal");
        testing::ClientRun run(m_service.baseUrl(), file);
        QCOMPARE(int(run.login(account.email, kPassword).kind), int(Kind::LoggedIn));
        const QByteArray before = core::FileCredentialStore(file).readNow();
        // The holder accepts this token without asking the service, and the session user is
        // decoded from it locally. The service refuses it, so the request below succeeds only
        // after a renewal with the stored credential.
        core::TokenHolder::instance().set(QStringLiteral("x.eyJzdWIiOiJhdXRyZSJ9.y"));   // refused by the service
        QCOMPARE(run.session->user()->sub, QStringLiteral("autre"));
        // awaitReply blocks until the callback gets the reply.
        const core::ApiReply r = testing::awaitReply([&](core::ReplyCallback cb) { run.client->get("/auth/session", nullptr, cb); });
        QVERIFY2(r.ok, qPrintable(r.error.error));
        QCOMPARE(run.session->user()->sub, account.userId);
        QCOMPARE(run.session->user()->email, account.email);
        const QByteArray after = core::FileCredentialStore(file).readNow();
        QVERIFY(!after.isEmpty());
        // Renewal rotated the stored credential, so a restart would find the new value.
        QVERIFY(after != before);
    }

    void logoutForgetsLocallyWhenTheServiceIsGone()
    {
        // A separate service so it can be stopped without touching the shared one. Fast hashing is
        // set again before it starts, as in initTestCase.
        testing::useFastPasswordHashing();
        testing::TestService service;
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        const testing::TestAccount account = service.createAccount();
        testing::setPassword(service, account.email, kPassword);
        const QString file = m_dir.filePath("gone");
        testing::ClientRun run(service.baseUrl(), file);
        QCOMPARE(int(run.login(account.email, kPassword).kind), int(Kind::LoggedIn));
        QVERIFY(QFile::exists(file));
        // A zero exit code means the service shut down cleanly before logout is tried.
        QCOMPARE(service.stop(), 0);
        QSignalSpy out(run.provider, &core::SessionProvider::loggedOut);
        // Even with no service to reach, logout succeeds and emits loggedOut exactly once. The
        // token, the file and the jar are all cleared locally.
        QVERIFY(run.logout());
        QCOMPARE(out.count(), 1);
        QVERIFY(!run.session->user());
        QVERIFY(!core::TokenHolder::instance().hasToken());
        QVERIFY(!QFile::exists(file));
        QVERIFY(run.provider->jar()->serialize().isEmpty());
    }

    void requestedLogoutGoesThroughTheProvider()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("requested"));
        QCOMPARE(int(run.login(account.email, kPassword).kind), int(Kind::LoggedIn));
        QSignalSpy out(run.provider, &core::SessionProvider::loggedOut);
        // The session only asks; the provider does the logout and emits loggedOut, waited for up
        // to 30 s.
        run.session->requestLogout();
        QVERIFY(out.wait(30000));
        QVERIFY(!run.session->user());
        // The service revoked the chain: the credential the jar had cannot renew any more.
        QVERIFY(!run.restore());
    }

    void signInForAutomation()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QByteArray secret;
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("signin"));
        // A placeholder that stays only if the callback never runs; success sets it to an empty
        // string.
        QString failure = "(pas de réponse)";
        run.provider->startWithSignIn(account.email, kPassword, [&](const QString &f) { failure = f; });
        // The session reports loading as soon as the call returns, before the sign-in finishes.
        QVERIFY(run.session->isLoading());
        QTRY_VERIFY(!run.session->isLoading());
        QCOMPARE(failure, QString());
        QCOMPARE(run.session->user()->email, account.email);

        // With TOTP turned on, sign-in cannot finish on its own. The callback gets a message
        // naming two-step verification, and no user is set.
        QVERIFY(testing::setMfa(m_service, account.email, "totp"));
        testing::ClientRun second(m_service.baseUrl(), m_dir.filePath("signin2"));
        failure = "(pas de réponse)";
        second.provider->startWithSignIn(account.email, kPassword, [&](const QString &f) { failure = f; });
        QTRY_VERIFY(!second.session->isLoading());
        QVERIFY2(failure.contains("vérification en 2 étapes"), qPrintable(failure));
        QVERIFY(!second.session->user());
    }

private:
    // The service keeps codes for ten minutes: this moves the account's codes into the past.
    bool ageLoginCodes(const QString &email)
    {
        // Opens the service's database file directly. The method returns true only when execute
        // reports more than zero, which the test takes as codes having been aged.
        service::Connection c(m_service.databasePath());
        return c.execute("UPDATE mfa_codes SET expires_at = 1 WHERE pending_login_id IN"
                         " (SELECT id FROM pending_logins WHERE user_id = (SELECT id FROM users WHERE email = ?))",
                         {email}) > 0;
    }

    // One service shared by every test except the one that stops its own.
    testing::TestService m_service;
    // Each test keeps its credential file under its own name here, so runs from different tests
    // share no state.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSessionProvider)
#include "test_session_provider.moc"
