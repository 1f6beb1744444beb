#pragma once

#include "domain/accounting/posting.h"
#include "domain/calendar/fiscal_year.h"
#include "domain/accounting/reference_chart.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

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

// Posts the pieces of one company within one write transaction, remembering what stays true
// until it ends: the fiscal years read and the accounts known to exist.
class Poster
{
public:
    Poster(Connection &db, QString companyId);
    // See `post` below.
    PostedPiece post(const PostingRequest &request);

private:
    const domain::FiscalYear &yearFor(const domain::PieceDraft &piece, const QString &day);
    // Creates the accounts of these lines that the company lacks; returns them.
    QStringList ensureAccounts(const QList<domain::PostingLine> &lines);

    Connection &m_db;
    QString m_companyId;
    std::vector<domain::FiscalYear> m_years;
    QHash<QString, std::size_t> m_yearOfDay; // index in m_years
    QSet<QString> m_known;
    const domain::ReferenceChart *m_chart = nullptr;
};

// Checks, numbers and writes one piece; throws HttpError (400, 404, 409) with a French text
// and writes nothing when the piece is refused. The number is taken here, inside the writing
// transaction, so concurrent posts get consecutive numbers without gaps or duplicates.
PostedPiece post(Connection &db, const QString &companyId, const PostingRequest &request);

// The piece as the batch call answers it, lines included.
QJsonObject pieceJson(Connection &db, const QString &companyId, const QString &pieceId);
// The same reply written as JSON text from what `post` has just written (identical to reading it
// back), with the accounts the post created (`createdAccounts`) when asked: what the batch call answers.
void appendPieceJson(std::string &out, const PostedPiece &posted, bool withCreatedAccounts);
// A journal line as every read gives it.
QJsonObject lineJson(const QVariantMap &row);

// The company account with this number, created with the best title known when missing.
// Returns true when it was created.
bool ensureAccount(Connection &db, const QString &companyId, const QString &numero, const QString &titleHint,
                   const QString &labelHint);
// Creates it, known to be missing.
void createAccount(Connection &db, const QString &companyId, const domain::ReferenceChart &chart, const QString &numero,
                   const QString &titleHint, const QString &labelHint);

} // namespace books
} // namespace veltora::service
