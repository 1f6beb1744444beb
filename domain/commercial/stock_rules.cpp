/*
 * Stock movement checks shared by the client and the service: the three movement types, the sign
 * each type allows, the stored sign of a typed quantity, and French-formatted stock texts.
 * Quantities travel as qint64 thousandths, so 1.25 units is held exactly as 1250 and only turned
 * back into a decimal for display.
 */
#include "domain/commercial/stock_rules.h"

#include "domain/money/french_number.h"

#include <cmath>

namespace veltora::domain::commercial {

const QStringList &movementTypes()
{
    static const QStringList types{kEntree, kSortie, kAjustement};
    return types;
}

QString movementSignProblem(const QString &type, qint64 quantityMilli)
{
    // Zero is refused before the type is looked at, so even an Ajustement of 0 fails.
    if (quantityMilli == 0)
        return QStringLiteral("La quantité ne peut pas être nulle.");
    if (type == kEntree && quantityMilli < 0)
        return QStringLiteral("Une entrée ne peut pas diminuer le stock : saisissez une sortie ou un ajustement.");
    if (type == kSortie && quantityMilli > 0)
        return QStringLiteral("Une sortie diminue le stock : sa quantité est négative.");
    return {};
}

double signedMovementQuantity(const QString &type, double typed)
{
    // A Sortie is forced negative whatever was typed, so 5 and −5 both store −5; other types keep
    // the typed sign, which movementSignProblem then checks.
    return type == kSortie ? -std::abs(typed) : typed;
}

QString quantityText(qint64 milli)
{
    // Thousandths are divided by 1000 before formatting with up to three decimals, so 2500 reads
    // as 2.5 units.
    return frenchNumber(double(milli) / 1000.0, 3, Medium::Screen);
}

QString insufficientStockMessage(qint64 stockMilli)
{
    return QStringLiteral("Stock insuffisant : %1 disponible(s)").arg(quantityText(stockMilli));
}

bool categoryListed(const QStringList &categories, const QString &name)
{
    // Both sides are trimmed before the case-insensitive compare, so " Bois " matches "bois".
    const QString wanted = name.trimmed();
    for (const QString &c : categories)
        if (c.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace veltora::domain::commercial
