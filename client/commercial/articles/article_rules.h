#pragma once

#include "domain/calendar/period.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The catalogue's and the stock view's rules on the store's article and movement records:
// alerts and statuses, valuations, figures, filters and the counted texts. No widget here.
namespace veltora::commercial::articles {

inline const QString kService = QStringLiteral("Service");

bool isService(const QJsonObject &article);
double stockOf(const QJsonObject &article);
double stockMinOf(const QJsonObject &article);

// The catalogue warns early: an article that is not a service is in alert at or below its minimum.
bool catalogueAlert(const QJsonObject &article);

// The stock view's status, checked in this order: service "—", stock 0 "Rupture", below the
// minimum "Stock bas", else "OK". At the minimum the stock view says "OK" where the catalogue alerts.
enum class StockStatus { None, Rupture, Bas, Ok };
StockStatus stockStatus(const QJsonObject &article);
QString stockStatusLabel(StockStatus status);

// price × stock in hundredths, halves up: the catalogue values at the sales price, the stock view
// at the purchase price.
qint64 salesValueCents(const QJsonObject &article);
qint64 purchaseValueCents(const QJsonObject &article);

struct CatalogueFigures
{
    int total = 0;
    int actifs = 0;
    int alertes = 0;
    qint64 valeurCents = 0;
};
CatalogueFigures catalogueFigures(const QList<QJsonObject> &articles);

enum class StateFilter { All, ActiveOnly, InactiveOnly };
struct CatalogueFilter
{
    QString agency;   // the user's agency; empty sees every agency
    QString category; // empty: "Toutes"
    QString search;   // name, reference or description, ignoring case
    StateFilter state = StateFilter::All;
    domain::Period created; // on `createdAt`
};
QList<QJsonObject> filterCatalogue(const QList<QJsonObject> &articles, const CatalogueFilter &filter);

struct StockFigures
{
    int stockables = 0;
    int ruptures = 0;
    int sousSeuil = 0; // 0 < stock < minimum
    qint64 valeurCents = 0;
    int mouvementsMois = 0;
};
StockFigures stockFigures(const QList<QJsonObject> &articles, const QList<QJsonObject> &movements, QDate today);

struct LevelFilter
{
    QString agency;
    QString search;   // name or reference
    QString category; // empty: every category
    QString status;   // empty, "Rupture" or "Stock bas"
};
// Every article but the services, filtered.
QList<QJsonObject> filterLevels(const QList<QJsonObject> &articles, const LevelFilter &filter);

struct MovementFilter
{
    QString agency;
    QString search; // article name or movement reference
    QString type;   // empty, "Entrée", "Sortie" or "Ajustement"
    domain::Period period;
};
QList<QJsonObject> filterMovements(const QList<QJsonObject> &movements, const MovementFilter &filter);

// The articles a manual movement may name: active ones that are not services, in list order.
QList<QJsonObject> movableArticles(const QList<QJsonObject> &articles);
// Only those of `agency` when the user has one.
QList<QJsonObject> inAgency(const QList<QJsonObject> &records, const QString &agency);

// "1 article", "3 articles", "0 articles" (plural when n ≠ 1).
QString countText(int n, const QString &singular, const QString &plural);
// "1 résultat", "0 résultat", "2 résultats" (plural when n > 1).
QString resultCount(int n);

// "↓ Entrée", "↑ Sortie", "↔ Ajustement".
QString movementTypeText(const QString &type);
// "+3", "−2,5", "0" in French writing.
QString signedQuantityText(double quantity);
QString quantityText(double quantity);

// The position of a category in the list (its chip colour), −1 when not listed.
int categoryIndex(const QStringList &categories, const QString &name);

// The accounts column: "🛒 601100" over "💰 701100", one side alone, or "—".
QString accountsText(const QJsonObject &article);
QString accountsTooltip(const QJsonObject &article);

// Why the category dialog refuses a name (empty when it may be created): blank, or listed in
// any letter case ("Cette catégorie existe déjà.").
QString categoryNameProblem(const QStringList &categories, const QString &name);

} // namespace veltora::commercial::articles
