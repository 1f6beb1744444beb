#include "service/storage/checkpointer.h"

#include "service/storage/database.h"

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace veltora::service {

Checkpointer::Checkpointer(QString path, CheckpointPolicy policy, std::shared_ptr<WriteGate> gate)
    : m_path(std::move(path))
    , m_policy(policy)
    , m_gate(std::move(gate))
{
    m_policy.startPages = std::max(1, m_policy.startPages);
    m_policy.boundPages = std::max(m_policy.startPages, m_policy.boundPages);
    m_thread = std::thread([this] { run(); });
}

Checkpointer::~Checkpointer()
{
    stop();
}

void Checkpointer::attach(sqlite3 *db)
{
    // Replaces SQLite's own hook, which is what runs its automatic checkpoint.
    sqlite3_wal_hook(db, &Checkpointer::onCommit, this);
}

int Checkpointer::onCommit(void *self, sqlite3 *, const char *, int pages)
{
    auto *c = static_cast<Checkpointer *>(self);
    if (pages < c->m_policy.startPages)
        return SQLITE_OK;
    {
        std::lock_guard lock(c->m_mutex);
        c->m_pages = pages;
        c->m_wanted = true;
    }
    c->m_wake.notify_one();
    return SQLITE_OK;
}

void Checkpointer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_wanted || m_stopping; });
        if (m_stopping)
            break;
        const int pages = m_pages;
        m_wanted = false;
        lock.unlock();
        checkpoint(pages);
        lock.lock();
    }
    lock.unlock();
    // Shutting down: the WAL is emptied and truncated, so that the file left behind is whole.
    try {
        if (!m_conn)
            m_conn = std::make_unique<Connection>(m_path);
        sqlite3_busy_timeout(m_conn->handle(), 5'000);
        if (sqlite3_wal_checkpoint_v2(m_conn->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "veltora-service: last checkpoint: %s\n", sqlite3_errmsg(m_conn->handle()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veltora-service: last checkpoint: %s\n", e.what());
    }
    m_conn.reset();
}

void Checkpointer::checkpoint(int pages)
{
    try {
        if (!m_conn) {
            m_conn = std::make_unique<Connection>(m_path);
            // The busy wait matters only to the bounding checkpoint, which waits for readers.
            sqlite3_busy_timeout(m_conn->handle(), 2'000);
        }
        sqlite3 *db = m_conn->handle();
        int walPages = 0;
        int copied = 0;
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walPages, &copied);
        if (std::max(walPages, pages) < m_policy.boundPages)
            return;
        // Past the bound (readers kept old pages alive, or writes outran the copy): writers are
        // held at the gate, as a write would be, until every reader has moved past the WAL, which
        // is then emptied and its file cut back.
        m_gate->lock();
        const int truncated = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        m_gate->unlock();
        if (truncated != SQLITE_OK && truncated != SQLITE_BUSY)
            std::fprintf(stderr, "veltora-service: checkpoint: %s\n", sqlite3_errmsg(db));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veltora-service: checkpoint: %s\n", e.what());
    }
}

} // namespace veltora::service
