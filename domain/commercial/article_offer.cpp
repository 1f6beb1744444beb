/*
 * Prepares what the article field of an invoice line shows: the filtered list of offered articles,
 * a stock badge and a price line for each, and the warning under the field. Articles are
 * app-shaped JSON objects with keys such as "nom", "reference", "stock", "stockMin" and
 * "categorie", and numbers are read through numberOf. The functions share no state; the caller
 * passes the same line quantity to stockBadge and pickerWarning.
 */
#include "domain/commercial/article_offer.h"

#include "domain/commercial/commercial_totals.h"
#include "domain/money/french_number.h"

namespace veltora::domain::commercial {

QList<QJsonObject> offeredArticles(const QList<QJsonObject> &articles, const QString &text, bool onlyActive, int limit)
{
    const QString needle = text.trimmed();
    QList<QJsonObject> out;
    for (const QJsonObject &a : articles) {
        // The limit is checked before the filters, so the scan stops as soon as `limit` matches
        // are collected; a limit of 0 or less gives an empty list.
        if (out.size() >= limit)
            break;
        // Only an explicit false "actif" hides an article; a missing or non-boolean value keeps
        // it.
        if (onlyActive && a.value(QStringLiteral("actif")).isBool() && !a.value(QStringLiteral("actif")).toBool())
            continue;
        // An empty or blank needle lets every article through.
        if (!needle.isEmpty() && !a.value(QStringLiteral("nom")).toString().contains(needle, Qt::CaseInsensitive)
            && !a.value(QStringLiteral("reference")).toString().contains(needle, Qt::CaseInsensitive))
            continue;
        out.append(a);
    }
    return out;
}

StockBadge stockBadge(const QJsonObject &article, double lineQuantity)
{
    // A service returns before its stock is read, so it never shows "Rupture".
    if (article.value(QStringLiteral("categorie")).toString() == QLatin1String("Service"))
        return {QStringLiteral("Service"), StockLevel::NotStocked, {}};
    const double stock = numberOf(article.value(QStringLiteral("stock")));
    const double minimum = numberOf(article.value(QStringLiteral("stockMin")));
    StockBadge b{stock == 0 ? QStringLiteral("Rupture") : QStringLiteral("%1 dispo.").arg(frenchNumber(stock)), StockLevel::Fine, {}};
    // The order of the checks sets the priority Out, then Short, then Low: with stock 3, minimum 5
    // and a line of 4, the badge is Short, not Low.
    if (stock == 0)
        b.level = StockLevel::Out;
    else if (lineQuantity > stock)
        b.level = StockLevel::Short;
    else if (stock <= minimum)
        b.level = StockLevel::Low;
    // The threshold text is added whatever the level, but only for a positive minimum.
    if (minimum > 0)
        b.threshold = QStringLiteral("Seuil : %1").arg(frenchNumber(minimum));
    return b;
}

QString offerDetails(const QJsonObject &article, const QString &formattedPrice)
{
    QString unit = article.value(QStringLiteral("unite")).toString();
    QString text = QStringLiteral("%1 HT / %2").arg(formattedPrice, unit.isEmpty() ? QStringLiteral("pièce") : unit);
    const QString agency = article.value(QStringLiteral("agence")).toString();
    if (!agency.isEmpty())
        text += QStringLiteral(" · ") + agency;
    return text;
}

QString pickerWarning(const QJsonObject *chosen, const QString &typed, double lineQuantity)
{
    if (!chosen)
        return typed.trimmed().isEmpty() ? QString() : QStringLiteral("⚠ Article inconnu — sélectionnez un article existant");
    const double stock = numberOf(chosen->value(QStringLiteral("stock")));
    // Services never warn about stock. The plural is used only above 1, so a stock of 1 or 0 reads
    // "disponible"; a stock of 2 against a line of 5 reads "⚠ Stock insuffisant (2 disponibles)".
    if (chosen->value(QStringLiteral("categorie")).toString() != QLatin1String("Service") && stock < lineQuantity)
        return QStringLiteral("⚠ Stock insuffisant (%1 %2)").arg(frenchNumber(stock), stock > 1 ? QStringLiteral("disponibles") : QStringLiteral("disponible"));
    return {};
}

} // namespace veltora::domain::commercial
