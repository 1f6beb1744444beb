#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>
#include <memory>

namespace veltora::domain {

// The one source of "now" and "today" for the whole program, so that tests can fix the date.
// Times are local (the machine's time zone), as the user reads them.
class Clock
{
public:
    static QDateTime now();
    static QDate today();

    // Replaces the source (tests); an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};

// Fixes the clock for as long as it lives; set() and advance() move it.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &at);
    explicit FixedClock(QDate day, QTime time = QTime(12, 0));
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    void set(const QDateTime &at);
    void advanceSeconds(qint64 seconds);
    QDateTime at() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace veltora::domain
