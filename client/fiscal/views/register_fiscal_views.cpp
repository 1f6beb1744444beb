/*
 * Registers the three fiscal pages with the shared view registry under their string keys. Each
 * entry's factory builds the page under the given parent and ignores the view context.
 */
#include "client/fiscal/views/register_fiscal_views.h"

#include "client/fiscal/views/fiscalite_page.h"
#include "client/fiscal/views/tva_fiscal_page.h"
#include "client/fiscal/views/tva_historique_page.h"
#include "client/frame/nav/views/view_registry.h"

namespace veltora::fiscal {

void registerViews()
{
    // A function-local flag makes repeated calls harmless: only the first call adds the factories,
    // so each key is registered once.
    static bool done = false;
    if (done)
        return;
    done = true;
    auto &registry = frame::ViewRegistry::instance();
    registry.addView(QStringLiteral("FiscalitePage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * { return new FiscalitePage(parent); });
    registry.addView(QStringLiteral("TVAFiscalPage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * { return new TvaFiscalPage(parent); });
    registry.addView(QStringLiteral("TVAHistoriquePage"),
                     [](const frame::ViewContext &, QWidget *parent) -> QWidget * { return new TvaHistoriquePage(parent); });
}

} // namespace veltora::fiscal
