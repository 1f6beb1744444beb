#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Sales invoices read from a CSV file: one invoice per row, checked before anything is sent.
namespace veltora::domain::commercial {

struct ImportedInvoiceRow
{
    int lineNumber = 0; // in the file, the header being line 1
    QString client;
    QString commande;
    QString date;
    QString echeance;
    qint64 montantHTCents = 0;
    double tva = 0;
    QString statut = QStringLiteral("Brouillon");
    QString modele = QStringLiteral("standard");
    QString notes;
    QString conditionsPaiement;
    QStringList errors;

    bool valid() const { return errors.isEmpty(); }
};

struct InvoiceImport
{
    QString error; // the whole file refused: wrong type, empty
    QList<ImportedInvoiceRow> rows;
    int validCount() const;
};

// The file's name decides whether it is read; its text gives the rows. Amounts and rates are read
// strictly ("1,000,000" is refused, "12,5" is 12.5, any space ignored); `companyRate` is the rate
// of a row without one.
InvoiceImport readInvoiceCsv(const QString &fileName, const QString &text, double companyRate);

// The store's invoice for a valid row: one line "{client} — {commande} (importé)" at the row's
// amount and rate, its status kept so that the service validates (and posts) it as it creates it.
QJsonObject importedInvoice(const ImportedInvoiceRow &row, const QString &agency);

// "modele_import_factures.csv": the header and two example rows.
QString invoiceImportTemplate(double companyRate);

// "3 factures importées, 1 refusée"
QString importReport(int imported, int refused);

} // namespace veltora::domain::commercial
