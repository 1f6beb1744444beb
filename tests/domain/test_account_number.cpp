// Account numbers: the one stored form, the class and the type rule, centralising roots and
// the reference charts compiled in.
#include "domain/accounting/account_number.h"
#include "domain/accounting/reference_chart.h"

#include <QSet>
#include <QtTest>

using namespace veltora::domain;

class TestAccountNumber : public QObject
{
    Q_OBJECT

private slots:
    // The rows expect whitespace anywhere to be removed, letters upper-cased, all-digit numbers
    // padded with zeros to 9 characters and anything longer cut to 9; text that is not all digits
    // is not padded.
    void normalisation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        // "6011" gets five zeros to reach 9 characters: 601100000.
        QTest::newRow("4 digits padded") << "6011" << "601100000" << true;
        QTest::newRow("3 digits padded") << "411" << "411000000" << true;
        // Ten digits are cut to the first 9, so the final 0 is lost.
        QTest::newRow("10 digits cut") << "1234567890" << "123456789" << true;
        QTest::newRow("exactly 9") << "401100000" << "401100000" << true;
        QTest::newRow("spaces inside and around") << "  40 11 " << "401100000" << true;
        // Removing the space leaves CLIDUPONT, exactly 9 characters, so nothing is cut.
        QTest::newRow("lower case with space") << "cli dupont" << "CLIDUPONT" << true;
        QTest::newRow("letters and sign cut to 9") << "CLI-DUPONT" << "CLI-DUPON" << true;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("blank") << "   " << "" << false;
        // A leading zero is kept and counts toward the 9 characters.
        QTest::newRow("leading zero kept") << "0411" << "041100000" << true;
        QTest::newRow("letters only") << "abc" << "ABC" << true;
        QTest::newRow("tab and newline") << "51\t2\n" << "512000000" << true;
        // Normalising still upper-cases and keeps accented or punctuated text; only the validity
        // check refuses it, so in these rows letters, digits and hyphens are the accepted
        // characters.
        QTest::newRow("accented letter refused") << "éa" << "ÉA" << false;
        QTest::newRow("quote refused") << "41'1" << "41'1" << false;
        QTest::newRow("semicolon refused") << "411;DROP" << "411;DROP" << false;
    }
    void normalisation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        QCOMPARE(normalizeAccountNumber(typed), stored);
        // Validity is judged on the normalised form, not on the typed text.
        QCOMPARE(isValidAccountNumber(normalizeAccountNumber(typed)), valid);
        // Normalising twice changes nothing.
        QCOMPARE(normalizeAccountNumber(stored), stored);
    }

    // accountClass is expected to return the first digit for numbers starting with 1 to 9.
    void classAndType_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("classe");
        QTest::addColumn<QString>("type");
        // The zone picks the reference chart that decides the type; accountClass itself takes no
        // zone.
        const int ohada = int(AccountingZone::Ohada), france = int(AccountingZone::France), ifrs = int(AccountingZone::Ifrs);
        QTest::newRow("101 capital") << ohada << "101000000" << 1 << "PASSIF";
        QTest::newRow("2445 equipment") << ohada << "244500000" << 2 << "ACTIF";
        QTest::newRow("31 goods") << ohada << "311000000" << 3 << "ACTIF";
        QTest::newRow("401 supplier") << ohada << "401100000" << 4 << "PASSIF";
        // 409 shares the 40 root with 401 and is expected to be PASSIF like it.
        QTest::newRow("409 supplier debit still 40") << ohada << "409000000" << 4 << "PASSIF";
        QTest::newRow("411 client") << ohada << "411000000" << 4 << "ACTIF";
        // Within class 4 the type follows the longer prefix: 4452 is ACTIF, 4431 PASSIF.
        QTest::newRow("4452 VAT recoverable") << ohada << "445200000" << 4 << "ACTIF";
        QTest::newRow("4431 VAT charged") << ohada << "443100000" << 4 << "PASSIF";
        QTest::newRow("421 staff advances") << ohada << "421000000" << 4 << "ACTIF";
        QTest::newRow("476 prepaid") << ohada << "476000000" << 4 << "ACTIF";
        QTest::newRow("477 deferred income") << ohada << "477000000" << 4 << "PASSIF";
        QTest::newRow("512 bank is an asset") << ohada << "512000000" << 5 << "ACTIF";
        QTest::newRow("521 bank") << ohada << "521000000" << 5 << "ACTIF";
        QTest::newRow("6611 wages") << ohada << "661100000" << 6 << "CHARGE";
        QTest::newRow("701 sales") << ohada << "701000000" << 7 << "PRODUIT";
        // Class 8 splits by its second digit in these rows: 81 and 89 are CHARGE, 82 and 84
        // PRODUIT.
        QTest::newRow("81 disposals value") << ohada << "812000000" << 8 << "CHARGE";
        QTest::newRow("82 disposals proceeds") << ohada << "822000000" << 8 << "PRODUIT";
        QTest::newRow("84 HAO income") << ohada << "841000000" << 8 << "PRODUIT";
        QTest::newRow("89 income tax") << ohada << "891000000" << 8 << "CHARGE";
        // A letter or a leading zero as the first character gives class 4 and PASSIF.
        QTest::newRow("letter gives class 4") << ohada << "CLIDUPONT" << 4 << "PASSIF";
        QTest::newRow("zero gives class 4") << ohada << "041100000" << 4 << "PASSIF";
        // In the French chart the five-digit prefix decides: 44566 is ACTIF, 44571 PASSIF.
        QTest::newRow("PCG 44566 deductible VAT") << france << "445660000" << 4 << "ACTIF";
        QTest::newRow("PCG 44571 VAT collected") << france << "445710000" << 4 << "PASSIF";
        QTest::newRow("PCG 425 staff advances") << france << "425000000" << 4 << "ACTIF";
        QTest::newRow("PCG 512 bank") << france << "512000000" << 5 << "ACTIF";
        QTest::newRow("IFRS 4456") << ifrs << "445600000" << 4 << "ACTIF";
        QTest::newRow("IFRS 83") << ifrs << "830000000" << 8 << "CHARGE";
    }
    void classAndType()
    {
        QFETCH(int, zone);
        QFETCH(QString, number);
        QFETCH(int, classe);
        QFETCH(QString, type);
        QCOMPARE(accountClass(number), classe);
        // accountTypeKey turns the chart's type into the key string listed in the rows.
        QCOMPARE(accountTypeKey(ReferenceChart::forZone(AccountingZone(zone)).typeOf(number)), type);
    }

    void centralizerRoots_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("root");
        QTest::newRow("411000000") << "411000000" << "411";
        // Trailing zeros are stripped from all-digit numbers: 401100000 becomes 4011.
        QTest::newRow("401100000") << "401100000" << "4011";
        // A number of zeros only keeps one zero, so its root is not empty.
        QTest::newRow("all zeros") << "000000000" << "0";
        QTest::newRow("no trailing zero") << "123456789" << "123456789";
        QTest::newRow("letters") << "CLI-DUPON" << "CLI-DUPON";
        // Numbers with letters are left whole even when they end in 0.
        QTest::newRow("letters ending in 0") << "CLI100" << "CLI100";
    }
    void centralizerRoots()
    {
        QFETCH(QString, number);
        QFETCH(QString, root);
        QCOMPARE(centralizerRoot(number), root);
    }

    // Every chart: each class 1 to 7 present at 2 and 3 digits, no number twice, numbers
    // that are digits only, and every entry a parent of its own.
    void charts_data()
    {
        QTest::addColumn<int>("zone");
        QTest::newRow("OHADA") << int(AccountingZone::Ohada);
        QTest::newRow("FRANCE") << int(AccountingZone::France);
        QTest::newRow("IFRS") << int(AccountingZone::Ifrs);
    }
    void charts()
    {
        QFETCH(int, zone);
        const ReferenceChart &chart = ReferenceChart::forZone(AccountingZone(zone));
        QVERIFY(chart.entries().size() > 100);
        QVERIFY(!chart.label().isEmpty());
        QSet<QString> seen;
        QSet<int> classesAt2, classesAt3;
        for (const ChartEntry &e : chart.entries()) {
            QVERIFY2(!seen.contains(e.numero), qPrintable(e.numero));
            seen.insert(e.numero);
            // toLongLong returns 0 when the text is not a whole number, so letters, and a number
            // of zeros only, fail this check.
            QVERIFY2(e.numero.size() >= 2 && e.numero.toLongLong() > 0, qPrintable(e.numero));
            QVERIFY2(!e.intitule.isEmpty(), qPrintable(e.numero));
            QCOMPARE(e.classe, e.numero.left(1).toInt());
            if (e.numero.size() == 2)
                classesAt2.insert(e.classe);
            if (e.numero.size() == 3)
                classesAt3.insert(e.classe);
            if (e.numero.size() > 2)
                QVERIFY2(chart.find(QStringView(e.numero).left(2)), qPrintable(e.numero));
        }
        // Classes 8 and 9 are not required at either length.
        for (int c = 1; c <= 7; ++c) {
            QVERIFY(classesAt2.contains(c));
            QVERIFY(classesAt3.contains(c));
        }
    }

    void namedAccounts()
    {
        const ReferenceChart &ohada = ReferenceChart::forZone(AccountingZone::Ohada);
        // find is given chart-length numbers, not the padded 9-character form.
        for (const char *n : {"4011", "4311", "4312", "4431", "4452", "4471", "4472", "6611", "521", "571", "641", "661"})
            QVERIFY2(ohada.find(QString::fromLatin1(n)), n);
        // titleFor takes the stored 9-character form; a number made of letters gets no title.
        QCOMPARE(ohada.titleFor(u"445200000"), QStringLiteral("TVA récupérable sur achats"));
        QCOMPARE(ohada.titleFor(u"401900000"), QStringLiteral("Fournisseurs, dettes en compte"));
        QVERIFY(ohada.titleFor(u"CLIDUPONT").isEmpty());
        const ReferenceChart &pcg = ReferenceChart::forZone(AccountingZone::France);
        for (const char *n : {"401", "411", "4456", "44566", "4457", "44571", "4686", "4687", "512", "531", "606", "641", "706"})
            QVERIFY2(pcg.find(QString::fromLatin1(n)), n);
    }
};

// The slots run without an application object.
QTEST_APPLESS_MAIN(TestAccountNumber)
#include "test_account_number.moc"
