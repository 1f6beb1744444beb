/*
 * Caches keyed JSON reads, one Entry per key's compact JSON text, holding state, fetch function,
 * policy, observers and at most one Run in flight. fetch, watch and the refetch calls go through
 * startRead, where new waiters join a running Run; attempt calls the fetch function and
 * finishAttempt either schedules a retry or stores the reply, notifies observers and answers
 * waiters. invalidate marks entries by key prefix, and entries with no observer and no Run are
 * erased after policy.unusedMs.
 */
#include "client/core/query_cache.h"

#include <QJsonDocument>

namespace veltora::core {

qint64 QueryPolicy::retryDelay(int retry) const
{
    qint64 delay = retryBaseMs;
    // Doubles the base retry-1 times, stopping once the cap is reached. Example with base 1000 and
    // cap 30000: retry 3 gives 4000, retry 6 would be 32000 and returns 30000.
    for (int i = 1; i < retry && delay < retryCapMs; ++i)
        delay *= 2;
    return qMin(delay, retryCapMs);
}

bool QueryPolicy::shouldRetry(const ApiError &error, int attempt) const
{
    // attempt counts from 1, so with maxRetries 3 attempts 1 to 3 may be retried and a read makes
    // at most four calls.
    if (!retry || attempt > maxRetries)
        return false;
    // Only a missing answer or a server fault may go away by itself; a refusal (4xx, or a 2xx
    // envelope saying success:false) will not.
    return error.status == 0 || error.status >= 500;
}

struct QueryCache::Run
{
    QList<Waiter> waiters;
    int attempt = 0;
    bool cancelled = false;
    bool readAgain = false;    // invalidated while in flight
    ApiReply last;

