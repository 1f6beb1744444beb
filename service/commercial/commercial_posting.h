#pragma once

#include "domain/accounting/posting.h"

#include <QList>
#include <QString>

namespace veltora::service {
class Connection;
}

namespace veltora::service::commercial {

// One side of a commercial piece: positive amounts are debits, negative ones credits.
struct Leg
{
    QString account;   // as typed or from the chart ("601", "4452"); normalised here
    QString title;     // title for an account the books do not know yet
    qint64 cents = 0;
    QString label;     // the line's own label (a VAT rate…); empty: the piece's label. Legs on one
                       // account with different labels stay apart.
};

// Posts the legs through the books' one engine (legs on the same account merged, zeros left
// out); `reverse` swaps every side (a reversing piece, a credit note). Returns the piece id.
QString postLegs(Connection &db, const QString &companyId, const QString &journal, const QString &date, const QString &reference,
                 const QString &label, domain::PieceSource source, const QString &sourceId, const QList<Leg> &legs, bool reverse);

// The VAT accounts of the company's zone: deductible on purchases, collected on sales.
QString deductibleVatAccount(Connection &db, const QString &companyId);
QString collectedVatAccount(Connection &db, const QString &companyId);

} // namespace veltora::service::commercial
