/*
 * Registers the sales invoices page in the view registry once, and builds the InvoiceTerms the
 * page receives from the session's user and from the company context found above the parent
 * widget. When no commercial store is found above the parent, a notice label takes the page's
 * place.
 */
#include "client/commercial/invoices/register_invoice_views.h"

#include "client/commercial/commercial_store.h"
#include "client/commercial/invoices/factures_ventes_page.h"
#include "client/core/session.h"
#include "client/frame/context/company_context.h"
#include "client/frame/nav/views/view_registry.h"
#include "domain/money/money.h"

#include <QJsonArray>
#include <QLabel>

namespace veltora::commercial {

namespace {
// Starts from the InvoiceTerms defaults and overrides only what the company supplies; without a
// company context the defaults stay, with no formatter and no agencies.
InvoiceTerms termsOf(const frame::ViewContext &context, QWidget *parent)
{
    InvoiceTerms terms;
    if (context.session && context.session->user())
        terms.userAgency = context.session->user()->agenceNom;
    if (const frame::CompanyContext *company = frame::findHolder<frame::CompanyContext>(parent)) {
        const frame::CompanyCurrency currency = company->currency();
        // An empty currency code keeps the default, and decimals are then derived from the code
        // actually kept.
        terms.currency = currency.currencyCode.isEmpty() ? terms.currency : currency.currencyCode;
        terms.decimals = domain::currencyDecimals(terms.currency);
        if (!currency.vatRates.isEmpty())
            terms.rates = currency.vatRates;
        // The company rate replaces the default when it is positive, or whenever the company lists
        // rates, so a zero company rate is taken only in the latter case.
        if (company->vatRate() > 0 || !currency.vatRates.isEmpty())
            terms.defaultRate = company->vatRate();
        // The lambda holds its own copy of the currency, reflecting the company's state at the
        // time the terms are built.
        terms.format = [currency](qint64 cents) { return currency.format(cents); };
        // Agencies with an empty name are skipped.
        for (const QJsonValue &a : company->agences())
            if (const QString nom = a.toObject().value(QStringLiteral("nom")).toString(); !nom.isEmpty())
                terms.agencies << nom;
    }
    return terms;
}
} // namespace

void registerInvoiceViews()
{
    // Later calls return at once, so the view factory is added to the registry only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    frame::ViewRegistry::instance().addView(QStringLiteral("FacturesVentesPage"), [](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        CommercialStore *store = frame::findHolder<CommercialStore>(parent);
        if (!store)
            return new QLabel(QStringLiteral("Cette vue s'ouvre dans l'espace entreprise."), parent);
        return new FacturesVentesPage(store, termsOf(context, parent), parent);
    });
}

} // namespace veltora::commercial
