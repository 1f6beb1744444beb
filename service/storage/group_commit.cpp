#include "service/storage/group_commit.h"

#include "service/storage/database.h"

#include <algorithm>

namespace veltora::service {

GroupCommit::GroupCommit(Database &database, std::size_t maxJobs)
    : m_database(database)
    , m_maxJobs(std::max<std::size_t>(1, maxJobs))
{
}

void GroupCommit::run(const Work &work)
{
    Job job;
    job.work = &work;
    std::unique_lock lock(m_mutex);
    m_queue.push_back(&job);
    while (!job.done) {
        if (m_leading) {
            m_done.wait(lock);
            continue;
        }
        // Leads groups until its own job is in one (more may have queued ahead of it than fit).
        m_leading = true;
        lock.unlock();
        while (!runGroup(job)) {
        }
        lock.lock();
        // Those still queued elect the next leader.
        m_leading = false;
        m_done.notify_all();
    }
    lock.unlock();
    if (job.error)
        std::rethrow_exception(job.error);
}

std::size_t GroupCommit::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

std::vector<GroupCommit::Job *> GroupCommit::take()
{
    std::lock_guard lock(m_mutex);
    const auto n = std::ptrdiff_t(std::min(m_maxJobs, m_queue.size()));
    std::vector<Job *> group(m_queue.begin(), m_queue.begin() + n);
    m_queue.erase(m_queue.begin(), m_queue.begin() + n);
    return group;
}

bool GroupCommit::runGroup(const Job &own) noexcept
{
    std::vector<Job *> group;
    try {
        auto lease = m_database.acquireWriter();
        Connection &c = *lease;
        Transaction tx(c, Transaction::Mode::Immediate);
        // Taken once the write lock is held: whatever queued while it was awaited joins.
        group = take();
        for (Job *job : group) {
            c.execute("SAVEPOINT job");
            try {
                (*job->work)(c);
                c.execute("RELEASE job");
            } catch (...) {
                job->error = std::current_exception();
                if (c.inTransaction()) {
                    c.execute("ROLLBACK TO job");
                    c.execute("RELEASE job");
                }
            }
            // SQLite rolls the whole transaction back on some failures (disk full, I/O error):
            // the jobs before this one are lost with it, and those after would run outside it.
            if (!c.inTransaction())
                throw DatabaseError("the write transaction was rolled back inside a group");
        }
        tx.commit();
    } catch (...) {
        // Before the group was taken (the writer or the lock not had), the leader's own job fails
        // alone; the others stay queued for the next leader.
        if (group.empty())
            group = takeOwn(own);
        const std::exception_ptr error = std::current_exception();
        for (Job *job : group)
            if (!job->error)
                job->error = error;
    }
    bool ownDone = false;
    {
        std::lock_guard lock(m_mutex);
        for (Job *job : group) {
            job->done = true;
            ownDone = ownDone || job == &own;
        }
    }
    m_done.notify_all();
    return ownDone;
}

std::vector<GroupCommit::Job *> GroupCommit::takeOwn(const Job &own)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find(m_queue.begin(), m_queue.end(), &own);
    if (it == m_queue.end())
        return {};
    Job *job = *it;
    m_queue.erase(it);
    return {job};
}

} // namespace veltora::service
