/*
 * Implements the authentication flows on the service client. Each call posts to an /auth path and
 * turns the reply into a session change plus an outcome for the caller's callback. Tokens that
 * come back go through Session::setToken, which decodes the user. Restore and automated sign-in
 * raise the session's loading flag and end with restoreFinished. The constructor installs the
 * persistent cookie jar into the client's network manager and connects the session's logout
 * request to logout(). E-mail confirmations are remembered per token in m_verifications.
 */
#include "client/core/session_provider.h"

#include "client/core/api_client.h"
#include "client/core/credential_store.h"
#include "client/core/persistent_cookie_jar.h"
#include "client/core/query_cache.h"
#include "client/core/session.h"

#include <QJsonObject>
#include <QNetworkAccessManager>

namespace veltora::core {

namespace {
// Builds a JSON object from pairs; a repeated key keeps the later value, as QJsonObject::insert
// does.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return o;
}
} // namespace

SessionProvider::SessionProvider(Session *session, CredentialStore *store, ApiClient *client)
    : QObject(session)
    , m_session(session)
    , m_store(store)
    , m_client(client ? client : ApiClient::current())
{
    setObjectName(QStringLiteral("sessionProvider"));
    // The store becomes the provider's child, and the provider is the session's child, so both are
    // deleted along with the session.
    m_store->setParent(this);
    m_jar = new PersistentCookieJar(m_store);
    // Without a client the jar is still created and restored, but no request carries its cookies.
    if (m_client)
        m_client->network()->setCookieJar(m_jar); // the network manager owns it from here
    // Logout requested by a view runs with no completion callback.
    connect(m_session, &Session::logoutRequested, this, [this] { logout(); });
}

