/*
 * Table-driven Qt tests pin the money rounding helpers. Each `_data` function lists inputs with
 * the expected result of every rounding mode, and the matching test fetches one row at a time and
 * checks all modes on it. The rows cover ties on both signs and values whose binary form sits just
 * off a half. They also cover doubles near the limit of exact integers, and NaN, infinity and huge
 * inputs, which must come back as 0 or clamp to kMaxExactInteger. Integer cents and rounding to a
 * multiple are checked apart from doubles.
 */
#include "domain/money/rounding.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace veltora::domain;

class TestRounding : public QObject
{
    Q_OBJECT

private slots:
    // One column per mode. Half up sends a tie toward +infinity (-2.5 gives -2, -0.5 gives 0),
    // while half away sends it away from zero (-2.5 gives -3). Down and up act as floor and
    // ceiling on both signs: -2.6 gives -3 down and -2 up.
    void wholeNumbers_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("halfUp");
        QTest::addColumn<qint64>("halfAway");
        QTest::addColumn<qint64>("down");
        QTest::addColumn<qint64>("up");
        QTest::newRow("2.5") << 2.5 << qint64(3) << qint64(3) << qint64(2) << qint64(3);
        QTest::newRow("-2.5") << -2.5 << qint64(-2) << qint64(-3) << qint64(-3) << qint64(-2);
        QTest::newRow("-0.5") << -0.5 << qint64(0) << qint64(-1) << qint64(-1) << qint64(0);
        QTest::newRow("-2.6") << -2.6 << qint64(-3) << qint64(-3) << qint64(-3) << qint64(-2);
        // The amount is built by the same double arithmetic a 5.5 % rate on 999 would use. 54.945
        // is past the half, so both half modes give 55, while down and up bracket it at 54 and 55.
        QTest::newRow("54.945 (999 at 5.5 %)") << 999 * 5.5 / 100 << qint64(55) << qint64(55) << qint64(54) << qint64(55);
        // floor(x + 0.5) would give 1 here: x + 0.5 rounds up to 1.0 in binary
        QTest::newRow("largest double below 0.5") << 0.49999999999999994 << qint64(0) << qint64(0) << qint64(0) << qint64(1);
        // and 2^52 + 1 here: the sum is not representable
        QTest::newRow("odd number above 2^52") << 4503599627370497.0 << qint64(4503599627370497LL)
                                               << qint64(4503599627370497LL) << qint64(4503599627370497LL)
                                               << qint64(4503599627370497LL);
        // Non-finite input yields 0 in every mode, and -1e30 is clamped to -kMaxExactInteger
        // instead of overflowing qint64.
        QTest::newRow("NaN") << std::nan("") << qint64(0) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << qint64(0) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("huge saturates") << -1e30 << -kMaxExactInteger << -kMaxExactInteger << -kMaxExactInteger
                                        << -kMaxExactInteger;
    }

    // QTEST compares each call with the column of the same name in the current row, so one row
    // checks four helpers on the same input.
    void wholeNumbers()
    {
        QFETCH(double, x);
        QTEST(roundHalfUp(x), "halfUp");
        QTEST(roundHalfAwayFromZero(x), "halfAway");
        QTEST(roundDown(x), "down");
        QTEST(roundUp(x), "up");
    }

    // Rounding to a number of decimals has only the two half modes. A value with fewer decimals
    // than asked must come back unchanged.
    void decimals_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("halfUp");
        QTest::addColumn<double>("halfAway");
        // the binary product 1.005 × 100 is 100.4999…, while the written number is a half
        QTest::newRow("1.005 at 2") << 1.005 << 2 << 1.0 << 1.01;
        QTest::newRow("-3.25 at 1 (growth label)") << -3.25 << 1 << -3.2 << -3.3;
        QTest::newRow("3.25 at 1") << 3.25 << 1 << 3.3 << 3.3;
        QTest::newRow("payroll rate at 3") << 5413.0 / 100000 * 100 << 3 << 5.413 << 5.413;
        QTest::newRow("2/3 at 3") << 2.0 / 3 << 3 << 0.667 << 0.667;
        // As with 1.005, the two modes part here: half up keeps 9.99, while half away carries
        // through both decimals into the next unit, 10.0.
        QTest::newRow("9.995 at 2 carries") << 9.995 << 2 << 9.99 << 10.0;
        QTest::newRow("0.5 at 0") << 0.5 << 0 << 1.0 << 1.0;
        // At zero decimals the whole-number tie rules hold: -0.5 goes to 0 for half up and to -1
        // for half away.
        QTest::newRow("-0.5 at 0") << -0.5 << 0 << 0.0 << -1.0;
        QTest::newRow("already short") << 12.5 << 2 << 12.5 << 12.5;
        // NaN yields 0.0 at any number of decimals, in both modes.
        QTest::newRow("NaN") << std::nan("") << 2 << 0.0 << 0.0;
    }

    // QTEST on doubles uses Qt's fuzzy comparison, so an expected 0.667 matches a rounded result
    // whose binary value is not exactly 0.667.
    void decimals()
    {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QTEST(roundHalfUpTo(x, decimals), "halfUp");
        QTEST(roundHalfAwayFromZeroTo(x, decimals), "halfAway");
    }

    // Rounding goes toward +infinity to the next multiple: 123456 becomes 124000, an exact
    // multiple stays put, and 0.01 past it jumps to 125000. For -1500 that means -1000, and a step
    // of 0 is expected to return 0.
    void multiples()
    {
        QCOMPARE(roundUpToMultiple(123456.0, 1000), qint64(124000));
        QCOMPARE(roundUpToMultiple(124000.0, 1000), qint64(124000));
        QCOMPARE(roundUpToMultiple(124000.01, 1000), qint64(125000));
        QCOMPARE(roundUpToMultiple(-1500.0, 1000), qint64(-1000));
        QCOMPARE(roundUpToMultiple(10.0, 0), qint64(0));
    }

    // The input is integer cents and the output whole units, so 250 cents is an exact tie at 2.5
    // units. Half up gives 3 and -2 for ±250, half away gives 3 and -3. -50 is the -0.5 tie (0
    // against -1), and -49 is under the half, so both modes give 0.
    void centsToUnits_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<qint64>("halfUp");
        QTest::addColumn<qint64>("halfAway");
        QTest::newRow("250") << qint64(250) << qint64(3) << qint64(3);
        QTest::newRow("-250") << qint64(-250) << qint64(-2) << qint64(-3);
        QTest::newRow("-251") << qint64(-251) << qint64(-3) << qint64(-3);
        QTest::newRow("249") << qint64(249) << qint64(2) << qint64(2);
        QTest::newRow("-49") << qint64(-49) << qint64(0) << qint64(0);
        QTest::newRow("-50") << qint64(-50) << qint64(0) << qint64(-1);
        QTest::newRow("whole") << qint64(-125000000) << qint64(-1250000) << qint64(-1250000);
    }

    // The integer path has no binary fraction, so the ties in these rows are exact and the only
    // difference between the modes is the direction of a negative tie.
    void centsToUnits()
    {
        QFETCH(qint64, cents);
        QTEST(centsToUnitsHalfUp(cents), "halfUp");
        QTEST(centsToUnitsHalfAwayFromZero(cents), "halfAway");
    }
};

QTEST_GUILESS_MAIN(TestRounding)
#include "test_rounding.moc"
