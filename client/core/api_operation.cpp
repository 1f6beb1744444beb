/*
 * Builds declarative reads and writes on ApiClient and its QueryCache. expandPath fills the {name}
 * parts of a path. ReadOperation derives a cache key from the same placeholders and routes reads
 * through the cache with a fetch function that issues a GET. WriteOperation sends directly and, on
 * success, invalidates key prefixes before the caller's callback runs. Both fall back to
 * ApiClient::current() for a null client, and refuse an unusable path locally with a status-0
 * reply.
 */
#include "client/core/api_operation.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace veltora::core {

namespace {

ApiClient *resolve(ApiClient *client)
{
    return client ? client : ApiClient::current();
}

ApiReply refused(const QString &why)
{
    // Status stays 0 and ok false, so displayText shows `why` as a network message.
    ApiReply reply;
    reply.error.networkMessage = why;
    return reply;
}

const QRegularExpression &placeholder()
{
    // Built once and shared by expandPath and key(), so both walk exactly the same placeholders in
    // the same order.
    static const QRegularExpression re(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    return re;
}

} // namespace

// Example: "/years/{id}/close" with id=42 gives "/years/42/close". A value "a/b" becomes "a%2Fb"
// because '/' is percent-encoded. A missing key, or a value whose text is empty, empties the whole
// result. A pattern with no placeholders comes back unchanged.
QString expandPath(const QString &pattern, const QVariantMap &values)
{
    QString out;
    qsizetype last = 0;
    auto it = placeholder().globalMatch(pattern);
    while (it.hasNext()) {
        const auto m = it.next();
        const QVariant value = values.value(m.captured(1));
        const QString text = value.toString();
        if (!value.isValid() || text.isEmpty())
            return {};
        out += pattern.mid(last, m.capturedStart() - last);
        out += QString::fromLatin1(QUrl::toPercentEncoding(text));
        last = m.capturedEnd();
    }
    out += pattern.mid(last);
    return out;
}

ReadOperation::ReadOperation(QString path, QueryKey baseKey, qint64 freshMs, bool retry)
    : m_path(std::move(path))
    , m_baseKey(std::move(baseKey))
{
    m_policy.freshMs = freshMs;
    m_policy.retry = retry;
}

// Example: base {"accounting","fiscal-years"}, path with {id}, id=7, params [("page","2")] gives
// ["accounting","fiscal-years",7,{"page":"2"}]. A missing path value is appended as null. With a
// repeated parameter name, the object keeps only the last value.
QueryKey ReadOperation::key(const CallArgs &args) const
{
    QueryKey key = m_baseKey;
    auto it = placeholder().globalMatch(m_path);
    while (it.hasNext())
        key.append(QJsonValue::fromVariant(args.path.value(it.next().captured(1))));
    if (!args.params.isEmpty()) {
        QJsonObject params;
        for (const auto &p : args.params)
            params.insert(p.first, p.second);
        key.append(params);
    }
    return key;
}

QueryFetch ReadOperation::fetcher(ApiClient *client, const CallArgs &args) const
{
    const QString path = expandPath(m_path, args.path);
    const QueryParams params = args.params;
    const bool raw = m_policy.raw;
    // The fetch function is stored by the cache and may run later. Path and params are copied, and
    // the QPointer turns a deleted client into a refusal instead of a dangling call.
    QPointer<ApiClient> target(client);
    return [target, path, params, raw](QObject *context, std::function<void(const ApiReply &)> done) {
        if (!target || path.isEmpty()) {
            done(refused(QStringLiteral("Requête invalide.")));
            return;
        }
        RequestOptions options;
        options.params = params;
        options.rawBody = raw;
        target->get(path, context, std::move(done), options);
    };
}

void ReadOperation::read(const CallArgs &args, QObject *context, ReplyCallback done, ApiClient *client) const
{
    client = resolve(client);
    // Checked before the cache is touched, so an unusable call creates no cache entry.
    if (!client || expandPath(m_path, args.path).isEmpty()) {
        if (done)
            done(refused(client ? QStringLiteral("Requête invalide.") : QStringLiteral("Aucun serveur configuré.")));
        return;
    }
    client->cache().fetch(key(args), fetcher(client, args), m_policy, context, std::move(done));
}

QueryObserver *ReadOperation::watch(const CallArgs &args, QObject *parent, ApiClient *client) const
{
    client = resolve(client);
    // The path is not checked here; an empty expansion reaches the fetch function, which answers
    // with the refusal.
    if (!client)
        return nullptr;
    return client->cache().watch(key(args), fetcher(client, args), m_policy, parent);
}

WriteOperation::WriteOperation(HttpMethod method, QString path, QList<QueryKey> invalidates, KeysFor moreKeys)
    : m_method(method)
    , m_path(std::move(path))
    , m_invalidates(std::move(invalidates))
    , m_moreKeys(std::move(moreKeys))
{
}

QList<QueryKey> WriteOperation::invalidatedKeys(const CallArgs &args) const
{
    QList<QueryKey> keys = m_invalidates;
    if (m_moreKeys)
        keys += m_moreKeys(args);
    return keys;
}

void WriteOperation::send(const CallArgs &args, QObject *context, ReplyCallback done, ApiClient *client) const
{
    client = resolve(client);
    const QString path = expandPath(m_path, args.path);
    if (!client || path.isEmpty()) {
        if (done)
            done(refused(QStringLiteral("Requête invalide.")));
        return;
    }
    ApiRequest request;
    request.method = m_method;
    request.path = path;
    request.body = args.body;
    request.form = args.form;
    request.options.params = args.params;
    request.options.onUploadProgress = args.onUploadProgress;
    const QList<QueryKey> keys = invalidatedKeys(args);
    QPointer<ApiClient> target(client);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // The cache is told even when the view that wrote has gone.
    client->send(request, nullptr, [target, keys, guard, hasContext, done](const ApiReply &reply) {
        if (reply.ok && target) {
            for (const QueryKey &k : keys)
                target->cache().invalidate(k);
        }
        // `done` is skipped only when a context was given and has since been destroyed; a null
        // context means it always runs.
        if (done && !(hasContext && !guard))
            done(reply);
    });
}

} // namespace veltora::core
