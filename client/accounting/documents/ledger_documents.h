#pragma once

#include "client/accounting/rules/ledger_rules.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

namespace veltora::accounting {

// What the three printed documents (ledger, trial balance, ageing) share: the company block,
// the period and the regulatory footer.
struct LedgerDocumentHeader
{
    QString company;
    QString details;      // legal form · address · city
    QStringList ids;      // "SIRET : …", "N° TVA : …" or "NUI / RCCM : …"
    bool pcg = false;     // French chart, else SYSCOHADA
    QDate from;
    QDate to;
    QString years;        // "2025, 2026"
    bool readOnly = false;
    QDate today;

    static LedgerDocumentHeader fromCompany(const QJsonObject &company, const QString &country);
};

QByteArray ledgerPdf(const LedgerDocumentHeader &header, const QString &title, const QList<LedgerAccount> &accounts, bool partial,
                     QString *error = nullptr);
QByteArray balancePdf(const LedgerDocumentHeader &header, const QString &title, const QList<BalanceRow> &rows, int yearCount,
                      bool generalTab, QString *error = nullptr);
QByteArray ageingPdf(const LedgerDocumentHeader &header, const QString &title, const QList<AgeingRow> &rows, QString *error = nullptr);

// Document file names: "grand-livre-{from}-{to}.pdf"…
QString ledgerFileName(const QString &kind, const QDate &from, const QDate &to);

} // namespace veltora::accounting
