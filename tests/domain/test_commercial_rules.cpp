// The commercial rules: identifiers, status tables both ways, the month addition and the
// recurring catch-up, totals in hundredths, and the mappings whose losses we mend.
#include "domain/commercial/commercial_mappers.h"
#include "domain/commercial/commercial_status.h"
#include "domain/commercial/commercial_totals.h"
#include "domain/commercial/numbering.h"
#include "domain/commercial/recurring.h"

#include <QtTest>

using namespace veltora::domain::commercial;

class TestCommercialRules : public QObject
{
    Q_OBJECT

private slots:
    // nextNumber counts only entries written as the prefix followed by digits, and takes the
    // highest of them, not how many there are: CLI-007 and CLI-002 give 8, not 3. "BR-12a",
    // "BL-0100" and a bare "BR-" do not count, so BR starts again at 1. Width is only the padding:
    // 9999 + 1 with width 4 is written as CMD-10000 and is not cut down.
    void identifiers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("inUse");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty, four digits") << "BL-" << 4 << QStringList{} << "BL-0001";
        QTest::newRow("empty, three digits") << "MVT-" << 3 << QStringList{} << "MVT-001";
        QTest::newRow("after the highest, not the count") << "CLI-" << 3 << QStringList{"CLI-007", "CLI-002"} << "CLI-008";
        QTest::newRow("wider written in full") << "CMD-" << 4 << QStringList{"CMD-9999"} << "CMD-10000";
        QTest::newRow("other forms ignored") << "BR-" << 4 << QStringList{"BR-12a", "BL-0100", "BR-"} << "BR-0001";
    }
    void identifiers()
    {
        QFETCH(QString, prefix);
        QFETCH(int, width);
        QFETCH(QStringList, inUse);
        QFETCH(QString, next);
        // The test joins the two steps: nextNumber finds the number and formatIdentifier pads it
        // after the prefix.
        QCOMPARE(formatIdentifier(prefix, width, nextNumber(prefix, inUse)), next);
    }

    // The same code has its own label in each of the three tables, and a code none of them knows
    // gets a different fallback in each: Brouillon for sales, En cours for orders, À valider for
    // invoices. The sales table also shows RECEIVED and PARTIAL as Brouillon.
    void statusTables_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("invoice");
        QTest::newRow("DRAFT") << "DRAFT" << "Brouillon" << "En attente" << "À valider";
        QTest::newRow("SENT") << "SENT" << "Envoyée" << "En cours" << "Validée";
        QTest::newRow("RECEIVED") << "RECEIVED" << "Brouillon" << "Reçue" << "Validée";
        QTest::newRow("PARTIAL") << "PARTIAL" << "Brouillon" << "En cours" << "Validée";
        QTest::newRow("PAID") << "PAID" << "Payée" << "En cours" << "À valider";
        QTest::newRow("CANCELLED") << "CANCELLED" << "Annulée" << "Annulée" << "Annulée";
        QTest::newRow("unknown") << "LOST" << "Brouillon" << "En cours" << "À valider";
    }
    // The round trip from label to code is checked only when the sales label belongs to a single
    // code. Brouillon is shared by DRAFT, RECEIVED, PARTIAL and unknown codes, so it cannot lead
    // back to each of them, and the unknown row has no code of its own.
    void statusTables()
    {
        QFETCH(QString, code);
        QFETCH(QString, sale);
        QFETCH(QString, order);
        QFETCH(QString, invoice);
        QCOMPARE(salesStatusShown(code), sale);
        QCOMPARE(purchaseOrderStatusShown(code), order);
        QCOMPARE(purchaseInvoiceStatusShown(code), invoice);
        // Sales statuses go back to their own code.
        if (salesStatusCode(sale) && code != QLatin1String("LOST") && sale != QLatin1String("Brouillon"))
            QCOMPARE(*salesStatusCode(sale), code);
    }

    // The write table merges the order labels and the invoice labels into four codes, and several
    // labels share one code: Reçue, Validée and Payée all become RECEIVED. En retard appears only
    // here and becomes SENT. A label that is not in the table gives no code at all.
    void purchaseWriteTable_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("code");
        QTest::newRow("En attente") << "En attente" << "DRAFT";
        QTest::newRow("À valider") << "À valider" << "DRAFT";
        QTest::newRow("En cours") << "En cours" << "SENT";
        QTest::newRow("En retard") << "En retard" << "SENT";
        QTest::newRow("Reçue") << "Reçue" << "RECEIVED";
        QTest::newRow("Validée") << "Validée" << "RECEIVED";
        QTest::newRow("Payée") << "Payée" << "RECEIVED";
        QTest::newRow("Annulée") << "Annulée" << "CANCELLED";
        QTest::newRow("unknown") << "Perdue" << "";
    }
    void purchaseWriteTable()
    {
        QFETCH(QString, shown);
        QFETCH(QString, code);
        // value_or turns a missing code into an empty string, so the "unknown" row can expect "".
        QCOMPARE(purchaseStatusCode(shown).value_or(QString()), code);
    }

    // Extra days are carried into the next month rather than cut to the month's last day. 31
    // January + 1 gives 31 February, which is 3 March in 2026 (28 days) and 2 March in 2028 (29
    // days). 29 February 2028 + 12 gives 29 February 2029, which is 1 March. A negative count goes
    // backwards.
    void monthAddition_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("to");
        QTest::newRow("31 Jan + 1, 365 days") << QDate(2026, 1, 31) << 1 << QDate(2026, 3, 3);
        QTest::newRow("31 Jan + 1, leap year") << QDate(2028, 1, 31) << 1 << QDate(2028, 3, 2);
        QTest::newRow("31 Mar + 1") << QDate(2026, 3, 31) << 1 << QDate(2026, 5, 1);
        QTest::newRow("across the year") << QDate(2026, 11, 15) << 3 << QDate(2027, 2, 15);
        QTest::newRow("29 Feb + 12") << QDate(2028, 2, 29) << 12 << QDate(2029, 3, 1);
        QTest::newRow("back two months") << QDate(2026, 3, 15) << -2 << QDate(2026, 1, 15);
    }
    void monthAddition()
    {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(QDate, to);
        QCOMPARE(addMonthsRunningOver(from, months), to);
    }

    // Every due date from next up to today, today included, is produced, and next moves to the
    // first date after today. Each step starts from the date the previous step gave, so 31 January
    // gives 3 March, then 3 April. A date past the end date is not produced and stays as next: 1
    // March is after 10 February, so only two invoices come out. A paused contract leaves next as
    // it was. trimestriel steps by three months, and "hebdo" steps by one month: 15 February, 15
    // March, then 15 April.
    void catchUp_data()
    {
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("frequence");
        QTest::addColumn<int>("invoices");
        QTest::addColumn<QDate>("after");
        // Seen on 2026-03-15.
        QTest::newRow("monthly, three periods") << "Actif" << QDate(2026, 1, 1) << QDate() << "mensuel" << 3 << QDate(2026, 4, 1);
        QTest::newRow("stops after the end date") << "Actif" << QDate(2026, 1, 1) << QDate(2026, 2, 10) << "mensuel" << 2 << QDate(2026, 3, 1);
        QTest::newRow("due today") << "Actif" << QDate(2026, 3, 15) << QDate() << "trimestriel" << 1 << QDate(2026, 6, 15);
        QTest::newRow("not yet due") << "Actif" << QDate(2026, 3, 16) << QDate() << "mensuel" << 0 << QDate(2026, 3, 16);
        QTest::newRow("paused") << "En pause" << QDate(2026, 1, 1) << QDate() << "mensuel" << 0 << QDate(2026, 1, 1);
        QTest::newRow("31 January runs over") << "Actif" << QDate(2026, 1, 31) << QDate() << "mensuel" << 2 << QDate(2026, 4, 3);
        QTest::newRow("unknown frequency is monthly") << "Actif" << QDate(2026, 2, 15) << QDate() << "hebdo" << 2 << QDate(2026, 4, 15);
    }
    void catchUp()
    {
        QFETCH(QString, statut);
        QFETCH(QDate, next);
        QFETCH(QDate, end);
        QFETCH(QString, frequence);
        QFETCH(int, invoices);
        QFETCH(QDate, after);
        // Today is passed as a fixed date, so the results do not depend on the real clock.
        const CatchUp c = veltora::domain::commercial::catchUp(statut, next, end, frequence, QDate(2026, 3, 15));
        QCOMPARE(c.dueDates.size(), invoices);
        QCOMPARE(c.next, after);
        // The first invoice falls on the old next date, so a due date is never skipped.
        if (invoices > 0)
            QCOMPARE(c.dueDates.first(), next);
    }

    // Amounts are in hundredths, and halves round towards +infinity, not away from zero. 0.5
    // hundredth rounds up to 1, but −200 at 0.25 % is −0.5 and rounds to 0, not −1.
    void vat_data()
    {
        QTest::addColumn<qint64>("ht");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("vat");
        QTest::newRow("19.25 % of 1 000") << qint64(100000) << 19.25 << qint64(19250);
        QTest::newRow("half up") << qint64(99999) << 19.25 << qint64(19250); // 19249.8075
        QTest::newRow("exact half") << qint64(200) << 0.25 << qint64(1);    // 0.5 → 1
        QTest::newRow("credit, half towards +inf") << qint64(-200) << 0.25 << qint64(0);
        QTest::newRow("zero rate") << qint64(123456) << 0.0 << qint64(0);
    }
    void vat()
    {
        QFETCH(qint64, ht);
        QFETCH(double, rate);
        QFETCH(qint64, vat);
        QCOMPARE(vatCents(ht, rate), vat);
    }

    // Quantities and prices may be JSON numbers or numeric strings. The string line is 2.5 × 100 =
    // 250.00, or 25000 hundredths. It has no tvaRate, so it takes the default of 0 passed below
    // and adds nothing to the VAT.
    void linesTotalsPerRate()
    {
        // Ten lines at 333.33: VAT on their sum, not ten rounded VATs.
        QJsonArray lines;
        for (int i = 0; i < 10; ++i)
            lines.append(QJsonObject{{"quantite", 1}, {"prixUnitaireHT", 333.33}, {"tvaRate", 19.25}});
        lines.append(QJsonObject{{"quantite", "2.5"}, {"prixUnitaireHT", "100"}}); // default rate 0
        // The second argument is the rate given to lines that have no tvaRate.
        const Totals t = linesTotals(lines, 0);
        QCOMPARE(t.ht, qint64(333330 + 25000));
        QCOMPARE(t.vat, qint64(64166)); // 3 333,30 × 19,25 % = 641,66025 (ten rounded VATs would give 641,70)
        QCOMPARE(t.ttc, t.ht + t.vat);
    }

    // invoiceTotals rounds each line's VAT to the currency's decimals before adding them up. With
    // 0 decimals the unit is a whole franc, 100 hundredths. With 2 decimals it is one cent. The
    // rate expected in each row matches the line rates averaged by HT: (2000 × 19.25 + 500 × 0) /
    // 2500 = 15.4. An empty array falls back to the default rate.
    void invoiceTotalsPerLine_data()
    {
        QTest::addColumn<QJsonArray>("lines");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("ht");
        QTest::addColumn<qint64>("vat");
        QTest::addColumn<double>("rate");
        // The tvaRate key is left out when the rate is undefined, so the line takes the
        // default-rate path.
        const auto line = [](QJsonValue q, QJsonValue price, QJsonValue rate) {
            QJsonObject l{{"quantite", q}, {"prixUnitaireHT", price}};
            if (!rate.isUndefined())
                l.insert("tvaRate", rate);
            return l;
        };
        QTest::newRow("mixed rates, own rate per line") << QJsonArray{line(2, 1000, 19.25), line(1, 500, 0)} << 0 << qint64(250000)
                                                        << qint64(38500) << 15.4;
        // Three lines of 333 at 19.25 %: 64.1025 each → 64 francs each (192), not 192.31 on the sum.
        QTest::newRow("franc: each line rounded to the unit") << QJsonArray{line(1, 333, 19.25), line(1, 333, 19.25), line(1, 333, 19.25)} << 0
                                                               << qint64(99900) << qint64(19200) << 19.25;
        // 2 francs at 25 % is 0.5 franc, which rounds up to 1 franc, or 100 hundredths.
        QTest::newRow("franc: half goes up") << QJsonArray{line(1, 2, 25)} << 0 << qint64(200) << qint64(100) << 25.0;
        QTest::newRow("euro: each line to the cent") << QJsonArray{line(1, 333.33, 20), line(1, 333.33, 20)} << 2 << qint64(66666)
                                                      << qint64(13334) << 20.0; // 66.666 → 66.67 twice
        QTest::newRow("line without rate takes the default") << QJsonArray{line("2.5", "100", QJsonValue::Undefined)} << 2 << qint64(25000)
                                                              << qint64(5000) << 20.0;
        QTest::newRow("no line") << QJsonArray{} << 0 << qint64(0) << qint64(0) << 20.0;
    }
    void invoiceTotalsPerLine()
    {
        QFETCH(QJsonArray, lines);
        QFETCH(int, decimals);
        QFETCH(qint64, ht);
        QFETCH(qint64, vat);
        QFETCH(double, rate);
        // The default rate of 20 passed here is what the no-rate row and the no-line row expect.
        const InvoiceTotals t = invoiceTotals(lines, 20, decimals);
        QCOMPARE(t.ht, ht);
        QCOMPARE(t.vat, vat);
        QCOMPARE(t.ttc, ht + vat);
        QCOMPARE(t.rate, rate);
    }

    // The third argument is the number of decimals. Rounding here also moves halves towards
    // +infinity, so a credit of exactly half a unit goes to zero while −1.5 goes to −1.
    void creditLineVatRoundsHalfUp()
    {
        QCOMPARE(lineVatCents(-200, 25, 0), qint64(0));   // −0.5 franc → 0
        QCOMPARE(lineVatCents(-600, 25, 0), qint64(-100)); // −1.5 → −1
        QCOMPARE(lineVatCents(-2, 25, 2), qint64(0));      // −0.005 → 0.00
    }

    // When a record has both a status code and a written French statut, the statut is kept over
    // the label of the code. A vatRate of 0 is kept as 0 and not replaced by the default. The
    // service id comes back as serviceId. With no due date given, echeance takes the date part of
    // date. An old record with neither statut nor vatRate gets its label from the invoice table
    // (RECEIVED becomes Validée) and a rate of 19.25.
    void mappingsKeepWhatWasWritten()
    {
        const QJsonObject paid = purchaseInvoiceFromService({{"id", "u1"}, {"reference", "F-001"}, {"status", "RECEIVED"}, {"statut", "Payée"},
                                                             {"vatRate", 0}, {"date", "2026-02-03T00:00:00Z"}});
        QCOMPARE(paid["statut"].toString(), QStringLiteral("Payée"));
        QCOMPARE(paid["tva"].toDouble(), 0.0);
        QCOMPARE(paid["serviceId"].toString(), QStringLiteral("u1"));
        QCOMPARE(paid["echeance"].toString(), QStringLiteral("2026-02-03"));
        const QJsonObject old = purchaseInvoiceFromService({{"reference", "F-2"}, {"status", "RECEIVED"}});
        QCOMPARE(old["statut"].toString(), QStringLiteral("Validée"));
        QCOMPARE(old["tva"].toDouble(), 19.25);

        // The French fields are written under the service's names, and Envoyée becomes the code
        // SENT. Not every articleId is forwarded: art-007 is left out of the first line, while
        // uuid-1 is passed through.
        const QJsonObject body = salesInvoiceBody({{"client", "SOCAM"}, {"commande", "CMD-0002"}, {"statut", "Envoyée"}, {"tva", 19.25},
                                                   {"lignes", QJsonArray{QJsonObject{{"articleId", "art-007"}, {"quantite", 1}},
                                                                         QJsonObject{{"articleId", "uuid-1"}, {"quantite", 1}}}}},
                                                  "CLI-001");
        QCOMPARE(body["commande"].toString(), QStringLiteral("CMD-0002"));
        QCOMPARE(body["status"].toString(), QStringLiteral("SENT"));
        QVERIFY(!body["lines"].toArray()[0].toObject().contains("articleId"));
        QCOMPARE(body["lines"].toArray()[1].toObject()["articleId"].toString(), QStringLiteral("uuid-1"));

        // stockActuel given as a string is read as a number, and isActive becomes actif. An
        // article with no category or agence gets Marchandise and Siège. articleChange maps stock
        // back to stockActuel.
        const QJsonObject article = articleFromService({{"id", "a1"}, {"designation", "Ciment"}, {"stockActuel", "12.5"}, {"isActive", false}});
        QCOMPARE(article["categorie"].toString(), QStringLiteral("Marchandise"));
        QCOMPARE(article["stock"].toDouble(), 12.5);
        QCOMPARE(article["actif"].toBool(), false);
        QCOMPARE(article["agence"].toString(), QStringLiteral("Siège"));
        QCOMPARE(articleChange({{"stock", 3}, {"categorie", "Service"}})["stockActuel"].toInt(), 3);
    }

    // Clients come before suppliers. Each compte is trimmed, and a compte that is blank after
    // trimming gives no account, so CLI-002 is dropped and only two accounts are left. The
    // supplier's agence is carried over.
    void partyAccountsClientsFirst()
    {
        const QJsonArray accounts = partyAccounts({QJsonObject{{"id", "CLI-001"}, {"nom", "A"}, {"compte", " 411A "}}, QJsonObject{{"id", "CLI-002"}, {"nom", "B"}, {"compte", "  "}}},
                                                  {QJsonObject{{"id", "FRN-001"}, {"nom", "C"}, {"compte", "401C"}, {"agence", "Douala"}}});
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts[0].toObject()["numero"].toString(), QStringLiteral("411A"));
        QCOMPARE(accounts[0].toObject()["type"].toString(), QStringLiteral("client"));
        QCOMPARE(accounts[1].toObject()["type"].toString(), QStringLiteral("fournisseur"));
        QCOMPARE(accounts[1].toObject()["agence"].toString(), QStringLiteral("Douala"));
    }
};

// The test class is declared in this .cpp file, so the generated moc file must be included after
// it.
QTEST_GUILESS_MAIN(TestCommercialRules)
#include "test_commercial_rules.moc"
