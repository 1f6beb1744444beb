/*
 * Serves the program's current time from one process-wide source that can be replaced under a
 * mutex, and uses the system clock when none is set. FixedClock installs a source that reads its
 * own mutex-guarded time through a weak pointer, and clears the source when destroyed.
 */
#include "domain/calendar/clock.h"

#include <QMutex>

namespace veltora::domain {

namespace {

QMutex &sourceMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> fn;
    return fn;
}

} // namespace

QDateTime Clock::now()
{
    // The source is copied under the lock and called after release, so a source that locks its own
    // mutex or calls setSource never runs while sourceMutex is held.
    std::function<QDateTime()> fn;
    {
        QMutexLocker lock(&sourceMutex());
        fn = source();
    }
    return fn ? fn().toLocalTime() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setSource(std::function<QDateTime()> fn)
{
    QMutexLocker lock(&sourceMutex());
    source() = std::move(fn);
}

struct FixedClock::State
{
    QMutex mutex;
    QDateTime at;
};

FixedClock::FixedClock(const QDateTime &at)
    : m_state(std::make_shared<State>())
{
    m_state->at = at;
    std::weak_ptr<State> weak = m_state;
    Clock::setSource([weak] {
        const auto state = weak.lock();
        if (!state)
            return QDateTime::currentDateTime();
        QMutexLocker lock(&state->mutex);
        return state->at;
    });
}

FixedClock::FixedClock(QDate day, QTime time)
    : FixedClock(QDateTime(day, time))
{
}

FixedClock::~FixedClock()
{
    Clock::setSource({});
}

void FixedClock::set(const QDateTime &at)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->at = at;
}

void FixedClock::advanceSeconds(qint64 seconds)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->at = m_state->at.addSecs(seconds);
}

QDateTime FixedClock::at() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->at;
}

} // namespace veltora::domain
