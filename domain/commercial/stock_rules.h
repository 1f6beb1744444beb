#pragma once

#include <QString>
#include <QStringList>

// Stock rules shared by the service (which refuses) and the client (which checks before sending):
// the sign a movement type allows, the refusal text of a short stock, and category names.
namespace veltora::domain::commercial {

inline const QString kEntree = QStringLiteral("Entrée");
inline const QString kSortie = QStringLiteral("Sortie");
inline const QString kAjustement = QStringLiteral("Ajustement");
const QStringList &movementTypes();

// Why a manual movement of this type and signed quantity (thousandths) is refused; empty when
// allowed. An "Entrée" only adds and a "Sortie" only removes: a decrease typed as a negative
// entry would otherwise pass for a receipt in the history. An "Ajustement" goes either way.
QString movementSignProblem(const QString &type, qint64 quantityMilli);

// The quantity a movement dialog stores for what was typed: −|q| for a "Sortie", q otherwise.
double signedMovementQuantity(const QString &type, double typed);

// "Stock insuffisant : 3 disponible(s)", the stock written as the screens write quantities.
QString insufficientStockMessage(qint64 stockMilli);

// A quantity in thousandths as the screens show it: "1 250", "2,5".
QString quantityText(qint64 milli);

// True when `name` (trimmed) names one of `categories`, ignoring letter case.
bool categoryListed(const QStringList &categories, const QString &name);

} // namespace veltora::domain::commercial
