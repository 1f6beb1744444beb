// The journal list over a reply read as a stream: lines without a piece id grouped by day and
// reference, filters splitting and keeping groups, the markers of a group's first row, "TOTAUX".
#include "client/accounting/rules/journal_rows.h"
#include "client/accounting/views/journal_model.h"

#include <QtTest>
#include <memory>

using namespace veltora::accounting;

namespace {
QByteArray line(const char *id, const char *date, const char *journal, const char *pieceId, const char *reference, const char *debit,
                const char *credit)
{
    return QByteArray("{\"id\":\"") + id + "\",\"date\":\"" + date + "\",\"journalCode\":\"" + journal + "\",\"pieceId\":" +
           (*pieceId ? QByteArray("\"") + pieceId + "\"" : QByteArray("null")) + ",\"reference\":\"" + reference +
           "\",\"account\":\"601000000\",\"label\":\"L\",\"debit\":" + debit + ",\"credit\":" + credit + "}";
}
// Per row: "*" on a group's first row, the line id, then the edit and delete markers.
QStringList rows(const JournalModel &m)
{
    QStringList out;
    for (int r = 0; r + 1 < m.rowCount(); ++r) {
        const QString edit = m.index(r, JournalModel::Edit).data().toString();
        const QString del = m.index(r, JournalModel::Delete).data().toString();
        out.append((m.firstOfGroup(r) ? "*" : "") + m.lineAt(r)->id + (edit.isEmpty() ? "" : " " + edit) + (del.isEmpty() ? "" : " " + del));
    }
    return out;
}
} // namespace

class TestJournalModel : public QObject
{
    Q_OBJECT

private slots:
    void groupsAndFilters_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("debit");
        QTest::newRow("all") << QString() << QString() << QString()
                             << QStringList{"*p2a ✎ ✕", "p2b", "*r1 ✕", "r3", "*x1 ✕", "*x2 ✕", "*r2 ✕", "*o1 🔒"} << "100010";
        // A filter keeps lines: a group without a piece shown in part keeps its kept lines together.
        QTest::newRow("journal OD") << "OD" << QString() << QString() << QStringList{"*r1 ✕", "*x1 ✕", "*x2 ✕", "*r2 ✕"} << "40001";
        QTest::newRow("one day") << QString() << "2026-03-02" << "2026-03-02" << QStringList{"*p2a ✎ ✕", "p2b"} << "20000";
        QTest::newRow("journal and period") << "BNQ" << "2026-03-01" << "2026-03-01" << QStringList{"*r3 ✕"} << "10000";
        QTest::newRow("nothing kept") << "ACH" << QString() << QString() << QStringList{} << "—";
    }
    void groupsAndFilters()
    {
        QFETCH(QString, journal);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        QFETCH(QString, debit);
        const QByteArray body = "{\"success\":true,\"data\":{\"entries\":[" + line("r1", "2026-03-01", "OD", "", "REF-9", "100", "0") + "," +
                                line("x1", "2026-03-01", "OD", "", "", "100", "0") + "," +
                                line("p2a", "2026-03-02", "VTE", "p2", "FA-1", "100", "0") + "," +
                                line("r2", "2026-02-28", "OD", "", "REF-9", "100", "0") + "," +
                                line("r3", "2026-03-01", "bq", "", "REF-9", "100", "0") + "," +
                                line("x2", "2026-03-01", "OD", "", "", "100.01", "0") + "," +
                                line("p2b", "2026-03-02", "VTE", "p2", "FA-1", "100", "0") + "," +
                                line("o1", "2026-01-01", "AN", "p0", "AN", "300.09", "0") + "]}}";
        bool ok = false;
        auto journalLines = std::make_shared<const PreparedJournal>(journalLinesFromReply(body, &ok));
        QVERIFY(ok);
        JournalModel model;
        model.setMoneyFormat([](qint64 cents) { return QString::number(cents); });
        model.setJournal(journalLines, arrangeJournal(*journalLines, {journal, from, to}));
        QCOMPARE(rows(model), expected);
        const int totals = model.rowCount() - 1;
        QVERIFY(model.isTotalsRow(totals));
        QCOMPARE(model.index(totals, JournalModel::Label).data().toString(), QStringLiteral("TOTAUX"));
        QCOMPARE(model.index(totals, JournalModel::Debit).data().toString(), debit);
        // Every row of a group gives the whole kept group, whichever row is asked.
        for (int r = 0; r < totals; ++r) {
            const QList<JournalLine> group = model.groupLines(r);
            QVERIFY(!group.isEmpty());
            for (const JournalLine &l : group)
                QCOMPARE(l.day() + l.reference + l.pieceId, group.first().day() + group.first().reference + group.first().pieceId);
        }
    }

    // A closed year shows no edit or delete marker; the opening piece keeps its lock.
    void readOnlyMarkers()
    {
        const QByteArray body = "{\"success\":true,\"data\":{\"entries\":[" + line("a", "2026-03-01", "OD", "p1", "R", "1", "0") + "," +
                                line("o", "2026-01-01", "AN", "p0", "AN", "1", "0") + "]}}";
        auto journalLines = std::make_shared<const PreparedJournal>(journalLinesFromReply(body));
        JournalModel model;
        model.setJournal(journalLines, arrangeJournal(*journalLines, {}));
        model.setReadOnly(true);
        QCOMPARE(rows(model), (QStringList{"*a", "*o 🔒"}));
    }
};

QTEST_MAIN(TestJournalModel)
#include "test_journal_model.moc"
