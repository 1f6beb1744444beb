/*
 * Process-wide count of pending calls: begin() adds one, and end() subtracts down to zero,
 * emitting idle on reaching it.
 */
#include "client/core/activity.h"

namespace veltora::core {

Activity &Activity::instance()
{
    static Activity activity;
    return activity;
}

void Activity::begin()
{
    ++m_pending;
}

void Activity::end()
{
    if (m_pending > 0 && --m_pending == 0)
        emit idle();
}

} // namespace veltora::core

#include "moc_activity.cpp"
