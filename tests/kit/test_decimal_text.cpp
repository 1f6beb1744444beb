/*
 * Checks the decimal text rules that turn typed amounts into scaled integers and back.
 * decimal::parse takes the text, the number of decimals and whether a minus is allowed, and
 * returns a state with a value scaled by ten to the power of the decimals. decimal::format groups
 * the integer part with narrow no-break spaces and a comma mark, while formatPlain leaves it
 * ungrouped. The round trip feeds both outputs back to parse. The hook test swaps the global
 * formatters in and out again.
 */
#include "client/frame/kit/rules/decimal_text.h"

#include <QtTest>

using namespace veltora::kit;

// QTest::addColumn and QFETCH can only carry types known to the meta-type system, so the State
// enum must be declared before it can be used as a data column.
Q_DECLARE_METATYPE(veltora::kit::decimal::State)

class TestDecimalText : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void roundTrip_data();
    void roundTrip();
    void formatterHook();
};

// Each row gives the input text, the decimals, whether a minus is accepted, the expected state and
// the expected scaled value.
void TestDecimalText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<decimal::State>("state");
    QTest::addColumn<qint64>("value");

    using S = decimal::State;
    QTest::newRow("empty") << "" << 2 << true << S::Empty << qint64(0);
    QTest::newRow("blank") << "  " << 2 << true << S::Empty << qint64(0);
    // A whole number is scaled by the decimals: with 2 decimals, 1250000 becomes 125000000.
    QTest::newRow("whole") << "1250000" << 2 << true << S::Valid << qint64(125000000);
    // Any of the three group spaces may separate thousands: 1 250 000,50 at 2 decimals reads as
    // 125000050.
    QTest::newRow("grouped nnbsp") << QString::fromUtf8("1\u202F250\u202F000,50") << 2 << true << S::Valid << qint64(125000050);
    QTest::newRow("grouped nbsp") << QString::fromUtf8("1\u00A0250,5") << 2 << true << S::Valid << qint64(125050);
    QTest::newRow("grouped space") << "12 500" << 0 << true << S::Valid << qint64(12500);
    // A lone point counts as the mark; "two marks" below shows that a point and a comma together
    // are refused.
    QTest::newRow("point as mark") << "19.25" << 2 << true << S::Valid << qint64(1925);
    // A fraction shorter than the decimals is padded on the right, so 0,5 at 2 decimals gives 50.
    QTest::newRow("one fraction digit") << "0,5" << 2 << true << S::Valid << qint64(50);
    QTest::newRow("three decimals") << "1,125" << 3 << true << S::Valid << qint64(1125);
    QTest::newRow("leading zeros") << "007,10" << 2 << true << S::Valid << qint64(710);
    QTest::newRow("negative") << "-45,30" << 2 << true << S::Valid << qint64(-4530);
    QTest::newRow("unicode minus") << QString::fromUtf8("\u221212") << 0 << true << S::Valid << qint64(-12);
    // Partial covers text still being typed, and its value counts what is there so far: "12,"
    // already gives 1200.
    QTest::newRow("minus alone") << "-" << 2 << true << S::Partial << qint64(0);
    QTest::newRow("trailing mark") << "12," << 2 << true << S::Partial << qint64(1200);
    QTest::newRow("mark alone") << "," << 2 << true << S::Partial << qint64(0);
    // Extra fraction digits make the text Invalid rather than being rounded.
    QTest::newRow("too many decimals refused") << "1,005" << 2 << true << S::Invalid << qint64(0);
    QTest::newRow("mark without decimals") << "12,5" << 0 << true << S::Invalid << qint64(0);
    QTest::newRow("two marks") << "1.250,50" << 2 << true << S::Invalid << qint64(0);
    QTest::newRow("letters") << "12a" << 2 << true << S::Invalid << qint64(0);
    // With the negative flag off, a leading minus is Invalid.
    QTest::newRow("negative refused") << "-3" << 2 << false << S::Invalid << qint64(0);
    QTest::newRow("minus inside") << "3-2" << 2 << true << S::Invalid << qint64(0);
    // Sixteen nines times 100 still fit in qint64, whose maximum is about 9.22e18. Seventeen nines
    // times 100 would be about 1e19, so the next row must be Invalid.
    QTest::newRow("largest safe") << "9999999999999999" << 2 << true << S::Valid << qint64(999999999999999900);
    QTest::newRow("overflow refused") << "99999999999999999" << 2 << true << S::Invalid << qint64(0);
}

