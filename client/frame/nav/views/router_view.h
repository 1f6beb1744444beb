#pragma once

#include "client/frame/nav/route_table.h"
#include "client/frame/nav/router.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace veltora::core {
class Session;
class LoadingView;
}

namespace veltora::frame {

class CompanyFrame;
class ContentArea;
class SideMenuFrame;

// The window's content once a service address is known: it follows the router and shows the
// loading view, a public view, or the frame of the user's work area around the routed view.
class RouterView : public QWidget
{
    Q_OBJECT
public:
    RouterView(core::Session *session, const QString &initialRoute, QWidget *parent = nullptr);

    Router *router() const { return m_router; }
    Q_INVOKABLE void navigate(const QString &pathAndQuery) { m_router->push(pathAndQuery); }
    QWidget *currentFrame() const { return m_frame; }
    CompanyFrame *companyFrame() const;
    SideMenuFrame *sideMenuFrame() const;
    // The routed view itself (inside its frame, boundary and scroll area).
    QWidget *currentView() const;
    ContentArea *currentContent() const;

private:
    void onChanged(const Resolution &resolution);
    void syncGuardState();

    core::Session *m_session;
    Router *m_router;
    QStackedLayout *m_stack;
    core::LoadingView *m_loading;
    QPointer<QWidget> m_frame;
    Area m_frameArea = Area::Public;
    QString m_frameUser;
    QString m_shownKey;
};

} // namespace veltora::frame
