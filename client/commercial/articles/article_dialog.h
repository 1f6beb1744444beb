/*
 * Declares the modal dialog that creates or edits one article through CommercialStore. Passing no
 * article opens it for creation; passing one fills the fields and makes saving send only the
 * changed keys. The public accessors return the dialog's own input widgets. saved carries a short
 * text once the store confirms the save.
 */
#pragma once

#include "client/frame/kit/modal_dialog.h"

#include <QJsonObject>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace veltora::kit {
class AmountField;
class FormField;
}
namespace veltora::accounting {
class AccountPicker;
}

namespace veltora::commercial {

class CommercialStore;

// "Nouvel article" / "Modifier l'article": the article's fields, its two accounts through the
// account picker, saved through the store; closes once the service has stored it.
class ArticleDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    // `agencies`: the agencies offered (the user's alone when it has one, then fixed).
    ArticleDialog(CommercialStore *store, std::optional<QJsonObject> article, const QStringList &agencies, bool agencyFixed,
                  const QString &currency, QWidget *parent = nullptr);

    QLineEdit *referenceEdit() const { return m_reference; }
    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *categoryBox() const { return m_category; }
    QComboBox *unitBox() const { return m_unit; }
    QComboBox *agencyBox() const { return m_agency; }
    kit::AmountField *salesPrice() const { return m_sales; }
    kit::AmountField *purchasePrice() const { return m_purchase; }
    QLineEdit *stock() const { return m_stock; }
    QLineEdit *stockMin() const { return m_stockMin; }
    accounting::AccountPicker *purchaseAccount() const { return m_purchaseAccount; }
    accounting::AccountPicker *salesAccount() const { return m_salesAccount; }
    QCheckBox *activeBox() const { return m_active; }

    // The fixed unit choices. An edited article's unit outside this list is added to that dialog's
    // combo only.
    static const QStringList &units();

signals:
    // Emitted only after a successful store reply; the text tells whether the article was created
    // or saved.
    void saved(const QString &text);

private:
    void submit();
    QJsonObject typed() const;

    CommercialStore *m_store;
    // Empty when creating. Otherwise it is the record as opened: the baseline for the change set
    // and the source of the id.
    std::optional<QJsonObject> m_article;
    QLineEdit *m_reference;
    QLineEdit *m_name;
    QComboBox *m_category;
    QComboBox *m_unit;
    QComboBox *m_agency;
    kit::AmountField *m_sales;
    kit::AmountField *m_purchase;
    QLineEdit *m_stock;
    QLineEdit *m_stockMin;
    // Form fields kept so submit can set and check their errors.
    kit::FormField *m_stockField;
    kit::FormField *m_stockMinField;
    QPlainTextEdit *m_description;
    accounting::AccountPicker *m_purchaseAccount;
    accounting::AccountPicker *m_salesAccount;
    QCheckBox *m_active;
    kit::FormField *m_referenceField;
    kit::FormField *m_nameField;
};

} // namespace veltora::commercial
