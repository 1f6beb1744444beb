#include "domain/commercial/commercial_totals.h"

#include "domain/money/money.h"
#include "domain/money/rounding.h"

#include <QJsonObject>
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
    const qint64 scaled = amountCents * basisPoints + 5000;
    qint64 q = scaled / 10000;
    if (scaled % 10000 != 0 && scaled < 0)
        --q; // floor, so that halves go up for credits too
    return q;
}

Totals linesTotals(const QJsonArray &lines, double defaultRate)
{
    QMap<qint64, qint64> byRate; // basis points → HT
    Totals t;
    for (const QJsonValue &v : lines) {
        const QJsonObject line = v.toObject();
        const qint64 ht = lineAmountCents(numberOf(line.value(QStringLiteral("quantite"))),
                                          toCents(numberOf(line.value(QStringLiteral("prixUnitaireHT")))));
        const double rate = line.contains(QStringLiteral("tvaRate")) ? numberOf(line.value(QStringLiteral("tvaRate"))) : defaultRate;
        byRate[roundHalfUp(rate * 100.0)] += ht;
        t.ht += ht;
    }
    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it)
        t.vat += vatCents(it.value(), double(it.key()) / 100.0);
    t.ttc = t.ht + t.vat;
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
