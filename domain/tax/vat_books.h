#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// How the month's sales pieces turn into the collected rows of the VAT return. Amounts in cents.
namespace veltora::domain::tax {

struct VatBookLine
{
    QString account; // stored form (9 characters, padded)
    qint64 debit = 0;
    qint64 credit = 0;
};

// The lines of one sales piece.
using VatBookPiece = QList<VatBookLine>;

struct VatBookRow
{
    QString label;
    qint64 base = 0; // excluding tax
    qint64 vat = 0;  // the 443 amounts carried by these bases
};

// Row labels. Only the two taxed rows carry words the form's pre-fill looks for ("vente",
// "prest"); zero-rated and exempt sales stay off the taxed lines.
inline constexpr const char *kGoodsRow = "Ventes de marchandises et produits";
inline constexpr const char *kServicesRow = "Prestations de services";
inline constexpr const char *kZeroRatedRow = "Exportations et opérations à taux zéro";
inline constexpr const char *kExemptRow = "Opérations exonérées";

// Always the four rows, in that order. In each piece, revenue is the 70 lines (credit − debit) and
// VAT the 443 lines (credit − debit). The piece's taxed base is the whole revenue when its VAT
// matches 19.25 % of it (a unit per line of slack), else VAT ÷ 19.25 % (at most the revenue); the
// taxed part goes to services (705, 706) or goods (other 70), the rest to exports (sub-accounts
// "hors Région": 4th digit 2 or 4) or exempt sales.
QList<VatBookRow> collectedRows(const QList<VatBookPiece> &pieces);

// 445 accounts: deductible VAT (debit − credit).
bool isDeductibleVatAccount(const QString &account);
bool isCollectedVatAccount(const QString &account);
bool isRevenueAccount(const QString &account);

} // namespace veltora::domain::tax
