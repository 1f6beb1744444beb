/*
 * Maps the router's resolutions onto a stacked layout: the loading view, or a frame chosen by the
 * route's area with the routed view inside. The session's loading state and user feed the router's
 * guard at construction and on each session change. onChanged skips repeats of what is shown. It
 * keeps the frame while the area and user key match, otherwise replaces it, and then asks the
 * frame to show the route.
 */
#include "client/frame/nav/views/router_view.h"

#include "client/core/session.h"
#include "client/core/views/loading_view.h"
#include "client/frame/nav/views/company_frame.h"
#include "client/frame/nav/views/content_area.h"
#include "client/frame/nav/views/side_menu_frame.h"

#include <QStackedLayout>

namespace veltora::frame {

RouterView::RouterView(core::Session *session, const QString &initialRoute, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_router(new Router(this))
    , m_stack(new QStackedLayout(this))
    , m_loading(new core::LoadingView(QStringLiteral("Chargement"), this))
{
    setObjectName(QStringLiteral("routerView"));
    m_stack->addWidget(m_loading);
    connect(m_router, &Router::changed, this, &RouterView::onChanged);
    connect(m_session, &core::Session::changed, this, &RouterView::syncGuardState);
    // Guard state is set before the first push so that the first resolution already sees the
    // session.
    m_router->setGuardState({m_session->isLoading(), m_session->user()});
    m_router->push(initialRoute.isEmpty() ? QStringLiteral("/") : initialRoute);
}

void RouterView::syncGuardState()
{
    m_router->setGuardState({m_session->isLoading(), m_session->user()});
}

CompanyFrame *RouterView::companyFrame() const
{
    return qobject_cast<CompanyFrame *>(m_frame.data());
}

SideMenuFrame *RouterView::sideMenuFrame() const
{
    return qobject_cast<SideMenuFrame *>(m_frame.data());
}

ContentArea *RouterView::currentContent() const
{
    if (auto *c = companyFrame())
        return c->content();
    if (auto *s = sideMenuFrame())
        return s->content();
    // In the public area the frame is the ContentArea itself.
    return qobject_cast<ContentArea *>(m_frame.data());
}

QWidget *RouterView::currentView() const
{
    ContentArea *content = currentContent();
    return content ? content->view() : nullptr;
}

void RouterView::onChanged(const Resolution &resolution)
{
    if (resolution.kind == Resolution::Kind::Loading) {
        // The current frame stays in the stack; only the loading view is brought forward.
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    const Area area = resolution.match.route->area;
    // Who the frame is for: a renewal (same user, new token) keeps it; another user or a company
    // view builds it again with its holders.
    const std::optional<core::SessionUser> &user = m_session->user();
    // Example: sub "u1", type "company", company "c7" and empty cabinet and role join to
    // "u1|company|c7||". The key is empty without a user.
    const QString userKey = user ? QStringList{user->sub, user->accountType, user->companyId, user->cabinetId, user->platformRole}
                                       .join(QLatin1Char('|'))
                                 : QString();
    // The session changes under a view that stays (the start-up restore ending on the login view,
    // a renewal): what the user typed there is kept.
    const QString shownKey = resolution.match.path + QLatin1Char('?') + resolution.match.query.toString() + QLatin1Char('|')
                             + (area == Area::Public ? QString() : userKey);
    // This returns early only while the frame is the visible page. After a Loading resolution the
    // same route is shown again.
    if (m_frame && m_stack->currentWidget() == m_frame && shownKey == m_shownKey && m_frameArea == area)
        return;
    m_shownKey = shownKey;
    ViewContext context{m_router, m_session, resolution.match};
    // A frame lives while the area and the user stay the same.
    if (!m_frame || m_frameArea != area || (area != Area::Public && m_frameUser != userKey)) {
        if (m_frame) {
            m_stack->removeWidget(m_frame);
            // Deferred deletion, because the old frame may be handling the event that led here.
            m_frame->deleteLater();
        }
        QWidget *frame = nullptr;
        switch (area) {
        case Area::Company: {
            auto *f = new CompanyFrame(context, this);
            connect(f, &CompanyFrame::navigate, m_router, &Router::push);
            frame = f;
            break;
        }
        case Area::Personal:
        case Area::Cabinet:
        case Area::Console: {
            const auto kind = area == Area::Personal  ? SideMenuFrame::Kind::Personal
                              : area == Area::Cabinet ? SideMenuFrame::Kind::Cabinet
                                                      : SideMenuFrame::Kind::Console;
            auto *f = new SideMenuFrame(kind, context, this);
            connect(f, &SideMenuFrame::navigate, m_router, &Router::push);
            frame = f;
            break;
        }
        case Area::Public: {
            auto *f = new ContentArea(this);
            connect(f, &ContentArea::navigate, m_router, &Router::push);
            frame = f;
            break;
        }
        }
        m_frame = frame;
        m_frameArea = area;
        m_frameUser = userKey;
        m_stack->addWidget(frame);
    }
    // The company frame is tried first, then side-menu frames, then a bare ContentArea.
    if (auto *c = companyFrame())
        c->showRoute(context);
    else if (auto *s = sideMenuFrame())
        s->showRoute(context);
    else if (auto *p = qobject_cast<ContentArea *>(m_frame.data()))
        p->show(context, QStringLiteral("Public"));
    m_stack->setCurrentWidget(m_frame);
}

} // namespace veltora::frame

#include "moc_router_view.cpp"
