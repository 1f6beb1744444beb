#include "service/storage/group_commit.h"

#include "service/storage/database.h"

#include <algorithm>
#include <chrono>

namespace veltora::service {

GroupCommit::Arrival::Arrival(GroupCommit &groups)
    : m_groups(&groups)
{
    std::lock_guard lock(groups.m_mutex);
    ++groups.m_announced;
}

GroupCommit::Arrival::~Arrival()
{
    if (!m_groups)
        return;
    std::lock_guard lock(m_groups->m_mutex);
    m_groups->arrived(*this);
}

void GroupCommit::arrived(Arrival &arrival)
{
    if (!arrival.m_groups)
        return;
    arrival.m_groups = nullptr;
    --m_announced;
    if (m_gathering)
        m_queued.notify_one();
}

GroupCommit::GroupCommit(Database &database, std::size_t maxJobs, int gatherMicros)
    : m_database(database)
    , m_maxJobs(std::max<std::size_t>(1, maxJobs))
    , m_gatherMicros(std::max(0, gatherMicros))
{
}

void GroupCommit::run(const Work &work, Arrival *arrival)
{
    Job job;
    job.work = &work;
    std::unique_lock lock(m_mutex);
    m_queue.push_back(&job);
    if (arrival)
        arrived(*arrival);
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

std::vector<GroupCommit::Job *> GroupCommit::gather()
{
    std::unique_lock lock(m_mutex);
    // Requests announced are reading their bodies: worth a short wait, as each joining here
    // saves a COMMIT of its own. No wait when nobody is announced.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(m_gatherMicros);
    m_gathering = true;
    while (m_announced > 0 && m_queue.size() < m_maxJobs)
        if (m_queued.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    m_gathering = false;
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
        group = gather();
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
