// The sales-invoice view's rules: line checks in their order, the dialog's totals by the shared
// rule, the list's filter and figures, and the CSV import (file refusals, separators, strict
// numbers, dates, defaults, the invoice a row becomes, the template).
#include "domain/commercial/article_offer.h"
#include "domain/commercial/invoice_import.h"
#include "domain/commercial/sales_invoice_rules.h"

#include <QJsonArray>
#include <QtTest>

using namespace veltora::domain::commercial;

namespace {
// Two articles: a1 is stocked goods with 5 on hand, and a2 is a service at stock 0, which the line
// checks below never hold to stock.
QList<QJsonObject> catalogue()
{
    return {
        QJsonObject{{"id", "a1"}, {"nom", "Ciment"}, {"stock", 5}, {"categorie", "Marchandise"}},
        QJsonObject{{"id", "a2"}, {"nom", "Pose"}, {"stock", 0}, {"categorie", "Service"}},
    };
}
// Fields are strings as typed in the dialog, so parsing rules such as decimal commas are
// exercised. The description copies the article id, and the price and rate default to 1000 and
// 19.25.
DraftLine line(const QString &article, const QString &quantity, const QString &price = QStringLiteral("1000"), const QString &rate = QStringLiteral("19.25"))
{
    DraftLine l;
    l.articleId = article;
    l.description = article;
    l.quantite = quantity;
    l.prixUnitaireHT = price;
    l.tvaRate = rate;
    return l;
}
} // namespace

