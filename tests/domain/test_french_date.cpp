/*
 * Checks French date display, strict ISO and French parsing, and the replaceable clock. The local
 * zone is set through the TZ variable: Douala, UTC+1, is set before the first test and again after
 * each test, so a zone change made inside one test does not reach the next. Timestamps without a
 * zone, and dates used as moments, are read in that local zone. While a FixedClock is alive,
 * Clock::today() and Clock::now() return its time instead of the system time.
 */
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"

#include <QTest>
#include <QTimeZone>
#include <ctime>

using namespace veltora::domain;

namespace {
// TZ is set and then tzset() is called, so the C library reloads the zone and local-time
// conversions that follow use it.
void useLocalZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}
} // namespace

class TestFrenchDate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useLocalZone("Africa/Douala"); // UTC+1 all year
    }

    // cleanup runs after every test function, so the switch to New York in localDates does not
    // reach later tests.
    void cleanup()
    {
        useLocalZone("Africa/Douala");
    }

    // A date is written as dd/MM/yyyy, and an invalid date gives an empty string. frenchDateOrDash
    // accepts only ISO text and shows an em dash for anything else. The long form writes the day
    // without a leading zero. A UTC time is converted to local time first: 23:30 UTC is 00:30 the
    // next day in Douala.
    void shortAndLongForms()
    {
        QCOMPARE(frenchDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(frenchDate(QDate()), QString());
        QCOMPARE(frenchDateOrDash(u"2026-03-05"), QStringLiteral("05/03/2026"));
        QCOMPARE(frenchDateOrDash(u""), QStringLiteral("—"));
        QCOMPARE(frenchDateOrDash(u"05/03/2026"), QStringLiteral("—"));
        QCOMPARE(frenchLongDate(QDate(2019, 1, 15)), QStringLiteral("15 janvier 2019"));
        QCOMPARE(frenchLongDate(QDate(2026, 8, 1)), QStringLiteral("1 août 2026"));
        QCOMPARE(frenchDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 7))), QStringLiteral("31/12/2026 23:59:07"));
        QCOMPARE(frenchDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc())),
                 QStringLiteral("01/01/2027 00:30:00"));
    }

    // The two short forms differ only in June and July: the abbreviation keeps Juin and Juil,
    // while the first-three form cuts both to Jui. A month outside 1 to 12 gives an empty string.
    void months()
    {
        const QStringList names = QString::fromUtf8("janvier février mars avril mai juin juillet août septembre "
                                                    "octobre novembre décembre").split(u' ');
        const QStringList abbreviations =
            QString::fromUtf8("Jan Fév Mar Avr Mai Juin Juil Aoû Sep Oct Nov Déc").split(u' ');
        const QStringList firstThree = QString::fromUtf8("Jan Fév Mar Avr Mai Jui Jui Aoû Sep Oct Nov Déc").split(u' ');
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(frenchMonthName(m), names[m - 1]);
            QCOMPARE(frenchMonthAbbreviation(m), abbreviations[m - 1]);
            QCOMPARE(frenchMonthFirstThree(m), firstThree[m - 1]);
        }
        QCOMPARE(frenchMonthTitle(8), QString::fromUtf8("Août"));
        QCOMPARE(frenchMonthTitle(12), QString::fromUtf8("Décembre"));
        QCOMPARE(frenchMonthName(0), QString());
        QCOMPARE(frenchMonthAbbreviation(13), QString());
    }

    // Only yyyy-MM-dd with two-digit month and day, a real calendar date and no trailing text is
    // accepted.
    void isoDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "2026-03-05" << QDate(2026, 3, 5);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "2026-02-30" << QDate();
        QTest::newRow("month 13") << "2026-13-01" << QDate();
        QTest::newRow("short form") << "2026-3-5" << QDate();
        QTest::newRow("French form") << "05/03/2026" << QDate();
        QTest::newRow("trailing text") << "2026-03-05x" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void isoDates()
    {
        QFETCH(QString, text);
        QTEST(parseIsoDate(text), "date");
    }

    // Fractions are cut to milliseconds, not rounded. An offset is subtracted to reach UTC:
    // 08:00+02:00 is 06:00 UTC, and 08:00−03:30 is 11:30 UTC. A stamp without a zone is read as
    // Douala time, so 08:00 is 07:00 UTC. A date alone is local midnight, which is 23:00 UTC the
    // day before. Hour 24 and an offset of +25:00 are rejected.
    void timestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc");
        const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
        };
        QTest::newRow("Z with milliseconds") << "2026-01-15T23:30:00.123Z" << utc(2026, 1, 15, 23, 30, 0, 123);
        QTest::newRow("microseconds cut to milliseconds") << "2026-01-15T10:00:00.123456Z" << utc(2026, 1, 15, 10, 0, 0, 123);
        QTest::newRow("offset") << "2026-01-15T08:00:00+02:00" << utc(2026, 1, 15, 6, 0);
        QTest::newRow("offset without colon") << "2026-01-15T08:00:00-0330" << utc(2026, 1, 15, 11, 30);
        QTest::newRow("no seconds") << "2026-01-15T08:00Z" << utc(2026, 1, 15, 8, 0);
        QTest::newRow("no zone is local time") << "2026-01-15 08:00:00" << utc(2026, 1, 15, 7, 0);
        QTest::newRow("date alone is local midnight") << "2026-01-15" << utc(2026, 1, 14, 23, 0);
        QTest::newRow("hour 24") << "2026-01-15T24:00:00Z" << QDateTime();
        QTest::newRow("bad offset") << "2026-01-15T08:00:00+25:00" << QDateTime();
        QTest::newRow("not a stamp") << "yesterday" << QDateTime();
    }

    void timestamps()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, utc);
        const QDateTime parsed = parseIsoDateTime(text);
        QCOMPARE(parsed.isValid(), utc.isValid());
        if (utc.isValid()) {
            QCOMPARE(parsed.toUTC(), utc);
            // Whatever offset the text carried, the result comes back in local time.
            QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
        }
    }

    // A stamp is converted to the local zone before its date is taken, but a date alone keeps its
    // calendar day in every zone.
    void localDates()
    {
        // late evening UTC is already the next day in Douala
        QCOMPARE(localDate(u"2026-01-15T23:30:00Z"), QDate(2026, 1, 16));
        QCOMPARE(frenchDate(u"2026-01-15T23:30:00.000Z"), QStringLiteral("16/01/2026"));
        QCOMPARE(frenchDate(u"2026-01-15"), QStringLiteral("15/01/2026"));
        QCOMPARE(frenchDate(u"n/a"), QString());

        // west of Greenwich a date alone must not slip to the day before
        useLocalZone("America/New_York");
        QCOMPARE(localDate(u"2026-01-15"), QDate(2026, 1, 15));
        QCOMPARE(frenchDate(u"2026-01-15"), QStringLiteral("15/01/2026"));
        QCOMPARE(localDate(u"2026-01-15T03:00:00Z"), QDate(2026, 1, 14));
    }

    // Surrounding spaces and one-digit days or months are accepted. An impossible day such as 31
    // April, or ISO order, gives an invalid date.
    void frenchInput()
    {
        QCOMPARE(parseFrenchDate(u"05/03/2026"), QDate(2026, 3, 5));
        QCOMPARE(parseFrenchDate(u" 5/3/2026 "), QDate(2026, 3, 5));
        QCOMPARE(parseFrenchDate(u"31/04/2026"), QDate());
        QCOMPARE(parseFrenchDate(u"2026-03-05"), QDate());
    }

    // isoTimestamp writes UTC with milliseconds and a Z: 14:03:09 in Douala becomes 13:03:09.000Z.
    // Parsing it back gives a value equal to the local time it came from.
    void isoTexts()
    {
        QCOMPARE(isoDate(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
        QCOMPARE(isoMonth(QDate(2026, 3, 5)), QStringLiteral("2026-03"));
        QCOMPARE(isoDate(QDate()), QString());
        const QDateTime local(QDate(2026, 3, 5), QTime(14, 3, 9));
        QCOMPARE(isoTimestamp(local), QStringLiteral("2026-03-05T13:03:09.000Z"));
        QCOMPARE(parseIsoDateTime(isoTimestamp(local)), local);
    }

    // While the FixedClock in this block is alive, Clock reads its time. Advancing 45 seconds from
    // 23:59:30 crosses midnight into 1 June at 00:00:15. A time set in UTC is read back as local
    // time, so 00:30 UTC is 01:30. Once the clock is destroyed, Clock returns to the system time,
    // which the last check can only tell apart from the fixed time when the two differ.
    void fixedClock()
    {
        {
            FixedClock clock(QDate(2026, 5, 31), QTime(23, 59, 30));
            QCOMPARE(Clock::today(), QDate(2026, 5, 31));
            clock.advanceSeconds(45);
            QCOMPARE(Clock::today(), QDate(2026, 6, 1));
            QCOMPARE(Clock::now(), QDateTime(QDate(2026, 6, 1), QTime(0, 0, 15)));
            clock.set(QDateTime(QDate(2026, 1, 1), QTime(0, 30), QTimeZone::utc()));
            QCOMPARE(Clock::now().timeSpec(), Qt::LocalTime); // always read as local time
            QCOMPARE(Clock::now().time(), QTime(1, 30));
        }
        // released: back on the system clock, wherever it stands
        QVERIFY(Clock::today() != QDate(2026, 1, 1) || Clock::now().time() != QTime(1, 30));
    }
};

QTEST_GUILESS_MAIN(TestFrenchDate)
#include "test_french_date.moc"
