/*
 * Table-driven Qt tests for French number formatting and parsing. Each *_data slot builds rows
 * that QFETCH and QTEST read by column name in the slot of the same base name, so a column's name
 * must match the string passed to QTEST. Formatting is checked for screen and document output, and
 * with free or fixed decimals. Parsing is checked both for a number at the start of a text and for
 * a whole text typed by a user.
 */
#include "domain/money/french_number.h"

#include <QTest>
#include <cmath>

using namespace veltora::domain;

namespace {
QString screen(const char *text)
{
    // Lets fixtures write '_' where screen grouping uses a narrow no-break space (U+202F), so
    // "1_000" becomes 1, U+202F, 000.
    return QString::fromUtf8(text).replace(u'_', QChar(0x202F));
}
} // namespace

class TestFrenchNumber : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("document");
        QTest::newRow("0") << qint64(0) << "0" << "0";
        QTest::newRow("999") << qint64(999) << "999" << "999";
        // Screen grouping is expected to use U+202F and document grouping a plain space.
        QTest::newRow("1000") << qint64(1000) << screen("1_000") << "1 000";
        QTest::newRow("-1250000") << qint64(-1250000) << screen("-1_250_000") << "-1 250 000";
        // The qint64 minimum has no positive qint64 counterpart, yet the row requires all nineteen
        // digits, grouped.
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << screen("-9_223_372_036_854_775_808")
                             << "-9 223 372 036 854 775 808";
    }

    void grouping()
    {
        QFETCH(qint64, value);
        QTEST(groupDigits(value), "screen");
        QTEST(groupDigits(value, Medium::Document), "document");
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("free");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("three places by default") << 1234.5678 << 3 << screen("1_234,568") << screen("1_234,568");
        // frenchNumber drops trailing zeros while frenchFixed keeps exactly the asked places: 2.5
        // at two places gives "2,5" and "2,50".
        QTest::newRow("no trailing zeros") << 2.5 << 2 << "2,5" << "2,50";
        QTest::newRow("whole") << 19.0 << 2 << "19" << "19,00";
        // Here ties round away from zero for both signs: 19.25 gives 19,3 and -3.25 gives -3,3.
        QTest::newRow("rate 19.25 at one place") << 19.25 << 1 << "19,3" << "19,3";
        QTest::newRow("growth -3.25") << -3.25 << 1 << "-3,3" << "-3,3";
        // A value that rounds to zero loses its sign: -0.0004 at three places must not show -0.
        QTest::newRow("tiny negative is not -0") << -0.0004 << 3 << "0" << "0,000";
        // Rounding can carry into a new group: 999.9996 becomes 1000,000 and so gains a separator.
        QTest::newRow("carry into thousands") << 999.9996 << 3 << screen("1_000") << screen("1_000,000");
        // NaN formats to an empty string in both functions.
        QTest::newRow("NaN") << std::nan("") << 2 << "" << "";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(frenchNumber(value, decimals), "free");
        QTEST(frenchFixed(value, decimals), "fixed");
    }

    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("value");
        // Only the point is a decimal separator here, so "12,50" reads as 12 and stops at the
        // comma.
        QTest::newRow("comma stops") << "12,50" << true << 12.0;
        QTest::newRow("white space then sign") << QString("\u00A0 -3.5kg") << true << -3.5;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "7." << true << 7.0;
        QTest::newRow("exponent") << "2.5E-2x" << true << 0.025;
        // An exponent with no digits is left unread, keeping the 1 before it.
        QTest::newRow("incomplete exponent") << "1e+" << true << 1.0;
        // There is no hexadecimal form: reading stops at the x after the 0.
        QTest::newRow("hex is just 0") << "0x1A" << true << 0.0;
        QTest::newRow("plus sign") << "+8" << true << 8.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("letters") << "abc12" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        const auto value = parseLeadingNumber(text);
        QCOMPARE(value.has_value(), found);
        if (found)
            QTEST(*value, "value");
    }

    // Infinity can be spelled out or reached by overflow, while an exponent that is too small
    // gives zero rather than no value.
    void leadingInfinity()
    {
        QVERIFY(std::isinf(*parseLeadingNumber(u"Infinity")));
        QVERIFY(*parseLeadingNumber(u"-Infinity") < 0);
        QVERIFY(std::isinf(*parseLeadingNumber(u"1e400")));
        QCOMPARE(*parseLeadingNumber(u"1e-400"), 0.0);
    }

    void userNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "19,25" << true << 19.25;
        QTest::newRow("point") << "5.5" << true << 5.5;
        QTest::newRow("grouped") << screen("1_250,5") << true << 1250.5;
        QTest::newRow("negative") << "-2" << true << -2.0;
        QTest::newRow("two separators") << "1,2,3" << false << 0.0;
        // Unlike parseLeadingNumber, parseUserNumber takes the whole text or nothing, so comma
        // grouping is refused rather than read in part.
        QTest::newRow("English grouping refused, not read as 1") << "1,000,000" << false << 0.0;
        // Grouping may also use U+00A0, as well as the U+202F used in the row above.
        QTest::newRow("no-break space grouping") << QString("1\u00A0250,5") << true << 1250.5;
        QTest::newRow("unit") << "12 %" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("separator alone") << "," << false << 0.0;
    }

    void userNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto value = parseUserNumber(text);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QTEST(*value, "value");
    }
};

QTEST_GUILESS_MAIN(TestFrenchNumber)
#include "test_french_number.moc"
