#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QtGlobal>

namespace veltora::domain::commercial {

// A quantity or rate as records carry it: a number or a decimal text ("19.25"); anything else 0.
double numberOf(const QJsonValue &value);

// A line's amount excluding VAT: quantity × unit price, rounded half up to the hundredth.
qint64 lineAmountCents(double quantity, qint64 unitPriceCents);
// VAT on an amount at a rate in percent, rounded half up to the hundredth (19.25 % of 1 000 = 192.50).
qint64 vatCents(qint64 amountCents, double ratePercent);

struct Totals
{
    qint64 ht = 0;
    qint64 vat = 0;
    qint64 ttc = 0;
};

// Totals of lines `{quantite, prixUnitaireHT, tvaRate}`: each line's amount, VAT per rate on the
// sum of that rate's lines (so that ten lines at 19.25 % give the VAT of their sum), then TTC.
// A line without `tvaRate` takes `defaultRate`.
Totals linesTotals(const QJsonArray &lines, double defaultRate);
// VAT of one line at its own rate, rounded half up to the currency's unit: a whole franc when the
// currency has no decimals (`currencyDecimals` 0), a hundredth otherwise.
qint64 lineVatCents(qint64 htCents, double ratePercent, int currencyDecimals);

// Totals of a sales invoice, the one rule the invoice dialog and the service share: each line's
// amount; each line's VAT at its own rate (`tvaRate`, else `defaultRate`) rounded half up to the
// currency's unit; HT and VAT summed over the lines; TTC = HT + VAT. `rate` is the lines' common
// rate, or the effective rate (VAT / HT, two decimals) when they differ.
struct InvoiceTotals
{
    qint64 ht = 0;
    qint64 vat = 0;
    qint64 ttc = 0;
    double rate = 0;
};
InvoiceTotals invoiceTotals(const QJsonArray &lines, double defaultRate, int currencyDecimals);

// Totals of an amount without lines.
Totals amountTotals(qint64 htCents, double ratePercent);

} // namespace veltora::domain::commercial
