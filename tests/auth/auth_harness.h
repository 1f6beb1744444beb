/*
 * Simulates one run of a client program for the session tests: ClientRun wires a service client, a
 * session and a session provider whose credentials live in a file named by the caller, so
 * destroying one ClientRun and building another over the same file acts as a restart. The global
 * TokenHolder is cleared when a run starts and when it ends, so each run begins without an
 * in-memory token. The helpers start an asynchronous provider call, wait with QTest::qWaitFor for
 * up to 30 seconds for its callback or signal, then return the result synchronously.
 */
#pragma once

// A client process in miniature for the session tests: one service client, session and provider
// over a credential file that outlives them, so that a test can "restart" the program.
#include "client/core/api_client.h"
#include "client/core/credential_store.h"
#include "client/core/session.h"
#include "client/core/session_provider.h"
#include "client/core/token_holder.h"

#include <QTest>
#include <memory>

namespace veltora::testing {

struct ClientRun
{
    std::unique_ptr<core::ApiClient> client;
    std::unique_ptr<core::Session> session;
    core::SessionProvider *provider = nullptr;

    ClientRun(const QString &baseUrl, const QString &credentialFile)
    {
        // Cleared first so a token left in memory by an earlier run cannot stand in for the
        // credential file.
        core::TokenHolder::instance().clear();
        client = std::make_unique<core::ApiClient>(baseUrl);
        session = std::make_unique<core::Session>();
        provider = new core::SessionProvider(session.get(), new core::FileCredentialStore(credentialFile), client.get());
    }
    ~ClientRun()
    {
        session.reset();
        client.reset();
        core::TokenHolder::instance().clear();
    }

    // Session restore as at start; true when it ended with a user.
    bool restore()
    {
        bool finished = false, loggedIn = false;
        QObject::connect(provider, &core::SessionProvider::restoreFinished, provider, [&](bool in) {
            finished = true;
            loggedIn = in;
        });
        provider->start();
        // When start leaves the session not loading, no restore is under way and the result is
        // false at once.
        if (!session->isLoading())
            return false;
        if (!QTest::qWaitFor([&] { return finished; }, 30000))
            return false;
        // Success needs both a user reported by restoreFinished and loading ended.
        return loggedIn && !session->isLoading();
    }

    core::auth::LoginOutcome login(const QString &email, const QString &password)
    {
        core::auth::LoginOutcome out;
        bool done = false;
        provider->login(email, password, nullptr, [&](const core::auth::LoginOutcome &o) {
            out = o;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 30000);
        return out;
    }

    core::SessionProvider::CodeOutcome verify(const QString &method, const QString &tempToken, const QString &code)
    {
        core::SessionProvider::CodeOutcome out;
        // Preset so a reply that never comes yields a failure with this text instead of an empty
        // error.
        out.error.error = QStringLiteral("(pas de réponse)");
        bool done = false;
        provider->verifyCode(method, tempToken, code, nullptr, [&](const core::SessionProvider::CodeOutcome &o) {
            out = o;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 30000);
        return out;
    }

    core::SessionProvider::RegisterOutcome registerAccount(const QJsonObject &body)
    {
        core::SessionProvider::RegisterOutcome out;
        out.error.error = QStringLiteral("(pas de réponse)");
        bool done = false;
        provider->registerAccount(body, nullptr, [&](const core::SessionProvider::RegisterOutcome &o) {
            out = o;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 30000);
        return out;
    }

    core::ApiReply verifyEmail(const QString &token)
    {
        core::ApiReply out;
        // -1 marks no reply, apart from any status a real reply or a local refusal can carry.
        out.status = -1;
        bool done = false;
        provider->verifyEmail(token, provider, [&](const core::ApiReply &r) {
            out = r;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 30000);
        return out;
    }

    bool logout()
    {
        bool done = false;
        provider->logout([&] { done = true; });
        // True only when the logout callback ran within 30 seconds.
        return QTest::qWaitFor([&] { return done; }, 30000);
    }
};

} // namespace veltora::testing
