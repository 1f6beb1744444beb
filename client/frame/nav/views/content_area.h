#pragma once

#include "client/frame/nav/views/error_boundary.h"
#include "client/frame/nav/views/view_registry.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace veltora::frame {

class TabStrip;

// The part of a frame that changes with the route: the area's tab bar (contextual tabs, or the
// settings tabs), banners that areas add, and the view itself inside an error boundary.
class ContentArea : public QWidget
{
    Q_OBJECT
public:
    explicit ContentArea(QWidget *parent = nullptr);

    void show(const ViewContext &context, const QString &chain);
    TabStrip *tabStrip() const { return m_tabs; }
    ErrorBoundary *boundary() const { return m_boundary; }
    QWidget *view() const;
    // A banner above the tab bar until the next route (null removes it).
    void setBanner(QWidget *banner);

    // Builds the named view, or the plain page of a view that does not exist yet.
    static QWidget *buildView(const ViewContext &context, QWidget *parent);

signals:
    void navigate(const QString &path);

private:
    QVBoxLayout *m_layout;
    TabStrip *m_tabs;
    QPointer<QWidget> m_banner;
    QPointer<ErrorBoundary> m_boundary;
};

} // namespace veltora::frame
