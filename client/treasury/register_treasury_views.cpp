/*
 * Registers the treasury views with the shared ViewRegistry and a TreasuryStore holder with the
 * company frame. Each view finds that store from its parent widget. When no store is found, the
 * view shows a notice label instead of a page.
 */
#include "client/treasury/register_treasury_views.h"

#include "client/core/session.h"
#include "client/frame/nav/router.h"
#include "client/frame/nav/views/view_registry.h"
#include "client/treasury/account_page.h"
#include "client/treasury/treasury_store.h"
#include "client/treasury/tresorerie_page.h"

#include <QLabel>

namespace veltora::treasury {

namespace {
// Rank passed with the store holder to addCompanyHolder.
constexpr int kStoreRank = 310;

QString agencyOf(const frame::ViewContext &context)
{
    // Gives an empty agency when there is no session or no logged-in user.
    return context.session && context.session->user() ? context.session->user()->agenceNom : QString();
}

// One factory shape serves banks, cash registers and mobile money; only the kind handed to
// AccountPage differs.
frame::ViewFactory accountView(PlaceKind kind)
{
    return [kind](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        TreasuryStore *store = frame::findHolder<TreasuryStore>(parent);
        if (!store)
            return new QLabel(QStringLiteral("Cette vue s'ouvre dans l'espace entreprise."), parent);
        return new AccountPage(store, kind, agencyOf(context), parent);
    };
}
} // namespace

void registerViews()
{
    // Guards against a second call adding the holder and the views twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    auto &registry = frame::ViewRegistry::instance();
    registry.addCompanyHolder(kStoreRank, [](const frame::ViewContext &, QObject *frame) -> QObject * { return new TreasuryStore(frame); });
    registry.addView(QStringLiteral("TresoreriePage"), [](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        TreasuryStore *store = frame::findHolder<TreasuryStore>(parent);
        if (!store)
            return new QLabel(QStringLiteral("Cette vue s'ouvre dans l'espace entreprise."), parent);
        auto *page = new TresoreriePage(store, agencyOf(context), parent);
        // Navigation requests from the page are connected only when the context has a router.
        // Without one, they go nowhere.
        if (frame::Router *router = context.router)
            QObject::connect(page, &TresoreriePage::navigateRequested, router, [router](const QString &path) { router->push(path); });
        return page;
    });
    registry.addView(QStringLiteral("BanquesPage"), accountView(PlaceKind::Banque));
    registry.addView(QStringLiteral("CaissesPage"), accountView(PlaceKind::Caisse));
    registry.addView(QStringLiteral("MobileMoneyPage"), accountView(PlaceKind::MobileMoney));
}

} // namespace veltora::treasury
