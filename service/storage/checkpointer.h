#pragma once

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace veltora::service {

class Connection;
class WriteGate;

// When the WAL's pages are copied back into the database file. Pages of 4 KiB.
struct CheckpointPolicy
{
    // Measured: the larger, the fewer copies of the same hot pages; 32 000 (128 MiB) cost a sixth
    // less processor time per posted line than 8 000.
    int startPages = 32000;   // a commit leaving this many pages in the WAL asks for a passive checkpoint
    int boundPages = 64000;   // past this (readers held the WAL, a burst), one that waits for readers and empties it
};

// Checkpoints on a thread and a connection of their own: SQLite would otherwise run them inside
// the COMMIT that crosses its threshold, and that request would pay for copying the whole WAL
// back (reads of WAL frames, writes to the database, a sync). Passive checkpoints never block a
// writer; the bound is kept by one that queues at the write gate like a write and waits for the
// readers, so that the WAL file cannot grow without end.
class Checkpointer
{
public:
    Checkpointer(QString path, CheckpointPolicy policy, std::shared_ptr<WriteGate> gate);
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // For every connection that commits: its own checkpoint after commit is replaced by a signal
    // to this thread.
    void attach(sqlite3 *db);
    // A last checkpoint that empties the WAL, then the thread ends. Idempotent.
    void stop();

private:
    static int onCommit(void *self, sqlite3 *db, const char *name, int pages);
    void run();
    void checkpoint(int pages);

    QString m_path;
    CheckpointPolicy m_policy;
    std::shared_ptr<WriteGate> m_gate;
    std::unique_ptr<Connection> m_conn;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pages = 0;          // WAL pages at the last commit that asked
    bool m_wanted = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace veltora::service
