// Statement figures of one small hand-computed book per zone (capital, a loan, fixed assets and
// their depreciation, purchases, sales with VAT, salaries, interest, a customer advance, closing
// stock), the mapping's edge rows, and the invariants every balanced book keeps.
#include "domain/accounting/account_number.h"
#include "domain/accounting/statements.h"

#include <QJsonObject>
#include <QMap>
#include <QtTest>

using namespace veltora::domain;
using namespace veltora::domain::statements;

namespace {

// One movement of the hand-written books: the account as typed, and an amount in currency units
// whose sign gives the side.
struct Entry
{
    const char *account;
    double amount; // currency units, + debit, − credit
};

QList<AccountBalance> book(std::initializer_list<Entry> entries)
{
    QMap<QString, qint64> balances;
    for (const Entry &e : entries)
        balances[normalizeAccountNumber(QString::fromLatin1(e.account))] += qRound64(e.amount * 100);
    QList<AccountBalance> out;
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        out.append({it.key(), 0, it.value()});
    return out;
}

// The same twelve pieces in each zone's chart, written as one list of debits (+) and credits (−).
QList<AccountBalance> ohadaBook()
{
    // Every commented group sums to zero, so the book balances. Charges come to 4M − 1M stock +
    // 1.5M + 1M + 0.25M = 5.75M against 10M of sales, a result of 4.25M.
    return book({
        {"521", 10'000'000}, {"101", -10'000'000},                   // capital
        {"521", 5'000'000}, {"162", -5'000'000},                     // loan
        {"2441", 3'000'000}, {"521", -3'000'000},                    // equipment
        {"2451", 2'000'000}, {"521", -2'000'000},                    // vehicle
        {"601", 4'000'000}, {"4452", 770'000}, {"401", -4'770'000},  // purchase with VAT
        {"411", 11'925'000}, {"701", -10'000'000}, {"4431", -1'925'000}, // sale with VAT
        {"521", 8'000'000}, {"411", -8'000'000},                     // customer pays
        {"401", 3'000'000}, {"521", -3'000'000},                     // supplier paid
        {"661", 1'500'000}, {"422", -1'200'000}, {"431", -300'000},  // salaries
        {"422", 1'200'000}, {"521", -1'200'000},                     // net pay
        {"681", 1'000'000}, {"2844", -600'000}, {"2845", -400'000},  // depreciation
        {"671", 250'000}, {"521", -250'000},                         // interest
        {"521", 500'000}, {"4191", -500'000},                        // customer advance
        {"311", 1'000'000}, {"6031", -1'000'000},                    // closing stock
    });
}

QList<AccountBalance> franceBook()
{
    // The same movements in the French chart: bank 512, purchases 607, sales 707, closing stock 37
    // against 6037, and depreciation split between 28154 and 28182.
    return book({
        {"512", 10'000'000}, {"101", -10'000'000},
        {"512", 5'000'000}, {"164", -5'000'000},
        {"2154", 3'000'000}, {"512", -3'000'000},
        {"2182", 2'000'000}, {"512", -2'000'000},
        {"607", 4'000'000}, {"44566", 770'000}, {"401", -4'770'000},
        {"411", 11'925'000}, {"707", -10'000'000}, {"44571", -1'925'000},
        {"512", 8'000'000}, {"411", -8'000'000},
        {"401", 3'000'000}, {"512", -3'000'000},
        {"641", 1'500'000}, {"421", -1'200'000}, {"431", -300'000},
        {"421", 1'200'000}, {"512", -1'200'000},
        {"6811", 1'000'000}, {"28154", -600'000}, {"28182", -400'000},
        {"661", 250'000}, {"512", -250'000},
        {"512", 500'000}, {"4191", -500'000},
        {"37", 1'000'000}, {"6037", -1'000'000},
    });
}

QList<AccountBalance> ifrsBook()
{
    // The same movements with a single 281 depreciation account against 68, and the customer
    // advance on 419.
    return book({
        {"512", 10'000'000}, {"101", -10'000'000},
        {"512", 5'000'000}, {"164", -5'000'000},
        {"215", 3'000'000}, {"512", -3'000'000},
        {"218", 2'000'000}, {"512", -2'000'000},
        {"607", 4'000'000}, {"4456", 770'000}, {"401", -4'770'000},
        {"411", 11'925'000}, {"701", -10'000'000}, {"4457", -1'925'000},
        {"512", 8'000'000}, {"411", -8'000'000},
        {"401", 3'000'000}, {"512", -3'000'000},
        {"641", 1'500'000}, {"421", -1'200'000}, {"431", -300'000},
        {"421", 1'200'000}, {"512", -1'200'000},
        {"68", 1'000'000}, {"281", -1'000'000},
        {"661", 250'000}, {"512", -250'000},
        {"512", 500'000}, {"419", -500'000},
        {"371", 1'000'000}, {"603", -1'000'000},
    });
}

// Ifrs breaks out of the switch to the final return, so every path returns a book.
QList<AccountBalance> bookOf(AccountingZone zone)
{
    switch (zone) {
    case AccountingZone::Ohada:
        return ohadaBook();
    case AccountingZone::France:
        return franceBook();
    case AccountingZone::Ifrs:
        break;
    }
    return ifrsBook();
}

// Converts expected figures to hundredths exactly as book() converts entries, so comparisons are
// exact integers.
qint64 units(double amount)
{
    return qRound64(amount * 100);
}

} // namespace

// Registering the enum lets it be a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(AccountingZone)

class TestStatements : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<AccountingZone>("zone");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("expected");
        const AccountingZone O = AccountingZone::Ohada, F = AccountingZone::France, I = AccountingZone::Ifrs;
        // The OHADA figures follow from the book. Equipment nets 3M − 0.6M = 2.4M, clients 11.925M
        // − 8M = 3.925M, suppliers 4.77M − 3M = 1.77M, and tax and social debts 1.925M + 0.3M =
        // 2.225M. Both sides total 23.745M. The TAFIRE gross cash flow is 4.25M + 1M = 5.25M, less
        // 1M of stock and 0.2M of working capital: receivables 4.695M minus payables 4.495M.
        const QList<std::tuple<AccountingZone, const char *, double>> rows = {
            // OHADA: fixed assets net of 2844 / 2845, stock net of the variation, a client advance on the liabilities side
            {O, "bilan.actif.materielEquipement", 2'400'000},
            {O, "bilan.actif.materielTransport", 1'600'000},
            {O, "bilan.actif.totalActifImmobilise", 4'000'000},
            {O, "bilan.actif.stocksMarchandises", 1'000'000},
            {O, "bilan.actif.creancesClients", 3'925'000},
            {O, "bilan.actif.autresCreances", 770'000},
            {O, "bilan.actif.totalActifCirculant", 5'695'000},
            {O, "bilan.actif.banquesCaisse", 14'050'000},
            {O, "bilan.actif.totalActif", 23'745'000},
            {O, "bilan.passif.capitalSocial", 10'000'000},
            {O, "bilan.passif.resultatNet", 4'250'000},
            {O, "bilan.passif.totalCapitauxPropres", 14'250'000},
            {O, "bilan.passif.empruntsDettesFin", 5'000'000},
            {O, "bilan.passif.totalRessourcesStables", 19'250'000},
            {O, "bilan.passif.avancesRecues", 500'000},
            {O, "bilan.passif.dettesFournisseurs", 1'770'000},
            {O, "bilan.passif.dettesFiscalesSociales", 2'225'000},
            {O, "bilan.passif.totalPassif", 23'745'000},
            {O, "compteDeResultat.produits.chiffreAffaires", 10'000'000},
            {O, "compteDeResultat.charges.achatsConsommes", 3'000'000},
            {O, "compteDeResultat.charges.chargesPersonnel", 1'500'000},
            {O, "compteDeResultat.charges.dotations", 1'000'000},
            {O, "compteDeResultat.charges.chargesFinancieres", 250'000},
            {O, "compteDeResultat.charges.totalCharges", 5'750'000},
            {O, "compteDeResultat.margeCommerciale", 7'000'000},
            {O, "compteDeResultat.valeurAjoutee", 7'000'000},
            {O, "compteDeResultat.ebe", 5'500'000},
            {O, "compteDeResultat.resultatExploitation", 4'500'000},
            {O, "compteDeResultat.resultatFinancier", -250'000},
            {O, "compteDeResultat.resultatAO", 4'250'000},
            {O, "compteDeResultat.resultat", 4'250'000},
            {O, "tafire.cafBrute", 5'250'000},
            {O, "tafire.variationStocks", 1'000'000},
            {O, "tafire.variationCreancesDettes", 200'000},
            {O, "tafire.fluxExploitation", 4'050'000},
            {O, "tafire.investissements", 5'000'000},
            {O, "tafire.financements", 15'000'000},
            {O, "tafire.variationTresorerie", 14'050'000},
            {O, "variationCapitauxPropres.autresVariations", 10'000'000},
            {O, "variationCapitauxPropres.cloture", 14'250'000},
            // PCG
            {F, "bilan.actif.immobilisationsCorporelles", 4'000'000},
            {F, "bilan.actif.stocks", 1'000'000},
            {F, "bilan.actif.tresorerie", 14'050'000},
            {F, "bilan.actif.totalActif", 23'745'000},
            {F, "bilan.passif.resultatExercice", 4'250'000},
            {F, "bilan.passif.autresDettes", 500'000},
            {F, "bilan.passif.totalDettes", 9'495'000},
            {F, "bilan.passif.totalPassif", 23'745'000},
            {F, "compteDeResultat.produits.ventesEtProductions", 10'000'000},
            {F, "compteDeResultat.charges.achatsMarchandises", 3'000'000},
            {F, "compteDeResultat.charges.dotationsAmortissements", 1'000'000},
            {F, "compteDeResultat.resultatExploitation", 4'500'000},
            {F, "compteDeResultat.resultatCourant", 4'250'000},
            {F, "compteDeResultat.resultatNet", 4'250'000},
            // IFRS
            {I, "statementOfFinancialPosition.assets.ppe", 4'000'000},
            {I, "statementOfFinancialPosition.assets.otherCurrentAssets", 770'000},
            {I, "statementOfFinancialPosition.assets.totalAssets", 23'745'000},
            {I, "statementOfFinancialPosition.equityAndLiabilities.tradeAndOtherPayables", 2'270'000},
            {I, "statementOfFinancialPosition.equityAndLiabilities.otherCurrentLiabilities", 2'225'000},
            {I, "statementOfFinancialPosition.equityAndLiabilities.totalEquity", 14'250'000},
            {I, "statementOfFinancialPosition.equityAndLiabilities.totalEquityAndLiabilities", 23'745'000},
            {I, "statementOfProfitOrLoss.costOfSales", 3'000'000},
            {I, "statementOfProfitOrLoss.administrativeExpenses", 1'500'000},
            {I, "statementOfProfitOrLoss.totalExpenses", 5'750'000},
            {I, "statementOfProfitOrLoss.profitForYear", 4'250'000},
            {I, "statementOfCashFlows.operatingActivities", 4'050'000},
            {I, "statementOfCashFlows.investingActivities", -5'000'000},
            {I, "statementOfCashFlows.financingActivities", 15'000'000},
            {I, "statementOfCashFlows.closingCash", 14'050'000},
            {I, "statementOfChangesInEquity.closingEquity", 14'250'000},
        };
        // Each row is tagged with the zone key and path, so a failure names both.
        for (const auto &[zone, path, expected] : rows)
            QTest::newRow(qPrintable(accountingZoneKey(zone) + u' ' + QLatin1StringView(path))) << zone << QString::fromLatin1(path) << expected;
    }
    // QVERIFY2 reports the path by name when the figures lack it, before its value is compared.
    void figures()
    {
        QFETCH(AccountingZone, zone);
        QFETCH(QString, path);
        QFETCH(double, expected);
        const Figures f = compute(zone, bookOf(zone));
        QVERIFY2(f.contains(path), qPrintable(path));
        QCOMPARE(f.value(path), units(expected));
    }

    // For any balanced book: assets = liabilities and equity, the income statement's result is
    // the balance sheet's, and the cash-flow and equity tables foot.
    void invariants_data()
    {
        QTest::addColumn<AccountingZone>("zone");
        QTest::newRow("OHADA") << AccountingZone::Ohada;
        QTest::newRow("FRANCE") << AccountingZone::France;
        QTest::newRow("IFRS") << AccountingZone::Ifrs;
    }
    void invariants()
    {
        // An opening year is added on top of the book. The bank opens at +800,000 and closes
        // 300,000 higher, after the 500,000 dividend. The carried result opens at −800,000 and
        // closes at 0, and the reserve closes at −300,000. Each side still matches, so the book
        // stays balanced.
        QFETCH(AccountingZone, zone);
        // The year's book with an opening carried from the year before, a dividend and an
        // allocation of the earlier result, so opening balances and equity movements are there.
        QList<AccountBalance> accounts = bookOf(zone);
        const bool ohada = zone == AccountingZone::Ohada;
        const QString bank = normalizeAccountNumber(ohada ? u"521" : u"512");
        const QString carriedResult = normalizeAccountNumber(ohada ? u"131" : u"120");
        const QString reserve = normalizeAccountNumber(ohada ? u"111" : zone == AccountingZone::France ? u"106" : u"110");
        const QString dividends = normalizeAccountNumber(u"457");
        accounts.append({carriedResult, -units(800'000), 0});       // opened, then allocated
        accounts.append({reserve, 0, -units(300'000)});
        accounts.append({dividends, 0, 0});                          // declared and paid
        for (AccountBalance &a : accounts)
            if (a.account == bank) {
                a.opening += units(800'000);
                a.closing += units(800'000) - units(500'000);
            }
        const Figures f = compute(zone, accounts);
        // The result is computed separately here and compared with both statements' result lines.
        const qint64 res = result(zone, accounts);
        if (zone == AccountingZone::Ifrs) {
            QCOMPARE(f.value("statementOfFinancialPosition.assets.totalAssets"),
                     f.value("statementOfFinancialPosition.equityAndLiabilities.totalEquityAndLiabilities"));
            QCOMPARE(f.value("statementOfFinancialPosition.equityAndLiabilities.profitForYear"), res);
            QCOMPARE(f.value("statementOfCashFlows.openingCash") + f.value("statementOfCashFlows.netIncreaseInCash"),
                     f.value("statementOfCashFlows.closingCash"));
            QCOMPARE(f.value("statementOfCashFlows.operatingActivities") + f.value("statementOfCashFlows.investingActivities")
                         + f.value("statementOfCashFlows.financingActivities"),
                     f.value("statementOfCashFlows.netIncreaseInCash"));
            QCOMPARE(f.value("statementOfChangesInEquity.dividendsPaid"), -units(500'000));
            QCOMPARE(f.value("statementOfChangesInEquity.openingEquity"), units(800'000));
            QCOMPARE(f.value("statementOfChangesInEquity.closingEquity"),
                     f.value("statementOfFinancialPosition.equityAndLiabilities.totalEquity"));
        } else {
            QCOMPARE(f.value("bilan.actif.totalActif"), f.value("bilan.passif.totalPassif"));
            QCOMPARE(f.value(ohada ? "compteDeResultat.resultat" : "compteDeResultat.resultatNet"), res);
            QCOMPARE(f.value(ohada ? "bilan.passif.resultatNet" : "bilan.passif.resultatExercice"), res);
            QCOMPARE(f.value("compteDeResultat.produits.totalProduits") - f.value("compteDeResultat.charges.totalCharges"), res);
            QCOMPARE(f.value("variationCapitauxPropres.ouverture"), units(800'000));
            QCOMPARE(f.value("variationCapitauxPropres.dividendes"), -units(500'000));
            QCOMPARE(f.value("variationCapitauxPropres.cloture"), f.value("bilan.passif.totalCapitauxPropres"));
            // TAFIRE stores investments as a positive figure, so it is subtracted here. The IFRS
            // cash-flow table instead carries investing as a negative and simply adds.
            if (ohada)
                QCOMPARE(f.value("tafire.fluxExploitation") - f.value("tafire.investissements") + f.value("tafire.financements"),
                         f.value("tafire.variationTresorerie"));
        }
    }

    // The mapping: longest prefix, contra accounts on their asset's line, third parties by side,
    // a number made of letters read as class 4; no `type` consulted.
    void rules_data()
    {
        // Each row is a one-account book, unbalanced on purpose; only the line the account maps to
        // is checked. A credit on 411 moves to advances received as a positive 70, and a debit on
        // 139 shows as a negative carried result. An overdrawn bank moves to the liabilities side,
        // and the French class 8 is not read at all.
        QTest::addColumn<AccountingZone>("zone");
        QTest::addColumn<QString>("account");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("value");
        const AccountingZone O = AccountingZone::Ohada, F = AccountingZone::France, I = AccountingZone::Ifrs;
        QTest::newRow("OHADA 2845 nets transport") << O << "2845" << -100.0 << "bilan.actif.materielTransport" << -100.0;
        QTest::newRow("OHADA 391 nets stocks") << O << "391" << -40.0 << "bilan.actif.stocksMarchandises" << -40.0;
        QTest::newRow("OHADA 491 nets clients") << O << "491" << -25.0 << "bilan.actif.creancesClients" << -25.0;
        QTest::newRow("OHADA 411 in credit") << O << "411" << -70.0 << "bilan.passif.avancesRecues" << 70.0;
        QTest::newRow("OHADA 401 in debit") << O << "401" << 30.0 << "bilan.actif.avancesFournisseurs" << 30.0;
        QTest::newRow("OHADA 521 overdraft") << O << "521" << -90.0 << "bilan.passif.tresoBanquesPassif" << 90.0;
        QTest::newRow("OHADA letters are class 4") << O << "CLIDUPONT" << 15.0 << "bilan.actif.autresCreances" << 15.0;
        QTest::newRow("OHADA 82 HAO product") << O << "821" << -60.0 << "compteDeResultat.produits.produitsHAO" << 60.0;
        QTest::newRow("OHADA 139 carried loss") << O << "139" << 50.0 << "bilan.passif.reportANouveau" << -50.0;
        QTest::newRow("PCG 2801 nets intangibles") << F << "2801" << -10.0 << "bilan.actif.immobilisationsIncorporelles" << -10.0;
        QTest::newRow("PCG 519 bank credit") << F << "519" << -80.0 << "bilan.passif.emprunts" << 80.0;
        QTest::newRow("PCG 512 overdraft") << F << "512" << -80.0 << "bilan.passif.emprunts" << 80.0;
        QTest::newRow("PCG 8 not read") << F << "801" << 80.0 << "bilan.actif.totalActif" << 0.0;
        QTest::newRow("IFRS 290 nets intangibles") << I << "290" << -5.0 << "statementOfFinancialPosition.assets.intangibleAssets" << -5.0;
        QTest::newRow("IFRS 274 loans") << I << "274" << 5.0 << "statementOfFinancialPosition.assets.investments" << 5.0;
    }
    void rules()
    {
        QFETCH(AccountingZone, zone);
        QFETCH(QString, account);
        QFETCH(double, balance);
        QFETCH(QString, path);
        QFETCH(double, value);
        // The account is normalized as the real ledger would be, so short forms and letter numbers
        // reach the mapping in stored form.
        const Figures f = compute(zone, {{normalizeAccountNumber(account), 0, units(balance)}});
        QCOMPARE(f.value(path), units(value));
    }

    void resultAccounts()
    {
        // A profit or a zero result maps to the profit account, and a loss to the loss account.
        // Each comes back normalized to nine characters.
        QCOMPARE(resultAccount(AccountingZone::Ohada, 1), QStringLiteral("131000000"));
        QCOMPARE(resultAccount(AccountingZone::Ohada, -1), QStringLiteral("139000000"));
        QCOMPARE(resultAccount(AccountingZone::France, 0), QStringLiteral("120000000"));
        QCOMPARE(resultAccount(AccountingZone::Ifrs, -5), QStringLiteral("129000000"));
    }

    // The reply nests every path as {n, nm1}; nm1 comes from the previous year's figures.
    void json()
    {
        // Figures in hundredths become units (150 gives 1.5), and dotted paths become nested
        // objects. A path present in only one year gets 0 for the other year, and a null previous
        // year gives 0 everywhere in nm1.
        const Figures n{{"bilan.actif.totalActif", 150}, {"tafire.cafBrute", 0}};
        const Figures nm1{{"bilan.actif.totalActif", 100}, {"bilan.actif.terrains", 7}};
        const QJsonObject o = toJson(n, &nm1);
        QCOMPARE(o["bilan"]["actif"]["totalActif"]["n"].toDouble(), 1.5);
        QCOMPARE(o["bilan"]["actif"]["totalActif"]["nm1"].toDouble(), 1.0);
        QCOMPARE(o["bilan"]["actif"]["terrains"]["n"].toDouble(), 0.0);
        QCOMPARE(o["bilan"]["actif"]["terrains"]["nm1"].toDouble(), 0.07);
        const QJsonObject alone = toJson(n, nullptr);
        QCOMPARE(alone["bilan"]["actif"]["totalActif"]["nm1"].toDouble(), 0.0);
    }
};

// Unlike the other test files, this one runs without creating an application object.
QTEST_APPLESS_MAIN(TestStatements)
#include "test_statements.moc"
