/*
 * Checks the money helpers: converting doubles, texts and JSON values to integer cents, rounding,
 * parsing typed amounts, decimals per currency, and formatting for screens and documents. Machine
 * input goes through toCents, which rounds the binary product amount × 100 half towards +∞ and
 * turns non-finite or unreadable input into 0. Typed input goes through parseUserAmount, which
 * rounds on the exact decimal digits and signals refusal with an empty optional. Formatting works
 * from cents, so a double is first passed through the same cent rounding.
 */
#include "domain/money/money.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTest>
#include <cmath>
#include <limits>

using namespace veltora::domain;

namespace {
const QString nnbsp = QString(QChar(0x202F)); // French group separator on screen
const QString nbsp = QString(QChar(0x00A0));  // before the currency symbol
} // namespace

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // Rounding is done on the double amount × 100, not on the decimal text. 1.005 × 100 is
    // 100.4999…, so it gives 100, while 0.125 × 100 is exactly 12.5 and goes up to 13. -12.5 also
    // goes up, to -12. Results saturate at 2^53 − 1, the largest integer a double holds exactly.
    void toCentsOfNumbers_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("binary product just under the half") << 1.005 << qint64(100);
        QTest::newRow("exact half goes up") << 0.125 << qint64(13);
        QTest::newRow("negative exact half goes up too") << -0.125 << qint64(-12);
        QTest::newRow("1.015 is 101.49999…") << 1.015 << qint64(101);
        QTest::newRow("0.29 × 100 is 28.999…") << 0.29 << qint64(29);
        QTest::newRow("whole") << 1250000.0 << qint64(125000000);
        QTest::newRow("negative") << -19.999 << qint64(-2000);
        QTest::newRow("NaN") << std::nan("") << qint64(0);
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("beyond exact integers saturates") << 1e300 << qint64(9007199254740991LL);
    }

    void toCentsOfNumbers()
    {
        QFETCH(double, amount);
        QTEST(toCents(amount), "cents");
    }

    // Text is read as its leading number, after leading spaces, with a point as the decimal mark.
    // Reading stops at the first other character, so "12,50" gives 12 (1200 cents) and "1 250"
    // gives 1 (100 cents). Exponents are read, while "Infinity" ends as 0 like any non-finite
    // value.
    void toCentsOfTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("comma ends the number") << "12,50" << qint64(1200);
        QTest::newRow("point") << "12.50" << qint64(1250);
        QTest::newRow("leading number only") << "  42.5 FCFA" << qint64(4250);
        QTest::newRow("exponent") << "1.5e3" << qint64(150000);
        QTest::newRow("grouped text stops at the space") << "1 250" << qint64(100);
        QTest::newRow("not a number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("Infinity") << "Infinity" << qint64(0);
        QTest::newRow("negative half") << "-0.125" << qint64(-12);
    }

    void toCentsOfTexts()
    {
        QFETCH(QString, text);
        QTEST(toCents(QStringView(text)), "cents");
    }

    // Numbers and numeric strings both convert; null, a missing key and a boolean all give 0
    // rather than failing.
    void toCentsOfJson()
    {
        const QJsonObject o{{"n", 4.015}, {"s", "7.5"}, {"z", QJsonValue::Null}, {"b", true}};
        QCOMPARE(toCents(o.value("n")), qint64(401)); // 401.49999…
        QCOMPARE(toCents(o.value("s")), qint64(750));
        QCOMPARE(toCents(o.value("z")), qint64(0));
        QCOMPARE(toCents(o.value("absent")), qint64(0));
        QCOMPARE(toCents(o.value("b")), qint64(0));
    }

    // roundAmount keeps the toCents rule but returns a double in units, so it shares the
    // binary-product results.
    void roundedAmount()
    {
        QCOMPARE(roundAmount(1.005), 1.0);
        QCOMPARE(roundAmount(0.125), 0.13);
        QCOMPARE(roundAmount(-0.125), -0.12);
        QCOMPARE(centsToAmount(-1250), -12.5);
    }

    // Unlike toCents on text, typed amounts accept a comma or a point as the decimal mark, spaces
    // or U+202F between groups, and U+2212 as minus. They round on the exact decimal digits, half
    // towards +∞: "1,005" is 100.5 cents → 101, "-1,005" is -100.5 → -100, and "-1,0051" is
    // -100.51 → -101. Text that mixes both marks, holds letters or a trailing sign, or has sixteen
    // whole digits is refused.
    void userAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("French decimal comma keeps its decimals") << "12,50" << true << qint64(1250);
        QTest::newRow("point also accepted") << "12.5" << true << qint64(1250);
        QTest::newRow("grouped with spaces") << "1 250 000" << true << qint64(125000000);
        QTest::newRow("grouped with narrow no-break spaces") << QString("1\u202F250,75") << true << qint64(125075);
        QTest::newRow("negative") << "-3,5" << true << qint64(-350);
        QTest::newRow("unicode minus") << QString("\u22123,5") << true << qint64(-350);
        QTest::newRow("trailing comma") << "12," << true << qint64(1200);
        QTest::newRow("leading comma") << ",5" << true << qint64(50);
        QTest::newRow("third place rounds exactly, not in binary") << "1,005" << true << qint64(101);
        QTest::newRow("third place below half") << "1,0049" << true << qint64(100);
        QTest::newRow("negative exact half goes towards +inf") << "-1,005" << true << qint64(-100);
        QTest::newRow("negative above half") << "-1,0051" << true << qint64(-101);
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("two separators") << "1.250,50" << false << qint64(0);
        QTest::newRow("letters") << "12 FCFA" << false << qint64(0);
        QTest::newRow("sign after digits") << "12-" << false << qint64(0);
        QTest::newRow("absurdly large") << "1234567890123456" << false << qint64(0);
    }

    void userAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto cents = parseUserAmount(text);
        QCOMPARE(cents.has_value(), valid);
        if (valid)
            QTEST(*cents, "cents");
    }

    // Codes compare without regard to case, so "xaf" counts. The listed zero-decimal codes give 0;
    // the others and the empty code give 2.
    void zeroDecimalCurrencies()
    {
        for (const char *code : {"XOF", "XAF", "GNF", "KMF", "JPY", "KRW", "VND", "IDR", "UGX", "RWF", "xaf"})
            QVERIFY2(currencyDecimals(QString::fromLatin1(code)) == 0, code);
        for (const char *code : {"EUR", "USD", "CDF", "MAD", "BIF", ""})
            QVERIFY2(currencyDecimals(QString::fromLatin1(code)) == 2, code);
    }

    // Zero-decimal currencies round cents to whole units half away from zero, unlike toCents: 150
    // cents is 1.5 → 2, -150 → -2, and -49 is -0.49 → 0, shown without a sign. Grouping follows
    // the locale: es-ES leaves 1234 ungrouped, and en-IN groups as 12,50,000.
    void formatting_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("XAF fr-CM, no decimals")
            << qint64(125000040) << "XAF" << "fr-CM" << "1" + nnbsp + "250" + nnbsp + "000" + nbsp + "FCFA";
        QTest::newRow("XAF half away from zero") << qint64(150) << "XAF" << "fr-CM" << "2" + nbsp + "FCFA";
        QTest::newRow("XAF negative half") << qint64(-150) << "XAF" << "fr-CM" << "-2" + nbsp + "FCFA";
        QTest::newRow("XAF never -0") << qint64(-49) << "XAF" << "fr-CM" << "0" + nbsp + "FCFA";
        QTest::newRow("XOF fr-SN") << qint64(100000) << "XOF" << "fr-SN"
                                   << "1" + nnbsp + "000" + nbsp + "F" + nnbsp + "CFA";
        QTest::newRow("EUR fr-FR, decimal comma") << qint64(100000) << "EUR" << "fr-FR" << "1" + nnbsp + "000,00" + nbsp + "€";
        QTest::newRow("EUR negative") << qint64(-5) << "EUR" << "fr-FR" << "-0,05" + nbsp + "€";
        QTest::newRow("XAF with the French locale") << qint64(99900) << "XAF" << "fr-FR" << "999" + nbsp + "FCFA";
        QTest::newRow("USD en-US, sign before symbol") << qint64(-123456789) << "USD" << "en-US" << "-$1,234,567.89";
        QTest::newRow("JPY ja-JP") << qint64(123456) << "JPY" << "ja-JP" << QString::fromUtf8("￥1,235");
        QTest::newRow("Spanish groups from five digits") << qint64(125000000) << "EUR" << "es-ES"
                                                         << "1.250.000,00" + nbsp + "€";
        QTest::newRow("Spanish four digits stay together") << qint64(123400) << "EUR" << "es-ES" << "1234,00" + nbsp + "€";
        QTest::newRow("letter symbol kept apart from digits") << qint64(150) << "BOB" << "es-BO" << "Bs" + nbsp + "1,50";
        QTest::newRow("Indian grouping") << qint64(125000000) << "INR" << "en-IN" << QString::fromUtf8("₹12,50,000.00");
    }

    void formatting()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, currency);
        QFETCH(QString, locale);
        QTEST(formatMoney(cents, currency, locale), "text");
    }

    // formatAmount turns its double into cents with toCents before formatting, so 1250000.4
    // becomes 125000040 cents and shows as 1 250 000 FCFA.
    void formatAmountRoundsThroughCents()
    {
        QCOMPARE(formatAmount(1250000.4, u"XAF", u"fr-CM"), "1" + nnbsp + "250" + nnbsp + "000" + nbsp + "FCFA");
        QCOMPARE(formatAmount(1.005), "1,00" + nbsp + "€"); // defaults EUR, fr-FR; 1.005 → 100 cents
        QCOMPARE(formatAmount(1000), "1" + nnbsp + "000,00" + nbsp + "€");
    }

    // frenchAmount writes cents with U+202F between groups and a decimal comma. It drops trailing
    // decimal zeros, and drops the decimal part entirely when it is zero: 123450 → 1 234,5.
    // formatDocumentAmount appends F CFA. The last check holds only if its output is all ASCII,
    // since any other character encodes differently in Latin-1 and UTF-8.
    void frenchAmounts()
    {
        QCOMPARE(frenchAmount(125000000), "1" + nnbsp + "250" + nnbsp + "000");
        QCOMPARE(frenchAmount(123450), "1" + nnbsp + "234,5");
        QCOMPARE(frenchAmount(-123405), "-1" + nnbsp + "234,05");
        QCOMPARE(frenchAmount(-5), QStringLiteral("-0,05"));
        QCOMPARE(frenchAmount(0), QStringLiteral("0"));
        // documents: a plain space, which every WinAnsi font has
        QCOMPARE(formatDocumentAmount(125000000), QStringLiteral("1 250 000 F CFA"));
        QCOMPARE(formatDocumentAmount(-99999), QStringLiteral("-999,99 F CFA"));
        QVERIFY(QString(formatDocumentAmount(123456789012)).toLatin1() == formatDocumentAmount(123456789012).toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
