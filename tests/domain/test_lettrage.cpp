// Matching codes, their badge colour and the plain amounts of the matching messages.
#include "domain/accounting/lettrage.h"

#include <QtTest>

using namespace veltora::domain;

class TestLettrage : public QObject
{
    Q_OBJECT

private slots:
    // Codes count in letters with no zero digit: A to Z are 0 to 25, then AA is 26, AB is 27, ZZ
    // is 701 and AAA is 702. The colour column fits this rule: read the letters as plain base-26
    // digits with A as 0, then take the remainder by 6. So G (6) and AA (0) both give 0, and Z
    // (25) gives 1.
    void codes_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("colour");
        QTest::newRow("first") << qint64(0) << "A" << 0;
        QTest::newRow("second") << qint64(1) << "B" << 1;
        QTest::newRow("seventh shares A's colour") << qint64(6) << "G" << 0;
        QTest::newRow("last single letter") << qint64(25) << "Z" << 1;
        QTest::newRow("after Z") << qint64(26) << "AA" << 0;
        QTest::newRow("then") << qint64(27) << "AB" << 1;
        QTest::newRow("BA") << qint64(52) << "BA" << 2;   // B·26 + A = 26 → 2
        QTest::newRow("last two letters") << qint64(701) << "ZZ" << 3; // 25·26 + 25 = 675
        QTest::newRow("three letters") << qint64(702) << "AAA" << 0;
    }
    // Each row is checked both ways, index to code and code back to index, so the two conversions
    // must stay inverse.
    void codes()
    {
        QFETCH(qint64, index);
        QFETCH(QString, code);
        QFETCH(int, colour);
        QCOMPARE(lettrageCode(index), code);
        QCOMPARE(lettrageIndex(code), index);
        QCOMPARE(lettrageColour(code), colour);
    }

    // Anything that is not upper-case letters reads as -1, and a negative index gives a null
    // string rather than a code.
    void notCodes()
    {
        QCOMPARE(lettrageIndex(u""), -1);
        QCOMPARE(lettrageIndex(u"a"), -1);
        QCOMPARE(lettrageIndex(u"A1"), -1);
        QCOMPARE(lettrageCode(-1), QString());
        // Colours stay in 0…5 for any text a server may send.
        for (const QString &odd : {QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("ZZZZZZZZZZZZZZZZ")}) {
            const int c = lettrageColour(odd);
            QVERIFY2(c >= 0 && c < 6, qPrintable(odd));
        }
    }

    // Cents come out with a point as the decimal mark, no grouping and trailing zeros dropped:
    // 9998 gives 99.98, 150 gives 1.5 and 10000 gives 100.
    void plainAmounts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << qint64(10000) << "100";
        QTest::newRow("cents") << qint64(9998) << "99.98";
        QTest::newRow("tenths") << qint64(150) << "1.5";
        QTest::newRow("below one") << qint64(5) << "0.05";
        QTest::newRow("negative") << qint64(-150) << "-1.5";
        QTest::newRow("zero") << qint64(0) << "0";
    }
    void plainAmounts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(plainAmount(cents), text);
    }
};

QTEST_GUILESS_MAIN(TestLettrage)
#include "test_lettrage.moc"
