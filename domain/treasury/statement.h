#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A bank statement as read from a file, before anything is stored: its lines, what it says about
// itself, and how far the reading can be trusted.
namespace veltora::domain::treasury {

struct StatementLine
{
    QDate date;
    QString label;
    qint64 debit = 0;   // hundredths, ≥ 0
    qint64 credit = 0;  // hundredths, ≥ 0
    std::optional<qint64> balance;
    QString bankId;     // the bank's own transaction id (OFX FITID), when it gives one

    qint64 amount() const { return credit - debit; }
};

struct Statement
{
    QList<StatementLine> lines;
    QString provider;       // what read it: "CSV", "OFX", "QFX", "PDF"
    QString bankName;
    QString accountNumber;
    QString accountHolder;
    QString currency;
    QDate periodStart;
    QDate periodEnd;
    std::optional<qint64> openingBalance;
    std::optional<qint64> closingBalance;
    int unreadRows = 0;     // rows that looked like movements but could not be read
    int confidence = 0;
};

// 0–100 from what could be read: the share of movement rows read (50), whether the balances
// agree — opening plus the lines gives the closing, or each running balance follows from the
// previous one (30; 10 when the file gives no balance to check) — whether the account is named
// (10) and whether every date lies in the stated period (10).
int statementConfidence(const Statement &statement);

// The reply of the analysis: `transactions` (date, libelle, debit/credit/solde when present,
// bankTransactionId), `confidence` and the optional header fields.
QJsonObject statementJson(const Statement &statement);

// Amount texts as statements write them: "1 250 000", "1.250.000,50", "-3 200,00", "(500)",
// "500-", "12 500 F CFA", "€ 40.10"; `decimalMark` says which of ',' and '.' ends the whole part.
std::optional<qint64> parseStatementAmount(QStringView text, QChar decimalMark);
// Whether a cell is only an amount (digits, grouping, one decimal part, a sign or currency).
bool looksLikeAmount(QStringView text);
// ',' or '.' from the amount cells of a file: the mark followed by one or two final digits wins;
// a French comma when nothing tells.
QChar detectDecimalMark(const QStringList &amountCells);

// Statement dates: "25/04/2026", "25-04-26", "25.04.2026", "2026-04-25", "20260425", and "25/04"
// when `defaultYear` is given. Invalid when none fits.
QDate parseStatementDate(QStringView text, int defaultYear = 0);

// Reads a header line of a statement ("Banque : …", "N° de compte : …", "Titulaire : …",
// "Période du … au …", "Devise : …", "Solde initial …", "Solde final …") into `statement`;
// true when the line was one.
bool readStatementHeaderLine(const QString &line, Statement &statement, QChar decimalMark);

} // namespace veltora::domain::treasury
