/*
 * Reads a CSV text of sales invoices into checked rows, builds the store's invoice for a valid
 * row, and writes the template text and the result message. readInvoiceCsv refuses the whole file
 * when its name has the wrong ending or when it has fewer than two non-blank lines. Otherwise it
 * reads the header to find columns by lower-cased name and turns each following line into an
 * ImportedInvoiceRow. A row is valid exactly when its errors list is empty, and importedInvoice
 * turns such a row into an invoice with one line carrying its amount.
 */
#include "domain/commercial/invoice_import.h"

#include "domain/commercial/sales_invoice_rules.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

namespace veltora::domain::commercial {

namespace {
// Strips surrounding spaces and at most one quote at each end; quotes inside the text stay.
QString cell(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}

// A day written YYYY-MM-DD that exists on the calendar (2026-02-30 does not).
QDate isoDay(const QString &text)
{
    // The shape is checked first; for a text of the right shape that is not a real day, fromString
    // gives an invalid QDate, which callers test with isValid().
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}
} // namespace

int InvoiceImport::validCount() const
{
    int n = 0;
    for (const ImportedInvoiceRow &r : rows)
        n += r.valid();
    return n;
}

InvoiceImport readInvoiceCsv(const QString &fileName, const QString &text, double companyRate)
{
    InvoiceImport out;
    const QString lowerName = fileName.toLower();
    // Only the name's ending is checked, without regard to case; .txt is accepted too, although
    // the message names only .csv.
    if (!lowerName.endsWith(QLatin1String(".csv")) && !lowerName.endsWith(QLatin1String(".txt"))) {
        out.error = QStringLiteral("Format non supporté — seuls les fichiers .csv sont acceptés");
        return out;
    }
    QString body = text;
    // A leading byte order mark would otherwise stick to the first column name.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // Removing every carriage return turns Windows line ends into plain newlines before the split.
    body.remove(QLatin1Char('\r'));
    // Line numbers are those of the file, blank lines counted, so that the user finds the row.
    QList<QPair<int, QString>> lines;
    const QStringList physical = body.split(QLatin1Char('\n'));
    // Blank lines are dropped, but i + 1 keeps each remaining line's place in the file.
    for (int i = 0; i < physical.size(); ++i)
        if (!physical.at(i).trimmed().isEmpty())
            lines.append({i + 1, physical.at(i)});
    // An empty file, or a header with no data row, refuses the whole file.
    if (lines.size() < 2) {
        out.error = QStringLiteral("Fichier vide ou format non reconnu");
        return out;
    }
    // The separator is chosen from the header alone: a semicolon if the header contains one,
    // otherwise a comma. Every data row is split the same way.
    const QChar separator = lines.first().second.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QStringList columns;
    for (const QString &name : lines.first().second.split(separator))
        columns << cell(name).toLower();

    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).second.split(separator);
        const auto value = [&](std::initializer_list<const char *> names) -> QString {
            for (const char *name : names) {
                // Names are tried in order. A column missing from the header, or beyond the row's
                // last cell, yields empty text, which the checks below treat as absent.
                const int at = columns.indexOf(QLatin1String(name));
                if (at >= 0 && at < cells.size())
                    return cell(cells.at(at));
            }
            return {};
        };
        ImportedInvoiceRow row;
        row.lineNumber = lines.at(i).first;
        row.client = value({"client"});
        if (row.client.isEmpty())
            row.errors << QStringLiteral("Client requis");

        row.date = value({"date"});
        const QDate day = isoDay(row.date);
        if (row.date.isEmpty())
            row.errors << QStringLiteral("Date requise");
        else if (!day.isValid())
            row.errors << QStringLiteral("Date invalide (format AAAA-MM-JJ)");

        // A due date that is not a valid ISO day is replaced by the invoice date plus 30 days; if
        // the invoice date is invalid too, echeance stays empty.
        const QString due = value({"echeance"});
        if (isoDay(due).isValid())
            row.echeance = due;
        else if (day.isValid())
            row.echeance = day.addDays(30).toString(QStringLiteral("yyyy-MM-dd"));

        // parseUserAmount gives cents. A zero, negative or unreadable amount is an error and
        // leaves montantHTCents at 0.
        const auto amount = parseUserAmount(value({"montantht", "montant_ht"}));
        if (!amount || *amount <= 0)
            row.errors << QStringLiteral("Montant HT invalide (doit être > 0)");
        else
            row.montantHTCents = *amount;

