#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace veltora::service {

class Connection;
class Database;

// Small writes arriving together share one transaction: each COMMIT writes the pages it touched
// to the WAL, and concurrent small writes touch the same hot pages (table and index tails,
// sequence rows), so one COMMIT for many writes stores those pages once instead of once each.
//
// The first caller that finds no group running leads: it takes the writer connection, opens the
// transaction, runs the queued jobs (up to `maxJobs`) each in a savepoint of its own, commits,
// and only then wakes their callers. Callers queued meanwhile form the next group.
class GroupCommit
{
public:
    using Work = std::function<void(Connection &)>;

    explicit GroupCommit(Database &database, std::size_t maxJobs = 64);
    GroupCommit(const GroupCommit &) = delete;
    GroupCommit &operator=(const GroupCommit &) = delete;

    // Runs `work` on the writer connection inside a write transaction and returns once that
    // transaction is committed. What `work` throws is rethrown here after its savepoint was rolled
    // back (the group's other jobs are not affected); when the COMMIT fails, or the transaction
    // is lost, every job of the group throws and none of them is stored.
    void run(const Work &work);

    // Jobs queued and not yet taken into a group.
    std::size_t waiting() const;

private:
    struct Job
    {
        const Work *work = nullptr;
        std::exception_ptr error;
        bool done = false;
    };

    // One group, taken from the queue once the write lock is held; true when `own` was in it.
    bool runGroup(const Job &own) noexcept;
    std::vector<Job *> take();
    std::vector<Job *> takeOwn(const Job &own);

    Database &m_database;
    const std::size_t m_maxJobs;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Job *> m_queue;
    bool m_leading = false;
};

} // namespace veltora::service
