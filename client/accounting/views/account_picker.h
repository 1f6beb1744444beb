#pragma once

#include "client/accounting/rules/account_suggestions.h"
#include "domain/country/country_profile.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFrame;

namespace veltora::kit {
class PopupList;
}

namespace veltora::accounting {

// The one account field of the product: suggestions from the company accounts and the zone's
// chart as the user types, keyboard navigation, and the creation of a missing account on the
// spot. The list floats under the field (at least 360 px wide) and follows it.
class AccountPicker : public QWidget
{
    Q_OBJECT
public:
    // What each suggestion row carries for its badges: the "Actif" tag and the type key.
    static constexpr int kTagRole = Qt::UserRole + 2;
    static constexpr int kTypeRole = Qt::UserRole + 3;

    explicit AccountPicker(QWidget *parent = nullptr);

    QString value() const;
    void setValue(const QString &text);
    void setPlaceholder(const QString &text);
    void setFilterClasses(const QStringList &classes) { m_filterClasses = classes; }
    void setCreateDisabled(bool disabled) { m_createDisabled = disabled; }
    void setPickerEnabled(bool enabled);

    // Reads the chart and the company accounts through the cache (600 s and 300 s fresh).
    void load();
    // The merged list, as loaded (or given by a caller that already has it).
    void setSuggestions(const AccountSuggestions &suggestions);
    const AccountSuggestions &suggestions() const { return m_suggestions; }
    bool loading() const { return m_loading > 0; }

    QLineEdit *lineEdit() const { return m_edit; }
    QFrame *popup() const;
    QListWidget *list() const;

signals:
    void changed(const QString &text);
    void selected(const veltora::accounting::AccountSuggestion &suggestion);

private:
    void refreshList();
    void showPopup();
    void endCreation();
    void choose(int row);
    void startCreation(const QString &code);
    void submitCreation();

    QLineEdit *m_edit;
    QLabel *m_stored;
    kit::PopupList *m_popup;
    QWidget *m_form;
    QLabel *m_formTitle;
    QLineEdit *m_formTitleEdit;
    QLabel *m_formError;
    QPushButton *m_formCreate;
    AccountSuggestions m_suggestions;
    QList<AccountSuggestion> m_shown;
    QString m_offer;
    QString m_creating;
    QStringList m_filterClasses;
    bool m_createDisabled = false;
    domain::AccountingZone m_zone = domain::AccountingZone::Ohada;
    int m_loading = 0;
    QList<AccountRef> m_own;
    QList<AccountRef> m_chart;
};

} // namespace veltora::accounting
