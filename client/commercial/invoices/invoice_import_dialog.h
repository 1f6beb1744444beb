#pragma once

#include "client/commercial/invoices/invoice_terms.h"
#include "client/frame/kit/modal_dialog.h"
#include "domain/commercial/invoice_import.h"

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace veltora::commercial {

class CommercialStore;

// "Importer des factures": a CSV file chosen or dropped, its rows checked and previewed, then
// the valid ones created one after the other, so that a client new to the store is created once
// and each refusal is reported with its line.
class InvoiceImportDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    InvoiceImportDialog(CommercialStore *store, const InvoiceTerms &terms, QWidget *parent = nullptr);

    using PickFile = std::function<QString(QWidget *parent)>;
    using SaveFile = std::function<QString(QWidget *parent, const QString &suggested)>;
    void setPickFile(PickFile pick) { m_pickFile = std::move(pick); }
    void setSaveFile(SaveFile save) { m_saveFile = std::move(save); }

    void chooseFile(const QString &path);
    void readText(const QString &fileName, const QString &text);
    void saveTemplate();

    const domain::commercial::InvoiceImport &reading() const { return m_import; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *badgeLabel() const { return m_badges; }
    QLabel *errorsList() const { return m_errors; }
    QTableWidget *previewTable() const { return m_preview; }
    QPushButton *importButton() const { return m_import_button; }
    QLabel *reportLabel() const { return m_report; }
    bool isPreviewing() const;

signals:
    // Every row has been tried: `report` is "{n} factures importées, {k} refusées" and the
    // refused lines.
    void finished(const QString &report, bool allImported);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showPreview();
    void startImport();
    void importNext(int index);

    CommercialStore *m_store;
    InvoiceTerms m_terms;
    PickFile m_pickFile;
    SaveFile m_saveFile;
    domain::commercial::InvoiceImport m_import;
    QString m_fileName;
    int m_done = 0;
    QStringList m_refused;

    QStackedWidget *m_pages;
    QLabel *m_error;
    QLabel *m_fileLabel;
    QLabel *m_badges;
    QTableWidget *m_preview;
    QLabel *m_errors;
    QLabel *m_report;
    QPushButton *m_back;
    QPushButton *m_import_button;
};

} // namespace veltora::commercial
