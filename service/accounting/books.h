#pragma once

#include "domain/accounting/posting.h"
#include "domain/accounting/reference_chart.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace veltora::service {

class Connection;

// The books of a company: its accounts and the one posting engine through which every piece
// goes (manual pieces, invoices, purchases, payroll, treasury, accruals, depreciation, closing).
// Everything here runs inside the caller's write transaction.
namespace books {

// The company's accounting zone: the one its settings chose, else its country's.
domain::AccountingZone companyZone(Connection &db, const QString &companyId);
const domain::ReferenceChart &companyChart(Connection &db, const QString &companyId);

struct PostingRequest
{
    domain::PieceDraft piece;
    domain::PieceSource source = domain::PieceSource::Manual;
    QString sourceId;      // the document the piece comes from (invoice id, payroll run…)
};

struct PostedPiece
{
    QString pieceId;
    QString pieceNumber;
    QString fiscalYearId;
    int year = 0;
    QStringList createdAccounts;
    // What was written, so that a reply needs no read-back.
    QString date;          // ISO
    QString journal;
    QString reference;     // empty: stored as NULL
    QString source;        // key
    QString sourceId;      // empty: stored as NULL
    QStringList lineIds;   // in line order
    QList<domain::PostingLine> lines; // accounts in stored form
};

// Checks, numbers and writes one piece; throws HttpError (400, 404, 409) with a French text
// and writes nothing when the piece is refused. The number is taken here, inside the writing
// transaction, so concurrent posts get consecutive numbers without gaps or duplicates.
PostedPiece post(Connection &db, const QString &companyId, const PostingRequest &request);

// The piece as the batch call answers it, lines included.
QJsonObject pieceJson(Connection &db, const QString &companyId, const QString &pieceId);
// The same reply built from what `post` has just written (identical to reading it back).
QJsonObject pieceJson(const PostedPiece &posted);
// A journal line as every read gives it.
QJsonObject lineJson(const QVariantMap &row);

// The company account with this number, created with the best title known when missing.
// Returns true when it was created.
bool ensureAccount(Connection &db, const QString &companyId, const QString &numero, const QString &titleHint,
                   const QString &labelHint);

} // namespace books
} // namespace veltora::service
