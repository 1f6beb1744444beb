#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What the article field of an invoice line offers and says about the stock.
namespace veltora::domain::commercial {

// The articles offered for a typed text: the active ones when `onlyActive`, those whose name or
// reference contains the text (trimmed, ignoring case), at most `limit`, in list order.
QList<QJsonObject> offeredArticles(const QList<QJsonObject> &articles, const QString &text, bool onlyActive, int limit = 12);

enum class StockLevel { Out, Short, Low, Fine, NotStocked };

struct StockBadge
{
    QString text;     // "Rupture", "12 dispo."
    StockLevel level; // red at 0, amber when the line wants more, yellow at or below the minimum;
                      // a service holds no stock and says so instead of "Rupture"
    QString threshold; // "Seuil : 5" when the minimum is above 0
};
StockBadge stockBadge(const QJsonObject &article, double lineQuantity);

// "{price} HT / {unit} · {agency}" under an offered article (the price as formatted by the caller,
// currency included).
QString offerDetails(const QJsonObject &article, const QString &formattedPrice);

// The warning under the field: typed text without a chosen article, or a chosen article with
// less stock than the line's quantity; empty otherwise.
QString pickerWarning(const QJsonObject *chosen, const QString &typed, double lineQuantity);

} // namespace veltora::domain::commercial
