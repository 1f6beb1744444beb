#pragma once

#include "client/core/api_error.h"
#include "client/core/auth_rules.h"
#include "client/core/persistent_cookie_jar.h"
#include "client/core/session_user.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace veltora::core {

class ApiClient;
class CredentialStore;
class Session;

// Drives the session: restores it at start through the renewal cookie, logs in (with a second
// factor), registers accounts, confirms addresses and logs out. It owns the cookie jar of the
// service client, whose lasting cookie goes to the credential store, so that a restart finds the
// renewal credential as a browser would.
//
// One provider per session; it is the session's child, so views reach it with of(session).
class SessionProvider : public QObject
{
    Q_OBJECT
public:
    // Takes `store` (reparented) and installs the jar into `client` (the current client when null).
    SessionProvider(Session *session, CredentialStore *store, ApiClient *client = nullptr);

    static SessionProvider *of(const Session *session);

    Session *session() const { return m_session; }
    CredentialStore *store() const { return m_store; }
    PersistentCookieJar *jar() const { return m_jar.data(); }

    // Session restore: the stored credential into the jar, then POST /auth/refresh. The session's
    // loading flag is set until the answer came.
    void start();
    // Instead of the restore: log in with these credentials (automation). `done` gets an empty
    // text on success, else the French reason (a second factor cannot be answered here).
    void startWithSignIn(const QString &email, const QString &password, std::function<void(const QString &)> done);

    // First step. The token is set only when no second factor is asked and a token came back.
    void login(const QString &email, const QString &password, QObject *context,
               std::function<void(const auth::LoginOutcome &)> done);

    struct CodeOutcome
    {
        bool ok = false;
        std::optional<SessionUser> user;
        ApiError error;
    };
    // Second step: /auth/login/2fa for TOTP, /auth/login/mfa/verify for a code sent by e-mail or SMS.
    void verifyCode(const QString &mfaMethod, const QString &tempToken, const QString &code, QObject *context,
                    std::function<void(const CodeOutcome &)> done);
    // Asks for another code, then logs in again: the outcome carries the new pending login.
    void resendCode(const QString &tempToken, const QString &email, const QString &password, QObject *context,
                    std::function<void(const auth::LoginOutcome &)> done);

    struct RegisterOutcome
    {
        bool ok = false;
        bool requiresEmailVerification = false;
        ApiError error;
    };
    void registerAccount(const QJsonObject &body, QObject *context, std::function<void(const RegisterOutcome &)> done);

    // A confirmation token is used up by its first call: a view built again for the same link
    // gets the answer already given (or joins the call still running) instead of a refusal.
    void verifyEmail(const QString &token, QObject *context, std::function<void(const ApiReply &)> done);
    void resendVerification(const QString &email, QObject *context, std::function<void(const ApiReply &)> done);

    // Calls the service, then forgets token, user, company view and the stored credential,
    // whatever the call answered.
    void logout(std::function<void()> done = {});

signals:
    void restoreFinished(bool loggedIn);
    void loggedOut();

private:
    ApiClient *client() const;
    void finishRestore(const ApiReply &reply);
    void clearLocal();

    Session *m_session;
    CredentialStore *m_store;
    QPointer<ApiClient> m_client;
    QPointer<PersistentCookieJar> m_jar;
    bool m_loggingOut = false;

    struct Verification
    {
        bool done = false;
        ApiReply reply;
        QList<QPair<QPointer<QObject>, std::function<void(const ApiReply &)>>> waiting;
    };
    QHash<QString, Verification> m_verifications;
};

} // namespace veltora::core
