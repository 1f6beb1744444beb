/*
 * Declares the payslip page widget. It reads staff records from an HrStore, can post through a
 * given ApiClient, and takes a callback for the company name used in print, PDF and mail. The
 * public accessors expose its child widgets and computed state so other code can drive and read
 * it, while selectEmployee() and setMonth() change what is shown.
 */
#pragma once

#include "domain/payroll/payroll_rules.h"

#include <QDate>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace veltora::core {
class ApiClient;
}
namespace veltora::kit {
class TimedNotice;
}

namespace veltora::hr {

class HrStore;
class PayslipMailDialog;

// "Bulletins de paie": the indicative payslip of one staff record and month, adjusted by hand,
// printed, saved as PDF, e-mailed and paid from a treasury place of the company.
class PayslipPage : public QWidget
{
    Q_OBJECT
public:
    // client and companyName may be left empty; the page then uses the application's current API
    // client and an empty company name.
    PayslipPage(HrStore *store, QWidget *parent = nullptr, core::ApiClient *client = nullptr,
                std::function<QString()> companyName = {});

    void selectEmployee(const QString &id);
    // firstDay should be the first of a month, because the page compares whole dates.
    void setMonth(QDate firstDay);
    bool hasPayslip() const { return m_payslip.has_value(); }
    // Precondition: hasPayslip() is true, since the optional is dereferenced without a check.
    const domain::payroll::Payslip &payslip() const { return *m_payslip; }
    const QList<domain::payroll::VariableItem> &items() const { return m_items; }
    bool transferRecorded() const { return m_transferred; }

    QComboBox *employeeBox() const { return m_employee; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *mailButton() const { return m_mail; }
    QLineEdit *overrideField() const { return m_override; }
    QComboBox *itemTypeBox() const { return m_itemType; }
    QComboBox *itemLabelBox() const { return m_itemLabel; }
    QLineEdit *freeLabelField() const { return m_freeLabel; }
    QLineEdit *itemAmountField() const { return m_itemAmount; }
    QPushButton *addItemButton() const { return m_addItem; }
    QTableWidget *linesTable() const { return m_lines; }
    QComboBox *placeBox() const { return m_places; }
    QPushButton *transferButton() const { return m_transfer; }
    QLabel *transferState() const { return m_transferState; }
    // Keyed by the summary row text; unknown keys give nullptr.
    QLabel *summaryLabel(const QString &key) const;
    kit::TimedNotice *notice() const { return m_notice; }
    // The caller decides how to show the dialog; the result is null when nothing can be mailed.
    PayslipMailDialog *openMail();
    QByteArray pdfBytes() const;
    void transfer();

private:
    void fillEmployees();
    void resetAdjustments();
    void recompute();
    void rebuildItems();
    void addItem();
    void resetItemLabels();
    QString monthKey() const;

    HrStore *m_store;
    core::ApiClient *m_client;
    std::function<QString()> m_companyName;
    QString m_employeeId;
    QDate m_month;
    // Empty while no staff record is selected; otherwise holds the payslip from the last
    // recompute().
    std::optional<domain::payroll::Payslip> m_payslip;
    // Hand-added items that belong only to the current employee and month.
    QList<domain::payroll::VariableItem> m_items;
    bool m_editing = false;
    // Set after the service accepted a transfer and cleared by a change of employee or month.
    bool m_transferred = false;

    QComboBox *m_employee;
    QDateEdit *m_monthEdit;
    kit::TimedNotice *m_notice;
    QLabel *m_empty;
    QWidget *m_body;
    QPushButton *m_edit;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_mail;
    QFrame *m_editor;
    QLabel *m_defaultGross;
    QLineEdit *m_override;
    QPushButton *m_resetOverride;
    QVBoxLayout *m_itemsLayout;
    QComboBox *m_itemType;
    QComboBox *m_itemLabel;
    QLineEdit *m_freeLabel;
    QLineEdit *m_itemAmount;
    QPushButton *m_addItem;
    QLabel *m_cardPeriod;
    QLabel *m_cardName;
    QLabel *m_cardEmail;
    QLabel *m_cardContract;
    QLabel *m_cardGross;
    QTableWidget *m_lines;
    // Summary value labels keyed by their row text.
    QMap<QString, QLabel *> m_summary;
    QComboBox *m_places;
    QPushButton *m_transfer;
    QLabel *m_transferState;
};

} // namespace veltora::hr
