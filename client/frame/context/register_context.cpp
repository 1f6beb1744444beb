/*
 * Registers with the view registry, once per process, the factories for the two company-scoped
 * holders and one content decorator. The decorator runs per content area. It acts only on
 * accounting routes, where it finds the fiscal-year holder and refreshes it if stale. It then puts
 * a year selector in the tab strip and a read-only banner above the content.
 */
#include "client/frame/context/register_context.h"

#include "client/frame/context/company_context.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/context/fiscal_year_selector.h"
#include "client/frame/context/read_only_banner.h"
#include "client/frame/nav/views/content_area.h"
#include "client/frame/nav/views/tab_strip.h"
#include "client/frame/nav/views/view_registry.h"

namespace veltora::frame {

bool isAccountingPath(const QString &path)
{
    // This matches the root exactly or any path below it; "/app/accountingx" does not match.
    return path == QLatin1String("/app/accounting") || path.startsWith(QLatin1String("/app/accounting/"));
}

void registerContext()
{
    static bool done = false;
    // The static flag makes later calls return without registering twice.
    if (done)
        return;
    done = true;
    ViewRegistry &registry = ViewRegistry::instance();
    registry.addCompanyHolder(FiscalYearContext::kRank, [](const ViewContext &context, QObject *frame) -> QObject * {
        // Each holder is parented to the frame object passed in.
        return new FiscalYearContext(context.session, nullptr, nullptr, frame);
    });
    registry.addCompanyHolder(CompanyContext::kRank, [](const ViewContext &context, QObject *frame) -> QObject * {
        return new CompanyContext(context.session, nullptr, frame);
    });
    registry.addContentDecorator([](ContentArea &area, const ViewContext &context) {
        if (!isAccountingPath(context.match.path))
            return;
        FiscalYearContext *years = findHolder<FiscalYearContext>(&area);
        // Without a fiscal-year holder the accounting page gets no selector or banner.
        if (!years)
            return;
        // The context is refreshed before the widgets read it.
        years->refreshIfStale();
        auto *selector = new FiscalYearSelector(years, area.tabStrip());
        // Selector links, such as the settings link, are routed through the content area's
        // navigation.
        QObject::connect(selector, &FiscalYearSelector::navigate, &area, &ContentArea::navigate);
        area.tabStrip()->setTrailing(selector);
        area.tabStrip()->show();
        area.setBanner(new ReadOnlyBanner(years, &area));
    });
}

} // namespace veltora::frame
