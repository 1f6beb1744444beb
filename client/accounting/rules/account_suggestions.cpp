/*
 * Builds the account picker's list once. Company accounts come first, then reference-chart lines
 * whose normalized number is not already a company account, all stable-sorted by code under a
 * French collator. Lowercase copies of codes and labels are kept index-aligned with m_items, so
 * filter only compares strings on each keystroke. creationOffer proposes a normalized code when it
 * is valid and not already listed.
 */
#include "client/accounting/rules/account_suggestions.h"

#include "domain/accounting/account_number.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace veltora::accounting {

AccountSuggestions::AccountSuggestions(const QList<AccountRef> &companyAccounts, const QList<AccountRef> &chart)
{
    // own holds normalized company numbers and is used only to drop matching chart lines.
    QSet<QString> own;
    m_items.reserve(companyAccounts.size() + chart.size());
    for (const AccountRef &a : companyAccounts) {
        own.insert(domain::normalizeAccountNumber(a.numero));
        // Company codes are kept as given, not normalized.
        m_items.append({a.numero, a.intitule, true});
    }
    // Compared in stored form: reference line 411 is the company's 411000000.
    for (const AccountRef &a : chart)
        if (!own.contains(domain::normalizeAccountNumber(a.numero)))
            m_items.append({a.numero, a.intitule, false});
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    // The sort is stable, so codes that compare equal keep insertion order, with company entries
    // first.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const AccountSuggestion &x, const AccountSuggestion &y) { return collator.compare(x.code, y.code) < 0; });
    // The lowercase lists are filled after sorting so index i matches m_items[i].
    m_codeLower.reserve(m_items.size());
    m_labelLower.reserve(m_items.size());
    for (const AccountSuggestion &s : m_items) {
        m_codeLower.append(s.code.toLower());
        m_labelLower.append(s.label.toLower());
    }
}

bool AccountSuggestions::containsCode(const QString &code) const
{
    // This is an exact, linear comparison against the codes as stored in the list.
    return std::any_of(m_items.begin(), m_items.end(), [&](const AccountSuggestion &s) { return s.code == code; });
}

QList<AccountSuggestion> AccountSuggestions::filter(const QString &text, const QStringList &filterClasses) const
{
    const QString query = text.trimmed().toLower();
    // The scan stops at the limit, so the earliest matches in sorted order win.
    const int limit = query.isEmpty() ? 12 : 15;
    QList<AccountSuggestion> out;
    for (qsizetype i = 0; i < m_items.size() && out.size() < limit; ++i) {
        const AccountSuggestion &s = m_items.at(i);
        // With classes set, only codes whose first character is listed are kept; for example
        // {"4","6"} keeps 411… and 601…, and empty codes are skipped.
        if (!filterClasses.isEmpty() && (s.code.isEmpty() || !filterClasses.contains(s.code.left(1))))
            continue;
        // A match is either a code prefix or a label substring.
        if (query.isEmpty() || m_codeLower.at(i).startsWith(query) || m_labelLower.at(i).contains(query))
            out.append(s);
    }
    return out;
}

std::optional<QString> AccountSuggestions::creationOffer(const QString &text) const
{
    // Fewer than two non-blank characters never produce an offer.
    if (text.trimmed().size() < 2)
        return std::nullopt;
    const QString code = domain::normalizeAccountNumber(text);
    // The check uses the normalized form, so text that normalizes to an existing code gets no
    // offer.
    if (!domain::isValidAccountNumber(code) || containsCode(code))
        return std::nullopt;
    return code;
}

} // namespace veltora::accounting
