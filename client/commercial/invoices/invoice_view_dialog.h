#pragma once

#include "client/commercial/invoices/invoice_terms.h"
#include "client/frame/kit/modal_dialog.h"

#include <QJsonObject>

class QTableWidget;

namespace veltora::commercial {

// A sales invoice as stored, read only: number, kind, client, dates, lines, totals and status.
class InvoiceViewDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    InvoiceViewDialog(const QJsonObject &invoice, const InvoiceTerms &terms, QWidget *parent = nullptr);

    QTableWidget *linesTable() const { return m_lines; }

private:
    QTableWidget *m_lines;
};

} // namespace veltora::commercial
