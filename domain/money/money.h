#pragma once

#include "domain/money/french_number.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

class QJsonValue;

// Money is a whole number of hundredths ("cents") of the company currency, in qint64.
namespace veltora::domain {

// Values read from elsewhere (service replies, imported files): absent or not finite → 0; a text
// gives its leading number only, so "12,50" → 1200 (the comma ends the number); then × 100 in
// binary and rounded with halves towards +∞ (1.005 → 100, 0.125 → 13, −0.125 → −12).
// A French user's typing goes through parseUserAmount instead, which keeps the comma's decimals.
qint64 toCents(double amount);
qint64 toCents(QStringView text);
qint64 toCents(const QJsonValue &value); // numbers and texts; null, absent and the rest → 0

// The amount rounded through cents, and back from cents.
double roundAmount(double amount);
inline double centsToAmount(qint64 cents)
{
    return double(cents) / 100.0;
}

// An amount typed by a French user: spaces ignored, decimal comma (or point), optional sign.
// "12,50" → 1250, "1 250 000" → 125000000, "-3,5" → −350. Beyond two places the decimal text
// is rounded exactly, halves towards +∞ ("1,005" → 101). Empty or not a number → none.
std::optional<qint64> parseUserAmount(QStringView text);

// XOF, XAF, GNF, KMF, JPY, KRW, VND, IDR, UGX, RWF are shown without decimals.
bool isZeroDecimalCurrency(QStringView currencyCode);
int currencyDecimals(QStringView currencyCode);

// An amount in the currency style of a locale (BCP 47, "fr-CM"): exactly 0 decimals for a
// zero-decimal currency (halves away from zero), 2 otherwise; the locale's digits, grouping,
// sign and symbol placement. formatMoney(125000040, u"XAF", u"fr-CM") → "1 250 000 FCFA".
QString formatMoney(qint64 cents, QStringView currencyCode = u"EUR", QStringView locale = u"fr-FR");
// The same from a decimal amount, rounded to cents first.
QString formatAmount(double amount, QStringView currencyCode = u"EUR", QStringView locale = u"fr-FR");

// Amounts in French grouping with a decimal comma and only the decimals needed (1234.50 → "1 234,5").
QString frenchAmount(qint64 cents, Medium medium = Medium::Screen);

// Amounts as PDF documents and QR texts write them: "1 250 000 F CFA" (plain-space grouping).
QString formatDocumentAmount(qint64 cents);

} // namespace veltora::domain
