#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace veltora::domain {

// A journal code as the books keep it: trimmed, upper case, with the short forms mapped
// (AC → ACH, VT → VTE, BQ → BNQ, CA → CAI, SA → PAY, NDF → ACH).
QString canonicalJournalCode(QStringView code);

// "{journal}-{year}-{n}", n on 6 digits: "VTE-2026-000042".
QString pieceNumber(const QString &journal, int year, qint64 n);

// Where a piece comes from. Only closing writes the AN journal.
enum class PieceSource { Manual, Invoice, Purchase, Payroll, Treasury, Accrual, Depreciation, Closing };
QString pieceSourceKey(PieceSource source); // "manual", "invoice", …

struct PostingLine
{
    QString account;       // stored form (see normalizeAccountNumber)
    QString label;
    QString accountTitle;  // the title to give the account if the books do not know it yet
    qint64 debit = 0;      // cents
    qint64 credit = 0;
};

struct PieceDraft
{
    QString fiscalYearId;  // empty: the year that covers the date
    QDate date;
    QString journal;       // canonical code
    QString reference;     // as typed
    QList<PostingLine> lines;
};

// A refusal of the books: HTTP status, machine code and the French text for the user.
struct PostingRefusal
{
    int status = 400;
    QString code;
    QString message;
};

// Reads a piece body: `fiscalYearId`, `date`, `journal`, `reference`, `lines` of `compte`,
// `libelle`, `intituleCompte`, `debit`, `credit`. Amounts are read strictly into cents and
// accounts are normalised; what cannot be read is refused.
struct DraftOrRefusal
{
    std::optional<PieceDraft> draft;
    std::optional<PostingRefusal> refusal;
};
DraftOrRefusal pieceFromJson(const QJsonObject &body);

// The rules every piece obeys before anything is written: a journal, at least two lines, each
// with exactly one positive side, Σ debit = Σ credit in cents and not 0; AN only from closing.
std::optional<PostingRefusal> checkPiece(const PieceDraft &piece, PieceSource source);

} // namespace veltora::domain
