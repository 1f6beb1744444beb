#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace veltora::accounting {

// One line of the account picker's list.
struct AccountSuggestion
{
    QString code;
    QString label;
    bool isCustom = false;   // a company account (true) or a reference-chart line (false)
};

struct AccountRef
{
    QString numero;
    QString intitule;
};

// The picker's list: every company account, then the reference lines whose number, in stored
// form, is not one, sorted by code. Built once per reply; filtering runs on every keystroke.
class AccountSuggestions
{
public:
    AccountSuggestions() = default;
    AccountSuggestions(const QList<AccountRef> &companyAccounts, const QList<AccountRef> &chart);

    const QList<AccountSuggestion> &all() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool containsCode(const QString &code) const;

    // Empty query: the first 12; otherwise codes starting with it or labels containing it
    // (lower case), at most 15. `filterClasses` keeps codes whose first character is listed.
    QList<AccountSuggestion> filter(const QString &text, const QStringList &filterClasses = {}) const;

    // "Créer le compte {code}": the stored form of the text when it has at least 2 characters
    // and is not a suggestion's code already.
    std::optional<QString> creationOffer(const QString &text) const;

private:
    QList<AccountSuggestion> m_items;
    QStringList m_codeLower;
    QStringList m_labelLower;
};

} // namespace veltora::accounting

Q_DECLARE_METATYPE(veltora::accounting::AccountSuggestion)
