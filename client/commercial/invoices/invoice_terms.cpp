/*
 * Turns cents into display text: money() prefers the injected formatter, else amount() groups the
 * number to the set decimals and appends the currency code.
 */
#include "client/commercial/invoices/invoice_terms.h"

#include "domain/money/french_number.h"
#include "domain/money/money.h"

namespace veltora::commercial {

QString InvoiceTerms::money(qint64 cents) const
{
    return format ? format(cents) : amount(cents);
}

QString InvoiceTerms::amount(qint64 cents) const
{
    return domain::frenchFixed(domain::centsToAmount(cents), decimals) + QLatin1Char(' ') + currency;
}

} // namespace veltora::commercial
