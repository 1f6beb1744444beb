/*
 * Registers the HR views and the HR store with the shared view registry so they can be opened
 * inside the company frame. The store is added as a company holder built on the frame, and each
 * store-backed view factory looks that store up from its parent widget when the view opens. If no
 * store is found, the factory returns a plain notice label instead of the view. The pay page is
 * built without the store, and the payslip page also gets a callback that reads the current
 * company's name.
 */
#include "client/hr/register_hr_views.h"

#include "client/frame/nav/views/view_registry.h"
#include "client/hr/employes_page.h"
#include "client/hr/hr_dashboard.h"
#include "client/hr/hr_store.h"
#include "client/hr/organigramme_page.h"
#include "client/hr/paie_page.h"
#include "client/hr/payslip_page.h"
#include "client/frame/context/company_context.h"

#include <QLabel>
#include <QPointer>

namespace veltora::hr {

namespace {
// Lives with the company frame; each HR view reads it again when it opens.
constexpr int kStoreRank = 300;

// Builds a factory for any view whose constructor takes the HR store and a parent. The store is
// searched for from the parent each time, so a view opened outside the company frame gets the
// notice label instead.
template<class View>
frame::ViewFactory viewOnStore()
{
    return [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        HrStore *store = frame::findHolder<HrStore>(parent);
        if (!store)
            return new QLabel(QStringLiteral("Cette vue s'ouvre dans l'espace entreprise."), parent);
        return new View(store, parent);
    };
}
} // namespace

void registerViews()
{
    // Guard against a second call: registering twice would add the store holder and every view
    // factory again.
    static bool done = false;
    if (done)
        return;
    done = true;
    auto &registry = frame::ViewRegistry::instance();
    registry.addCompanyHolder(kStoreRank, [](const frame::ViewContext &, QObject *frame) -> QObject * { return new HrStore(frame); });
    registry.addView(QStringLiteral("EmployesPage"), viewOnStore<EmployesPage>());
    registry.addView(QStringLiteral("HRDashboard"), viewOnStore<HRDashboard>());
    registry.addView(QStringLiteral("OrganigrammeHRPage"), viewOnStore<OrganigrammeHRPage>());
    // The pay page takes only its parent, so it opens even where no HR store can be found.
    registry.addView(QStringLiteral("PaiePage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        return new PaiePage(parent);
    });
    registry.addView(QStringLiteral("PayslipPage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        HrStore *store = frame::findHolder<HrStore>(parent);
        if (!store)
            return new QLabel(QStringLiteral("Cette vue s'ouvre dans l'espace entreprise."), parent);
        // Held as a QPointer so the name callback, which may run long after this factory returns,
        // sees null once the company context is destroyed and returns an empty name.
        QPointer<frame::CompanyContext> company = frame::findHolder<frame::CompanyContext>(parent);
        return new PayslipPage(store, parent, nullptr, [company]() -> QString {
            if (!company || !company->company())
                return {};
            return company->company()->value(QStringLiteral("name")).toString();
        });
    });
}

} // namespace veltora::hr
