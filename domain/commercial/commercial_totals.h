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
// Totals of an amount without lines.
Totals amountTotals(qint64 htCents, double ratePercent);

} // namespace veltora::domain::commercial
