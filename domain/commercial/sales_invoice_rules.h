#pragma once

#include "domain/commercial/commercial_totals.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The sales-invoice view's rules: the kinds of document, the choices of its lists, the checks of
// the lines being typed, their totals, the list's filters and figures.
namespace veltora::domain::commercial {

struct InvoiceKind
{
    QString modele;      // "standard", "proforma", "avoir", "acompte"
    QString label;       // "Facture standard"
    QString icon;        // "📄"
    QString description;
    QString title;       // "FACTURE"
    QString notes;       // the kind's default notes
    QString terms;       // the kind's default payment terms
};

const QList<InvoiceKind> &invoiceKinds();
// The kind of a `modele`; an unknown one reads as the standard invoice.
const InvoiceKind &invoiceKind(const QString &modele);

const QStringList &salesInvoiceStatuses(); // "Brouillon", "Envoyée", "Payée", "En retard", "Annulée"
const QStringList &paymentTerms();
const QStringList &invoiceUnits();

// A line as typed in the creation dialog: numbers are texts until saved.
struct DraftLine
{
    QString articleId;
    QString description;
    QString quantite = QStringLiteral("1");
    QString unite = QStringLiteral("pièce");
    QString prixUnitaireHT;
    QString tvaRate;
};

// A typed number: French or plain decimals, any spaces ignored; anything else counts as 0.
double typedNumber(const QString &text);

// Why a line cannot be invoiced, the first reason that applies; empty when it can. Goods may not
// be sold beyond their stock, except by a credit note; services and pro formas move no stock and
// skip that check. `articles` are the store's records (`id`, `stock`, `categorie`).
QString lineProblem(const DraftLine &line, const QList<QJsonObject> &articles, const QString &modele);
// "Impossible de créer la facture — Ligne 1 : … · Ligne 3 : …"; empty when every line is fine.
QString linesBanner(const QList<DraftLine> &lines, const QList<QJsonObject> &articles, const QString &modele);

// The lines as the store and the service take them (`id` "l1"…, numbers, `montantHT`).
QJsonArray draftLinesJson(const QList<DraftLine> &lines);
// The dialog's totals, by the rule the service applies when it stores the invoice.
InvoiceTotals draftTotals(const QList<DraftLine> &lines, double defaultRate, int currencyDecimals);

// The list: the user's agency (when there is one), a status ("" for all), a search over client,
// number and order, ignoring case.
QList<QJsonObject> filterInvoices(const QList<QJsonObject> &invoices, const QString &agency, const QString &status, const QString &search);

// The list's order: newest date first; on the same day the higher number first, numbers compared
// digit runs by value (FV-2026-10000 after FV-2026-9999). Undated invoices come last.
QList<QJsonObject> invoicesNewestFirst(QList<QJsonObject> invoices);

struct InvoiceFigures
{
    qint64 totalTtcCents = 0; // not cancelled
    int paid = 0;
    int late = 0;
    int drafts = 0;
};
InvoiceFigures invoiceFigures(const QList<QJsonObject> &invoices);

} // namespace veltora::domain::commercial
