// Fiscal-year rules shared by the client and the service: correction of the selected year,
// read-only and creation rules, the status machine, the remembered-year key.
#include "domain/calendar/fiscal_year.h"

#include <QJsonArray>
#include <QtTest>

using namespace veltora::domain;
using S = FiscalYearStatus;

namespace {
// The id is "fy-" plus the year; dates default to the calendar year unless given.
FiscalYear fy(int year, S status, const QString &start = {}, const QString &end = {})
{
    FiscalYear y;
    y.id = QStringLiteral("fy-%1").arg(year);
    y.year = year;
    y.startDate = start.isEmpty() ? QStringLiteral("%1-01-01").arg(year) : start;
    y.endDate = end.isEmpty() ? QStringLiteral("%1-12-31").arg(year) : end;
    y.status = status;
    return y;
}
} // namespace

// Lets FiscalYearList be a data column in the tables below.
Q_DECLARE_METATYPE(FiscalYearList)

class TestFiscalYearRules : public QObject
{
    Q_OBJECT
private slots:
    // expected 0 stands for an empty optional from correctedYear, read through value_or(0).
    void correction_data()
    {
        QTest::addColumn<FiscalYearList>("list");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("expected"); // 0: no change

        // 2026-03-10 lies in neither year and 2026 is absent, so the greatest year not closed,
        // 2025, is taken.
        QTest::newRow("first start: 2024 closed + 2025 open not running → 2025")
            << FiscalYearList{fy(2024, S::Closed), fy(2025, S::Open)} << 2026 << QDate(2026, 3, 10) << 2025;
        // 2026-02-14 falls in 2025's July-to-June span; the year running today is taken ahead of
        // the greater open 2026, and the absent 2027 is replaced.
        QTest::newRow("2025 open and running + 2026 open, 2027 remembered → 2025")
            << FiscalYearList{fy(2025, S::Open, "2025-07-01", "2026-06-30"), fy(2026, S::Open, "2026-07-01", "2027-06-30")}
            << 2027 << QDate(2026, 2, 14) << 2025;
        // The end date is inclusive: 31 December still counts as running.
        QTest::newRow("running year counts its last day") << FiscalYearList{fy(2025, S::Open), fy(2026, S::Open)} << 2030
                                                           << QDate(2025, 12, 31) << 2025;
        // Only closed years are passed over; a locked year running today is still chosen.
        QTest::newRow("a locked year running today is still chosen")
            << FiscalYearList{fy(2025, S::Locked), fy(2024, S::Open)} << 2030 << QDate(2025, 6, 1) << 2025;
        // 2026 runs today but is closed; among the rest 2023 beats the draft 2022 as the greatest
        // not closed.
        QTest::newRow("closed running year is skipped for the greatest not closed")
            << FiscalYearList{fy(2026, S::Closed), fy(2023, S::Open), fy(2022, S::Draft)} << 2030 << QDate(2026, 6, 1) << 2023;
        QTest::newRow("all closed → greatest") << FiscalYearList{fy(2021, S::Closed), fy(2023, S::Closed)} << 2030
                                               << QDate(2026, 6, 1) << 2023;
        // A selected year present in the list is kept even when it is closed and not running.
        QTest::newRow("selected year present: unchanged") << FiscalYearList{fy(2024, S::Closed), fy(2025, S::Open)} << 2024
                                                          << QDate(2025, 6, 1) << 0;
        QTest::newRow("empty list: unchanged") << FiscalYearList{} << 2026 << QDate(2026, 6, 1) << 0;
    }
    void correction()
    {
        QFETCH(FiscalYearList, list);
        QFETCH(int, selected);
        QFETCH(QDate, today);
        QFETCH(int, expected);
        QCOMPARE(fiscal::correctedYear(list, selected, today).value_or(0), expected);
    }

    void readOnlyAndBannerWording()
    {
        QVERIFY(fiscal::isReadOnly(S::Closed));
        QVERIFY(fiscal::isReadOnly(S::Locked));
        QVERIFY(!fiscal::isReadOnly(S::Open));
        QVERIFY(!fiscal::isReadOnly(S::Draft));
        QCOMPARE(fiscal::readOnlyWord(S::Closed), QStringLiteral("clôturé"));
        QCOMPARE(fiscal::readOnlyWord(S::Locked), QStringLiteral("verrouillé"));
        QCOMPARE(fiscalYearStatusLabel(S::Open), QStringLiteral("En cours"));
        QCOMPARE(fiscalYearStatusLabel(fiscalYearStatusFromKey("LOCKED")), QStringLiteral("Verrouillé"));
        QCOMPARE(fiscalYearStatusLabel(fiscalYearStatusFromKey("bizarre")), QStringLiteral("Brouillon"));
    }

