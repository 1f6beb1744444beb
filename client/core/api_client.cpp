/*
 * Sends JSON, multipart and streamed requests through one network manager, keeping each call in
 * m_inFlight from dispatch until its finished signal. Each sending is paired with an Activity
 * begin and end, and a stall timer aborts non-streamed calls. A 401 on a call sent with a token
 * starts a single token renewal; other refused calls queue behind it and are replayed with the new
 * token, or all of them receive the failure and sessionEnded is emitted. Callbacks are dropped
 * once a call's context object is destroyed.
 */
#include "client/core/api_client.h"

#include "client/core/activity.h"
#include "client/core/query_cache.h"
#include "client/core/raw_reply.h"
#include "client/core/token_holder.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace veltora::core {

namespace {

// Non-owning pointer behind current(); QPointer nulls it once that client is destroyed.
QPointer<ApiClient> &currentSlot()
{
    static QPointer<ApiClient> slot;
    return slot;
}

// Owns the client made by install(); it is reset by uninstall() or by the next install().
std::unique_ptr<ApiClient> &ownedSlot()
{
    static std::unique_ptr<ApiClient> owned;
    return owned;
}

QByteArray encodeComponent(const QString &text)
{
    // Everything outside the unreserved set is escaped, '+' included: servers read '+' as a space.
    return QUrl::toPercentEncoding(text);
}

// Quotes a multipart name or filename: backslashes and quotes are escaped and line breaks dropped,
// so a"b becomes "a\"b" and the value stays on one header line.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Undefined gives an empty body, which lets a DELETE without a body go through deleteResource.
QByteArray jsonBytes(const QJsonValue &value)
{
    if (value.isUndefined())
        return {};
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare value: written inside an array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the surrounding brackets: [42] gives 42, and ["x"] gives "x".
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QByteArray methodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Patch: return "PATCH";
    case HttpMethod::Delete: return "DELETE";
    }
    // Reached only for a value outside the enum.
    return "GET";
}

// State of one request across all its sendings; the same Call is dispatched again when it is
// replayed after a renewal.
struct ApiClient::Call
{
    ApiRequest request;
    QPointer<QObject> context;
    // Tells a call sent without a context apart from one whose context has since been destroyed,
    // because both leave the pointer null.
    bool hasContext = false;
    ReplyCallback done;
    ChunkCallback onChunk;
    bool retried = false;   // set on the call that started a renewal only
    bool hadToken = false;  // sent with a bearer token (at its last sending)
    bool timedOut = false;
    // The timer is a child of the reply and is deleted with it; onFinished only clears this
    // pointer.
    QTimer *timer = nullptr;
};