class TestSalesInvoiceRules : public QObject
{
    Q_OBJECT

private slots:
    // Expected first problem for one line under a given model. Quantity is checked before the
    // article: a zero quantity with no article reports the quantity, and the unreadable "deux"
    // counts as missing. An empty article id then reports none selected, and an unknown id reports
    // not found. Stock is enforced for the standard and down-payment models but not for credit
    // notes or pro formas. A quantity equal to the stock passes, and 5,5 read with a decimal comma
    // exceeds 5.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("modele");
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("problem");
        QTest::newRow("zero quantity first") << "standard" << "" << "0" << "Quantité requise";
        QTest::newRow("unreadable quantity") << "standard" << "a1" << "deux" << "Quantité requise";
        QTest::newRow("free text") << "standard" << "" << "1" << "Article non sélectionné";
        QTest::newRow("article gone") << "standard" << "zz" << "1" << "Article introuvable";
        QTest::newRow("beyond stock") << "standard" << "a1" << "6" << "Stock insuffisant : 5 disponible(s)";
        QTest::newRow("down payment beyond stock") << "acompte" << "a1" << "5,5" << "Stock insuffisant : 5 disponible(s)";
        QTest::newRow("all the stock") << "standard" << "a1" << "5" << "";
        QTest::newRow("credit note beyond stock") << "avoir" << "a1" << "40" << "";
        QTest::newRow("pro forma beyond stock") << "proforma" << "a1" << "40" << "";
        QTest::newRow("service without stock") << "standard" << "a2" << "3" << "";
    }
    // An empty expected string means the line must report no problem at all.
    void lineChecks()
    {
        QFETCH(QString, modele);
        QFETCH(QString, article);
        QFETCH(QString, quantity);
        QFETCH(QString, problem);
        QCOMPARE(lineProblem(line(article, quantity), catalogue(), modele), problem);
    }

    // Only failing lines appear, numbered from 1 by their position in the list, joined by " · "
    // after a fixed prefix. A list with no problem yields an empty string rather than the prefix
    // alone.
    void bannerNamesEachLine()
    {
        const QList<DraftLine> lines{line("a1", "1"), line("", "1"), line("a1", "9")};
        QCOMPARE(linesBanner(lines, catalogue(), "standard"),
                 QStringLiteral("Impossible de créer la facture — Ligne 2 : Article non sélectionné · Ligne 3 : Stock insuffisant : 5 disponible(s)"));
        QCOMPARE(linesBanner({line("a1", "1")}, catalogue(), "standard"), QString());
    }

    // The dialog shows what the service will store: VAT per line to the franc, then summed.
    void dialogTotals_data()
    {
        // Totals are in hundredths whatever the decimals, and decimals only sets where each line's
        // VAT is rounded. With "two rates", 2×1000 at 19.25 % gives 385 of VAT on 2000, plus 500
        // at 0 %: 250000, 38500 and 288500.
        QTest::addColumn<QList<DraftLine>>("lines");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("ht");
        QTest::addColumn<qint64>("vat");
        QTest::addColumn<qint64>("ttc");
        QTest::newRow("two rates") << QList<DraftLine>{line("a1", "2", "1000", "19.25"), line("a1", "1", "500", "0")} << 0 << qint64(250000)
                                   << qint64(38500) << qint64(288500);
        // 1,5 × 1 000,50 is 1500.75. Its VAT of 288.894… rounds to the franc, 289, so 28900, and
        // the total is 178975.
        QTest::newRow("French typing") << QList<DraftLine>{line("a1", "1,5", "1 000,50", "19,25")} << 0 << qint64(150075) << qint64(28900)
                                       << qint64(178975);
        // Each line's VAT of 66.666 rounds to 66.67, summing to 133.34. Rounding the total 666.66
        // × 20 % instead would give 133.33, so this row shows the rounding happens per line.
        QTest::newRow("to the cent in euros") << QList<DraftLine>{line("a1", "1", "333,33", "20"), line("a1", "1", "333,33", "20")} << 2
                                              << qint64(66666) << qint64(13334) << qint64(80000);
        // An unreadable quantity or price makes its line count as zero rather than failing the
        // whole total.
        QTest::newRow("unreadable counts 0") << QList<DraftLine>{line("a1", "x", "1000"), line("a1", "1", "abc")} << 0 << qint64(0) << qint64(0)
                                             << qint64(0);
    }
    void dialogTotals()
    {
        QFETCH(QList<DraftLine>, lines);
        QFETCH(int, decimals);
        QFETCH(qint64, ht);
        QFETCH(qint64, vat);
        QFETCH(qint64, ttc);
        // The JSON form of the lines is checked too: the first line gets the id l1, independent of
        // its article.
        const InvoiceTotals t = draftTotals(lines, 19.25, decimals);
        QCOMPARE(t.ht, ht);
        QCOMPARE(t.vat, vat);
        QCOMPARE(t.ttc, ttc);
        const QJsonArray json = draftLinesJson(lines);
        QCOMPARE(json.first().toObject()["id"].toString(), QStringLiteral("l1"));
    }

    // The filter arguments are agency, status and free text. The text matches case-insensitively
    // against client, order and invoice number: "socam" finds two clients, "cmd-7" the order, and
    // "0003" the number. The figures leave the cancelled invoice out: 1193 + 10.5 = 1203.50, so
    // 120350 hundredths.
    void listFilterAndFigures()
    {
        const QList<QJsonObject> all{
            {{"id", "FV-2026-0001"}, {"client", "SOCAM"}, {"commande", "CMD-7"}, {"agence", "Douala"}, {"statut", "Payée"}, {"montantTTC", 1193}},
            {{"id", "FV-2026-0002"}, {"client", "Brasseries"}, {"commande", ""}, {"agence", "Douala"}, {"statut", "Annulée"}, {"montantTTC", 500}},
            {{"id", "FV-2026-0003"}, {"client", "Socam Sud"}, {"commande", ""}, {"agence", "Yaoundé"}, {"statut", "Brouillon"}, {"montantTTC", 10.5}},
        };
        QCOMPARE(filterInvoices(all, "", "", "socam").size(), 2);
        QCOMPARE(filterInvoices(all, "Douala", "", "socam").size(), 1);
        QCOMPARE(filterInvoices(all, "", "Annulée", "").size(), 1);
        QCOMPARE(filterInvoices(all, "", "", "cmd-7").size(), 1);
        QCOMPARE(filterInvoices(all, "", "", "0003").size(), 1);
        const InvoiceFigures f = invoiceFigures(all);
        QCOMPARE(f.totalTtcCents, qint64(120350)); // the cancelled one left out
        QCOMPARE(f.paid, 1);
        QCOMPARE(f.drafts, 1);
        QCOMPARE(f.late, 0);
    }

    // Each case: invoices as "number@date" in the order received; the list's order.
    void listOrder_data()
    {
        // Each entry is "number@date". The test splits it into id and date, and the expected list
        // holds the ids in display order.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("newest date first, whatever the number")
            << QStringList{"FV-2026-0003@2026-01-10", "FV-2026-0002@2026-03-01", "FV-2026-0001@2026-02-15"}
            << QStringList{"FV-2026-0002", "FV-2026-0001", "FV-2026-0003"};
        QTest::newRow("same day: higher number first")
            << QStringList{"FV-2026-0004@2026-05-02", "FV-2026-0006@2026-05-02", "FV-2026-0005@2026-05-02"}
            << QStringList{"FV-2026-0006", "FV-2026-0005", "FV-2026-0004"};
        // The sequence is compared as a number, not as text. As text, "…-10000" would sort below
        // "…-9999" and land second in a newest-first list.
        QTest::newRow("number past its width")
            << QStringList{"FV-2026-9999@2026-05-02", "FV-2026-10000@2026-05-02"} << QStringList{"FV-2026-10000", "FV-2026-9999"};
        // The date decides before the number does, so a higher number with an earlier date comes
        // after.
        QTest::newRow("imported late but dated earlier")
            << QStringList{"FV-2026-0010@2025-12-31", "FV-2026-0009@2026-01-02"} << QStringList{"FV-2026-0009", "FV-2026-0010"};
        // An empty date sorts after every dated invoice, whatever the number's form.
        QTest::newRow("undated last") << QStringList{"FAV-1@", "FV-2026-0001@2026-01-01"} << QStringList{"FV-2026-0001", "FAV-1"};
    }
    void listOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, listed);
        QList<QJsonObject> invoices;
        for (const QString &g : given)
            invoices.append({{"id", g.section('@', 0, 0)}, {"date", g.section('@', 1)}});
        QStringList got;
        for (const QJsonObject &f : invoicesNewestFirst(invoices))
            got.append(f["id"].toString());
        QCOMPARE(got, listed);
    }

    // The extension check ignores case (.CSV passes), accepts .txt, and refuses a spreadsheet
    // before reading its content. A header followed only by blank or whitespace lines counts as an
    // empty file.
    void fileRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("spreadsheet") << "factures.xlsx" << "client;date;montantHT\nA;2026-01-01;10" << "Format non supporté — seuls les fichiers .csv sont acceptés";
        QTest::newRow("header only") << "f.csv" << "client;date;montantHT\r\n\r\n  \n" << "Fichier vide ou format non reconnu";
        QTest::newRow("nothing") << "f.CSV" << "" << "Fichier vide ou format non reconnu";
        QTest::newRow("text file accepted") << "f.txt" << "client;date;montantHT\nA;2026-01-01;10" << "";
    }
    // Only the file-level error is compared here. Row-level problems show up in the rows, not in
    // this field.
    void fileRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(readInvoiceCsv(name, text, 19.25).error, error);
    }

    // One row of a file whose header is given, through every rule of a row.
    void rows_data()
    {
        // Each case is a file with one data row under its header. Errors are joined with '|' in
        // the order the row checks raise them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<qint64>("ht");
        QTest::addColumn<double>("tva");
        QTest::addColumn<QString>("echeance");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QString>("modele");
        const QString semi = QStringLiteral("client;commande;date;echeance;montantHT;tva;statut;modele;notes;conditionsPaiement\n");
        // Semicolon separator with a decimal-comma rate: 1000000 units become 100000000
        // hundredths, and the given status and model are kept.
        QTest::newRow("semicolons") << semi + "SOCAM;CMD-1;2026-05-01;2026-05-31;1000000;19,25;Payée;avoir;;" << "" << qint64(100000000) << 19.25
                                    << "2026-05-31" << "Payée" << "avoir";
        // Quoted fields, a comma separator and the montant_ht header spelling are read the same
        // way, with 1500.5 becoming 150050. Missing columns take defaults: the 19.25 rate passed
        // to the reader, a due date 30 days after the invoice date, draft status and the standard
        // model.
        QTest::newRow("commas, quotes, defaults") << "\"client\",\"date\",\"montant_ht\"\n\"SOCAM\",\"2026-05-01\",\"1500.5\"" << "" << qint64(150050)
                                                  << 19.25 << "2026-05-31" << "Brouillon" << "standard";
        QTest::newRow("rate 12,5") << semi + "SOCAM;;2026-05-01;;1000;12,5;;;;" << "" << qint64(100000) << 12.5 << "2026-05-31" << "Brouillon"
                                   << "standard";
        // Ordinary and narrow no-break spaces are accepted as thousands separators. The model name
        // is folded to lower case, and a 0 % rate is valid.
        QTest::newRow("no-break spaces") << semi + QString::fromUtf8("SOCAM;;2026-05-01;;1\u00a0000\u202f000;0;;PROFORMA;;") << "" << qint64(100000000)
                                         << 0.0 << "2026-05-31" << "Brouillon" << "proforma";
        // A comma is a decimal mark here, so a comma-grouped amount is refused rather than read as
        // one million.
        QTest::newRow("thousands commas refused") << semi + "SOCAM;;2026-05-01;;1,000,000;;;;;" << "Montant HT invalide (doit être > 0)" << qint64(0)
                                                  << 19.25 << "2026-05-31" << "Brouillon" << "standard";
        QTest::newRow("zero amount") << semi + "SOCAM;;2026-05-01;;0;;;;;" << "Montant HT invalide (doit être > 0)" << qint64(0) << 19.25
                                     << "2026-05-31" << "Brouillon" << "standard";
        // A date that does not exist is refused, and no due date is derived from it, so the due
        // date stays empty.
        QTest::newRow("no such day") << semi + "SOCAM;;2026-02-30;;10;;;;;" << "Date invalide (format AAAA-MM-JJ)" << qint64(1000) << 19.25 << ""
                                     << "Brouillon" << "standard";
        // Only the year-month-day form is accepted, and the day-first form is refused.
        QTest::newRow("French date form") << semi + "SOCAM;;01/05/2026;;10;;;;;" << "Date invalide (format AAAA-MM-JJ)" << qint64(1000) << 19.25
                                          << "" << "Brouillon" << "standard";
        // An impossible due date is not an error. It is replaced by the invoice date plus 30 days,
        // crossing the short February into March.
        QTest::newRow("bad due date gets +30") << semi + "SOCAM;;2026-02-10;2026-02-30;10;;;;;" << "" << qint64(1000) << 19.25 << "2026-03-12"
                                               << "Brouillon" << "standard";
        // All four field errors are reported together in a fixed order, with 150 outside 0–100.
        // The unknown status and model fall back to their defaults without an error.
        QTest::newRow("everything missing") << semi + ";;;;;150;Inconnu;autre;;" << "Client requis|Date requise|Montant HT invalide (doit être > 0)|TVA invalide (0–100)"
                                            << qint64(0) << 0.0 << "" << "Brouillon" << "standard";
        // Missing trailing fields count as empty, so a short row gets a row error, not a file
        // error.
        QTest::newRow("short row") << semi + "SOCAM;;2026-05-01" << "Montant HT invalide (doit être > 0)" << qint64(0) << 19.25 << "2026-05-31"
                                   << "Brouillon" << "standard";
    }
    void rows()
    {
        QFETCH(QString, text);
        QFETCH(QString, errors);
        QFETCH(qint64, ht);
        QFETCH(double, tva);
        QFETCH(QString, echeance);
        QFETCH(QString, statut);
        QFETCH(QString, modele);
        const InvoiceImport read = readInvoiceCsv(QStringLiteral("f.csv"), text, 19.25);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.rows.size(), 1);
        const ImportedInvoiceRow &row = read.rows.first();
        QCOMPARE(row.errors.join('|'), errors);
        QCOMPARE(row.lineNumber, 2);
        if (errors.isEmpty() || ht)
            QCOMPARE(row.montantHTCents, ht);
        if (!errors.contains("TVA"))
            QCOMPARE(row.tva, tva);
        QCOMPARE(row.echeance, echeance);
        QCOMPARE(row.statut, statut);
        QCOMPARE(row.modele, modele);
    }

    void lineNumbersCountBlankLines()
    {
        const InvoiceImport read = readInvoiceCsv("f.csv", "client;date;montantHT\n\nA;2026-01-01;10\n\nB;;10\n", 19.25);
        QCOMPARE(read.rows.size(), 2);
        QCOMPARE(read.rows.at(0).lineNumber, 3);
        QCOMPARE(read.rows.at(1).lineNumber, 5);
        QCOMPARE(read.validCount(), 1);
    }

    // The row becomes an invoice for the agency passed in, with the default due date and a single
    // flat-rate line. Its description joins client and order, and its price is in units (2500.0),
    // while the row stores hundredths.
    void rowBecomesOneLineInvoice()
    {
        const InvoiceImport read = readInvoiceCsv("f.csv", "client;commande;date;montantHT;tva;statut\nSOCAM;CMD-9;2026-05-01;2500;0;Payée", 19.25);
        const QJsonObject f = importedInvoice(read.rows.first(), "Siège");
        QCOMPARE(f["statut"].toString(), QStringLiteral("Payée"));
        QCOMPARE(f["agence"].toString(), QStringLiteral("Siège"));
        QCOMPARE(f["echeance"].toString(), QStringLiteral("2026-05-31"));
        const QJsonObject l = f["lignes"].toArray().first().toObject();
        QCOMPARE(l["description"].toString(), QStringLiteral("SOCAM — CMD-9 (importé)"));
        QCOMPARE(l["unite"].toString(), QStringLiteral("forfait"));
        QCOMPARE(l["prixUnitaireHT"].toDouble(), 2500.0);
        QCOMPARE(l["tvaRate"].toDouble(), 0.0);
    }

    // The template reads back as two valid rows.
    void templateReadsBack()
    {
        // The template starts with the full header and must parse back into two valid rows whose
        // values are pinned below.
        const QString text = invoiceImportTemplate(19.25);
        QVERIFY(text.startsWith("client;commande;date;echeance;montantHT;tva;statut;modele;notes;conditionsPaiement\n"));
        const InvoiceImport read = readInvoiceCsv("modele_import_factures.csv", text, 19.25);
        QCOMPARE(read.validCount(), 2);
        QCOMPARE(read.rows.at(0).commande, QStringLiteral("CMD-0051"));
        QCOMPARE(read.rows.at(0).montantHTCents, qint64(100000000));
        QCOMPARE(read.rows.at(1).modele, QStringLiteral("proforma"));
        QCOMPARE(read.rows.at(1).notes, QStringLiteral("Pro forma chariot"));
        QCOMPARE(read.rows.at(1).statut, QStringLiteral("Envoyée"));
    }

    // 22 articles named with "Tôle", with id 2 inactive, plus one whose reference alone contains
    // TOLE. The query is trimmed and matched without regard to case, but accents count: "tole"
    // finds only that reference. With true, inactive articles are dropped and results are capped
    // at 12, keeping input order, so the second offer is id 3. With false, id 2 is included among
    // the four references starting "REF-2".
    void pickerOffersActiveMatchesUpToTwelve()
    {
        QList<QJsonObject> articles;
        for (int i = 1; i <= 22; ++i)
            articles.append({{"id", QString::number(i)}, {"nom", QStringLiteral("Tôle %1").arg(i)}, {"reference", QStringLiteral("REF-%1").arg(i)},
                             {"actif", i != 2}});
        articles.append({{"id", "x"}, {"nom", "Ciment"}, {"reference", "CIM-TOLE"}});
        const QList<QJsonObject> offered = offeredArticles(articles, "  tôle ", true);
        QCOMPARE(offered.size(), 12);
        QCOMPARE(offered.at(1)["id"].toString(), QStringLiteral("3")); // the inactive one skipped
        QCOMPARE(offeredArticles(articles, "tole", true).size(), 1);  // by reference
        QCOMPARE(offeredArticles(articles, "ref-2", false).size(), 4); // 2, 20, 21, 22
        QCOMPARE(offeredArticles(articles, "zzz", true).size(), 0);
    }

    void stockBadges_data()
    {
        // Out when the stock is 0, Short when the stock is below the line's quantity (3 against
        // 4), Low at the minimum, Fine otherwise. Services are NotStocked whatever the figures.
        // The threshold is shown only when a minimum is set, and 12.5 is printed with a decimal
        // comma.
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("threshold");
        QTest::newRow("out") << 0.0 << 0.0 << 1.0 << "Rupture" << int(StockLevel::Out) << "";
        QTest::newRow("short of the line") << 3.0 << 5.0 << 4.0 << "3 dispo." << int(StockLevel::Short) << "Seuil : 5";
        QTest::newRow("at the minimum") << 5.0 << 5.0 << 1.0 << "5 dispo." << int(StockLevel::Low) << "Seuil : 5";
        QTest::newRow("fine") << 12.5 << 0.0 << 1.0 << "12,5 dispo." << int(StockLevel::Fine) << "";
        QTest::newRow("service") << 0.0 << 0.0 << 3.0 << "Service" << int(StockLevel::NotStocked) << "";
    }
    void stockBadges()
    {
        QFETCH(double, stock);
        QFETCH(double, minimum);
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QFETCH(int, level);
        QFETCH(QString, threshold);
        // The category is picked from the row's tag, so only the "service" row builds a Service
        // article from the same columns.
        const QString category = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("service") ? "Service" : "Marchandise";
        const StockBadge b = stockBadge({{"stock", stock}, {"stockMin", minimum}, {"categorie", category}}, quantity);
        QCOMPARE(b.text, text);
        QCOMPARE(int(b.level), level);
        QCOMPARE(b.threshold, threshold);
    }

    // With no article, any non-blank typed text warns of an unknown article, while whitespace
    // alone stays silent. Quantity above stock warns with singular or plural wording, equal stock
    // does not, and services never warn.
    void pickerWarnings()
    {
        const QJsonObject two{{"stock", 2}, {"categorie", "Marchandise"}};
        const QJsonObject one{{"stock", 1}, {"categorie", "Marchandise"}};
        const QJsonObject service{{"stock", 0}, {"categorie", "Service"}};
        QCOMPARE(pickerWarning(nullptr, "cim", 1), QStringLiteral("⚠ Article inconnu — sélectionnez un article existant"));
        QCOMPARE(pickerWarning(nullptr, "  ", 1), QString());
        QCOMPARE(pickerWarning(&two, "", 3), QStringLiteral("⚠ Stock insuffisant (2 disponibles)"));
        QCOMPARE(pickerWarning(&one, "", 3), QStringLiteral("⚠ Stock insuffisant (1 disponible)"));
        QCOMPARE(pickerWarning(&two, "", 2), QString());
        QCOMPARE(pickerWarning(&service, "", 4), QString());
    }

    // Each count agrees in number with its own noun, and 0 takes the singular.
    void report()
    {
        QCOMPARE(importReport(3, 2), QStringLiteral("3 factures importées, 2 refusées"));
        QCOMPARE(importReport(1, 0), QStringLiteral("1 facture importée, 0 refusée"));
    }
};

QTEST_GUILESS_MAIN(TestSalesInvoiceRules)
#include "test_sales_invoice_rules.moc"
