/*
 * Holds, in one process-wide instance, the view factories by name, the company holders by rank,
 * and the content decorators in order of registration.
 */
#include "client/frame/nav/views/view_registry.h"

namespace veltora::frame {

ViewRegistry &ViewRegistry::instance()
{
    static ViewRegistry registry;
    return registry;
}

void ViewRegistry::addView(const QString &name, ViewFactory factory)
{
    // A second view under the same name replaces the first.
    m_views.insert(name, std::move(factory));
}

void ViewRegistry::addCompanyHolder(int rank, HolderFactory factory)
{
    m_holders.insert(rank, std::move(factory));
}

void ViewRegistry::addContentDecorator(ContentDecorator decorator)
{
    m_decorators.append(std::move(decorator));
}

QList<HolderFactory> ViewRegistry::companyHolders() const
{
    // QMultiMap gives values in ascending rank, so the lowest rank comes first.
    return m_holders.values();
}

} // namespace veltora::frame
