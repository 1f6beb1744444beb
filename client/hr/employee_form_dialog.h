#pragma once

#include "client/frame/kit/modal_dialog.h"
#include "domain/hr/employee_form.h"

namespace veltora::hr {
// The staff rules shared with the service.
using namespace domain::hr;
}

class QComboBox;
class QLineEdit;
class QWidget;

namespace veltora::kit {
class DateField;
}

namespace veltora::hr {

class HrStore;

// "Nouvel employé" / "Modifier {name}": the register's form. Closes on a stored change only.
class EmployeeFormDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    EmployeeFormDialog(HrStore *store, const Employee *existing, QWidget *parent = nullptr);

    EmployeeFormValues values() const;
    QPushButton *submitButton() const { return primaryButton(); }
    QLineEdit *field(const char *name) const;
    QComboBox *typeBox() const { return m_type; }
    QComboBox *methodBox() const { return m_method; }
    kit::DateField *startField() const { return m_start; }
    QWidget *mobileBlock() const { return m_mobileBlock; }
    QWidget *bankBlock() const { return m_bankBlock; }

signals:
    // "✓ Employé créé" or "✓ Employé mis à jour", after the service stored the change.
    void saved(const QString &notice);

private:
    void refresh();
    void submit();

    HrStore *m_store;
    QString m_id;
    QLineEdit *m_first, *m_last, *m_email, *m_salary, *m_phone, *m_mmNumber, *m_bankName, *m_bankHolder, *m_bankNumber, *m_swift;
    QComboBox *m_type, *m_method, *m_provider;
    kit::DateField *m_start;
    QWidget *m_mobileBlock, *m_bankBlock;
};

} // namespace veltora::hr