    void deliver(const ApiReply &reply)
    {
        // The list is emptied before any callback runs, so a second deliver on the same Run
        // answers nobody.
        const QList<Waiter> list = std::exchange(waiters, {});
        for (const Waiter &w : list) {
            // A waiter given a context is skipped once that context is gone; one given none is
            // always answered.
            if (w.hasContext && !w.context)
                continue;
            if (w.done)
                w.done(reply);
        }
    }
};

struct QueryCache::Entry
{
    QueryKey key;
    QString id;
    QueryState state;
    QueryFetch fetch;
    QueryPolicy policy;
    QList<QueryObserver *> observers;
    std::shared_ptr<Run> run;
    quint64 removalTimer = 0;
    quint64 retryTimer = 0;
};

QueryObserver::QueryObserver(QueryCache *cache, QueryKey key, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
    , m_key(std::move(key))
{
}

QueryObserver::~QueryObserver()
{
    if (m_cache)
        m_cache->detach(this);
}

QueryState QueryObserver::state() const
{
    return m_cache ? m_cache->state(m_key) : QueryState();
}

// Reads even when the data is fresh, joining a Run already in flight; an unknown key does nothing.
void QueryObserver::refetch()
{
    if (!m_cache)
        return;
    auto it = m_cache->m_entries.find(QueryCache::keyText(m_key));
    if (it != m_cache->m_entries.end())
        m_cache->startRead(*it->second);
}

void QueryObserver::refetchIfStale()
{
    if (!m_cache)
        return;
    auto it = m_cache->m_entries.find(QueryCache::keyText(m_key));
    if (it != m_cache->m_entries.end() && !m_cache->fresh(*it->second))
        m_cache->startRead(*it->second);
}

void QueryCache::refetchStale()
{
    // Ids are collected first because startRead notifies observers, whose handlers may add or
    // erase entries.
    QList<QString> stale;
    for (const auto &[id, e] : m_entries) {
        if (!e->observers.isEmpty() && !fresh(*e))
            stale << id;
    }
    for (const QString &id : stale) {
        auto it = m_entries.find(id);
        if (it != m_entries.end())
            startRead(*it->second);
    }
}

QueryCache::QueryCache(std::shared_ptr<CacheScheduler> scheduler)
    : m_scheduler(scheduler ? std::move(scheduler) : std::make_shared<SystemScheduler>())
{
}

QueryCache::~QueryCache()
{
    // Timers are cancelled so their callbacks, which capture this, never run, and observers are
    // detached so their destructors do not call back.
    for (auto &[id, e] : m_entries) {
        cancelTimers(*e);
        for (QueryObserver *o : e->observers)
            o->m_cache = nullptr;
    }
}

void QueryCache::setScheduler(std::shared_ptr<CacheScheduler> scheduler)
{
    for (auto &[id, e] : m_entries)
        cancelTimers(*e);
    m_scheduler = std::move(scheduler);
}

QString QueryCache::keyText(const QueryKey &key)
{
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

// Element-wise comparison: prefix ["invoices"] matches ["invoices", 5], and an empty prefix
// matches every key.
bool QueryCache::hasPrefix(const QueryKey &key, const QueryKey &prefix)
{
    if (prefix.size() > key.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (key.at(i) != prefix.at(i))
            return false;
    }
    return true;
}

QueryCache::Entry &QueryCache::entry(const QueryKey &key, const QueryFetch &fetch, const QueryPolicy &policy)
{
    const QString id = keyText(key);
    auto &slot = m_entries[id];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->key = key;
        slot->id = id;
    }
    // An empty fetch keeps the one registered before, while the policy is always that of the
    // latest caller.
    if (fetch)
        slot->fetch = fetch;
    slot->policy = policy;
    return *slot;
}

bool QueryCache::fresh(const Entry &e) const
{
    // Example with freshMs 30000 and updatedAt 1000: at 25000 the entry is fresh; at 31000 it is
    // stale.
    return e.state.hasData && !e.state.invalidated && m_scheduler->nowMs() - e.state.updatedAt < e.policy.freshMs;
}

bool QueryCache::contains(const QueryKey &key) const
{
    return m_entries.count(keyText(key)) > 0;
}

QueryState QueryCache::state(const QueryKey &key) const
{
    auto it = m_entries.find(keyText(key));
    return it == m_entries.end() ? QueryState() : it->second->state;
}

bool QueryCache::isFresh(const QueryKey &key) const
{
    auto it = m_entries.find(keyText(key));
    return it != m_entries.end() && fresh(*it->second);
}

void QueryCache::fetch(const QueryKey &key, QueryFetch fetch, const QueryPolicy &policy, QObject *context,
                       std::function<void(const ApiReply &)> done)
{
    Entry &e = entry(key, fetch, policy);
    if (fresh(e)) {
        // A fresh hit is answered synchronously with a synthetic 200 reply; body is empty unless
        // the policy kept raw bodies.
        ApiReply reply;
        reply.ok = true;
        reply.status = 200;
        reply.data = e.state.data;
        reply.body = e.state.body;
        if (e.observers.isEmpty() && !e.removalTimer)
            scheduleRemoval(e);
        if (done)
            done(reply);
        return;
    }
    startRead(e, Waiter{context, context != nullptr, std::move(done)});
}

QueryObserver *QueryCache::watch(const QueryKey &key, QueryFetch fetch, const QueryPolicy &policy, QObject *parent)
{
    Entry &e = entry(key, fetch, policy);
    auto *observer = new QueryObserver(this, key, parent);
    e.observers.append(observer);
    // An observer keeps the entry alive, so a pending removal is cancelled.
    if (e.removalTimer) {
        m_scheduler->cancel(e.removalTimer);
        e.removalTimer = 0;
    }
    if (!fresh(e))
        startRead(e);
    return observer;
}

void QueryCache::startRead(Entry &e, std::optional<Waiter> waiter)
{
    // Only one Run per entry: a new waiter joins it and its attempt count is not reset.
    if (e.run) {
        if (waiter)
            e.run->waiters.append(std::move(*waiter));
        return;
    }
    if (!e.fetch) {
        // With no fetch ever registered the waiter is answered at once with a reply carrying only
        // a message.
        if (waiter && waiter->done && !(waiter->hasContext && !waiter->context)) {
            ApiReply none;
            none.error.networkMessage = QStringLiteral("Aucune lecture pour cette clé.");
            waiter->done(none);
        }
        return;
    }
    if (e.removalTimer) {
        m_scheduler->cancel(e.removalTimer);
        e.removalTimer = 0;
    }
    auto run = std::make_shared<Run>();
    if (waiter)
        run->waiters.append(std::move(*waiter));
    e.run = run;
    e.state.fetching = true;
    e.state.attempts = 0;
    // Entries that already have data keep their status while fetching is set, so views can show
    // the old data during the read.
    if (!e.state.hasData)
        e.state.status = QueryState::Status::Loading;
    // notify runs observer handlers that may erase the entry, so attempt looks it up again by id.
    const QString id = e.id;
    notify(e);
    attempt(id, run);
}

void QueryCache::attempt(const QString &id, const std::shared_ptr<Run> &run)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second->run != run)
        return;
    Entry &e = *it->second;
    e.state.attempts = ++run->attempt;
    QPointer<QueryCache> self(this);
    const QueryFetch fetch = e.fetch;
    fetch(this, [self, id, run](const ApiReply &reply) {
        if (self)
            self->finishAttempt(id, run, reply);
        else
            run->deliver(reply);
    });
}