void TestDecimalText::parse()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, negative);
    QFETCH(decimal::State, state);
    QFETCH(qint64, value);
    const decimal::Parsed p = decimal::parse(text, decimals, negative);
    QCOMPARE(p.state, state);
    // The value is only compared for Valid and Partial rows, so the zeros given for Empty and
    // Invalid rows are never checked.
    if (state == decimal::State::Valid || state == decimal::State::Partial)
        QCOMPARE(p.value, value);
}

// Grouped output puts a narrow no-break space every three integer digits, and plain output has
// none. Both always show exactly the given number of decimals, so 5 at 2 decimals becomes 0,05.
void TestDecimalText::format_data()
{
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("plain");

    QTest::newRow("zero") << qint64(0) << 2 << "0,00" << "0,00";
    QTest::newRow("millions") << qint64(125000050) << 2 << QString::fromUtf8("1\u202F250\u202F000,50") << "1250000,50";
    QTest::newRow("no decimals") << qint64(1250000) << 0 << QString::fromUtf8("1\u202F250\u202F000") << "1250000";
    QTest::newRow("small fraction") << qint64(5) << 2 << "0,05" << "0,05";
    QTest::newRow("negative") << qint64(-123456) << 2 << QString::fromUtf8("-1\u202F234,56") << "-1234,56";
    QTest::newRow("three digits no group") << qint64(999) << 0 << "999" << "999";
    QTest::newRow("four decimals") << qint64(12345678) << 4 << QString::fromUtf8("1\u202F234,5678") << "1234,5678";
    // The qint64 minimum has no positive counterpart in qint64, so this row checks that its digits
    // still come out whole.
    QTest::newRow("int64 min") << std::numeric_limits<qint64>::min() << 2
                               << QString::fromUtf8("-92\u202F233\u202F720\u202F368\u202F547\u202F758,08")
                               << "-92233720368547758,08";
}

void TestDecimalText::format()
{
    QFETCH(qint64, scaled);
    QFETCH(int, decimals);
    QFETCH(QString, grouped);
    QFETCH(QString, plain);
    QCOMPARE(decimal::format(scaled, decimals), grouped);
    QCOMPARE(decimal::formatPlain(scaled, decimals), plain);
}

// This adds 21 rows, one for each of the seven values at 0, 2 and 3 decimals, named as
// value/decimals.
void TestDecimalText::roundTrip_data()
{
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<int>("decimals");
    for (int d : {0, 2, 3}) {
        for (qint64 v : {qint64(0), qint64(1), qint64(-1), qint64(999), qint64(1000), qint64(123456789), qint64(-98765432101)})
            QTest::addRow("%lld/%d", static_cast<long long>(v), d) << v << d;
    }
}

void TestDecimalText::roundTrip()
{
    QFETCH(qint64, scaled);
    QFETCH(int, decimals);
    for (const QString &text : {decimal::format(scaled, decimals), decimal::formatPlain(scaled, decimals)}) {
        // parse is called without the negative flag, and the negative rows must still come back
        // Valid.
        const decimal::Parsed p = decimal::parse(text, decimals);
        QCOMPARE(p.state, decimal::State::Valid);
        QCOMPARE(p.value, scaled);
    }
}

void TestDecimalText::formatterHook()
{
    // The installed formatter replaces format's output completely, whatever the value and
    // decimals.
    decimal::setFormatter([](qint64 v, int d) { return QStringLiteral("<%1|%2>").arg(v).arg(d); });
    QCOMPARE(decimal::format(1234, 2), QStringLiteral("<1234|2>"));
    // This money formatter calls format itself, so its result shows that the hook also reaches
    // nested calls: 150000 / 100 = 1500 is rendered as <1500|0>.
    decimal::setMoneyFormatter([](qint64 cents) { return decimal::format(cents / 100, 0) + QStringLiteral(" F CFA"); });
    QCOMPARE(decimal::formatMoney(150000), QStringLiteral("<1500|0> F CFA"));
    // An empty function removes a hook, and the defaults return. The default money form reads its
    // argument as cents at 2 decimals, so 150000 gives 1 500,00.
    decimal::setFormatter({});
    decimal::setMoneyFormatter({});
    QCOMPARE(decimal::format(1234, 2), QStringLiteral("12,34"));
    QCOMPARE(decimal::formatMoney(150000), QString::fromUtf8("1\u202F500,00"));
}

QTEST_GUILESS_MAIN(TestDecimalText)
#include "test_decimal_text.moc"
