/*
 * Checks the record table model and its filter proxy without any widget. It covers how values from
 * nested keys, dates, money and numbers are shown and aligned, how each column type sorts, how
 * search, chips and an extra predicate select rows, and how totals follow the visible rows. Every
 * test builds a RecordTableModel from the same six columns and five sample invoices, then wraps it
 * in a RecordFilterModel for sorting, filtering and totals.
 */
#include "client/frame/kit/rules/decimal_text.h"
#include "client/frame/kit/rules/record_filter_model.h"

#include <QtTest>

using namespace veltora::kit;

namespace {

// The client is a nested map, so the column key client.name reaches into it. montantTTC is in
// hundredths.
Record invoice(const QString &ref, const QString &client, qint64 cents, const QVariant &date, const QString &status,
               double qty = 1)
{
    return Record{{QStringLiteral("id"), ref},
                  {QStringLiteral("reference"), ref},
                  {QStringLiteral("client"), QVariantMap{{QStringLiteral("name"), client}}},
                  {QStringLiteral("montantTTC"), cents},
                  {QStringLiteral("date"), date},
                  {QStringLiteral("statut"), status},
                  {QStringLiteral("quantite"), qty}};
}

QList<Column> columns()
{
    // Columns by index: 0 reference, 1 client.name, 2 date, 3 money with a total, 4 number with 2
    // decimals and a total, 5 status. The status tone is Success only for Payée.
    return {Column::text(QStringLiteral("reference"), QStringLiteral("N° facture")),
            Column::text(QStringLiteral("client.name"), QStringLiteral("Client")),
            Column::date(QStringLiteral("date"), QStringLiteral("Date")),
            Column::money(QStringLiteral("montantTTC"), QStringLiteral("Montant TTC")).withTotal(),
            Column::number(QStringLiteral("quantite"), QStringLiteral("Qté"), 2).withTotal(),
            Column::status(QStringLiteral("statut"), QStringLiteral("Statut"),
                           [](const Record &r) {
                               return r.value(QStringLiteral("statut")) == QStringLiteral("Payée") ? Tone::Success : Tone::Neutral;
                           })};
}

// Five invoices with accents, mixed case, an ISO time stamp and a missing date.
QList<Record> sample()
{
    // The dates come as an ISO string, an ISO time stamp, an empty QVariant and a QDate, and
    // display and sorting must treat all of them as days.
    return {invoice(QStringLiteral("FAC-0010"), QStringLiteral("Zénith SARL"), 1500000, QStringLiteral("2026-03-02"),
                    QStringLiteral("Payée"), 2.5),
            invoice(QStringLiteral("FAC-0002"), QStringLiteral("établissements Ndi"), 250050, QStringLiteral("2026-01-15"),
                    QStringLiteral("Brouillon")),
            invoice(QStringLiteral("FAC-0003"), QStringLiteral("Alpha BTP"), -30000, QStringLiteral("2026-02-10T09:30:00"),
                    QStringLiteral("Payée"), 0.125),
            invoice(QStringLiteral("FAC-0004"), QStringLiteral("Echo Services"), 99, QVariant(), QStringLiteral("En retard")),
            invoice(QStringLiteral("FAC-0001"), QStringLiteral("Bêta Négoce"), 1000000, QDate(2025, 12, 31),
                    QStringLiteral("Annulée"))};
}

// Reads the display text of column c for every row, so row order can be compared by reference.
QStringList column(const QAbstractItemModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

} // namespace

class TestRecordTable : public QObject
{
    Q_OBJECT
private slots:
    // The money formatter is shared by the whole process. Resetting it before each test undoes the
    // one that displayAndAlignment installs.
    void init() { decimal::setMoneyFormatter({}); }
    void displayAndAlignment();
    void sorting_data();
    void sorting();
    void search_data();
    void search();
    void chipsAndExtraFilter();
    void totalsFollowTheFilter();
};

void TestRecordTable::displayAndAlignment()
{
    RecordTableModel model(columns());
    model.setRecords(sample());
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Zénith SARL")); // dotted key
    // The ISO date 2026-03-02 is shown as 02/03/2026, and row 2's time stamp is shown as its day.
    // Row 3 has no date and shows empty.
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("02/03/2026"));
    QCOMPARE(model.index(2, 2).data().toString(), QStringLiteral("10/02/2026"));
    QCOMPARE(model.index(3, 2).data().toString(), QString());
    QCOMPARE(model.index(4, 2).data().toString(), QStringLiteral("31/12/2025"));
    // 1500000 hundredths is shown as 15 000,00, and -30000 as -300,00.
    QCOMPARE(model.index(0, 3).data().toString(), QString::fromUtf8("15\u202F000,00"));
    QCOMPARE(model.index(2, 3).data().toString(), QString::fromUtf8("-300,00"));
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("2,50"));
    // 0.125 shown with 2 decimals rounds half away from zero.
    QCOMPARE(model.index(2, 4).data().toString(), QStringLiteral("0,13"));
    // Text and dates align left and money aligns right, in cells and header alike. Only the status
    // column gives a tone.
    QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(model.index(0, 5).data(RecordTableModel::ToneRole).toInt(), int(Tone::Success));
    QVERIFY(!model.index(0, 0).data(RecordTableModel::ToneRole).isValid());

    // The company's money format replaces the default once the frame installs it.
    decimal::setMoneyFormatter([](qint64 c) { return decimal::format(c / 100, 0) + QStringLiteral(" XAF"); });
    QCOMPARE(model.index(0, 3).data().toString(), QString::fromUtf8("15\u202F000 XAF"));
}

