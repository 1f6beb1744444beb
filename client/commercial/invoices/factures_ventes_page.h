/*
 * Declares the sales invoices page. It is built from a store pointer and a copy of the invoice
 * terms. Its accessors expose the filters, buttons, figure cards, table and the list of shown
 * invoices. openCreation, openImport and openInvoice each report their dialog through dialogOpened
 * before opening it.
 */
#pragma once

#include "client/commercial/invoices/invoice_terms.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace veltora::frame {
class PeriodFilter;
}
namespace veltora::kit {
class InlineMessage;
class StatCard;
}

namespace veltora::commercial {

class CommercialStore;

// "Factures ventes": the company's sales invoices with their filters and figures, the status
// changed in place, the creation dialog, the CSV import and the read-only view of an invoice.
class FacturesVentesPage : public QWidget
{
    Q_OBJECT
public:
    FacturesVentesPage(CommercialStore *store, const InvoiceTerms &terms, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QComboBox *statusFilter() const { return m_status; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *importButton() const { return m_import; }
    // QList::value returns a null pointer for an index outside 0..3.
    kit::StatCard *figure(int index) const { return m_figures.value(index); }
    kit::InlineMessage *message() const { return m_message; }
    QLabel *emptyLabel() const { return m_empty; }
    // The list is in table row order and is replaced by each refresh.
    const QList<QJsonObject> &shown() const { return m_shown; }
    // Returns a null pointer when that row has no combo box in its last column.
    QComboBox *rowStatus(int row) const;

    void openCreation();
    void openImport();
    void openInvoice(const QJsonObject &invoice);

signals:
    void dialogOpened(QWidget *dialog);

private:
    void refresh();
    void changeStatus(const QString &serviceId, const QString &statut);

    CommercialStore *m_store;
    InvoiceTerms m_terms;
    // Holds the invoices currently in the table, row for row.
    QList<QJsonObject> m_shown;
    QComboBox *m_status;
    QLineEdit *m_search;
    frame::PeriodFilter *m_period;
    QPushButton *m_new;
    QPushButton *m_import;
    QList<kit::StatCard *> m_figures;
    kit::InlineMessage *m_message;
    QTableWidget *m_table;
    QLabel *m_empty;
};

} // namespace veltora::commercial
