/*
 * Holds the fixed lists a sales invoice draws on (kinds, statuses, payment terms, units) and the
 * rules applied to a draft and to the invoice list. Each typed line of a draft is checked against
 * the article list, and the lines are then turned into JSON and totalled through invoiceTotals. On
 * the list side, invoices are filtered by agency, status and search text, ordered newest first
 * with identifiers compared by their numbers, and summed into headline figures.
 */
#include "domain/commercial/sales_invoice_rules.h"

#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QJsonArray>
#include <algorithm>

namespace veltora::domain::commercial {

const QList<InvoiceKind> &invoiceKinds()
{
    static const QList<InvoiceKind> kinds{
        {QStringLiteral("standard"), QStringLiteral("Facture standard"), QStringLiteral("📄"),
         QStringLiteral("Facture commerciale classique avec lignes d'articles et TVA"), QStringLiteral("FACTURE"), QString(),
         QStringLiteral("Paiement à 30 jours")},
        {QStringLiteral("proforma"), QStringLiteral("Pro forma"), QStringLiteral("📋"),
         QStringLiteral("Document préliminaire sans valeur comptable — devient facture à l'accord"), QStringLiteral("PRO FORMA"),
         QStringLiteral("Pro forma — ce document ne constitue pas une facture définitive"),
         QStringLiteral("Acompte 30% à la commande — solde à livraison")},
        {QStringLiteral("avoir"), QStringLiteral("Avoir / Note de crédit"), QStringLiteral("↩️"),
         QStringLiteral("Annulation partielle ou totale d'une facture émise"), QStringLiteral("AVOIR"), QStringLiteral("Avoir suite à ..."),
         QStringLiteral("Remboursement sous 15 jours")},
        {QStringLiteral("acompte"), QStringLiteral("Facture d'acompte"), QStringLiteral("💰"),
         QStringLiteral("Règlement partiel anticipé avant exécution de la commande"), QStringLiteral("FACTURE D'ACOMPTE"),
         QStringLiteral("Acompte sur commande ..."), QStringLiteral("Acompte 30% — solde à la livraison")},
    };
    return kinds;
}

const InvoiceKind &invoiceKind(const QString &modele)
{
    for (const InvoiceKind &k : invoiceKinds())
        if (k.modele == modele)
            return k;
    // An unknown or empty modele gets the first kind, "standard", and never an error.
    return invoiceKinds().first();
}

const QStringList &salesInvoiceStatuses()
{
    // readInvoiceCsv checks imported statuses against this list.
    static const QStringList statuses{QStringLiteral("Brouillon"), QStringLiteral("Envoyée"), QStringLiteral("Payée"), QStringLiteral("En retard"),
                                      QStringLiteral("Annulée")};
    return statuses;
}

const QStringList &paymentTerms()
{
    static const QStringList terms{
        QStringLiteral("Paiement comptant"), QStringLiteral("Paiement à 8 jours"), QStringLiteral("Paiement à 15 jours"),
        QStringLiteral("Paiement à 30 jours"), QStringLiteral("Acompte 30% — solde à la livraison"), QStringLiteral("Acompte 50% — solde à la livraison"),
        QStringLiteral("Remboursement sous 15 jours"), QStringLiteral("Virement bancaire à 30 jours"),
        QStringLiteral("Acompte 30% à la commande — solde à livraison"),
    };
    return terms;
}

const QStringList &invoiceUnits()
{
    static const QStringList units{QStringLiteral("pièce"), QStringLiteral("kg"),     QStringLiteral("litre"), QStringLiteral("m²"),
                                   QStringLiteral("heure"), QStringLiteral("forfait"), QStringLiteral("jours")};
    return units;
}

double typedNumber(const QString &text)
{
    // Empty or unreadable text counts as 0, which lineProblem reports as a missing quantity.
    return parseUserNumber(text).value_or(0.0);
}

QString lineProblem(const DraftLine &line, const QList<QJsonObject> &articles, const QString &modele)
{
    // The checks run in a fixed order and stop at the first problem: quantity, then whether an
    // article is chosen, then whether it is found, then stock.
    const double quantity = typedNumber(line.quantite);
    if (quantity <= 0)
        return QStringLiteral("Quantité requise");
    if (line.articleId.isEmpty())
        return QStringLiteral("Article non sélectionné");
    const QJsonObject *article = nullptr;
    // There is no break, so with duplicate ids the last matching article is used. The pointer
    // points into articles and is valid only while that list is.
    for (const QJsonObject &a : articles)
        if (a.value(QStringLiteral("id")).toString() == line.articleId)
            article = &a;
    if (!article)
        return QStringLiteral("Article introuvable");
    const bool service = article->value(QStringLiteral("categorie")).toString() == QLatin1String("Service");
    // Credit notes ("avoir"), pro formas, and articles whose categorie is exactly "Service" skip
    // the stock check; a quantity equal to the stock passes.
    if (modele != QLatin1String("avoir") && modele != QLatin1String("proforma") && !service) {
        const double stock = numberOf(article->value(QStringLiteral("stock")));
        if (quantity > stock)
            return QStringLiteral("Stock insuffisant : %1 disponible(s)").arg(frenchNumber(stock));
    }
    return {};
}

QString linesBanner(const QList<DraftLine> &lines, const QList<QJsonObject> &articles, const QString &modele)
{
    QStringList parts;
    for (int i = 0; i < lines.size(); ++i)
        if (const QString why = lineProblem(lines.at(i), articles, modele); !why.isEmpty())
            parts << QStringLiteral("Ligne %1 : %2").arg(i + 1).arg(why);
    // An empty result means no line has a problem.
    return parts.isEmpty() ? QString() : QStringLiteral("Impossible de créer la facture — ") + parts.join(QStringLiteral(" · "));
}

QJsonArray draftLinesJson(const QList<DraftLine> &lines)
{
    QJsonArray out;
    for (int i = 0; i < lines.size(); ++i) {
        const DraftLine &l = lines.at(i);
        const double quantity = typedNumber(l.quantite);
        // The price goes through cents, so montantHT is computed from the same cents value that
        // invoiceTotals sees; an unreadable price becomes 0.
        const qint64 price = parseUserAmount(l.prixUnitaireHT).value_or(0);
        // Ids l1, l2… follow draft order. tvaRate is always written, so an empty rate field gives
        // 0 % rather than defaultRate in invoiceTotals.
        QJsonObject line{{QStringLiteral("id"), QStringLiteral("l%1").arg(i + 1)},
                         {QStringLiteral("description"), l.description},
                         {QStringLiteral("quantite"), quantity},
                         {QStringLiteral("unite"), l.unite},
                         {QStringLiteral("prixUnitaireHT"), centsToAmount(price)},
                         {QStringLiteral("tvaRate"), typedNumber(l.tvaRate)},
                         {QStringLiteral("montantHT"), centsToAmount(lineAmountCents(quantity, price))}};
        if (!l.articleId.isEmpty())
            line.insert(QStringLiteral("articleId"), l.articleId);
        out.append(line);
    }
    return out;
}

InvoiceTotals draftTotals(const QList<DraftLine> &lines, double defaultRate, int currencyDecimals)
{
    // With no lines, the totals are zero and rate is defaultRate.
    return invoiceTotals(draftLinesJson(lines), defaultRate, currencyDecimals);
}

QList<QJsonObject> filterInvoices(const QList<QJsonObject> &invoices, const QString &agency, const QString &status, const QString &search)
{
    // An empty agency, status or search applies no filter on that field. Agency and status must
    // match exactly; the search matches client, id or commande without regard to case.
    const QString needle = search.trimmed();
    QList<QJsonObject> out;
    for (const QJsonObject &f : invoices) {
        if (!agency.isEmpty() && f.value(QStringLiteral("agence")).toString() != agency)
            continue;
        if (!status.isEmpty() && f.value(QStringLiteral("statut")).toString() != status)
            continue;
        if (!needle.isEmpty()) {
            bool hit = false;
            for (const char *key : {"client", "id", "commande"})
                hit = hit || f.value(QLatin1String(key)).toString().contains(needle, Qt::CaseInsensitive);
            if (!hit)
                continue;
        }
        out.append(f);
    }
    return out;
}

namespace {
// Text order, except that runs of digits compare by value: FV-2026-9999 < FV-2026-10000.
int compareNumbers(QStringView a, QStringView b)
{
    // i and j advance separately because digit runs of different lengths are each consumed whole.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView da = a.sliced(i, ei - i), db = b.sliced(j, ej - j);
            // Leading zeros are dropped down to one digit, so "007" equals "7". A longer run is
            // then the larger number, and runs of equal length compare as text.
            while (da.size() > 1 && da.front() == u'0')
                da = da.sliced(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.sliced(1);
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        // Other characters compare by UTF-16 code unit, with case mattering.
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is a prefix of the other, the shorter sorts first.
    return (a.size() - i) == (b.size() - j) ? 0 : (a.size() - i) < (b.size() - j) ? -1 : 1;
}
} // namespace

QList<QJsonObject> invoicesNewestFirst(QList<QJsonObject> invoices)
{
    const auto key = [](const QJsonObject &f, const char *k) { return f.value(QLatin1String(k)).toString(); };
    // stable_sort keeps the input order of invoices whose date and id compare equal.
    std::stable_sort(invoices.begin(), invoices.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        // Dates are ISO (YYYY-MM-DD), so text order is date order; an empty one sorts last.
        const QString da = key(a, "date"), db = key(b, "date");
        if (da != db)
            return db.isEmpty() || (!da.isEmpty() && da > db);
        // On the same date, the larger id comes first, so FV-2026-10000 sorts before FV-2026-9999.
        return compareNumbers(key(a, "id"), key(b, "id")) > 0;
    });
    return invoices;
}

InvoiceFigures invoiceFigures(const QList<QJsonObject> &invoices)
{
    InvoiceFigures f;
    for (const QJsonObject &i : invoices) {
        const QString statut = i.value(QStringLiteral("statut")).toString();
        // Only cancelled invoices are left out of the TTC total; the paid, late and draft counts
        // use exact status matches.
        if (statut != u"Annulée")
            f.totalTtcCents += toCents(i.value(QStringLiteral("montantTTC")));
        f.paid += statut == u"Payée";
        f.late += statut == QLatin1String("En retard");
        f.drafts += statut == QLatin1String("Brouillon");
    }
    return f;
}

} // namespace veltora::domain::commercial
