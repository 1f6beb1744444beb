// Password recovery by e-mail and password change through real HTTP against a throw-away
// service: same answer for known and unknown addresses, single-use links, the password rule,
// the current password checked, every session of the account ended.
#include "tests/support/auth_fixtures.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora::testing;

class TestPasswordRecovery : public QObject
{
    Q_OBJECT
private:
    TestService m_service;
    QNetworkAccessManager m_network;

    // Serializes the body as compact JSON and sends it to the path under the service's base URL,
    // passing any extra headers through unchanged; every request in this class goes through here.
    HttpResult post(const QString &path, const QJsonObject &body, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return httpCall(m_network, "POST", m_service.baseUrl() + path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    HttpResult login(const QString &email, const QString &password)
    {
        return post("/auth/login", {{"email", email}, {"password", password}});
    }
    // Sends the refresh credential only as the veltora_refresh cookie with an empty JSON body, so
    // a 200 or 401 here shows whether that session is still alive.
    HttpResult renew(const QString &credential)
    {
        return post("/auth/refresh", {}, {{"Cookie", "veltora_refresh=" + credential.toLatin1()}});
    }
    // Counts outbox messages whose "to" equals the address exactly and whose meta purpose is
    // "reset-password"; other mails to the same address are ignored.
    int resetMails(const QString &to)
    {
        int n = 0;
        for (const QJsonObject &m : m_service.outbox()) {
            if (m["to"].toString() == to && m["meta"].toObject()["purpose"].toString() == "reset-password")
                ++n;
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        // Called before the service is started, so it is already in effect when the service comes
        // up.
        useFastPasswordHashing();
        // A failed start aborts the whole test case and reports the service's own error text.
        QVERIFY2(m_service.start({"--auto-approve"}), qPrintable(m_service.errorString()));
    }

    // The steps must run in this order: the token is taken from the first mail, spent by the
    // successful reset, and then tried again.
    void recoveryByMail()
    {
        // Each test creates its own account, so outbox counts and sessions from other tests do not
        // mix in.
        const TestAccount account = m_service.createAccount();
        setPassword(m_service, account.email, "Ancien123");

        // Known and unknown addresses get the same answer; only the known one gets a mail.
        const HttpResult known = post("/auth/forgot-password", {{"email", account.email}});
        // The unknown address must never have received a mail, otherwise resetMails for it could
        // not be 0.
        const HttpResult unknown = post("/auth/forgot-password", {{"email", "personne@nulle-part.cm"}});
        QCOMPARE(known.status, 200);
        QCOMPARE(unknown.status, known.status);
        // The whole response body is compared, not only the status, so no field may differ between
        // a known and an unknown address.
        QCOMPARE(unknown.json, known.json);
        QCOMPARE(resetMails(account.email), 1);
        QCOMPARE(resetMails("personne@nulle-part.cm"), 0);
        const QJsonObject mail = lastMessage(m_service, account.email, "reset-password");
        const QString link = mail["meta"].toObject()["link"].toString();
        // The link is checked by prefix only; the token itself is read separately from the mail's
        // meta.
        QVERIFY(link.startsWith("veltora://auth/reset-password?token="));
        QVERIFY(mail["body"].toString().contains("30 minutes"));
        const QString token = mail["meta"].toObject()["token"].toString();

        // The policy applies; a refused password leaves the link usable.
        const HttpResult weak = post("/auth/reset-password", {{"token", token}, {"newPassword", "court"}});
        // "court" has 5 characters, no capital and no digit, so it breaks every part of the rule
        // quoted in the expected message.
        QCOMPARE(weak.status, 400);
        QCOMPARE(weak.json["error"].toString(), QString("Le mot de passe doit contenir au moins 8 caractères, dont 1 majuscule et 1 chiffre."));

        // This succeeds with the same token, which is what proves the refused attempt above did
        // not use up the link.
        const HttpResult done = post("/auth/reset-password", {{"token", token}, {"newPassword", "Nouveau123"}});
        QCOMPARE(done.status, 200);
        // Single use; the session opened before the reset is over.
        const HttpResult again = post("/auth/reset-password", {{"token", token}, {"newPassword", "Autre1234"}});
        QCOMPARE(again.status, 400);
        QCOMPARE(again.json["code"].toString(), QString("RESET_TOKEN_INVALID"));
        // account.refreshValue was issued when the account was created, before the reset, so a 401
        // means resetting the password ended that session.
        QCOMPARE(renew(account.refreshValue).status, 401);
        QCOMPARE(login(account.email, "Ancien123").status, 401);
        QCOMPARE(login(account.email, "Nouveau123").status, 200);

        // A newer mail ends the older link.
        post("/auth/forgot-password", {{"email", account.email}});
        // The token is read between the two requests, so it belongs to the older mail; the second
        // request's response is not checked.
        const QString first = lastMessage(m_service, account.email, "reset-password")["meta"].toObject()["token"].toString();
        post("/auth/forgot-password", {{"email", account.email}});
        QCOMPARE(post("/auth/reset-password", {{"token", first}, {"newPassword", "Encore123"}}).status, 400);
        // A token that was never issued gets the same 400 as a used or replaced one.
        QCOMPARE(post("/auth/reset-password", {{"token", "inconnu"}, {"newPassword", "Encore123"}}).status, 400);
    }

    void changeWhileSignedIn()
    {
        const TestAccount account = m_service.createAccount();
        setPassword(m_service, account.email, "Ancien123");
        // Built once and reused, so every authenticated call below carries the account's original
        // access token.
        const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + account.accessToken.toLatin1()}};

        // The wrong current password is refused with 400 and a message, not 401; the bearer token
        // is valid here.
        const HttpResult wrong = post("/auth/password", {{"currentPassword", "Mauvais123"}, {"newPassword", "Nouveau123"}}, bearer);
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.json["error"].toString(), QString("Mot de passe actuel incorrect"));
        // "faible" has 6 characters, no capital and no digit. Each refused call must leave
        // "Ancien123" in place, which the successful change below depends on.
        QCOMPARE(post("/auth/password", {{"currentPassword", "Ancien123"}, {"newPassword", "faible"}}, bearer).status, 400);
        // The current and new passwords here are the ones that succeed below, so the 401 can only
        // come from the missing bearer header.
        QCOMPARE(post("/auth/password", {{"currentPassword", "Ancien123"}, {"newPassword", "Nouveau123"}}).status, 401);

        const HttpResult changed = post("/auth/password", {{"currentPassword", "Ancien123"}, {"newPassword", "Nouveau123"}}, bearer);
        QCOMPARE(changed.status, 200);
        // Older sessions end; the caller goes on with the new credential it was given.
        QCOMPARE(renew(account.refreshValue).status, 401);
        // Keeps only the name=value part of the first Set-Cookie value and drops attributes after
        // the first ';'.
        const QByteArray cookie = changed.header("Set-Cookie").split(';').first();
        QVERIFY(cookie.startsWith("veltora_refresh="));
        // The value after the first '=' is the new refresh credential. Renewing with it returns
        // 200, so the session that made the change keeps going while older sessions end.
        QCOMPARE(renew(QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1))).status, 200);
        QCOMPARE(login(account.email, "Nouveau123").status, 200);
    }
};

QTEST_GUILESS_MAIN(TestPasswordRecovery)
#include "test_password_recovery.moc"
