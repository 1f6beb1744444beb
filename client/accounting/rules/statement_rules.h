#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The computations of the financial-statements view: number display, variations, the balance
// check, the allocation of the result, the interim statement, the notes and the closing texts.
namespace veltora::accounting::statements {

// A statement value {n, nm1} at a path of the reply; absent reads as 0.
struct StatementValue
{
    double n = 0;
    double nm1 = 0;
};
StatementValue valueAt(const QJsonObject &reply, const QString &path);
// True when the path leads to a group that exists in the reply.
bool hasGroup(const QJsonObject &reply, const QString &path);

// 0 → "–" (the document writes "—"); else the absolute value grouped, no decimals, negatives
// in parentheses: −1 250.4 → "(1 250)".
QString statementNumber(double value, bool document = false);

// "{+}{v with 1 decimal} % ↑/↓"; empty when N-1 is 0.
QString variationText(double n, double nm1);

// "Bilan équilibré — Actif = Passif = {total}" when |a − p| < 1, else the imbalance.
struct BalanceCheck
{
    bool balanced = false;
    QString text;
};
BalanceCheck balanceCheck(double assets, double liabilities, const std::function<QString(double)> &money);

// Allocation of a result in cents: 5 % to the legal reserve while it stays under its ceiling
// (10 % of the capital), the rest to "report à nouveau"; a loss goes whole to "report à nouveau".
// The reserve's share is rounded to the unit (100 cents) and the other share takes the rest, so
// the two always add up to the result.
struct Allocation
{
    qint64 legalReserve = 0;
    qint64 reportANouveau = 0;
};
Allocation allocate(qint64 resultCents, qint64 capitalCents, qint64 legalReserveCents);

// Interim statement from the year's ledger lines.
struct LedgerLine
{
    QString account;
    QString title;
    QString date; // ISO; compared by its first 10 characters
    qint64 debit = 0;
    qint64 credit = 0;
};
struct InterimRow
{
    QString label;  // "{account}  {title}"
    qint64 value = 0;
};
struct Interim
{
    QList<InterimRow> actif, passif, produits, charges;
    qint64 totalProduits = 0;
    qint64 totalCharges = 0;
    qint64 result = 0;
    bool empty() const { return actif.isEmpty() && passif.isEmpty() && produits.isEmpty() && charges.isEmpty(); }
};
// Classes 1–5 count every line up to `to` (lines before `from` included), 6–7 only [from, to];
// accumulated depreciation (28x, 29x) stays with the assets so fixed assets show net.
Interim interimStatement(const QList<LedgerLine> &lines, QDate from, QDate to);
// "Du" = the year's start; "Au" = today or the year's end, whichever is earlier (not before "Du").
std::pair<QDate, QDate> interimDefaults(QDate yearStart, QDate yearEnd, QDate today);
// Keeps the range inside the year with from ≤ to.
std::pair<QDate, QDate> clampRange(QDate from, QDate to, QDate yearStart, QDate yearEnd);

// A trial-balance row as the notes and the closing dialog read it (cents).
struct BalanceRow
{
    QString account;
    QString title;
    qint64 soldeDebiteur = 0;
    qint64 soldeCrediteur = 0;
};
// The rows of `/accounting/comptes?fiscalYearId=` (numero, intitule, soldeDebiteur, soldeCrediteur),
// accounts without a balance left out; `balanced` when the debit and credit balances agree.
struct BalanceRows
{
    QList<BalanceRow> rows;
    bool balanced = true;
};
BalanceRows balanceRowsFromAccounts(const QJsonValue &accounts);
// Rows of classes 1–5 with a balance on either side above half a cent.
int accountsToCarry(const QList<BalanceRow> &rows);

struct HrStats
{
    int activeCount = 0;
    qint64 monthlyPayroll = 0; // cents
    QList<std::pair<QString, int>> byType;
};
struct NoteInput
{
    int year = 0;
    QList<BalanceRow> balance;
    std::optional<HrStats> hr;
    std::optional<QJsonObject> tafire; // the reply's `tafire` group
    std::function<QString(qint64)> money; // company money format
};
struct NoteDef
{
    QString key;
    QString title;
};
QList<NoteDef> ohadaNotes();
QString noteText(const QString &key, const NoteInput &input);
// "ohada-notes-{fiscalYearId}"
QString notesKey(const QString &fiscalYearId);

// The closing dialog's success text.
QString closingSuccessText(int generated, int year);

} // namespace veltora::accounting::statements
