/*
 * Holds the access token in one shared instance; set emits changed only when the value actually
 * differs.
 */
#include "client/core/token_holder.h"

namespace veltora::core {

TokenHolder &TokenHolder::instance()
{
    static TokenHolder holder;
    return holder;
}

void TokenHolder::set(const QString &token)
{
    if (token == m_token)
        return;
    m_token = token;
    emit changed();
}

} // namespace veltora::core

#include "moc_token_holder.cpp"
