/*
 * Stacks a route's content vertically: an optional banner at index 0, then the tab strip, then an
 * ErrorBoundary taking the remaining height. show() refreshes the tabs and clears the trailing
 * widget and the banner. It then lets each registered decorator add its own, and replaces the
 * boundary. The boundary's builder wraps the view from the registry in a scroll area. Tab clicks
 * leave through navigate.
 */
#include "client/frame/nav/views/content_area.h"

#include "client/frame/nav/views/error_boundary.h"
#include "client/frame/nav/views/tab_strip.h"
#include "client/frame/nav/views/unbuilt_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace veltora::frame {

ContentArea::ContentArea(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_tabs(new TabStrip(this))
{
    setObjectName(QStringLiteral("contentArea"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_tabs);
    // Forwards tab clicks so that frames only need to listen to this widget.
    connect(m_tabs, &TabStrip::navigate, this, &ContentArea::navigate);
}

QWidget *ContentArea::buildView(const ViewContext &context, QWidget *parent)
{
    // A match without a route gives an empty view name. When the registry has no factory for the
    // name, a placeholder page titled from the path's menu label is built instead.
    const QString name = context.match.route ? context.match.route->view : QString();
    const ViewFactory factory = ViewRegistry::instance().view(name);
    if (!factory)
        return new UnbuiltPage(name, menus::labelFor(context.match.path), parent);
    return factory(context, parent);
}

QWidget *ContentArea::view() const
{
    // The boundary's content is the scroll area made in show(). It is null after a failure, so
    // view() then returns null.
    auto *scroll = m_boundary ? qobject_cast<QScrollArea *>(m_boundary->content()) : nullptr;
    return scroll ? scroll->widget() : nullptr;
}

void ContentArea::setBanner(QWidget *banner)
{
    // Removed from the layout at once and deleted later. m_banner is a QPointer, so a banner
    // destroyed elsewhere reads as null here.
    if (m_banner) {
        m_layout->removeWidget(m_banner);
        m_banner->deleteLater();
    }
    m_banner = banner;
    // Index 0 puts the banner above the tab strip.
    if (banner)
        m_layout->insertWidget(0, banner);
}

void ContentArea::show(const ViewContext &context, const QString &chain)
{
    const QString path = context.match.path;
    if (path.startsWith(QLatin1String("/app/settings/"))) {
        m_tabs->setTabs(menus::settingsTabs(), path);
        m_tabs->show();
    } else if (const auto bar = menus::tabBarFor(path)) {
        m_tabs->setTabs(bar->tabs, path);
        m_tabs->show();
    } else {
        m_tabs->setTabs({}, path);
        m_tabs->hide();
    }
    // The trailing widget and banner are reset before the decorators run, so nothing a decorator
    // added for the previous route survives.
    m_tabs->setTrailing(nullptr);
    setBanner(nullptr);
    for (const ContentDecorator &decorate : ViewRegistry::instance().contentDecorators())
        decorate(*this, context);
    if (m_boundary) {
        m_layout->removeWidget(m_boundary);
        m_boundary->deleteLater();
    }
    // The label, such as "PersonalLayout > " followed by the view name, appears in the boundary's
    // failure log.
    m_boundary = new ErrorBoundary(chain + QStringLiteral(" > ") + (context.match.route ? context.match.route->view : QString()),
                                   [context](QWidget *parent) {
                                       auto *scroll = new QScrollArea(parent);
                                       scroll->setObjectName(QStringLiteral("viewScroll"));
                                       scroll->setWidgetResizable(true);
                                       scroll->setFrameShape(QFrame::NoFrame);
                                       // Built in the viewport it ends in: moved there afterwards, the
                                       // whole page would be styled a second time.
                                       scroll->setWidget(buildView(context, scroll->viewport()));
                                       return scroll;
                                   },
                                   this);
    // Stretch 1 gives the view all height left after the banner and tabs.
    m_layout->addWidget(m_boundary, 1);
}

} // namespace veltora::frame

#include "moc_content_area.cpp"
