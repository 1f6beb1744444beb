#pragma once

#include "client/core/session_user.h"
#include "client/frame/nav/route_table.h"

#include <QObject>
#include <QStringList>

namespace veltora::frame {

// What the session looks like to the guards.
struct GuardState
{
    bool loading = false;
    std::optional<core::SessionUser> user;
};

// The outcome of asking for a path: show a view, wait for the session, or go elsewhere.
struct Resolution
{
    enum class Kind { Show, Loading, Redirect };
    Kind kind = Kind::Show;
    QString target;      // for Redirect: where to go (replacing the history entry)
    RouteMatch match;    // for Show and Loading
};

// The guard and redirect rules, with nothing but data in and out.
Resolution resolve(const QString &pathAndQuery, const GuardState &state);

// Module routes are also guarded by the user's modules: the root path of each module's key.
QString moduleKeyOfPath(const QString &path);

// Navigation with a history: push, replace, back, forward. Redirects replace the current entry.
class Router : public QObject
{
    Q_OBJECT
public:
    explicit Router(QObject *parent = nullptr);

    void setGuardState(const GuardState &state);
    const GuardState &guardState() const { return m_state; }

    void push(const QString &pathAndQuery);
    void replace(const QString &pathAndQuery);
    bool back();
    bool forward();
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_history.size(); }

    QString current() const { return m_index >= 0 ? m_history.at(m_index) : QString(); }
    const Resolution &resolution() const { return m_resolution; }
    QStringList history() const { return m_history; }

signals:
    // Emitted whenever the shown route (or the loading state) changes.
    void changed(const veltora::frame::Resolution &resolution);

private:
    void settle();

    GuardState m_state;
    QStringList m_history;
    int m_index = -1;
    Resolution m_resolution;
};

} // namespace veltora::frame
