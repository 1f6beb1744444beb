#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace veltora::core {

// The clock and one-shot timers of the query cache, so that tests drive time by hand.
class CacheScheduler
{
public:
    virtual ~CacheScheduler() = default;
    virtual qint64 nowMs() const = 0;
    // Returns an id for cancel(); ids are never 0.
    virtual quint64 schedule(qint64 delayMs, std::function<void()> task) = 0;
    virtual void cancel(quint64 id) = 0;
};

// Monotonic clock and QTimer-based timers on the current thread.
class SystemScheduler : public CacheScheduler
{
public:
    SystemScheduler();
    ~SystemScheduler() override;
    qint64 nowMs() const override;
    quint64 schedule(qint64 delayMs, std::function<void()> task) override;
    void cancel(quint64 id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Time moves only through advance(); due tasks run in time order. For tests.
class ManualScheduler : public CacheScheduler
{
public:
    qint64 nowMs() const override { return m_now; }
    quint64 schedule(qint64 delayMs, std::function<void()> task) override;
    void cancel(quint64 id) override;
    void advance(qint64 ms);
    int pendingTasks() const { return int(m_tasks.size()); }
    // Delay of the next task, or -1 when none.
    qint64 nextDelay() const;

private:
    struct Task { qint64 due; quint64 id; std::function<void()> fn; };
    qint64 m_now = 1'000'000;
    quint64 m_nextId = 1;
    std::vector<Task> m_tasks;
};

} // namespace veltora::core