    // The switch goes first to the open year running today, else to the greatest open one, and
    // there is none when the selection already is that year or no year is open.
    void switchTarget()
    {
        const FiscalYearList list{fy(2024, S::Closed), fy(2025, S::Open), fy(2026, S::Open)};
        QCOMPARE(fiscal::switchTarget(list, 2024, QDate(2025, 5, 1)).value_or(0), 2025); // running today
        QCOMPARE(fiscal::switchTarget(list, 2024, QDate(2028, 5, 1)).value_or(0), 2026); // else greatest open
        QVERIFY(!fiscal::switchTarget(list, 2025, QDate(2025, 5, 1)));                  // already there
        QVERIFY(!fiscal::switchTarget({fy(2024, S::Closed)}, 2024, QDate(2025, 5, 1)));
    }

    // Two open years block creation and name the older; a locked year does not count as open.
    void creationRule()
    {
        const fiscal::CreationRule one = fiscal::creationRule({fy(2025, S::Open), fy(2024, S::Closed)});
        QVERIFY(one.canCreate);
        QVERIFY(one.blockingMessage.isEmpty());
        const fiscal::CreationRule two = fiscal::creationRule({fy(2026, S::Open), fy(2025, S::Open), fy(2024, S::Closed)});
        QVERIFY(!two.canCreate);
        QCOMPARE(two.oldestOpenYear, 2025);
        QCOMPARE(two.blockingMessage,
                 QStringLiteral("Maximum 2 exercices ouverts simultanément. Clôturez l’exercice 2025 avant d’en créer un nouveau."));
        // Locked years do not count as open ones.
        QVERIFY(fiscal::creationRule({fy(2026, S::Open), fy(2025, S::Locked)}).canCreate);
    }

