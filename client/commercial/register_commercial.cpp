#include "client/commercial/register_commercial.h"

#include "client/commercial/commercial_store.h"
#include "client/frame/nav/views/view_registry.h"

namespace veltora::commercial {

namespace {
// Inside the company context and fiscal year, beside the other area stores.
constexpr int kStoreRank = 250;
} // namespace

void registerStore()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    frame::ViewRegistry::instance().addCompanyHolder(kStoreRank, [](const frame::ViewContext &, QObject *frame) -> QObject * {
        auto *store = new CommercialStore(frame);
        store->load();
        return store;
    });
}

} // namespace veltora::commercial
