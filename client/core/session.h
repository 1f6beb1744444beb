#pragma once

#include "client/core/session_user.h"

#include <QObject>
#include <optional>

namespace veltora::core {

// The logged-in state the whole window reads: the session user decoded from the access token in
// the token holder (so a renewal or a failed renewal updates it too), and whether the start-up
// restore is still running. The authentication provider drives it.
class Session : public QObject
{
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<SessionUser> &user() const { return m_user; }
    QString token() const;

    void setLoading(bool loading);
    // Puts the token in the token holder; its claims become the session user.
    void setToken(const QString &token);
    void clear();

    // Company view of an accounting firm: the firm's own token is kept in memory meanwhile.
    void enterCompanyView(const QString &token, const QString &displayName);
    bool exitCompanyView();
    bool isViewingAsCompany() const { return m_user && m_user->isViewingAsCompany(); }
    QString companyViewName() const { return m_companyViewName; }

    // Views ask; the authentication provider answers (server call, then clear()).
    void requestLogout() { emit logoutRequested(); }

signals:
    void changed();
    void tokenChanged(const QString &token);
    void logoutRequested();

private:
    void onTokenChanged();

    bool m_loading = false;
    std::optional<SessionUser> m_user;
    QString m_savedToken;
    QString m_companyViewName;
};

} // namespace veltora::core
