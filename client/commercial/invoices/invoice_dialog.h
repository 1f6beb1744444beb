#pragma once

#include "client/commercial/invoices/invoice_terms.h"
#include "client/frame/kit/modal_dialog.h"
#include "domain/commercial/sales_invoice_rules.h"

#include <QJsonObject>
#include <QList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace veltora::kit {
class DateField;
}

namespace veltora::commercial {

class ArticlePicker;
class CommercialStore;

// "Nouvelle facture": the kind of document first, then the client, dates and article lines with
// their live totals (by the rule the service stores them with) and checks. Saving creates the
// draft, then, when asked, validates it, which posts it.
class InvoiceDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    InvoiceDialog(CommercialStore *store, const InvoiceTerms &terms, QWidget *parent = nullptr);

    int step() const;
    void chooseKind(const QString &modele);
    void addLine();
    int lineCount() const { return int(m_lines.size()); }
    ArticlePicker *picker(int line) const { return m_rows.at(line).picker; }
    QLineEdit *quantityEdit(int line) const { return m_rows.at(line).quantity; }
    QLineEdit *priceEdit(int line) const { return m_rows.at(line).price; }
    QComboBox *rateBox(int line) const { return m_rows.at(line).rate; }
    QPushButton *kindCard(int index) const { return m_cards.value(index); }
    QComboBox *clientBox() const { return m_clientBox; }
    QLineEdit *clientEdit() const { return m_clientEdit; }
    QCheckBox *validateBox() const { return m_validate; }
    QLabel *banner() const { return m_banner; }
    QLabel *totalHt() const { return m_ht; }
    QLabel *totalVat() const { return m_vat; }
    QLabel *totalTtc() const { return m_ttc; }
    QString clientName() const;

signals:
    // The stored invoice (store shape); `validationError` is the service's refusal of the
    // validation, the invoice then being a draft.
    void created(const QJsonObject &invoice, const QString &validationError);

private:
    struct Row
    {
        ArticlePicker *picker = nullptr;
        QLineEdit *quantity = nullptr;
        QComboBox *unit = nullptr;
        QLineEdit *price = nullptr;
        QComboBox *rate = nullptr;
        QLabel *total = nullptr;
        QPushButton *remove = nullptr;
    };
    QWidget *buildKinds();
    QWidget *buildForm();
    void showStep(int step);
    void rebuildRows();
    void readRow(int i);
    void refresh();
    void submit();
    QString rateText(double rate) const;

    CommercialStore *m_store;
    InvoiceTerms m_terms;
    QString m_modele = QStringLiteral("standard");
    QList<domain::commercial::DraftLine> m_lines;
    QList<Row> m_rows;

    QWidget *m_kindsPage;
    QWidget *m_formPage;
    QList<QPushButton *> m_cards;
    QLabel *m_kindTitle;
    QComboBox *m_clientBox = nullptr;
    QLineEdit *m_clientEdit = nullptr;
    QComboBox *m_agencyBox = nullptr;
    QString m_agency;
    kit::DateField *m_date;
    kit::DateField *m_due;
    QLineEdit *m_order;
    QWidget *m_linesBox;
    QGridLayout *m_grid;
    QPlainTextEdit *m_notes;
    QComboBox *m_termsBox;
    QLabel *m_ht;
    QLabel *m_vat;
    QLabel *m_ttc;
    QCheckBox *m_validate;
    QLabel *m_banner;
    QPushButton *m_submit;
    bool m_saving = false;
};

} // namespace veltora::commercial