void TestRecordTable::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("refs");
    // Text in French order: accents and case do not push "établissements" after "Zénith".
    QTest::newRow("client asc") << 1 << int(Qt::AscendingOrder)
                                << QStringList{"FAC-0003", "FAC-0001", "FAC-0004", "FAC-0002", "FAC-0010"};
    // Numbers in text compare as numbers.
    QTest::newRow("reference asc") << 0 << int(Qt::AscendingOrder)
                                   << QStringList{"FAC-0001", "FAC-0002", "FAC-0003", "FAC-0004", "FAC-0010"};
    // Amounts sort by value: -30000, then 99, 250050, 1000000 and 1500000.
    QTest::newRow("amount asc") << 3 << int(Qt::AscendingOrder)
                                << QStringList{"FAC-0003", "FAC-0004", "FAC-0002", "FAC-0001", "FAC-0010"};
    QTest::newRow("amount desc") << 3 << int(Qt::DescendingOrder)
                                 << QStringList{"FAC-0010", "FAC-0001", "FAC-0002", "FAC-0004", "FAC-0003"};
    // Dates by the day, whatever form they came in; no date first.
    QTest::newRow("date asc") << 2 << int(Qt::AscendingOrder)
                              << QStringList{"FAC-0004", "FAC-0001", "FAC-0002", "FAC-0003", "FAC-0010"};
    // Descending reverses the order, so the record without a date comes last.
    QTest::newRow("date desc") << 2 << int(Qt::DescendingOrder)
                               << QStringList{"FAC-0010", "FAC-0003", "FAC-0002", "FAC-0001", "FAC-0004"};
}

void TestRecordTable::sorting()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, refs);
    RecordTableModel model(columns());
    model.setRecords(sample());
    RecordFilterModel filter;
    filter.setSourceModel(&model);
    filter.sort(column, Qt::SortOrder(order));
    QCOMPARE(::column(filter, 0), refs);
}

void TestRecordTable::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("refs");
    // An empty search keeps the source order.
    QTest::newRow("none") << "" << QStringList{"FAC-0010", "FAC-0002", "FAC-0003", "FAC-0004", "FAC-0001"};
    QTest::newRow("ignores case") << "zÉNITH" << QStringList{"FAC-0010"};
    QTest::newRow("nested client name") << "négoce" << QStringList{"FAC-0001"};
    // Any substring of the reference matches: c-000 hits FAC-0001 to FAC-0004 but not FAC-0010.
    QTest::newRow("reference part") << "c-000" << QStringList{"FAC-0002", "FAC-0003", "FAC-0004", "FAC-0001"};
    // The search text is trimmed before matching.
    QTest::newRow("surrounding spaces") << "  alpha " << QStringList{"FAC-0003"};
    // Amounts and statuses are not searchable columns unless asked.
    QTest::newRow("amount not searched") << "15" << QStringList{};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestRecordTable::search()
{
    QFETCH(QString, search);
    QFETCH(QStringList, refs);
    RecordTableModel model(columns());
    model.setRecords(sample());
    RecordFilterModel filter;
    filter.setSourceModel(&model);
    filter.setSearchText(search);
    QCOMPARE(::column(filter, 0), refs);
}

