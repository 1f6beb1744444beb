// Period bar and period filter rules: calendar months, Monday-to-Sunday weeks in local dates
// (with the machine east of UTC), presets, and the 10-character date comparison of the filter.
#include "domain/calendar/clock.h"
#include "domain/calendar/period.h"

#include <QtTest>
#include <ctime>

using namespace veltora::domain;

class TestPeriod : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every slot; Tokyo is UTC+9, so from 00:00 to 08:59 local time the UTC date
    // is still the previous day.
    void initTestCase()
    {
        // East of UTC: local midnight is still the previous day in UTC.
        qputenv("TZ", "Asia/Tokyo");
        // tzset makes the C library reread TZ after qputenv has changed it.
        tzset();
    }

    void barPeriods_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // In Full mode the month column is ignored: month 5 still yields all of 2026.
        QTest::newRow("full year") << int(PeriodMode::Full) << 2026 << 5 << "2026-01-01" << "2026-12-31";
        QTest::newRow("February 2028 (leap)") << int(PeriodMode::Month) << 2028 << 2 << "2028-02-01" << "2028-02-29";
        QTest::newRow("February 2027") << int(PeriodMode::Month) << 2027 << 2 << "2027-02-01" << "2027-02-28";
        QTest::newRow("December") << int(PeriodMode::Month) << 2025 << 12 << "2025-12-01" << "2025-12-31";
        QTest::newRow("April") << int(PeriodMode::Month) << 2026 << 4 << "2026-04-01" << "2026-04-30";
    }
    void barPeriods()
    {
        QFETCH(int, mode);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Today is fixed at 4 March 2026, and mode and month are overwritten, so only the row
        // decides the period.
        PeriodBarState s = PeriodBarState::initial(year, QDate(2026, 3, 4));
        s.mode = PeriodMode(mode);
        s.month = month;
        // The extra parentheses stop the QCOMPARE macro from reading the comma inside Period{from,
        // to} as an argument separator.
        QCOMPARE(s.period(), (Period{from, to}));
    }

    // Taking the UTC date (Sunday 1 March) would give the week starting 23 February; the local
    // date gives 2 March.
    void weekEastOfUtc()
    {
        // Monday 2 March 2026 at 00:30 in Tokyo is Sunday 1 March 15:30 UTC.
        FixedClock clock(QDate(2026, 3, 2), QTime(0, 30));
        QCOMPARE(Clock::now().toUTC().date(), QDate(2026, 3, 1));
        PeriodBarState s = PeriodBarState::initial(2026, Clock::today());
        s.mode = PeriodMode::Week;
        QCOMPARE(s.weekStart, QDate(2026, 3, 2));
        QCOMPARE(s.period(), (Period{"2026-03-02", "2026-03-08"}));
        QCOMPARE(s.weekLabel(), QStringLiteral("2 mars – 8 mars 2026"));
        // One step back moves both bounds seven days, to a week spanning February and March.
        s.stepWeek(-1);
        QCOMPARE(s.period(), (Period{"2026-02-23", "2026-03-01"}));
        QCOMPARE(s.weekLabel(), QStringLiteral("23 févr. – 1 mars 2026"));
        s.stepWeek(1);
        s.stepWeek(1);
        QCOMPARE(s.period().from, QStringLiteral("2026-03-09"));
    }

    void sundayBelongsToItsWeek()
    {
        // Sunday ends its week, so 8 March maps back six days to Monday 2 March, while a Monday
        // maps to itself.
        QCOMPARE(mondayOf(QDate(2026, 3, 8)), QDate(2026, 3, 2));  // Sunday
        QCOMPARE(mondayOf(QDate(2026, 3, 2)), QDate(2026, 3, 2));  // Monday
        // 1 January 2027 is a Friday, so its Monday is four days earlier, in 2026.
        QCOMPARE(mondayOf(QDate(2027, 1, 1)), QDate(2026, 12, 28)); // across a year
        // Forward stepping is expected only while the shown year is before the current one.
        QVERIFY(canStepYearForward(2025, 2026));
        QVERIFY(!canStepYearForward(2026, 2026));
    }

    void presets_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("month Feb 2028") << int(PeriodPreset::Month) << QDate(2028, 2, 10) << "2028-02-01" << "2028-02-29";
        // 31 March and 1 April pin both sides of the boundary at the end of the first quarter.
        QTest::newRow("quarter Q1") << int(PeriodPreset::Quarter) << QDate(2026, 3, 31) << "2026-01-01" << "2026-03-31";
        QTest::newRow("quarter Q2") << int(PeriodPreset::Quarter) << QDate(2026, 4, 1) << "2026-04-01" << "2026-06-30";
        QTest::newRow("quarter Q4") << int(PeriodPreset::Quarter) << QDate(2026, 11, 15) << "2026-10-01" << "2026-12-31";
        QTest::newRow("year") << int(PeriodPreset::Year) << QDate(2026, 7, 9) << "2026-01-01" << "2026-12-31";
    }
    void presets()
    {
        QFETCH(int, preset);
        QFETCH(QDate, today);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(presetPeriod(PeriodPreset(preset), today), (Period{from, to}));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("kept");
        // An empty date passes only when both bounds are empty; a start bound alone drops it.
        QTest::newRow("no bounds keeps undated") << "" << "" << "" << true;
        QTest::newRow("start only: on the day") << "2026-03-31" << "2026-03-31" << "" << true;
        // In yyyy-MM-dd text, string order matches date order, so 2027-01-05 is after 2026-03-31
        // across the year.
        QTest::newRow("start only: after") << "2027-01-05" << "2026-03-31" << "" << true;
        QTest::newRow("start only: before") << "2026-03-30" << "2026-03-31" << "" << false;
        QTest::newRow("start only: undated dropped") << "" << "2026-03-31" << "" << false;
        QTest::newRow("time stamp read as its first 10 characters") << "2026-03-31T23:00:00Z" << "2026-03-31" << "" << true;
        // As a whole string, "2026-03-31T23:00:00Z" sorts after "2026-03-31" and would fail the
        // end bound, but its first 10 characters equal the bound.
        QTest::newRow("time stamp on the end bound") << "2026-03-31T23:00:00Z" << "" << "2026-03-31" << true;
        QTest::newRow("end only: after") << "2026-04-01" << "" << "2026-03-31" << false;
        QTest::newRow("both bounds") << "2026-02-15" << "2026-02-01" << "2026-02-28" << true;
    }
    void filter()
    {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, kept);
        QCOMPARE(inPeriod(date, from, to), kept);
    }

    void filterList()
    {
        struct Item { QString id; QString date; };
        // Against a start of 31 March: a is before it, b is a stamp on that day, c is undated and
        // d is after.
        const QList<Item> items{{"a", "2026-03-30"}, {"b", "2026-03-31T23:00:00Z"}, {"c", ""}, {"d", "2026-04-02"}};
        const QList<Item> kept = filterByPeriod(items, [](const Item &i) { return i.date; }, QStringLiteral("2026-03-31"), QString());
        // Only b and d survive, in input order.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].id, QStringLiteral("b"));
        QCOMPARE(kept[1].id, QStringLiteral("d"));
        // With no bounds all four items are kept, undated c included.
        QCOMPARE(filterByPeriod(items, [](const Item &i) { return i.date; }, QString(), QString()).size(), 4);
    }
};

QTEST_APPLESS_MAIN(TestPeriod)
#include "test_period.moc"
