#pragma once

#include "domain/treasury/money_places.h"
#include "service/hr/hr_common.h"
#include "service/http/context.h"
#include "service/http/router.h"

#include <QJsonObject>
#include <QVariantMap>

namespace veltora::service::treasury {

// Which places the caller sees: restricted users only those of their agencies (read from the
// database at each request, as the staff register does).
using PlaceScope = hr::StaffScope;
inline PlaceScope placeScope(Context &c)
{
    return hr::staffScope(c);
}

// The place row as seen by the caller; 404 when absent or out of scope.
QVariantMap placeRow(Context &c, const PlaceScope &scope, const QString &id);
// The place's record with its balance (opening + movements) and its last statement's closing.
QJsonObject placeJson(Context &c, const QVariantMap &row);
qint64 placeBalance(Context &c, const QString &placeId);

// A place of the caller's scope found by kind and name, or made for it (agency: the caller's
// first one when restricted), with an account and journal of its kind.
QVariantMap placeForName(Context &c, const PlaceScope &scope, domain::treasury::PlaceKind kind, const QString &name);

// Creates a place and its account in the chart; returns its id.
struct NewPlace
{
    domain::treasury::PlaceKind kind = domain::treasury::PlaceKind::Banque;
    QString name, label, banque, intitule, numero, operateur, responsable, devise = QStringLiteral("XAF");
    QVariant agenceId;
    qint64 openingCents = 0;
};
QString insertPlace(Context &c, const PlaceScope &scope, const NewPlace &place);

// The movement row of the caller's scope; 404 otherwise.
QVariantMap movementRow(Context &c, const PlaceScope &scope, const QString &id);
QJsonObject movementJson(Context &c, const QVariantMap &row);

// Inserts one movement (no check of the place's scope: the caller did it). Returns its id.
QString insertMovement(Context &c, const QString &placeId, const QString &date, const QString &libelle, qint64 cents,
                       const QString &bankId, const QVariant &pieceName);

// Links the caller's company attachments to a movement, replacing the former list.
void setPieces(Context &c, const QString &movementId, const QJsonValue &attachmentIds);

QString nowStamp();

void registerPlaceRoutes(Router &router);
void registerMovementRoutes(Router &router);
void registerImportRoutes(Router &router);

} // namespace veltora::service::treasury
