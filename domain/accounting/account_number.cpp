/*
 * Key, label and key-parsing helpers for account types, plus the rules for account numbers.
 * normalizeAccountNumber turns typed input into the stored form and isValidAccountNumber checks
 * that form. accountClass and centralizerRoot read a number's class digit and centralising root.
 */
#include "domain/accounting/account_number.h"

#include <optional>

namespace veltora::domain {

QString accountTypeKey(AccountType type)
{
    switch (type) {
    case AccountType::Actif: return QStringLiteral("ACTIF");
    case AccountType::Passif: return QStringLiteral("PASSIF");
    case AccountType::Charge: return QStringLiteral("CHARGE");
    case AccountType::Produit: return QStringLiteral("PRODUIT");
    }
    return {};
}

// Reverses accountTypeKey by trying each of the four types. The match is exact and case-sensitive,
// so "actif" gives nullopt.
std::optional<AccountType> accountTypeFromKey(QStringView key)
{
    for (AccountType t : {AccountType::Actif, AccountType::Passif, AccountType::Charge, AccountType::Produit})
        if (key == accountTypeKey(t))
            return t;
    return std::nullopt;
}

QString accountTypeLabel(AccountType type)
{
    switch (type) {
    case AccountType::Actif: return QStringLiteral("Actif");
    case AccountType::Passif: return QStringLiteral("Passif");
    case AccountType::Charge: return QStringLiteral("Charge");
    case AccountType::Produit: return QStringLiteral("Produit");
    }
    return {};
}

namespace {
// An empty string counts as not numeric. Only ASCII 0–9 pass, so other digit scripts do not.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar ch : s)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}
} // namespace

QString normalizeAccountNumber(QStringView typed)
{
    QString s;
    s.reserve(typed.size());
    // Spaces inside the number are dropped as well; for example " 401 1 " becomes "4011".
    for (QChar ch : typed.trimmed())
        if (!ch.isSpace())
            s.append(ch);
    s = s.toUpper();
    if (s.isEmpty())
        return s;
    // "4011" pads to "401100000" and "4011000001" cuts to "401100000". "fr-01" becomes "FR-01"
    // and, at under 9 characters, is kept whole.
    if (allDigits(s))
        return s.size() >= 9 ? s.left(9) : s.leftJustified(9, u'0');
    return s.left(9);
}

bool isValidAccountNumber(QStringView stored)
{
    if (stored.isEmpty() || stored.size() > 9)
        return false;
    for (QChar ch : stored) {
        const bool ok = (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'_' || ch == u'.'
                        || ch == u'/';
        if (!ok)
            return false;
    }
    return true;
}

int accountClass(QStringView number)
{
    if (number.isEmpty())
        return 4;
    const QChar first = number.front();
    // "601000000" gives 6, while a leading "0" or a letter such as in "C401" gives 4.
    if (first >= u'1' && first <= u'9')
        return first.unicode() - u'0';
    return 4;
}

// "401100000" gives "4011". "000000000" loses every digit, so its first character "0" is returned.
// "C401" is not all digits and comes back unchanged.
QString centralizerRoot(QStringView number)
{
    if (!allDigits(number))
        return number.toString();
    QStringView s = number;
    while (!s.isEmpty() && s.back() == u'0')
        s.chop(1);
    return s.isEmpty() ? number.left(1).toString() : s.toString();
}

} // namespace veltora::domain