SessionProvider *SessionProvider::of(const Session *session)
{
    // The constructor makes the provider a direct child of the session, which is what this lookup
    // relies on. It returns null for a null session or one without a provider.
    return session ? session->findChild<SessionProvider *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ApiClient *SessionProvider::client() const
{
    // The QPointer turns null once the client is destroyed, which is why every flow checks
    // client() first.
    return m_client.data();
}

void SessionProvider::start()
{
    m_session->setLoading(true);
    // The jar is restored before the refresh post so that request carries the saved renewal
    // cookie. Without a client, finishRestore gets an empty reply, which yields no token and
    // clears the session.
    m_store->load([this](const QByteArray &saved) {
        if (m_jar)
            m_jar->restore(saved);
        if (!client()) {
            finishRestore({});
            return;
        }
        client()->post(QString::fromLatin1(ApiClient::kRefreshPath), QJsonValue(), this,
                       [this](const ApiReply &reply) { finishRestore(reply); });
    });
}

void SessionProvider::finishRestore(const ApiReply &reply)
{
    // A failed reply or a missing accessToken clears the session. Loading drops only after that,
    // so restoreFinished reports the user actually decoded.
    const QString token = reply.ok ? reply.data.toObject().value(QStringLiteral("accessToken")).toString() : QString();
    if (!token.isEmpty())
        m_session->setToken(token);
    else
        m_session->clear();
    m_session->setLoading(false);
    emit restoreFinished(m_session->user().has_value());
}

void SessionProvider::startWithSignIn(const QString &email, const QString &password,
                                      std::function<void(const QString &)> done)
{
    m_session->setLoading(true);
    // login has already set the token on success; this callback only turns the outcome into a
    // text. A second-factor answer yields a refusal even though the call succeeded, and
    // restoreFinished is emitted in every case.
    login(email, password, this, [this, done](const auth::LoginOutcome &outcome) {
        QString failure;
        if (outcome.kind == auth::LoginOutcome::Kind::SecondFactor)
            failure = QStringLiteral("Ce compte demande une vérification en 2 étapes : la connexion automatique "
                                     "(--sign-in) ne peut pas y répondre. Connectez-vous dans la fenêtre.");
        else if (outcome.kind == auth::LoginOutcome::Kind::Failed)
            failure = QStringLiteral("Connexion impossible : %1").arg(auth::loginFailureText(outcome.error));
        else if (!outcome.user)
            failure = QStringLiteral("Connexion impossible : le service n'a pas renvoyé de session.");
        m_session->setLoading(false);
        emit restoreFinished(m_session->user().has_value());
        if (done)
            done(failure);
    });
}

void SessionProvider::login(const QString &email, const QString &password, QObject *context,
                            std::function<void(const auth::LoginOutcome &)> done)
{
    // Here done is still called, at once, with a default outcome carrying only a network message.
    if (!client()) {
        auth::LoginOutcome failed;
        failed.error.networkMessage = QStringLiteral("Aucun service configuré.");
        done(failed);
        return;
    }
    const QJsonObject body = object({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    client()->post(QStringLiteral("/auth/login"), body, context, [this, done](const ApiReply &reply) {
        const auth::LoginOutcome outcome = auth::interpretLogin(reply);
        // A second-factor outcome leaves the session untouched and is handed to the caller as is.
        if (outcome.kind == auth::LoginOutcome::Kind::LoggedIn && !outcome.token.isEmpty())
            m_session->setToken(outcome.token);
        done(outcome);
    });
}

void SessionProvider::verifyCode(const QString &mfaMethod, const QString &tempToken, const QString &code,
                                 QObject *context, std::function<void(const CodeOutcome &)> done)
{
    // Unlike login, this flow and the ones below call nothing back when there is no client.
    if (!client())
        return;
    // A "TOTP" or empty method goes to /auth/login/2fa; any other value, e.g. "SMS", goes to
    // /auth/login/mfa/verify.
    const QString path = mfaMethod == QLatin1String("TOTP") || mfaMethod.isEmpty()
                             ? QStringLiteral("/auth/login/2fa")
                             : QStringLiteral("/auth/login/mfa/verify");
    const QJsonObject body = object({{QStringLiteral("tempToken"), tempToken}, {QStringLiteral("code"), code}});
    client()->post(path, body, context, [this, done](const ApiReply &reply) {
        CodeOutcome out;
        const QString token = reply.data.toObject().value(QStringLiteral("accessToken")).toString();
        // A successful reply without accessToken still reports ok, with no user. The user is read
        // after setToken, so it is the one just decoded.
        if (!reply.ok) {
            out.error = reply.error;
        } else {
            out.ok = true;
            if (!token.isEmpty()) {
                m_session->setToken(token);
                out.user = m_session->user();
            }
        }
        done(out);
    });
}

void SessionProvider::resendCode(const QString &tempToken, const QString &email, const QString &password,
                                 QObject *context, std::function<void(const auth::LoginOutcome &)> done)
{
    if (!client())
        return;
    // The guard skips the second call if the caller's context died between the two requests. A
    // null context sets hasContext false, so login still runs.
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    const QJsonObject body = object({{QStringLiteral("tempToken"), tempToken}});
    // Whatever the first call answers, the second one decides.
    client()->post(QStringLiteral("/auth/mfa/send-code-public"), body, context,
                   [this, guard, hasContext, email, password, done](const ApiReply &) {
                       if (hasContext && !guard)
                           return;
                       login(email, password, guard.data(), done);
                   });
}

void SessionProvider::registerAccount(const QJsonObject &body, QObject *context,
                                      std::function<void(const RegisterOutcome &)> done)
{
    if (!client())
        return;
    client()->post(QStringLiteral("/auth/register"), body, context, [this, done](const ApiReply &reply) {
        RegisterOutcome out;
        if (!reply.ok) {
            out.error = reply.error;
            done(out);
            return;
        }
        const QJsonObject data = reply.data.toObject();
        out.ok = true;
        out.requiresEmailVerification = data.value(QStringLiteral("requiresEmailVerification")).toBool(false);
        const QString token = data.value(QStringLiteral("accessToken")).toString();
        if (!token.isEmpty())
            m_session->setToken(token);
        done(out);
    });
}

void SessionProvider::verifyEmail(const QString &token, QObject *context, std::function<void(const ApiReply &)> done)
{
    if (!client())
        return;
    // Per token: an answered call gives done the stored reply at once, and a running call queues
    // it. Nothing here removes an entry, so later calls reuse the first answer. The request is
    // bound to `this`, not to the first view, so it completes even if that view goes away.
    auto it = m_verifications.find(token);
    if (it != m_verifications.end()) {
        if (it->done)
            done(it->reply);
        else
            it->waiting.append({QPointer<QObject>(context), std::move(done)});
        return;
    }
    m_verifications.insert(token, Verification{false, {}, {{QPointer<QObject>(context), std::move(done)}}});
    RequestOptions options;
    options.params = {{QStringLiteral("token"), token}};
    client()->get(QStringLiteral("/auth/verify-email"), this, [this, token](const ApiReply &reply) {
        auto entry = m_verifications.find(token);
        if (entry == m_verifications.end())
            return;
        entry->done = true;
        entry->reply = reply;
        // The list is emptied before callbacks run, so a callback calling verifyEmail again finds
        // done set and gets the reply directly. Only waiters whose context pointer is still
        // non-null are called.
        const auto waiting = std::exchange(entry->waiting, {});
        for (const auto &w : waiting) {
            if (w.first)
                w.second(reply);
        }
    }, options);
}

void SessionProvider::resendVerification(const QString &email, QObject *context,
                                         std::function<void(const ApiReply &)> done)
{
    if (!client())
        return;
    client()->post(QStringLiteral("/auth/resend-verification"), object({{QStringLiteral("email"), email}}), context,
                   std::move(done));
}

void SessionProvider::logout(std::function<void()> done)
{
    // A second logout while one is running is ignored, and its done is never called.
    if (m_loggingOut)
        return;
    if (!client()) {
        clearLocal();
        if (done)
            done();
        return;
    }
    m_loggingOut = true;
    // The reply is ignored: local state is cleared whether the server call succeeded or failed.
    client()->post(QStringLiteral("/auth/logout"), QJsonValue(), this, [this, done](const ApiReply &) {
        m_loggingOut = false;
        clearLocal();
        if (done)
            done();
    });
}

void SessionProvider::clearLocal()
{
    // The credential goes first: a crash right after must not log the user back in.
    if (m_jar)
        m_jar->clearAll();
    else
        m_store->remove();
    // The cache is emptied before the session changes, so views reacting to the session's signals
    // find no payload of the previous user.
    if (client())
        client()->cache().clear();
    m_session->clear();
    // Emitted last, once token, user, company view and credential are gone.
    emit loggedOut();
}

} // namespace veltora::core

#include "moc_session_provider.cpp"
