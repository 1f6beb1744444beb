/*
 * Registers the ArticlesPage and StockPage factories with the view registry, once per process.
 * Each factory looks for the CommercialStore among the parent's holders. Without one, it returns a
 * label saying the view opens in the company space. The agency comes from the session user; the
 * agency list and currency come from CompanyContext, with fallbacks when it is absent.
 */
#include "client/commercial/articles/register_article_views.h"

#include "client/commercial/articles/articles_page.h"
#include "client/commercial/articles/stock_page.h"
#include "client/commercial/commercial_store.h"
#include "client/commercial/register_commercial.h"
#include "client/core/session.h"
#include "client/frame/context/company_context.h"
#include "client/frame/nav/views/view_registry.h"

#include <QJsonArray>
#include <QLabel>

namespace veltora::commercial {

namespace {
// An empty agency, given when there is no session or user, makes both pages show every agency.
QString agencyOf(const frame::ViewContext &context)
{
    return context.session && context.session->user() ? context.session->user()->agenceNom : QString();
}

// "Siège" and the company's own agencies.
QStringList agencyNames(QWidget *parent)
{
    // "Siège" comes first. Company agencies follow in their order, skipping blank and repeated
    // names.
    QStringList names{QStringLiteral("Siège")};
    if (const frame::CompanyContext *company = frame::findHolder<frame::CompanyContext>(parent)) {
        for (const QJsonValue &v : company->agences()) {
            const QString nom = v.toObject().value(QStringLiteral("nom")).toString();
            if (!nom.isEmpty() && !names.contains(nom))
                names.append(nom);
        }
    }
    return names;
}

QString currencyOf(QWidget *parent)
{
    const frame::CompanyContext *company = frame::findHolder<frame::CompanyContext>(parent);
    // Without a company context, the currency falls back to "XAF".
    return company ? company->currencyCode() : QStringLiteral("XAF");
}

QWidget *outside(QWidget *parent)
{
    return new QLabel(QStringLiteral("Cette vue s'ouvre dans l'espace entreprise."), parent);
}
} // namespace

void registerArticleViews()
{
    // The static flag makes later calls return at once, so the views are added only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The store is registered before the views, whose factories look it up with findHolder.
    registerStore();
    auto &registry = frame::ViewRegistry::instance();
    registry.addView(QStringLiteral("ArticlesPage"), [](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        CommercialStore *store = frame::findHolder<CommercialStore>(parent);
        if (!store)
            return outside(parent);
        return new ArticlesPage(store, agencyOf(context), agencyNames(parent), currencyOf(parent), parent);
    });
    registry.addView(QStringLiteral("StockPage"), [](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        CommercialStore *store = frame::findHolder<CommercialStore>(parent);
        if (!store)
            return outside(parent);
        return new StockPage(store, agencyOf(context), agencyNames(parent), parent);
    });
}

} // namespace veltora::commercial
