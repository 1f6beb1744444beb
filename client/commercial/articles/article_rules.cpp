/*
 * Pure functions over article and stock-movement records held as JSON objects, used for catalogue
 * and stock figures, filtering and display text. Articles whose category equals kService are left
 * out of stock status, alerts, stock figures, level lists and movable articles. Every filter
 * starts from inAgency, where an empty agency keeps all records, then applies its own search,
 * category, state, status, type or period tests. Stock values are computed in cents from a price
 * and a possibly fractional stock. The text helpers format counts, quantities, movement types and
 * accounts in French.
 */
#include "client/commercial/articles/article_rules.h"

#include "domain/commercial/stock_rules.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"
#include "domain/money/rounding.h"

namespace veltora::commercial::articles {

namespace {
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Case-insensitive substring test on one field. The callers skip it when the search is empty,
// since an empty needle would match every record.
bool contains(const QJsonObject &o, const char *key, const QString &needle)
{
    return str(o, key).contains(needle, Qt::CaseInsensitive);
}

// The price is converted to cents, multiplied by the stock and rounded half up, so a fractional
// stock such as 2.5 still yields whole cents.
qint64 valueAt(double price, double stock)
{
    return domain::roundHalfUp(double(domain::toCents(price)) * stock);
}
} // namespace

bool isService(const QJsonObject &a)
{
    return str(a, "categorie") == kService;
}

double stockOf(const QJsonObject &a)
{
    return a.value(QStringLiteral("stock")).toDouble();
}

double stockMinOf(const QJsonObject &a)
{
    return a.value(QStringLiteral("stockMin")).toDouble();
}

// Uses <=, unlike stockStatus: an article with stock 5 and minimum 5 raises an alert here but has
// status Ok.
bool catalogueAlert(const QJsonObject &a)
{
    return !isService(a) && stockOf(a) <= stockMinOf(a);
}

// Order matters. Services come first, then an exact 0 is Rupture even when the minimum is 0, then
// anything below the minimum, including a negative stock with minimum 0, is Bas.
StockStatus stockStatus(const QJsonObject &a)
{
    if (isService(a))
        return StockStatus::None;
    if (stockOf(a) == 0)
        return StockStatus::Rupture;
    if (stockOf(a) < stockMinOf(a))
        return StockStatus::Bas;
    return StockStatus::Ok;
}

// filterLevels compares these labels with its status filter, so the filter must hold the same
// texts.
QString stockStatusLabel(StockStatus status)
{
    switch (status) {
    case StockStatus::None: return QStringLiteral("—");
    case StockStatus::Rupture: return QStringLiteral("Rupture");
    case StockStatus::Bas: return QStringLiteral("Stock bas");
    case StockStatus::Ok: break;
    }
    return QStringLiteral("OK");
}

qint64 salesValueCents(const QJsonObject &a)
{
    return valueAt(a.value(QStringLiteral("prixVenteHT")).toDouble(), stockOf(a));
}

qint64 purchaseValueCents(const QJsonObject &a)
{
    return valueAt(a.value(QStringLiteral("prixAchatHT")).toDouble(), stockOf(a));
}

// A missing actif counts as active. The value total uses sales prices, whereas stockFigures uses
// purchase prices.
CatalogueFigures catalogueFigures(const QList<QJsonObject> &articles)
{
    CatalogueFigures f;
    for (const QJsonObject &a : articles) {
        ++f.total;
        if (a.value(QStringLiteral("actif")).toBool(true))
            ++f.actifs;
        if (catalogueAlert(a))
            ++f.alertes;
        f.valeurCents += salesValueCents(a);
    }
    return f;
}

// An empty agency returns every record unchanged; otherwise the agence field must match exactly.
QList<QJsonObject> inAgency(const QList<QJsonObject> &records, const QString &agency)
{
    if (agency.isEmpty())
        return records;
    QList<QJsonObject> out;
    for (const QJsonObject &r : records)
        if (str(r, "agence") == agency)
            out.append(r);
    return out;
}

// The trimmed search is tried against name, reference and description. The creation date must fall
// in the chosen period through domain::inPeriod.
QList<QJsonObject> filterCatalogue(const QList<QJsonObject> &articles, const CatalogueFilter &f)
{
    const QString search = f.search.trimmed();
    QList<QJsonObject> out;
    for (const QJsonObject &a : inAgency(articles, f.agency)) {
        if (!f.category.isEmpty() && str(a, "categorie") != f.category)
            continue;
        if (!search.isEmpty() && !contains(a, "nom", search) && !contains(a, "reference", search) && !contains(a, "description", search))
            continue;
        const bool active = a.value(QStringLiteral("actif")).toBool(true);
        if ((f.state == StateFilter::ActiveOnly && !active) || (f.state == StateFilter::InactiveOnly && active))
            continue;
        if (!domain::inPeriod(str(a, "createdAt"), f.created.from, f.created.to))
            continue;
        out.append(a);
    }
    return out;
}

// Ruptures and sousSeuil never overlap, because a stock of 0 is counted first. A movement counts
// for the month when its date string begins with today's yyyy-MM, so dates must start in that
// form.
StockFigures stockFigures(const QList<QJsonObject> &articles, const QList<QJsonObject> &movements, QDate today)
{
    StockFigures f;
    for (const QJsonObject &a : articles) {
        if (isService(a))
            continue;
        ++f.stockables;
        const double stock = stockOf(a);
        if (stock == 0)
            ++f.ruptures;
        else if (stock < stockMinOf(a))
            ++f.sousSeuil;
        f.valeurCents += purchaseValueCents(a);
    }
    const QString month = today.toString(QStringLiteral("yyyy-MM"));
    for (const QJsonObject &m : movements)
        if (str(m, "date").startsWith(month))
            ++f.mouvementsMois;
    return f;
}

QList<QJsonObject> filterLevels(const QList<QJsonObject> &articles, const LevelFilter &f)
{
    const QString search = f.search.trimmed();
    QList<QJsonObject> out;
    for (const QJsonObject &a : inAgency(articles, f.agency)) {
        if (isService(a))
            continue;
        if (!search.isEmpty() && !contains(a, "nom", search) && !contains(a, "reference", search))
            continue;
        if (!f.category.isEmpty() && str(a, "categorie") != f.category)
            continue;
        if (!f.status.isEmpty() && stockStatusLabel(stockStatus(a)) != f.status)
            continue;
        out.append(a);
    }
    return out;
}

QList<QJsonObject> filterMovements(const QList<QJsonObject> &movements, const MovementFilter &f)
{
    const QString search = f.search.trimmed();
    QList<QJsonObject> out;
    for (const QJsonObject &m : inAgency(movements, f.agency)) {
        if (!search.isEmpty() && !contains(m, "articleNom", search) && !contains(m, "reference", search))
            continue;
        if (!f.type.isEmpty() && str(m, "type") != f.type)
            continue;
        if (!domain::inPeriod(str(m, "date"), f.period.from, f.period.to))
            continue;
        out.append(m);
    }
    return out;
}

// Only active, non-service articles are returned; a missing actif counts as active.
QList<QJsonObject> movableArticles(const QList<QJsonObject> &articles)
{
    QList<QJsonObject> out;
    for (const QJsonObject &a : articles)
        if (a.value(QStringLiteral("actif")).toBool(true) && !isService(a))
            out.append(a);
    return out;
}

// Only exactly 1 takes the singular, so 0 takes the plural.
QString countText(int n, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

// Unlike countText, 0 takes the singular: "0 résultat", "2 résultats".
QString resultCount(int n)
{
    return QStringLiteral("%1 %2").arg(n).arg(n > 1 ? QStringLiteral("résultats") : QStringLiteral("résultat"));
}

// An arrow marks entries, exits and adjustments; any other type is shown as is.
QString movementTypeText(const QString &type)
{
    if (type == domain::commercial::kEntree)
        return QStringLiteral("↓ ") + type;
    if (type == domain::commercial::kSortie)
        return QStringLiteral("↑ ") + type;
    if (type == domain::commercial::kAjustement)
        return QStringLiteral("↔ ") + type;
    return type;
}

QString quantityText(double quantity)
{
    return domain::frenchNumber(quantity, 3);
}

// Negative quantities get a true minus sign before their absolute value, and 0 has no sign.
QString signedQuantityText(double quantity)
{
    if (quantity > 0)
        return QStringLiteral("+") + quantityText(quantity);
    if (quantity < 0)
        return QStringLiteral("−") + quantityText(-quantity);
    return quantityText(0);
}

// Gives -1 when the name is absent.
int categoryIndex(const QStringList &categories, const QString &name)
{
    return int(categories.indexOf(name));
}

// One line per defined account, or "—" when neither is set.
QString accountsText(const QJsonObject &a)
{
    QStringList parts;
    if (!str(a, "compteAchat").isEmpty())
        parts << QStringLiteral("🛒 ") + str(a, "compteAchat");
    if (!str(a, "compteVente").isEmpty())
        parts << QStringLiteral("💰 ") + str(a, "compteVente");
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QLatin1Char('\n'));
}

QString accountsTooltip(const QJsonObject &a)
{
    const QString achat = str(a, "compteAchat");
    const QString vente = str(a, "compteVente");
    return (achat.isEmpty() ? QStringLiteral("Compte de charge non défini — défaut 601") : QStringLiteral("Compte de charge : ") + achat)
        + QLatin1Char('\n')
        + (vente.isEmpty() ? QStringLiteral("Compte de produit non défini — défaut 701") : QStringLiteral("Compte de produit : ") + vente);
}

// An empty result means the name is acceptable. Blank names are refused before the listed-name
// check.
QString categoryNameProblem(const QStringList &categories, const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Le nom de la catégorie est requis.");
    if (domain::commercial::categoryListed(categories, name))
        return QStringLiteral("Cette catégorie existe déjà.");
    return {};
}

} // namespace veltora::commercial::articles
