/*
 * Provides two CacheScheduler implementations. SystemScheduler uses a monotonic QElapsedTimer and
 * single-shot QTimers parented to a private QObject. ManualScheduler keeps due times in a vector
 * and runs them only when a test calls advance(). Both hand out increasing ids starting at 1, so 0
 * is never issued.
 */
#include "client/core/cache_scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace veltora::core {

struct SystemScheduler::Impl
{
    QElapsedTimer clock;
    // Parent of every timer: destroying the scheduler destroys its pending timers, so their tasks
    // never run afterwards.
    QObject owner;
    QHash<quint64, QTimer *> timers;
    quint64 nextId = 1;
};

SystemScheduler::SystemScheduler()
    : d(std::make_unique<Impl>())
{
    d->clock.start();
}

SystemScheduler::~SystemScheduler() = default;

qint64 SystemScheduler::nowMs() const
{
    return d->clock.elapsed();
}

quint64 SystemScheduler::schedule(qint64 delayMs, std::function<void()> task)
{
    const quint64 id = d->nextId++;
    auto *timer = new QTimer(&d->owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &d->owner, [this, id, timer, task = std::move(task)] {
        // The entry is removed before the task runs, so cancelling the same id from inside the
        // task does nothing. deleteLater is used because the timer is still emitting its own
        // signal.
        d->timers.remove(id);
        timer->deleteLater();
        task();
    });
    d->timers.insert(id, timer);
    // QTimer takes an int: negative delays become 0 and very long ones are capped at INT_MAX
    // milliseconds.
    timer->start(int(qBound<qint64>(0, delayMs, qint64(std::numeric_limits<int>::max()))));
    return id;
}

void SystemScheduler::cancel(quint64 id)
{
    if (QTimer *timer = d->timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

quint64 ManualScheduler::schedule(qint64 delayMs, std::function<void()> task)
{
    const quint64 id = m_nextId++;
    m_tasks.push_back({m_now + qMax<qint64>(0, delayMs), id, std::move(task)});
    return id;
}

void ManualScheduler::cancel(quint64 id)
{
    // An unknown or already-run id matches nothing and is ignored.
    std::erase_if(m_tasks, [id](const Task &t) { return t.id == id; });
}

qint64 ManualScheduler::nextDelay() const
{
    if (m_tasks.empty())
        return -1;
    const auto it = std::min_element(m_tasks.begin(), m_tasks.end(),
                                     [](const Task &a, const Task &b) { return a.due < b.due; });
    return it->due - m_now;
}

// Example: at 1,000,000 with tasks due at +100 and +50, advance(100) runs the +50 task, then the
// +100 one, and ends at 1,000,100. The time is set to each task's due time before it runs, so
// tasks it schedules within the window run in the same call. Ties run in id order.
void ManualScheduler::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        auto it = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task &a, const Task &b) {
            return a.due < b.due || (a.due == b.due && a.id < b.id);
        });
        if (it == m_tasks.end() || it->due > target)
            break;
        m_now = it->due;
        // Moved out and erased before the call, because the task may schedule or cancel and so
        // invalidate `it`.
        std::function<void()> fn = std::move(it->fn);
        m_tasks.erase(it);
        fn();
    }
    m_now = target;
}

} // namespace veltora::core
