// The financial-statements view's rules: number display, variation, balance check, allocation,
// the interim statement, the tabs per zone, the notes and the closing texts.
#include "client/accounting/rules/statement_rules.h"
#include "client/accounting/rules/statement_tables.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>

using namespace veltora::accounting::statements;

// Each test calls one free function from the statements rules and compares the exact output text
// or value, so any change to wording, separators, arrows or rounding shows up here.
class TestStatementRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a value and a screen-or-document flag with the exact expected text. The rows
    // cover negatives in parentheses, a zero dash that differs between screen and document, and
    // grouping that uses U+202F on screen but its own separator in a document.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("text");
        // -1250.4 becomes "(1 250)": the decimals are dropped, and the minus sign is replaced by
        // parentheses.
        QTest::newRow("negative with decimals") << -1250.4 << false << QStringLiteral("(1\u202F250)");
        QTest::newRow("zero on screen") << 0.0 << false << QStringLiteral("–");
        QTest::newRow("zero in a document") << 0.0 << true << QStringLiteral("—");
        QTest::newRow("positive, document grouping") << 1250000.0 << true << QStringLiteral("1 250 000");
        // 999.5 becomes 1000 and then gains a group separator, so rounding happens before grouping
        // and a half rounds up.
        QTest::newRow("half rounds up") << 999.5 << false << QStringLiteral("1\u202F000");
    }
    // Runs statementNumber once per data row.
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(bool, document);
        QFETCH(QString, text);
        QCOMPARE(statementNumber(value, document), text);
    }

    // The expected text is a sign, the percentage to one decimal, " %" and an arrow. An N-1 of
    // zero yields an empty string rather than a division.
    void variation_data()
    {
        QTest::addColumn<double>("n");
        QTest::addColumn<double>("nm1");
        QTest::addColumn<QString>("text");
        QTest::newRow("up") << 120.0 << 100.0 << QStringLiteral("+20.0 % ↑");
        QTest::newRow("no N-1") << 120.0 << 0.0 << QString();
        // (80 − (−100)) / |−100| = +180 %. The divisor is the absolute N-1, so a rise from a
        // negative base still reads as an increase.
        QTest::newRow("from a negative") << 80.0 << -100.0 << QStringLiteral("+180.0 % ↑");
        QTest::newRow("down") << 50.0 << 200.0 << QStringLiteral("-75.0 % ↓");
        // No change gives "+0.0 % ↑", so zero counts as upward.
        QTest::newRow("unchanged") << 100.0 << 100.0 << QStringLiteral("+0.0 % ↑");
    }
    void variation()
    {
        QFETCH(double, n);
        QFETCH(double, nm1);
        QFETCH(QString, text);
        QCOMPARE(variationText(n, nm1), text);
    }

    // Asset and liability totals go in, and a text formed with the caller's money formatter comes
    // out.
    void balance()
    {
        // One-decimal formatting keeps the expected strings independent of the application's
        // currency formatting.
        auto money = [](double v) { return QString::number(v, 'f', 1); };
        // A gap of 0.6 still counts as balanced, and the text then shows only the asset total. The
        // exact tolerance lies between 0.6 and 2, and this test does not pin it down.
        const BalanceCheck ok = balanceCheck(1'000'000, 1'000'000.6, money);
        QVERIFY(ok.balanced);
        QCOMPARE(ok.text, QStringLiteral("Bilan équilibré — Actif = Passif = 1000000.0"));
        // A gap of 2 is reported with both totals and the difference, each passed through the same
        // formatter.
        const BalanceCheck off = balanceCheck(1'000'000, 1'000'002, money);
        QVERIFY(!off.balanced);
        QCOMPARE(off.text, QStringLiteral("Déséquilibre : Actif 1000000.0 ≠ Passif 1000002.0 (écart : 2.0)"));
    }

    // Shares add up to the result; the reserve is rounded to the unit and stops at 10 % of capital.
    void allocation_data()
    {
        // Amounts are in hundredths. A loss goes entirely to retained earnings (report à nouveau),
        // and the reserve takes 5 % of a profit until reserve plus share reaches 10 % of capital.
        QTest::addColumn<qint64>("result");
        QTest::addColumn<qint64>("capital");
        QTest::addColumn<qint64>("reserve");
        QTest::addColumn<qint64>("toReserve");
        QTest::addColumn<qint64>("toReport");
        QTest::newRow("loss") << qint64(-50'000) << qint64(100'000'00) << qint64(0) << qint64(0) << qint64(-50'000);
        QTest::newRow("5 %") << qint64(1'000'000'00) << qint64(100'000'000'00) << qint64(0) << qint64(50'000'00) << qint64(950'000'00);
        // 5 % of 1 234 567 hundredths is 61 728.35, which is 617.28 units. That rounds to 617
        // units, stored as 61 700, and the remaining 1 172 867 goes to report.
        QTest::newRow("rounded share") << qint64(1'234'567) << qint64(100'000'000'00) << qint64(0) << qint64(61'700) << qint64(1'172'867);
        // The ceiling is 10 % of 1 000 000.00, which is 100 000.00. The reserve already holds 80
        // 000.00, so only 20 000.00 of the 50 000.00 share fits, and the rest goes to report.
        QTest::newRow("near the ceiling") << qint64(1'000'000'00) << qint64(1'000'000'00) << qint64(80'000'00) << qint64(20'000'00)
                                          << qint64(980'000'00);
        QTest::newRow("ceiling reached") << qint64(1'000'000'00) << qint64(1'000'000'00) << qint64(100'000'00) << qint64(0)
                                         << qint64(1'000'000'00);
    }
    void allocation()
    {
        QFETCH(qint64, result);
        QFETCH(qint64, capital);
        QFETCH(qint64, reserve);
        QFETCH(qint64, toReserve);
        QFETCH(qint64, toReport);
        const Allocation a = allocate(result, capital, reserve);
        QCOMPARE(a.legalReserve, toReserve);
        QCOMPARE(a.reportANouveau, toReport);
        // Whatever the rounding or the cap, the two shares must add back to the result exactly.
        QCOMPARE(a.legalReserve + a.reportANouveau, result);
    }

    void interim()
    {
        // Each line is account, label, date, debit and credit, in hundredths. The window runs from
        // 2025-02-01 to 2025-03-31.
        const QList<LedgerLine> lines = {
            {"521000000", "Banque", "2025-01-02", 1'000'00, 0},
            {"101000000", "Capital", "2025-01-02", 0, 1'000'00},
            {"601000000", "Achats", "2025-01-20", 300'00, 0},       // before "Du": not counted
            {"521000000", "Banque", "2025-01-20", 0, 300'00},       // before "Du": counted (class 5)
            {"411000000", "Clients", "2025-03-01T10:00:00", 0, 50'00}, // a client in credit
            {"701000000", "Ventes", "2025-03-01", 0, 200'00},
            {"521000000", "Banque", "2025-03-01", 250'00, 0},
            {"244000000", "Matériel", "2025-03-02", 400'00, 0},
            {"521000000", "Banque", "2025-03-02", 0, 400'00},
            {"284400000", "Amortissements", "2025-03-31", 0, 40'00},
            {"681000000", "Dotations", "2025-03-31", 40'00, 0},
            {"701000000", "Ventes", "2025-04-02", 0, 999'00},        // after "Au"
            {"521000000", "Banque", "2025-04-02", 999'00, 0},
        };
        // Balance-sheet accounts accumulate from before the start date, as the Capital line and
        // the January bank lines show. Income and expense lines count only inside the window.
        const Interim s = interimStatement(lines, QDate(2025, 2, 1), QDate(2025, 3, 31));
        // Each row is rendered as "code  label=value", with the code and label joined by two
        // spaces as the statement builds them.
        auto labels = [](const QList<InterimRow> &rows) {
            QStringList out;
            for (const InterimRow &r : rows)
                out << r.label + u'=' + QString::number(r.value);
            return out;
        };
        // Depreciation stays on the asset side as a negative row, not netted into equipment. Bank
        // is 1000 − 300 + 250 − 400 = 550.00, and the April receipt is excluded.
        QCOMPARE(labels(s.actif), (QStringList{"244000000  Matériel=40000", "284400000  Amortissements=-4000", "521000000  Banque=55000"}));
        // The client account with a credit balance moves to liabilities with a positive 5000.
        QCOMPARE(labels(s.passif), (QStringList{"101000000  Capital=100000", "411000000  Clients=5000"}));
        QCOMPARE(labels(s.produits), (QStringList{"701000000  Ventes=20000"}));
        QCOMPARE(labels(s.charges), (QStringList{"681000000  Dotations=4000"}));
        // Sales 20000 minus the depreciation charge 4000 gives 16000.
        QCOMPARE(s.result, qint64(16000));
        // A window after every dated line leaves no income rows.
        QVERIFY(interimStatement(lines, QDate(2025, 12, 1), QDate(2025, 12, 31)).produits.isEmpty());
        // An empty ledger gives a statement whose empty() reports true.
        QVERIFY(interimStatement({}, QDate(2025, 1, 1), QDate(2025, 12, 31)).empty());
    }

    // interimDefaults clamps "today" into the fiscal year for the end date, and clampRange pulls a
    // user range into the year.
    void interimRange()
    {
        const QDate start(2025, 1, 1), end(2025, 12, 31);
        // June today gives (start, today). A later date gives (start, end), and an earlier one
        // collapses to (start, start).
        QCOMPARE(interimDefaults(start, end, QDate(2025, 6, 15)), std::make_pair(start, QDate(2025, 6, 15)));
        QCOMPARE(interimDefaults(start, end, QDate(2027, 1, 1)), std::make_pair(start, end));
        QCOMPARE(interimDefaults(start, end, QDate(2024, 1, 1)), std::make_pair(start, start));
        QCOMPARE(clampRange(QDate(2024, 5, 1), QDate(2026, 1, 1), start, end), std::make_pair(start, end));
        // When from is after to, the end is raised to the start: 2025-05-01 and 2025-04-01 give
        // 2025-05-01 twice.
        QCOMPARE(clampRange(QDate(2025, 5, 1), QDate(2025, 4, 1), start, end), std::make_pair(QDate(2025, 5, 1), QDate(2025, 5, 1)));
    }

    // A remembered tab is kept when the zone offers it; otherwise the zone's first tab is shown,
    // which is "bilan" for FRANCE and "sofp" for IFRS.
    void tabs_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("kept") << "OHADA" << "tafire" << "tafire";
        QTest::newRow("OHADA tab in FRANCE") << "FRANCE" << "tafire" << "bilan";
        QTest::newRow("IFRS first") << "IFRS" << "bilan" << "sofp";
        // An empty zone falls back to the FRANCE tab list, which includes "affec".
        QTest::newRow("no zone reads as FRANCE") << "" << "affec" << "affec";
    }
    void tabs()
    {
        QFETCH(QString, zone);
        QFETCH(QString, remembered);
        QFETCH(QString, shown);
        QCOMPARE(tabOrFirst(zone, remembered), shown);
    }

    // Every row of every table reads a field; no field is read twice inside one table.
    void tablesReadFields()
    {
        // Walks every zone, every tab of that zone, and every table of that tab.
        for (const QString zone : {"OHADA", "FRANCE", "IFRS"})
            for (const StatementTab &tab : tabsFor(zone))
                for (const StatementTable &t : tablesFor(zone, tab.key)) {
                    QSet<QString> seen;
                    for (const StatementRow &r : t.rows) {
                        // A row has an empty field exactly when it is a Section row, so headings
                        // never read data and data rows always do.
                        QCOMPARE(r.field.isEmpty(), r.kind == RowKind::Section);
                        if (!r.field.isEmpty()) {
                            // The field name is the failure message, so a duplicate names itself.
                            QVERIFY2(!seen.contains(r.field), qPrintable(r.field));
                            seen.insert(r.field);
                        }
                    }
                }
    }

    void notes()
    {
        // With only the year set, each note falls back to a text naming the year.
        NoteInput in;
        in.year = 2025;
        QCOMPARE(noteText("note2", in), QStringLiteral("Néant — aucune immobilisation enregistrée sur l'exercice 2025."));
        QCOMPARE(noteText("note6", in), QStringLiteral("Données RH non disponibles — vérifiez le module Ressources Humaines."));
        QCOMPARE(noteText("note8", in), QStringLiteral("Données TAFIRE non disponibles pour l'exercice 2025."));
        // Balance rows are account, label, debit and credit, in hundredths.
        in.balance = {{"244000000", "Matériel", 400'00, 0}, {"284400000", "Amortissements", 0, 40'00},
                      {"411000000", "Clients", 125'000'00, 0}, {"401000000", "Fournisseurs", 0, 0}};
        // Only the 244 row is listed, at 400.00 shown as "400". The depreciation row and the zero
        // supplier row do not appear.
        QCOMPARE(noteText("note2", in), QStringLiteral("Immobilisations au 31/12/2025 :\n  244000000  Matériel  →  400"));
        // Receivables use U+202F grouping, and the date is 31/12 of the year. With no debt
        // balance, the debts block reads "Néant".
        QCOMPARE(noteText("note4", in),
                 QStringLiteral("Créances au 31/12/2025 :\n  411000000  Clients  →  125\u202F000\n\nDettes au 31/12/2025 :\n  Néant"));
        // The three HrStats values feed the headcount, the monthly payroll and the contract
        // breakdown.
        in.hr = HrStats{3, 450'000'00, {{"FULL_TIME", 2}, {"OTHER", 1}}};
        // The note formats payroll through this callback: 45 000 000 hundredths divided by 100
        // gives "450000 FCFA".
        in.money = [](qint64 c) { return QString::number(c / 100) + QStringLiteral(" FCFA"); };
        // FULL_TIME gets a French label, while the unknown OTHER key is shown as it is.
        QCOMPARE(noteText("note6", in),
                 QStringLiteral("Effectifs et charges de personnel — exercice 2025 :\n\n  Effectif total actif    : 3 employé(s)\n"
                                "  Masse salariale / mois  : 450000 FCFA\n\n  Répartition par contrat :\n"
                                "    - Temps plein        : 2\n    - OTHER              : 1"));
        // Only the "n" values are read. -10 is shown as "(10)" and 5250000 gets the same grouping
        // as statementNumber.
        in.tafire = QJsonDocument::fromJson(R"({"cafBrute":{"n":5250000,"nm1":0},"variationTresorerie":{"n":-10,"nm1":0}})").object();
        QCOMPARE(noteText("note8", in), QStringLiteral("Flux de trésorerie — exercice 2025 (TAFIRE) :\n\n"
                                                       "  CAF brute                   : 5\u202F250\u202F000\n"
                                                       "  Variation nette trésorerie  : (10)"));
    }

    void carryCountAndClosingText()
    {
        // Five rows mix balance-sheet, zero-balance, income-statement and non-numeric accounts.
        // Exactly 3 of them must be counted as accounts to carry forward.
        const QList<BalanceRow> rows = {{"101000000", "Capital", 0, 1000}, {"521000000", "Banque", 1000, 0},
                                        {"411000000", "Clients", 0, 0}, {"601000000", "Achats", 500, 0}, {"CLIDUPONT", "Dupont", 1, 0}};
        QCOMPARE(accountsToCarry(rows), 3);
        // The closing text names the next fiscal year (2025 gives 2026) and the AN journal.
        QCOMPARE(closingSuccessText(1, 2025), QStringLiteral("1 écriture(s) d'à-nouveaux générées automatiquement dans le journal AN de l'exercice 2026."));
        // With zero entries, the carried-accounts phrase is absent.
        QVERIFY(!closingSuccessText(0, 2025).contains(u"ont été reportées"));
    }
};

// No QApplication is created, so these rules must run without any widgets.
QTEST_APPLESS_MAIN(TestStatementRules)
#include "test_statement_rules.moc"
