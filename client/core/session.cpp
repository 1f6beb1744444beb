/*
 * Keeps the session user in step with the shared token holder: each holder change re-decodes the
 * user and emits tokenChanged, then changed. setToken and clear go through the holder, so the same
 * path runs. The company view keeps the firm's own token in memory and restores it on exit.
 */
#include "client/core/session.h"

#include "client/core/token_holder.h"

namespace veltora::core {

Session::Session(QObject *parent)
    : QObject(parent)
{
    connect(&TokenHolder::instance(), &TokenHolder::changed, this, &Session::onTokenChanged);
    // A token already in the holder yields a user at construction, before any change signal.
    onTokenChanged();
}

QString Session::token() const
{
    return TokenHolder::instance().token();
}

void Session::onTokenChanged()
{
    const QString token = TokenHolder::instance().token();
    m_user = token.isEmpty() ? std::nullopt : decodeToken(token);
    emit tokenChanged(token);
    emit changed();
}

void Session::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit changed();
}

void Session::setToken(const QString &token)
{
    // Setting an equal token calls onTokenChanged directly, so listeners still get both signals.
    if (TokenHolder::instance().token() == token) {
        onTokenChanged();
        return;
    }
    TokenHolder::instance().set(token);
}

void Session::clear()
{
    m_savedToken.clear();
    m_companyViewName.clear();
    if (TokenHolder::instance().hasToken())
        TokenHolder::instance().clear();
    else
        onTokenChanged();
}

void Session::enterCompanyView(const QString &token, const QString &displayName)
{
    m_savedToken = Session::token();
    m_companyViewName = displayName;
    setToken(token);
}

bool Session::exitCompanyView()
{
    if (m_savedToken.isEmpty())
        return false;
    const QString own = m_savedToken;
    m_savedToken.clear();
    m_companyViewName.clear();
    setToken(own);
    return true;
}

} // namespace veltora::core

#include "moc_session.cpp"