ApiClient::ApiClient(const QString &baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl.endsWith(QLatin1Char('/')) ? baseUrl.chopped(1) : baseUrl)
    , m_network(new QNetworkAccessManager(this))
    , m_cache(std::make_unique<QueryCache>())
{
    // Redirects are followed except those that lead from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ApiClient::~ApiClient()
{
    // Calls still out are dropped without callbacks; the activity counter must still balance.
    const auto inFlight = m_inFlight;
    // Copied and cleared first, so the map is not changed while it is being walked and late
    // handlers find nothing to process.
    m_inFlight.clear();
    for (auto it = inFlight.begin(); it != inFlight.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
        // One end() for each begin() that dispatch made for these replies.
        Activity::instance().end();
    }
    if (currentSlot() == this)
        currentSlot() = nullptr;
}

ApiClient *ApiClient::current()
{
    return currentSlot().data();
}

ApiClient &ApiClient::install(const QString &baseUrl)
{
    // The previous client is destroyed before the new one is made, so its pending calls are
    // dropped.
    ownedSlot().reset();
    ownedSlot() = std::make_unique<ApiClient>(baseUrl);
    currentSlot() = ownedSlot().get();
    // The installed client goes with the application, whatever the program forgets: left to the
    // static objects at exit, its network manager would be torn down after the application and
    // its threads, deleting objects still shared with them.
    qRemovePostRoutine(&ApiClient::uninstall);
    // Removed, then added, so repeated installs leave a single post routine.
    qAddPostRoutine(&ApiClient::uninstall);
    return *ownedSlot();
}

void ApiClient::uninstall()
{
    ownedSlot().reset();
    currentSlot() = nullptr;
}

QUrl ApiClient::urlFor(const QString &path, const QueryParams &params) const
{
    // The path is appended raw to the base; only query keys and values are percent-encoded, and
    // the result is parsed in strict mode.
    QByteArray text = (m_baseUrl + path).toUtf8();
    if (!params.isEmpty()) {
        QByteArray query;
        for (const auto &p : params) {
            if (!query.isEmpty())
                query += '&';
            // For example, key q with value a+b gives q=a%2Bb.
            query += encodeComponent(p.first) + '=' + encodeComponent(p.second);
        }
        text += '?' + query;
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

void ApiClient::get(const QString &path, QObject *context, ReplyCallback done, const RequestOptions &options)
{
    // Each verb builds an ApiRequest with no form and streamed set to false; only stream() sets it
    // to true.
    send({HttpMethod::Get, path, std::nullopt, {}, options, false}, context, std::move(done));
}

void ApiClient::post(const QString &path, const QJsonValue &body, QObject *context, ReplyCallback done,
                     const RequestOptions &options)
{
    send({HttpMethod::Post, path, body, {}, options, false}, context, std::move(done));
}

void ApiClient::put(const QString &path, const QJsonValue &body, QObject *context, ReplyCallback done,
                    const RequestOptions &options)
{
    send({HttpMethod::Put, path, body, {}, options, false}, context, std::move(done));
}

void ApiClient::patch(const QString &path, const QJsonValue &body, QObject *context, ReplyCallback done,
                      const RequestOptions &options)
{
    send({HttpMethod::Patch, path, body, {}, options, false}, context, std::move(done));
}

void ApiClient::del(const QString &path, QObject *context, ReplyCallback done, const RequestOptions &options)
{
    send({HttpMethod::Delete, path, std::nullopt, {}, options, false}, context, std::move(done));
}

void ApiClient::upload(const QString &path, const QList<FormPart> &form, QObject *context, ReplyCallback done,
                       const RequestOptions &options)
{
    // An upload has no JSON body; its non-empty form makes dispatch build a multipart POST.
    send({HttpMethod::Post, path, std::nullopt, form, options, false}, context, std::move(done));
}

void ApiClient::stream(HttpMethod method, const QString &path, const std::optional<QJsonValue> &body,
                       QObject *context, ChunkCallback onChunk, ReplyCallback done, const RequestOptions &options)
{
    send({method, path, body, {}, options, true}, context, std::move(done), std::move(onChunk));
}

void ApiClient::send(const ApiRequest &request, QObject *context, ReplyCallback done, ChunkCallback onChunk)
{
    // Shared, so the reply lambdas, the in-flight map and the renewal queue all hold the same
    // call.
    auto call = std::make_shared<Call>();
    call->request = request;
    call->context = context;
    call->hasContext = context != nullptr;
    call->done = std::move(done);
    call->onChunk = std::move(onChunk);
    dispatch(call);
}

void ApiClient::dispatch(const CallPtr &call)
{
    const ApiRequest &r = call->request;
    QNetworkRequest request(urlFor(r.path, r.options.params));
    request.setRawHeader("Accept", "application/json");
    // Multipart requests leave Content-Type to QHttpMultiPart, which adds its boundary.
    if (r.form.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Read at each sending, so that a replayed call carries the renewed token.
    call->hadToken = TokenHolder::instance().hasToken();
    if (call->hadToken)
        request.setRawHeader("Authorization", "Bearer " + TokenHolder::instance().token().toUtf8());
    // Caller headers are set last, so they replace any Accept, Content-Type or Authorization
    // header of the same name.
    for (const auto &h : r.options.headers)
        request.setRawHeader(h.first, h.second);

    QNetworkReply *reply = nullptr;
    if (!r.form.isEmpty()) {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const FormPart &part : r.form) {
            QHttpPart p;
            QString disposition = QStringLiteral("form-data; name=") + quoted(part.name);
            if (!part.fileName.isEmpty()) {
                disposition += QStringLiteral("; filename=") + quoted(part.fileName);
                // Only file parts get a content type, application/octet-stream when none is given.
                p.setHeader(QNetworkRequest::ContentTypeHeader,
                            part.contentType.isEmpty() ? QStringLiteral("application/octet-stream") : part.contentType);
            }
            p.setHeader(QNetworkRequest::ContentDispositionHeader, disposition.toUtf8());
            p.setBody(part.data);
            multi->append(p);
        }
        reply = m_network->sendCustomRequest(request, methodName(r.method), multi);
        // The multipart body is parented to the reply so it stays alive until the reply is
        // deleted.
        multi->setParent(reply);
    } else {
        QByteArray body;
        if (r.body)
            body = jsonBytes(*r.body);
        // GET and a DELETE without a body use the dedicated calls; everything else, a DELETE with
        // a body included, goes through sendCustomRequest.
        if (r.method == HttpMethod::Get)
            reply = m_network->get(request);
        else if (r.method == HttpMethod::Delete && body.isEmpty())
            reply = m_network->deleteResource(request);
        else
            reply = m_network->sendCustomRequest(request, methodName(r.method), body);
    }

    // Every dispatch counts once, replays included; onFinished or the destructor makes the
    // matching end().
    Activity::instance().begin();
    m_inFlight.insert(reply, call);
    // Reset because a replayed call may still carry the flag from an earlier sending.
    call->timedOut = false;

    // Streamed calls get no timer, since they may stay open with gaps between chunks; a timeout of
    // zero or less turns the timer off.
    if (!r.streamed && m_timeoutMs > 0) {
        call->timer = new QTimer(reply);
        call->timer->setSingleShot(true);
        call->timer->setInterval(m_timeoutMs);
        connect(call->timer, &QTimer::timeout, reply, [call, reply] {
            call->timedOut = true;
            // The abort ends in finished with status 0, which onFinished reports as a timeout
            // through this flag.
            reply->abort();
        });
        call->timer->start();
        // A limit on stalls, not on duration: any byte moving restarts it.
        const auto restart = [call] { if (call->timer) call->timer->start(); };
        connect(reply, &QNetworkReply::uploadProgress, reply, restart);
        connect(reply, &QNetworkReply::downloadProgress, reply, restart);
    }
    if (r.options.onUploadProgress) {
        connect(reply, &QNetworkReply::uploadProgress, this, [call](qint64 sent, qint64 total) {
            // Progress stops once the given context is destroyed, and reports of 0 of 0 are
            // skipped.
            if (call->hasContext && !call->context)
                return;
            if (sent > 0 || total > 0)
                call->request.options.onUploadProgress(UploadProgress::compute(sent, total));
        });
    }
    if (r.streamed) {
        connect(reply, &QNetworkReply::readyRead, this, [call, reply] {
            // Bodies of non-2xx replies are left unread here, so onFinished can read the whole
            // error envelope.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299)
                return; // kept for the envelope read at the end
            const QByteArray chunk = reply->readAll();
            if (!chunk.isEmpty() && call->onChunk && !(call->hasContext && !call->context))
                call->onChunk(chunk);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, call, reply] { onFinished(call, reply); });
}

void ApiClient::onFinished(const CallPtr &call, QNetworkReply *reply)
{
    // Returns when the reply is no longer tracked, for example after the destructor cleared the
    // map.
    if (!m_inFlight.remove(reply))
        return;
    reply->deleteLater();
    if (call->timer) {
        call->timer->stop();
        // Only the pointer is cleared; the timer is freed with the reply, and a replay creates a
        // new one.
        call->timer = nullptr;
    }
    Activity::instance().end();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived: either a network failure or an abort by the stall
    // timer.
    if (status == 0) {
        ApiReply failed;
        failed.error.timedOut = call->timedOut;
        failed.error.networkMessage = call->timedOut
            ? QStringLiteral("Délai dépassé : le serveur ne répond pas.")
            : QStringLiteral("Impossible de joindre le serveur : ") + networkErrorText(reply->error()) + QLatin1Char('.');
        deliver(call, failed);
        return;
    }

    HeaderList headers;
    for (const auto &pair : reply->rawHeaderPairs())
        headers.append(pair);
    // rawBody keeps the body as received; otherwise interpret reads it as the service envelope.
    const ApiReply result = call->request.options.rawBody ? envelope::interpretRaw(status, headers, reply->readAll())
                                                          : envelope::interpret(status, headers, reply->readAll());

    // A call sent without a token was refused for what it carried (a login's wrong password),
    // not for an expired token: a renewal cannot change that answer.
    if (result.ok || status != 401 || call->retried || !call->hadToken || !renewsOn401(call->request.path)) {
        // The reply is delivered as is unless it is a first 401 on a non-sign-in call that was
        // sent with a token; the starter's 401 after its replay has retried set and reaches the
        // caller.
        deliver(call, result);
        return;
    }
    if (m_renewing) {
        // While a renewal runs, further refused calls wait here instead of sending another
        // refresh.
        m_queue.append(call);
        return;
    }
    startRenewal(call);
}

bool ApiClient::renewsOn401(const QString &path)
{
    // A 401 from the sign-in calls is their answer (wrong password, expired code), not an
    // expired token: renewing there would replace "Identifiants incorrects" by the renewal's
    // failure and send the user through a session end.
    static const QStringList publicAuth = {
        QString::fromLatin1(kRefreshPath),          QStringLiteral("/auth/login"),
        QStringLiteral("/auth/login/2fa"),           QStringLiteral("/auth/login/mfa/verify"),
        QStringLiteral("/auth/register"),            QStringLiteral("/auth/verify-email"),
        QStringLiteral("/auth/resend-verification"), QStringLiteral("/auth/mfa/send-code-public"),
        QStringLiteral("/auth/logout"),
    };
    // Matching is on the exact path string; query parameters are kept apart from it.
    return !publicAuth.contains(path);
}

void ApiClient::deliver(const CallPtr &call, const ApiReply &reply)
{
    // A call whose context was destroyed gets no callback; a call sent without a context gets one
    // whenever done is set.
    if (call->hasContext && !call->context)
        return;
    if (call->done)
        call->done(reply);
}

void ApiClient::startRenewal(const CallPtr &starter)
{
    // Marks the starter, so a 401 after its replay is delivered instead of starting another
    // renewal.
    starter->retried = true;
    m_renewing = true;
    m_renewalStarter = starter;
    auto refresh = std::make_shared<Call>();
    // The refresh goes through dispatch like any call, but its path is excluded by renewsOn401, so
    // its own 401 reaches onRenewalDone instead of the queue.
    refresh->request = {HttpMethod::Post, QString::fromLatin1(kRefreshPath), std::nullopt, {}, {}, false};
    refresh->done = [this](const ApiReply &reply) { onRenewalDone(reply); };
    dispatch(refresh);
}

void ApiClient::onRenewalDone(const ApiReply &reply)
{
    ApiReply outcome = reply;
    const QString token = reply.data.toObject().value(QStringLiteral("accessToken")).toString();
    // A success without an accessToken counts as a failure, so an empty token is never stored.
    if (reply.ok && token.isEmpty()) {
        outcome.ok = false;
        outcome.error.error = QStringLiteral("Réponse de renouvellement invalide.");
    }

    // The queue and the starter are taken out before any callback runs, since callbacks may send
    // new calls.
    const QList<CallPtr> queue = std::exchange(m_queue, {});
    const CallPtr starter = std::exchange(m_renewalStarter, nullptr);
    // Cleared before replaying, so that a replayed call refused again starts its own renewal.
    m_renewing = false;

    if (outcome.ok) {
        TokenHolder::instance().set(token);
        emit tokenRenewed();
        // Queued calls are replayed before the starter, and each one reads the new token again in
        // dispatch.
        for (const CallPtr &call : queue) {
            emit callReplayed(call->request.path);
            dispatch(call);
        }
        if (starter) {
            emit callReplayed(starter->request.path);
            dispatch(starter);
        }
        return;
    }

    // On failure the token is dropped, every waiting call gets the failure, and the cache is
    // cleared.
    TokenHolder::instance().clear();
    for (const CallPtr &call : queue)
        deliver(call, outcome);
    m_cache->clear();
    if (starter)
        deliver(starter, outcome);
    // Queued, so sessionEnded fires only after the failure callbacks above have returned.
    QMetaObject::invokeMethod(this, &ApiClient::sessionEnded, Qt::QueuedConnection);
}

} // namespace veltora::core

#include "moc_api_client.cpp"
