#pragma once

#include "domain/calendar/fiscal_year.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <functional>

namespace veltora::accounting {

// The ledger, the trial balance and the ageing balances as the client builds them from the
// service's per-year reads. Amounts are cents.

// The fiscal years a day range touches, by ascending year.
QList<domain::FiscalYear> coveredYears(const domain::FiscalYearList &years, const QDate &from, const QDate &to);

// What each covered year is asked for: the part of the range inside it, and whether its opening
// pieces are left out (they repeat the balances of the covered year before it).
struct YearRange
{
    domain::FiscalYear year;
    QDate from;
    QDate to;
    bool withoutOpening = false;
};
QList<YearRange> yearRanges(const QList<domain::FiscalYear> &covered, const QDate &from, const QDate &to);

// Balance-sheet accounts (classes 1 to 5, letters as class 4) carry a balance into a range.
bool carriesBalance(const QString &account);
bool isPartyAccount(const QString &account); // starts with 4

struct LedgerLine
{
    QString id;
    QDate date;
    QString journalCode;
    QString reference;
    QString label;
    qint64 debit = 0;
    qint64 credit = 0;
    QString lettrage;
    int fyYear = 0;
    QString fyId;
    qint64 running = 0; // signed, positive = debit
};

struct LedgerAccount
{
    QString account;
    QString label;
    qint64 opening = 0;      // balance before the range (balance-sheet accounts)
    bool showsOpening = false;
    QList<LedgerLine> lines;
    qint64 totalDebit() const;
    qint64 totalCredit() const;
    qint64 balance() const { return opening + totalDebit() - totalCredit(); }
};

struct YearReply
{
    YearReply() = default;
    YearReply(domain::FiscalYear y, QJsonObject d, QByteArray b = {}) : year(std::move(y)), data(std::move(d)), body(std::move(b)) {}
    domain::FiscalYear year;
    QJsonObject data;
    QByteArray body; // the reply's bytes, read as a stream in place of `data` when not empty
};

// Merges the years' ledgers by account number (title first met), sorts lines by date (equal days
// keep their order) and runs each account's balance from its opening.
// `ok` is false when a reply's bytes are no ledger reply.
QList<LedgerAccount> mergeLedger(const QList<YearReply> &replies, bool *ok = nullptr);
void runBalances(LedgerAccount &account);
// One year's ledger straight from the reply's bytes (envelope, data.comptes), no document built:
// accounts in reply order, lines in reply order, balances not run. `ok` is false when the bytes
// are no such reply.
QList<LedgerAccount> ledgerAccountsFromReply(QByteArrayView body, const domain::FiscalYear &year, bool *ok = nullptr);

// One year's reply read on a worker and shown as it is read: its accounts handed over in
// reply order, each whole and finished as mergeLedger() finishes it, the first group once it
// holds `firstLines` lines, the next ones by `groupLines`. OutOfOrder when the reply's accounts do
// not come by ascending number, each once (what was handed over is then to be dropped and the
// reply merged by mergeLedger()); Refused when the bytes are no ledger reply.
enum class LedgerGroups { Complete, OutOfOrder, Refused };
LedgerGroups readLedgerInGroups(QByteArrayView body, const domain::FiscalYear &year, qsizetype firstLines, qsizetype groupLines,
                                const std::function<void(QList<LedgerAccount>)> &group);

enum class LedgerTab { All, Clients, Suppliers, ChargesProducts };
bool inLedgerTab(const QString &account, LedgerTab tab);
// Trimmed, lower case; number or title contains it.
bool matchesSearch(const QString &account, const QString &label, const QString &search);

// The printed ledger without matched lines of party accounts: their balance restarts at 0 over
// the remaining lines, emptied accounts go away, other accounts stay whole.
QList<LedgerAccount> unmatchedOnly(const QList<LedgerAccount> &accounts);

// Why the selected lines cannot be matched, in the order the rules are checked; empty when they can.
QString matchingRefusal(const QSet<QString> &selected, const QList<LedgerAccount> &displayed);

// "D" when the balance is 0 or a debit, else "C".
QString side(qint64 balance);

struct BalanceRow
{
    QString account;
    QString label;
    qint64 openingDebit = 0;
    qint64 openingCredit = 0;
    qint64 debit = 0;
    qint64 credit = 0;
    qint64 balanceDebit = 0;
    qint64 balanceCredit = 0;
};
// Sums the years by account; the balance is the net of opening and movements, on one side.
QList<BalanceRow> mergeBalance(const QList<YearReply> &replies);
BalanceRow balanceTotal(const QList<BalanceRow> &rows);
// One tolerance everywhere: to the cent.
bool isBalanced(const QList<BalanceRow> &rows);
// "Classe 1 — Capitaux"…, "Classe {c}" otherwise.
QString classTitle(QChar c);

enum Bucket { Current = 0, Days0To30, Days31To60, Days61To90, Over90, BucketCount };
Bucket bucketFor(qint64 ageDays);
QString bucketLabel(int bucket);

struct AgeingRow
{
    QString account;
    QString label;
    QString type; // "client" (41), "fournisseur" (40), "tiers"
    std::array<qint64, BucketCount> buckets{};
    qint64 total = 0;
};
QString partyType(const QString &account);
// Open (unmatched) lines of party accounts aged at `reference`; accounts whose open total is within
// a cent of 0 are left out.
QList<AgeingRow> ageing(const QList<LedgerAccount> &ledger, const QDate &reference, const QHash<QString, QString> &titles);

} // namespace veltora::accounting
