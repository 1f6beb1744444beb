#include "client/core/session.h"

namespace veltora::core {

Session::Session(QObject *parent)
    : QObject(parent)
{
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
    m_token = token;
    m_user = token.isEmpty() ? std::nullopt : decodeToken(token);
    emit tokenChanged(m_token);
    emit changed();
}

void Session::clear()
{
    m_savedToken.clear();
    m_companyViewName.clear();
    m_token.clear();
    m_user.reset();
    emit tokenChanged(m_token);
    emit changed();
}

void Session::enterCompanyView(const QString &token, const QString &displayName)
{
    m_savedToken = m_token;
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
