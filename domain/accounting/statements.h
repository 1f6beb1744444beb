#pragma once

#include "domain/country/country_profile.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Financial statements of one fiscal year, computed from per-account balances. The mapping of
// account numbers to statement lines is a table per zone (statement_mapping.cpp), by number
// prefix with the sign each line reads; an account's `type` is never looked at.
namespace veltora::domain::statements {

// One account of the year, signed debit − credit in cents: `opening` is what the year's opening
// pieces (AN) put on it, `closing` the balance after every line of the year.
struct AccountBalance
{
    QString account;
    qint64 opening = 0;
    qint64 closing = 0;
    qint64 movement() const { return closing - opening; }
};

// How a line reads an account's balance.
enum class Reading {
    Debit,  // debit − credit (assets and charges; contra accounts net against them)
    Credit, // credit − debit (equity, liabilities, products)
    BySide  // per account: a debit balance to `field`, a credit balance to `creditField`
};

struct MappingRule
{
    const char *prefix;
    const char *field;        // path of the statement value, "bilan.actif.terrains"
    Reading reading;
    const char *creditField;  // BySide only
};

// The table of a zone and its lookup: the longest prefix of the stored number; a number that
// starts with a letter is read as its class (third parties: "4").
const QList<MappingRule> &mappingRules(AccountingZone zone);
const MappingRule *ruleFor(AccountingZone zone, const QString &account);

// Statement values by path ("bilan.actif.totalActif"), in cents.
using Figures = QMap<QString, qint64>;

// Every line of the zone's statements with its value: the table's fields, the totals, the
// intermediate balances, the cash-flow and equity tables, and the fields the document reads.
Figures compute(AccountingZone zone, const QList<AccountBalance> &accounts);

// The year's result from its income-statement accounts (products − charges), in cents.
qint64 result(AccountingZone zone, const QList<AccountBalance> &accounts);

// The reply's statement groups: every path as {n, nm1} in currency units; nm1 from `previous`
// (0 when there is none).
QJsonObject toJson(const Figures &current, const Figures *previous);

// Closing: the result account of the zone by the result's sign (131 / 139 SYSCOHADA,
// 120 / 129 otherwise), and where other comprehensive income is carried (IFRS class 8).
QString resultAccount(AccountingZone zone, qint64 resultCents);
// The zone's classes that the opening pieces carry (1–5).
bool carriedForward(const QString &account);

} // namespace veltora::domain::statements