void TestRecordTable::chipsAndExtraFilter()
{
    RecordTableModel model(columns());
    model.setRecords(sample());
    RecordFilterModel filter;
    filter.setSourceModel(&model);
    QSignalSpy changed(&filter, &RecordFilterModel::filterChanged);
    auto byStatus = [](const QString &s) { return [s](const Record &r) { return r.value(QStringLiteral("statut")) == s; }; };
    filter.setChips({{QStringLiteral("all"), QStringLiteral("Tous"), {}},
                     {QStringLiteral("paid"), QStringLiteral("Payées"), byStatus(QStringLiteral("Payée"))},
                     {QStringLiteral("late"), QStringLiteral("En retard"), byStatus(QStringLiteral("En retard"))}});
    // Before any chip is chosen, the first chip, all, is active.
    QCOMPARE(filter.activeChip(), QStringLiteral("all"));
    QCOMPARE(filter.rowCount(), 5);
    // Two records are Payée: FAC-0010 and FAC-0003.
    QCOMPARE(filter.chipCount(QStringLiteral("paid")), 2);

    filter.setActiveChip(QStringLiteral("paid"));
    QCOMPARE(::column(filter, 0), (QStringList{"FAC-0010", "FAC-0003"}));
    // Counts stay those of each chip, under the search and extra filter only.
    QCOMPARE(filter.chipCount(QStringLiteral("all")), 5);
    QCOMPARE(filter.chipCount(QStringLiteral("late")), 1);

    filter.setSearchText(QStringLiteral("alpha"));
    QCOMPARE(::column(filter, 0), QStringList{"FAC-0003"});
    QCOMPARE(filter.chipCount(QStringLiteral("all")), 1);
    QCOMPARE(filter.chipCount(QStringLiteral("late")), 0);

    filter.setSearchText(QString());
    QDate from(2026, 1, 1);
    // The predicate captures from by reference, so a later change to from has no effect until
    // refilter is called. With paid still active, dates from 2026 onwards keep FAC-0010 and
    // FAC-0003.
    filter.setExtraFilter([&from](const Record &r) { return RecordTableModel::toDate(r.value(QStringLiteral("date"))) >= from; });
    QCOMPARE(::column(filter, 0), (QStringList{"FAC-0010", "FAC-0003"}));
    from = QDate(2026, 3, 1);
    filter.refilter();
    QCOMPARE(::column(filter, 0), QStringList{"FAC-0010"});
    // Changes to the active chip, the search and the extra filter, plus the refilter, all lead to
    // filterChanged, so at least five emissions are seen.
    QVERIFY(changed.count() >= 5);
}

void TestRecordTable::totalsFollowTheFilter()
{
    RecordTableModel model(columns());
    model.setRecords(sample());
    RecordFilterModel filter;
    filter.setSourceModel(&model);
    // The sum of all five amounts is 2720149.
    QCOMPARE(filter.total(3), qint64(1500000 + 250050 - 30000 + 99 + 1000000));
    // The quantities 2.5, 1, 0.125, 1 and 1 are added in hundredths as displayed, so 0.125 adds 13
    // rather than 12.5. The total of 563 hundredths reads as 5.63.
    QCOMPARE(filter.total(4), qint64(250 + 100 + 13 + 100 + 100)); // hundredths, as shown
    QCOMPARE(filter.totalDouble(4), 5.63);
    // FAC-000 matches every reference except FAC-0010, so its 1500000 drops out of the total.
    filter.setSearchText(QStringLiteral("FAC-000"));
    QCOMPARE(filter.total(3), qint64(250050 - 30000 + 99 + 1000000));
    filter.setSearchText(QStringLiteral("nothing"));
    // With no visible row the total is zero.
    QCOMPARE(filter.total(3), qint64(0));
    QCOMPARE(filter.visibleRecords().size(), 0);

    // A record without the amount counts as zero rather than breaking the sum.
    QList<Record> records = sample();
    // Record 1 is FAC-0002, so its 250050 leaves the total.
    records[1].remove(QStringLiteral("montantTTC"));
    model.setRecords(records);
    filter.setSearchText(QString());
    QCOMPARE(filter.total(3), qint64(1500000 - 30000 + 99 + 1000000));
}

// The tests run under a QCoreApplication, since only models are used.
QTEST_GUILESS_MAIN(TestRecordTable)
#include "test_record_table.moc"
