/*
 * Computes money totals in whole cents from records whose numbers may arrive as JSON numbers or as
 * decimal text. Line amounts are quantity × unit price. linesTotals groups the line amounts by
 * rate and takes VAT once per group, while invoiceTotals takes VAT line by line, rounded to the
 * currency's unit. Rates are turned into whole basis points before any multiplication, so integer
 * division with a half-denominator offset gives exact half-up rounding.
 */
#include "domain/commercial/commercial_totals.h"

#include "domain/money/money.h"
#include "domain/money/rounding.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <cmath>

namespace veltora::domain::commercial {

double numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

qint64 lineAmountCents(double quantity, qint64 unitPriceCents)
{
    return roundHalfUp(quantity * double(unitPriceCents));
}

qint64 vatCents(qint64 amountCents, double ratePercent)
{
    // The rate in hundredths of a percent, so that the product stays whole: exact for 19.25.
    const qint64 basisPoints = roundHalfUp(ratePercent * 100.0);
    // Adding half of 10000 before dividing rounds to the nearest cent. For 1 000.00 at 19.25 %:
    // 100000 × 1925 + 5000 = 192505000, and dividing by 10000 gives 19250 cents.
    const qint64 scaled = amountCents * basisPoints + 5000;
    qint64 q = scaled / 10000;
    // C++ division truncates toward zero, so a negative quotient that is not exact comes out one
    // too high. For -10 cents at 1925: -19250 + 5000 = -14250, which truncates to -1 and is
    // lowered to -2, the half-up value of -1.925.
    if (scaled % 10000 != 0 && scaled < 0)
        --q; // floor, so that halves go up for credits too
    return q;
}

Totals linesTotals(const QJsonArray &lines, double defaultRate)
{
    // The map is keyed by basis points, so a rate given as 19.25 and one given as "19.25" fall in
    // the same group.
    QMap<qint64, qint64> byRate; // basis points → HT
    Totals t;
    for (const QJsonValue &v : lines) {
        const QJsonObject line = v.toObject();
        const qint64 ht = lineAmountCents(numberOf(line.value(QStringLiteral("quantite"))),
                                          toCents(numberOf(line.value(QStringLiteral("prixUnitaireHT")))));
        const double rate = line.contains(QStringLiteral("tvaRate")) ? numberOf(line.value(QStringLiteral("tvaRate"))) : defaultRate;
        // The rate is rounded to basis points before it is used as a key, so float noise cannot
        // split a group.
        byRate[roundHalfUp(rate * 100.0)] += ht;
        t.ht += ht;
    }
    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it)
        t.vat += vatCents(it.value(), double(it.key()) / 100.0);
    t.ttc = t.ht + t.vat;
    return t;
}

qint64 lineVatCents(qint64 htCents, double ratePercent, int currencyDecimals)
{
    // With no decimals, the unit is 100 cents and the division rounds to a whole unit. For 1000
    // cents at 1925: 1925000 + 500000 = 2425000, divided by 1000000 gives 2, and 2 × 100 = 200
    // cents. A negative currencyDecimals is treated like 0.
    const qint64 unit = currencyDecimals <= 0 ? 100 : 1;
    const qint64 basisPoints = roundHalfUp(ratePercent * 100.0);
    const qint64 denominator = 10000 * unit;
    const qint64 scaled = htCents * basisPoints + denominator / 2;
    qint64 q = scaled / denominator;
    if (scaled % denominator != 0 && scaled < 0)
        --q; // floor, so that halves go up for credits too
    return q * unit;
}

InvoiceTotals invoiceTotals(const QJsonArray &lines, double defaultRate, int currencyDecimals)
{
    InvoiceTotals t;
    QList<qint64> rates;
    for (const QJsonValue &v : lines) {
        const QJsonObject line = v.toObject();
        const qint64 ht = lineAmountCents(numberOf(line.value(QStringLiteral("quantite"))),
                                          toCents(numberOf(line.value(QStringLiteral("prixUnitaireHT")))));
        const double rate = line.contains(QStringLiteral("tvaRate")) ? numberOf(line.value(QStringLiteral("tvaRate"))) : defaultRate;
        const qint64 basisPoints = roundHalfUp(rate * 100.0);
        // Distinct rates are kept in order of first appearance; only their count is used below.
        if (!rates.contains(basisPoints))
            rates.append(basisPoints);
        t.ht += ht;
        t.vat += lineVatCents(ht, double(basisPoints) / 100.0, currencyDecimals);
    }
    t.ttc = t.ht + t.vat;
    // With one rate, that rate is used; with no lines, defaultRate; with several, the effective
    // rate VAT/HT in percent to two decimals (VAT 1500 on HT 10000 → 1500 basis points → 15.00),
    // or 0 when HT is 0.
    if (rates.size() == 1)
        t.rate = double(rates.first()) / 100.0;
    else if (rates.isEmpty())
        t.rate = defaultRate;
    else
        t.rate = t.ht == 0 ? 0.0 : double(roundHalfUp(double(t.vat) * 10000.0 / double(t.ht))) / 100.0;
    return t;
}

Totals amountTotals(qint64 htCents, double ratePercent)
{
    Totals t;
    t.ht = htCents;
    t.vat = vatCents(htCents, ratePercent);
    t.ttc = t.ht + t.vat;
    return t;
}

} // namespace veltora::domain::commercial