        const QString rateText = value({"tva"});
        // An empty rate cell takes companyRate; a non-empty one must parse and lie between 0 and
        // 100 inclusive.
        const std::optional<double> rate = rateText.isEmpty() ? std::optional<double>(companyRate) : parseUserNumber(rateText);
        if (!rate || *rate < 0 || *rate > 100)
            row.errors << QStringLiteral("TVA invalide (0–100)");
        else
            row.tva = *rate;

        const QString statut = value({"statut"});
        // An unknown or empty status falls back to "Brouillon" without adding an error.
        row.statut = salesInvoiceStatuses().contains(statut) ? statut : QStringLiteral("Brouillon");
        // The model is lower-cased and kept only if it names a known kind; otherwise the row keeps
        // its default "standard".
        const QString modele = value({"modele"}).toLower();
        for (const InvoiceKind &k : invoiceKinds())
            if (k.modele == modele)
                row.modele = modele;
        row.commande = value({"commande"});
        row.notes = value({"notes"});
        row.conditionsPaiement = value({"conditionspaiement", "conditions_paiement"});
        if (row.conditionsPaiement.isEmpty())
            row.conditionsPaiement = QStringLiteral("Paiement à 30 jours");
        // Rows with errors are appended too, so the caller can report them with their line
        // numbers.
        out.rows.append(row);
    }
    return out;
}

QJsonObject importedInvoice(const ImportedInvoiceRow &row, const QString &agency)
{
    // Client "Alpha" with commande "C-1" gives "Alpha — C-1 (importé)"; with no commande it gives
    // "Alpha (importé)".
    QString description = row.client;
    if (!row.commande.isEmpty())
        description += QStringLiteral(" — ") + row.commande;
    description += QStringLiteral(" (importé)");
    const double amount = centsToAmount(row.montantHTCents);
    // The single flat-rate line has quantity 1, so its unit price and its amount both equal the
    // row's HT amount.
    const QJsonObject line{{QStringLiteral("id"), QStringLiteral("l1")},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("quantite"), 1},
                           {QStringLiteral("unite"), QStringLiteral("forfait")},
                           {QStringLiteral("prixUnitaireHT"), amount},
                           {QStringLiteral("montantHT"), amount},
                           {QStringLiteral("tvaRate"), row.tva}};
    return {
        {QStringLiteral("modele"), row.modele},
        {QStringLiteral("commande"), row.commande},
        {QStringLiteral("client"), row.client},
        {QStringLiteral("agence"), agency},
        {QStringLiteral("date"), row.date},
        {QStringLiteral("echeance"), row.echeance},
        {QStringLiteral("montantHT"), amount},
        {QStringLiteral("tva"), row.tva},
        {QStringLiteral("statut"), row.statut},
        {QStringLiteral("lignes"), QJsonArray{line}},
        {QStringLiteral("notes"), row.notes},
        {QStringLiteral("conditionsPaiement"), row.conditionsPaiement},
    };
}

QString invoiceImportTemplate(double companyRate)
{
    // The company rate is written with two decimals into the tva column of both example rows.
    const QString rate = frenchNumber(companyRate, 2);
    return QStringLiteral("client;commande;date;echeance;montantHT;tva;statut;modele;notes;conditionsPaiement\n")
        + QStringLiteral("Société Exemple SARL;CMD-0051;2026-05-01;2026-05-31;1000000;%1;Brouillon;standard;;Paiement à 30 jours\n").arg(rate)
        + QStringLiteral("Établissements Modèle;;2026-05-02;;2500000;%1;Envoyée;proforma;Pro forma chariot;Paiement à 30 jours\n").arg(rate);
}

QString importReport(int imported, int refused)
{
    // The plural is used only when a count exceeds 1, so importReport(0, 2) gives "0 facture
    // importée, 2 refusées".
    return QStringLiteral("%1 %2, %3 %4")
        .arg(imported)
        .arg(imported > 1 ? QStringLiteral("factures importées") : QStringLiteral("facture importée"))
        .arg(refused)
        .arg(refused > 1 ? QStringLiteral("refusées") : QStringLiteral("refusée"));
}

} // namespace veltora::domain::commercial