void QueryCache::finishAttempt(const QString &id, const std::shared_ptr<Run> &run, const ApiReply &reply)
{
    run->last = reply;
    auto it = m_entries.find(id);
    // A cancelled or replaced Run only answers its own waiters; its reply is not stored.
    if (run->cancelled || it == m_entries.end() || it->second->run != run) {
        run->deliver(reply);
        return;
    }
    Entry &e = *it->second;
    // No retry when invalidated during the read, since a fresh read follows. While a retry waits,
    // e.run stays set, so new waiters join.
    if (!reply.ok && !run->readAgain && e.policy.shouldRetry(reply.error, run->attempt)) {
        e.retryTimer = m_scheduler->schedule(e.policy.retryDelay(run->attempt), [this, id, run] {
            auto found = m_entries.find(id);
            if (found != m_entries.end())
                found->second->retryTimer = 0;
            attempt(id, run);
        });
        return;
    }

    e.run.reset();
    e.state.fetching = false;
    if (reply.ok) {
        e.state.data = reply.data;
        e.state.body = e.policy.raw ? reply.body : QByteArray();
        e.state.hasData = true;
        e.state.updatedAt = m_scheduler->nowMs();
        // Data read across an invalidation is stored but stays invalidated, so it is never fresh.
        e.state.invalidated = run->readAgain;
        e.state.status = QueryState::Status::Success;
        e.state.error = {};
    } else {
        e.state.status = QueryState::Status::Error;
        e.state.error = reply.error;
    }
    // An unobserved entry is not read again here; being stale, it reads on its next fetch.
    const bool readAgain = run->readAgain && !e.observers.isEmpty();
    if (e.observers.isEmpty())
        scheduleRemoval(e);
    notify(e);
    run->deliver(reply);
    if (readAgain) {
        auto again = m_entries.find(id);
        if (again != m_entries.end())
            startRead(*again->second);
    }
}

void QueryCache::invalidate(const QueryKey &prefix)
{
    QStringList reread;
    for (auto &[id, e] : m_entries) {
        if (!hasPrefix(e->key, prefix))
            continue;
        e->state.invalidated = true;
        // A running read is flagged to read again on completion; idle observed entries read now;
        // unobserved ones are only marked.
        if (e->run)
            e->run->readAgain = true;
        else if (!e->observers.isEmpty())
            reread.append(id);
    }
    for (const QString &id : reread) {
        auto it = m_entries.find(id);
        if (it != m_entries.end())
            startRead(*it->second);
    }
}

void QueryCache::clear()
{
    QList<std::shared_ptr<Run>> stopped;
    QStringList observed;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry &e = *it->second;
        const bool waitingRetry = e.retryTimer != 0;
        cancelTimers(e);
        if (e.run) {
            e.run->cancelled = true;
            // Only Runs waiting on a retry timer are answered here; a Run with a fetch outstanding
            // answers through finishAttempt's cancelled path.
            if (waitingRetry)
                stopped.append(e.run);
            e.run.reset();
        }
        // Observed entries stay, reset to an empty state, so their observers remain attached;
        // others are erased.
        if (e.observers.isEmpty()) {
            it = m_entries.erase(it);
        } else {
            e.state = QueryState();
            observed.append(e.id);
            ++it;
        }
    }
    for (const QString &id : observed) {
        auto it = m_entries.find(id);
        if (it != m_entries.end())
            notify(*it->second);
    }
    // Reads that were waiting for a retry will not get another answer: they end on their last.
    for (const auto &run : stopped)
        run->deliver(run->last);
}

void QueryCache::setData(const QueryKey &key, const QJsonValue &data)
{
    // An existing entry keeps its policy and fetch; a new one gets the default policy and no
    // fetch.
    Entry &e = entry(key, {}, m_entries.count(keyText(key)) ? m_entries[keyText(key)]->policy : QueryPolicy());
    e.state.data = data;
    e.state.hasData = true;
    e.state.invalidated = false;
    e.state.updatedAt = m_scheduler->nowMs();
    e.state.status = QueryState::Status::Success;
    if (e.observers.isEmpty() && !e.run)
        scheduleRemoval(e);
    notify(e);
}

void QueryCache::notify(Entry &e)
{
    const QList<QueryObserver *> observers = e.observers;
    for (QueryObserver *o : observers)
        emit o->changed();
}

void QueryCache::detach(QueryObserver *observer)
{
    auto it = m_entries.find(keyText(observer->key()));
    if (it == m_entries.end())
        return;
    Entry &e = *it->second;
    e.observers.removeAll(observer);
    // The last observer leaving starts the removal countdown; with a Run in flight, finishAttempt
    // starts it instead.
    if (e.observers.isEmpty() && !e.run)
        scheduleRemoval(e);
}

void QueryCache::scheduleRemoval(Entry &e)
{
    if (e.removalTimer)
        m_scheduler->cancel(e.removalTimer);
    const QString id = e.id;
    e.removalTimer = m_scheduler->schedule(e.policy.unusedMs, [this, id] {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return;
        it->second->removalTimer = 0;
        if (it->second->observers.isEmpty() && !it->second->run)
            m_entries.erase(it);
    });
}

void QueryCache::cancelTimers(Entry &e)
{
    if (e.removalTimer)
        m_scheduler->cancel(e.removalTimer);
    if (e.retryTimer)
        m_scheduler->cancel(e.retryTimer);
    e.removalTimer = 0;
    e.retryTimer = 0;
}

} // namespace veltora::core

#include "moc_query_cache.cpp"
