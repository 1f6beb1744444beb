#pragma once

#include "client/frame/nav/route_table.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

namespace veltora::core {
class Session;
}

namespace veltora::frame {

class Router;
class ContentArea;

// What a view gets when it is built.
struct ViewContext
{
    Router *router = nullptr;
    core::Session *session = nullptr;
    RouteMatch match;
};

using ViewFactory = std::function<QWidget *(const ViewContext &context, QWidget *parent)>;
// Holders live as long as the company frame (company context, fiscal year, stores…).
using HolderFactory = std::function<QObject *(const ViewContext &context, QObject *frame)>;
// Runs each time a content area shows a route, after its tab bar is set: an area adds its own
// elements there (the accounting area's year selector and read-only banner).
using ContentDecorator = std::function<void(ContentArea &area, const ViewContext &context)>;

// Where the areas register their views by name, and the company frame's holders by order.
class ViewRegistry
{
public:
    static ViewRegistry &instance();

    void addView(const QString &name, ViewFactory factory);
    bool has(const QString &name) const { return m_views.contains(name); }
    ViewFactory view(const QString &name) const { return m_views.value(name); }

    // Holders are created in the order given by `rank` (outermost first).
    void addCompanyHolder(int rank, HolderFactory factory);
    QList<HolderFactory> companyHolders() const;

    void addContentDecorator(ContentDecorator decorator);

    // Frame controls that open something another area builds (the password dialog…), by name;
    // a control whose action is missing does nothing.
    using FrameAction = std::function<void(const ViewContext &context, QWidget *window)>;
    void setAction(const QString &name, FrameAction action) { m_actions.insert(name, std::move(action)); }
    FrameAction action(const QString &name) const { return m_actions.value(name); }
    const QList<ContentDecorator> &contentDecorators() const { return m_decorators; }

private:
    QHash<QString, ViewFactory> m_views;
    QMultiMap<int, HolderFactory> m_holders;
    QList<ContentDecorator> m_decorators;
    QHash<QString, FrameAction> m_actions;
};

// The nearest holder of type T above `widget` (holders are children of the company frame).
template<class T>
T *findHolder(const QWidget *widget)
{
    for (const QObject *o = widget; o; o = o->parent()) {
        if (T *found = o->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}

} // namespace veltora::frame