    // An empty code means the new year is accepted; a message is given exactly when there is a
    // code.
    void newYear_data()
    {
        QTest::addColumn<FiscalYearList>("list");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("code");
        const FiscalYearList base{fy(2024, S::Closed), fy(2025, S::Open)};
        QTest::newRow("next calendar year") << base << 2026 << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QString();
        // These dates also overlap 2025, yet the duplicate year is the code reported.
        QTest::newRow("same year twice") << base << 2025 << QDate(2025, 1, 1) << QDate(2025, 12, 31) << "FISCAL_YEAR_EXISTS";
        QTest::newRow("third open") << FiscalYearList{fy(2025, S::Open), fy(2026, S::Open)} << 2027 << QDate(2027, 1, 1)
                                    << QDate(2027, 12, 31) << "MAX_OPEN_FISCAL_YEARS";
        // Starting on 2025-12-31 shares one day with 2025.
        QTest::newRow("overlap by one day") << base << 2026 << QDate(2025, 12, 31) << QDate(2026, 12, 30) << "FISCAL_YEAR_OVERLAP";
        // Closed years count for overlap: March 2023 to February 2024 runs into 2024.
        QTest::newRow("overlap with a closed year") << base << 2023 << QDate(2023, 3, 1) << QDate(2024, 2, 28) << "FISCAL_YEAR_OVERLAP";
        QTest::newRow("end before start") << base << 2026 << QDate(2026, 12, 31) << QDate(2026, 1, 1) << "INVALID_DATES";
        QTest::newRow("no dates") << base << 2026 << QDate() << QDate() << "INVALID_DATES";
        // Year 0 is refused as a year even though its dates are valid.
        QTest::newRow("year zero") << base << 0 << QDate(2026, 1, 1) << QDate(2026, 12, 31) << "INVALID_YEAR";
        // The span must hold at least one day of the year it is named for.
        QTest::newRow("no day of its year") << base << 2030 << QDate(2031, 1, 1) << QDate(2031, 12, 31) << "INVALID_DATES";
        QTest::newRow("centuries") << base << 2030 << QDate(1900, 1, 1) << QDate(9999, 12, 31) << "INVALID_DATES";
        // 2026-01-01 to 2027-12-31 is the longest span accepted; one day more is refused on the
        // next row.
        QTest::newRow("24 months") << base << 2026 << QDate(2026, 1, 1) << QDate(2027, 12, 31) << QString();
        QTest::newRow("24 months and a day") << base << 2026 << QDate(2026, 1, 1) << QDate(2028, 1, 1) << "INVALID_DATES";
        // 2026-01-02 to 2027-01-01 holds a single day of 2027 yet is accepted, and touches nothing
        // of 2025.
        QTest::newRow("mostly the year before") << base << 2027 << QDate(2026, 1, 2) << QDate(2027, 1, 1) << QString();
    }
    void newYear()
    {
        QFETCH(FiscalYearList, list);
        QFETCH(int, year);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, code);
        const fiscal::Refusal r = fiscal::checkNewYear(list, year, start, end);
        QCOMPARE(r.code, code);
        QCOMPARE(r.message.isEmpty(), code.isEmpty());
    }

    // Enums are stored as ints in the table; to -1 means refused.
    void statusMachine_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("openOthers");
        QTest::addColumn<int>("to"); // -1: refused
        using A = fiscal::Action;
        QTest::newRow("lock open") << int(S::Open) << int(A::ToggleLock) << 0 << int(S::Locked);
        QTest::newRow("unlock locked") << int(S::Locked) << int(A::ToggleLock) << 0 << int(S::Open);
        // Unlocking is allowed beside one other open year and refused beside two, so no more than
        // two are open.
        QTest::newRow("unlock with one open") << int(S::Locked) << int(A::ToggleLock) << 1 << int(S::Open);
        QTest::newRow("unlock with two open") << int(S::Locked) << int(A::ToggleLock) << 2 << -1;
        QTest::newRow("lock closed") << int(S::Closed) << int(A::ToggleLock) << 0 << -1;
        QTest::newRow("close open") << int(S::Open) << int(A::Close) << 0 << int(S::Closed);
        QTest::newRow("close locked") << int(S::Locked) << int(A::Close) << 0 << int(S::Closed);
        QTest::newRow("close closed") << int(S::Closed) << int(A::Close) << 0 << -1;
        // Reopening a closed year follows the same two-open limit.
        QTest::newRow("reopen closed") << int(S::Closed) << int(A::Reopen) << 1 << int(S::Open);
        QTest::newRow("reopen with two open") << int(S::Closed) << int(A::Reopen) << 2 << -1;
        QTest::newRow("reopen open") << int(S::Open) << int(A::Reopen) << 0 << -1;
        // A draft year cannot be closed.
        QTest::newRow("close draft") << int(S::Draft) << int(A::Close) << 0 << -1;
    }
    void statusMachine()
    {
        QFETCH(int, from);
        QFETCH(int, action);
        QFETCH(int, openOthers);
        QFETCH(int, to);
        const FiscalYear year = fy(2020, S(from));
        FiscalYearList all{year};
        // The other open years are numbered from 2021 so they never repeat 2020.
        for (int i = 0; i < openOthers; ++i)
            all << fy(2021 + i, S::Open);
        // The year under test is in the list passed too.
        const fiscal::Transition t = fiscal::transition(year, fiscal::Action(action), all);
        QCOMPARE(t.to ? int(*t.to) : -1, to);
        // A target state is given exactly when the refusal is ok.
        QCOMPARE(t.refusal.ok(), to != -1);
    }

    void rememberedKey()
    {
        // An empty user and company fall back to fixed parts in the key.
        QCOMPARE(fiscal::rememberedYearKey("u1", "c9"), QStringLiteral("veltora_fy_u1_c9"));
        QCOMPARE(fiscal::rememberedYearKey({}, {}), QStringLiteral("veltora_fy_anon_default"));
        // Only plain decimal text is read; empty, hex-style or worded text gives the fallback
        // year.
        QCOMPARE(fiscal::readRememberedYear("2024", 2026), 2024);
        QCOMPARE(fiscal::readRememberedYear("", 2026), 2026);
        QCOMPARE(fiscal::readRememberedYear("0x7E8", 2026), 2026);
        QCOMPARE(fiscal::readRememberedYear("deux mille", 2026), 2026);
    }

    void readsList()
    {
        // The id is numeric and the year a string, and the start date carries a time part.
        const QJsonArray a{QJsonObject{{"id", 7}, {"year", "2025"}, {"startDate", "2025-01-01T00:00:00.000Z"},
                                       {"endDate", "2025-12-31"}, {"status", "CLOSED"}}};
        const FiscalYearList list = fiscalYearsFromJson(a);
        QCOMPARE(list.size(), 1);
        // The numeric id comes back as text and the year string as a number.
        QCOMPARE(list[0].id, QStringLiteral("7"));
        QCOMPARE(list[0].year, 2025);
        // The start keeps only the date, and the end day counts as contained.
        QCOMPARE(list[0].start(), QDate(2025, 1, 1));
        QVERIFY(list[0].contains(QDate(2025, 12, 31)));
        QCOMPARE(list[0].status, S::Closed);
    }
};

// Only domain functions are tested, so no QApplication is created.
QTEST_APPLESS_MAIN(TestFiscalYearRules)
#include "test_fiscal_year_rules.moc"
