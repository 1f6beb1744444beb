#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace veltora::domain {

enum class AccountType { Actif, Passif, Charge, Produit };

QString accountTypeKey(AccountType type);                 // "ACTIF", "PASSIF", "CHARGE", "PRODUIT"
std::optional<AccountType> accountTypeFromKey(QStringView key);
QString accountTypeLabel(AccountType type);               // "Actif", "Passif", "Charge", "Produit"

// The one stored form of an account number, used by every field that takes one and by the
// service: trimmed, upper case, white space removed; all digits → padded with "0" to 9 digits
// or cut to 9; anything else → its first 9 characters. Empty stays empty.
QString normalizeAccountNumber(QStringView typed);

// A stored number the books accept: 1 to 9 characters among A–Z, 0–9 and "-", "_", ".", "/".
bool isValidAccountNumber(QStringView stored);

// The class: the first character's digit; a letter, a sign or "0" gives 4 (third parties).
int accountClass(QStringView number);

// Root of a centralising account: an all-digit number without its trailing zeros (its first
// digit when nothing is left); any other number is its own root.
QString centralizerRoot(QStringView number);

} // namespace veltora::domain
