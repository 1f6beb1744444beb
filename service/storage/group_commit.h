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

    // Said by a request as soon as it knows it will submit a job, before it reads its body: a
    // leader gathering a group waits a moment for the jobs so announced, so that they join its
    // group instead of each starting the next one. Ends when the job is submitted or dropped.
    class Arrival
    {
    public:
        explicit Arrival(GroupCommit &groups);
        ~Arrival();
        Arrival(const Arrival &) = delete;
        Arrival &operator=(const Arrival &) = delete;

    private:
        friend class GroupCommit;
        GroupCommit *m_groups;
    };

    explicit GroupCommit(Database &database, std::size_t maxJobs = 64, int gatherMicros = 2000);
    GroupCommit(const GroupCommit &) = delete;
    GroupCommit &operator=(const GroupCommit &) = delete;

    // Runs `work` on the writer connection inside a write transaction and returns once that
    // transaction is committed. What `work` throws is rethrown here after its savepoint was rolled
    // back (the group's other jobs are not affected); when the COMMIT fails, or the transaction
    // is lost, every job of the group throws and none of them is stored.
    void run(const Work &work, Arrival *arrival = nullptr);

    // Jobs queued and not yet taken into a group.
    std::size_t waiting() const;

private:
    struct Job
    {
        const Work *work = nullptr;
        std::exception_ptr error;
        bool done = false;
    };

    void arrived(Arrival &arrival);   // with m_mutex held
    // The group for a leader that holds the write lock: the queue, once the announced jobs have
    // joined it or the gathering time is over.
    std::vector<Job *> gather();
    // One group, taken from the queue once the write lock is held; true when `own` was in it.
    bool runGroup(const Job &own) noexcept;
    std::vector<Job *> takeOwn(const Job &own);

    Database &m_database;
    const std::size_t m_maxJobs;
    const int m_gatherMicros;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    std::condition_variable m_queued;   // a job joined the queue while a leader gathers
    std::size_t m_announced = 0;
    bool m_gathering = false;
    std::deque<Job *> m_queue;
    bool m_leading = false;
};

} // namespace veltora::service
