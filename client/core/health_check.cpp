/*
 * Runs one connection test at a time: start sends a cookie-less GET and arms a single-shot timer,
 * the timer aborts the reply and marks it timed out, and onFinished turns whatever arrived into a
 * Result through interpret and emits finished. Activity begin and end bracket each request, and
 * the destructor closes a bracket left open.
 */
#include "client/core/health_check.h"

#include "client/core/activity.h"
#include "client/core/api_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace veltora::core {

HealthCheck::HealthCheck(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    // The test must not carry the session's cookies: this manager has its own jar, and every
    // request below neither loads nor saves cookies.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_reply) {
            m_timedOut = true;
            // Aborting makes the reply emit finished, so onFinished still runs and reports a
            // timeout.
            m_reply->abort();
        }
    });
}

HealthCheck::~HealthCheck()
{
    if (m_reply) {
        // Disconnected before aborting so onFinished does not run during destruction; the Activity
        // count is balanced here instead.
        m_reply->disconnect(this);
        m_reply->abort();
        Activity::instance().end();
    }
}

void HealthCheck::start(const QString &baseUrl)
{
    // A start while a test is running is ignored; only that test's result is emitted.
    if (m_reply)
        return;
    m_timedOut = false;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/health")));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    Activity::instance().begin();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &HealthCheck::onFinished);
    m_timer->start(m_timeoutMs);
}

void HealthCheck::onFinished()
{
    m_timer->stop();
    QNetworkReply *reply = m_reply;
    // Cleared before the result is emitted, so running() is already false and a slot may start
    // another test.
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a reply with no HTTP status is a network failure; a 404 that Qt also reports as an
    // error goes to HttpError.
    const bool networkFailure = status == 0 && reply->error() != QNetworkReply::NoError;
    const Result result = interpret(status, reply->readAll(), m_timedOut, networkFailure, networkErrorText(reply->error()));
    Activity::instance().end();
    emit finished(result);
}

HealthCheck::Result HealthCheck::interpret(int status, const QByteArray &body, bool timedOut,
                                           bool networkFailure, const QString &networkMessage)
{
    if (timedOut)
        return {Outcome::Timeout, 0, QStringLiteral("Délai dépassé. Vérifiez l'URL et votre connexion internet.")};
    if (networkFailure) {
        const QString detail = networkMessage.isEmpty() ? QStringLiteral("erreur inconnue") : networkMessage;
        return {Outcome::NetworkError, 0, QStringLiteral("Impossible de joindre le serveur. Détail : ") + detail};
    }
    if (status < 200 || status > 299) {
        return {Outcome::HttpError, status,
                QStringLiteral("Le serveur répond mais avec un code d'erreur %1. Vérifiez l'URL.").arg(status)};
    }
    // A body that is not JSON counts as no body: accepted.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonValue success = doc.object().value(QStringLiteral("success"));
        // Only an explicit false refuses; a missing or non-boolean success field is accepted.
        if (success.isBool() && !success.toBool())
            return {Outcome::Refused, status, QStringLiteral("Le serveur a refusé la requête de test.")};
    }
    return {Outcome::Ok, status, {}};
}

} // namespace veltora::core

#include "moc_health_check.cpp"
