#pragma once

#include "client/core/api_client.h"
#include "client/core/query_cache.h"

#include <QVariantMap>

namespace veltora::core {

// What one call of an operation carries.
struct CallArgs
{
    QVariantMap path;                 // values of the {name} parts of the path
    QueryParams params;               // query parameters
    std::optional<QJsonValue> body;   // JSON body of a write
    QList<FormPart> form;             // multipart body of an upload
    std::function<void(const UploadProgress &)> onUploadProgress;
};

// Replaces each {name} of `pattern` by its value, percent-encoded. An absent value leaves the
// pattern unusable: the result is empty so the call is refused before anything is sent.
QString expandPath(const QString &pattern, const QVariantMap &values);

// A cached read: path, cache key, freshness. Its key is the base key, then the path values in
// order, then the query parameters as one object (when there are any).
//
//   inline const ReadOperation kFiscalYears{"/accounting/fiscal-years", {"accounting", "fiscal-years"}};
//   kFiscalYears.read({}, this, [this](const ApiReply &r) { ... });
class ReadOperation
{
public:
    ReadOperation(QString path, QueryKey baseKey, qint64 freshMs = QueryPolicy::kFreshMs, bool retry = true);

    const QString &path() const { return m_path; }
    const QueryKey &baseKey() const { return m_baseKey; }
    QueryPolicy policy() const { return m_policy; }
    QueryKey key(const CallArgs &args = {}) const;

    // The same read whose large replies are handed over as bytes (QueryState::body,
    // ApiReply::body) for a stream reader, never built into a document.
    ReadOperation rawReplies() const
    {
        ReadOperation copy = *this;
        copy.m_policy.raw = true;
        return copy;
    }

    // One read through the cache of `client` (the current client when null).
    void read(const CallArgs &args, QObject *context, ReplyCallback done, ApiClient *client = nullptr) const;
    // A live read: re-read when invalidated while observed.
    QueryObserver *watch(const CallArgs &args, QObject *parent, ApiClient *client = nullptr) const;

private:
    QueryFetch fetcher(ApiClient *client, const CallArgs &args) const;

    QString m_path;
    QueryKey m_baseKey;
    QueryPolicy m_policy;
};

// A write: method, path and the key prefixes its success makes stale. Never retried.
//
//   inline const WriteOperation kCloseYear{HttpMethod::Post, "/accounting/fiscal-years/{id}/close",
//                                          {{"accounting"}, {"dashboard"}}};
class WriteOperation
{
public:
    using KeysFor = std::function<QList<QueryKey>(const CallArgs &)>;

    WriteOperation(HttpMethod method, QString path, QList<QueryKey> invalidates = {}, KeysFor moreKeys = {});

    HttpMethod method() const { return m_method; }
    const QString &path() const { return m_path; }
    QList<QueryKey> invalidatedKeys(const CallArgs &args = {}) const;

    // Sends; on success marks the keys stale (re-reading the observed ones) before `done` runs.
    void send(const CallArgs &args, QObject *context, ReplyCallback done, ApiClient *client = nullptr) const;

private:
    HttpMethod m_method;
    QString m_path;
    QList<QueryKey> m_invalidates;
    KeysFor m_moreKeys;
};

} // namespace veltora::core
