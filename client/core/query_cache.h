#pragma once

#include "client/core/api_error.h"
#include "client/core/cache_scheduler.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace veltora::core {

// A cache key: names and parameters, e.g. ["accounting", "journal", {"fiscalYearId": 3}].
using QueryKey = QJsonArray;

struct QueryPolicy
{
    static constexpr qint64 kFreshMs = 300'000;
    static constexpr qint64 kUnusedMs = 600'000;

    qint64 freshMs = kFreshMs;        // served without a request while younger than this
    qint64 unusedMs = kUnusedMs;      // dropped this long after its last observer leaves
    bool retry = true;                // reads only; 4xx never retried
    int maxRetries = 2;
    qint64 retryBaseMs = 1'000;       // 1 s, then doubling
    qint64 retryCapMs = 30'000;
    bool raw = false;                 // the payload is the reply's bytes (QueryState::body), unread

    // Delay before retry number `retry` (1-based).
    qint64 retryDelay(int retry) const;
    // Whether a failed attempt number `attempt` (1-based) is tried again.
    bool shouldRetry(const ApiError &error, int attempt) const;
};

struct QueryState
{
    enum class Status { Idle, Loading, Success, Error };
    Status status = Status::Idle;
    QJsonValue data;            // last good payload (kept while re-reading or after a failure)
    QByteArray body;            // the same as bytes, for raw reads only
    bool hasData = false;
    ApiError error;             // last failure when status is Error
    bool fetching = false;
    bool invalidated = false;
    qint64 updatedAt = 0;       // scheduler time of the last good payload
    int attempts = 0;           // attempts of the current or last read
};

// Performs one attempt of a read; `done` is called once with the reply.
using QueryFetch = std::function<void(QObject *context, std::function<void(const ApiReply &)> done)>;

class QueryCache;

// A view's live interest in one key: keeps the entry alive and gets re-read results.
class QueryObserver : public QObject
{
    Q_OBJECT
public:
    ~QueryObserver() override;
    const QueryKey &key() const { return m_key; }
    QueryState state() const;
    void refetch();
    // Re-reads unless the payload is still fresh (or being read): what a view does when it is
    // opened again on data it already holds.
    void refetchIfStale();

signals:
    void changed();

private:
    friend class QueryCache;
    QueryObserver(QueryCache *cache, QueryKey key, QObject *parent);
    QPointer<QueryCache> m_cache;
    QueryKey m_key;
};

// The read cache shared by all views of one client.
class QueryCache : public QObject
{
    Q_OBJECT
public:
    explicit QueryCache(std::shared_ptr<CacheScheduler> scheduler = {});
    ~QueryCache() override;

    void setScheduler(std::shared_ptr<CacheScheduler> scheduler);
    CacheScheduler &scheduler() const { return *m_scheduler; }

    // One read: fresh data comes back at once without a request; otherwise it is read (joining
    // a read already in progress) with the retries of the policy.
    void fetch(const QueryKey &key, QueryFetch fetch, const QueryPolicy &policy, QObject *context,
               std::function<void(const ApiReply &)> done);

    // Observes a key; reads it when missing or no longer fresh. The observer belongs to `parent`.
    QueryObserver *watch(const QueryKey &key, QueryFetch fetch, const QueryPolicy &policy, QObject *parent);

    // Marks every entry under `prefix` stale and re-reads those a view observes.
    void invalidate(const QueryKey &prefix);
    // Re-reads every observed entry that is no longer fresh (the window coming back to the front).
    void refetchStale();
    // Forgets every payload (observers stay, empty, without a new read).
    void clear();

    void setData(const QueryKey &key, const QJsonValue &data);
    bool contains(const QueryKey &key) const;
    QueryState state(const QueryKey &key) const;
    bool isFresh(const QueryKey &key) const;
    int size() const { return int(m_entries.size()); }

    static bool hasPrefix(const QueryKey &key, const QueryKey &prefix);
    static QString keyText(const QueryKey &key);

private:
    friend class QueryObserver;
    struct Run;
    struct Entry;

    Entry &entry(const QueryKey &key, const QueryFetch &fetch, const QueryPolicy &policy);
    bool fresh(const Entry &e) const;
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(const ApiReply &)> done;
    };
    void startRead(Entry &e, std::optional<Waiter> waiter = std::nullopt);
    void attempt(const QString &id, const std::shared_ptr<Run> &run);
    void finishAttempt(const QString &id, const std::shared_ptr<Run> &run, const ApiReply &reply);
    void notify(Entry &e);
    void detach(QueryObserver *observer);
    void scheduleRemoval(Entry &e);
    void cancelTimers(Entry &e);

    std::shared_ptr<CacheScheduler> m_scheduler;
    std::map<QString, std::unique_ptr<Entry>> m_entries;
};

} // namespace veltora::core
