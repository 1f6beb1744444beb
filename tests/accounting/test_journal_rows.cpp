// The journal list without a view: order, grouping (with and without piece ids), filters,
// totals, counts, the journal filter's choices and the provisional opening balances.
#include "client/accounting/rules/journal_rows.h"
#include "domain/accounting/journals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace veltora;
using namespace veltora::accounting;

namespace {
// jl fills journalCode and journal with the same code, so these fixtures skip the code-to-journal
// mapping that the JSON reader applies. With the defaults every line is a 601000000 debit of 100
// cents. The totals below are counts of lines: ten lines give 1000, and the seven OD lines give
// 700.
JournalLine jl(const QString &id, const QString &date, const QString &journal, const QString &pieceId, const QString &reference,
               const QString &account = "601000000", qint64 debit = 100, qint64 credit = 0, const QString &label = "L")
{
    JournalLine l;
    l.id = id;
    l.date = date;
    l.journalCode = journal;
    l.journal = journal;
    l.pieceId = pieceId;
    l.reference = reference;
    l.account = account;
    l.debit = debit;
    l.credit = credit;
    l.label = label;
    return l;
}
// JSON written with ' for " so that the fixtures need no raw strings.
QByteArray j(const char *text)
{
    QByteArray b(text);
    // Every ' becomes ", including one meant as content. A quote inside a value is therefore
    // written as backslash plus ' in the C++ literal, so that it reaches the parser as the JSON
    // escape for a quote, as in the 'Le 13' label below.
    b.replace('\'', '"');
    return b;
}
// "id" of each shown row, with "*" before a group's first row.
QStringList shown(const PreparedJournal &j, const ArrangedJournal &a)
{
    QStringList out;
    for (const JournalRow &r : a.rows)
        out.append((r.first() ? "*" : "") + j.lines().at(r.line).id);
    return out;
}
} // namespace

class TestJournalRows : public QObject
{
    Q_OBJECT

private slots:
    // The reply maps journal code bq to journal BNQ, and reads 1250.5 as 125050 cents. A null
    // reference becomes an empty QString. day() cuts a timestamp down to its date. The string
    // amount "12.345" reads as 1235, and the unreadable "oops" reads as 0.
    void readsTheReply()
    {
        const QJsonArray entries = QJsonDocument::fromJson(R"([
            {"id": "a", "date": "2026-03-05", "journalCode": "bq", "reference": null, "pieceId": "p", "account": "521000000",
             "label": "Banque", "debit": 1250.5, "credit": 0, "pieceUrl": "/api/attachments/x/file", "pieceName": "f.pdf"},
            {"id": "b", "date": "2026-03-05T10:00:00Z", "journalCode": "OD", "debit": "12.345", "credit": "oops"}
        ])").array();
        const QList<JournalLine> lines = journalLinesFromJson(entries);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].journal, QStringLiteral("BNQ"));
        QCOMPARE(lines[0].debit, qint64(125050));
        QCOMPARE(lines[0].reference, QString());
        QCOMPARE(lines[0].pieceName, QStringLiteral("f.pdf"));
        QCOMPARE(lines[1].day(), QStringLiteral("2026-03-05"));
        QCOMPARE(lines[1].debit, qint64(1235));
        QCOMPARE(lines[1].credit, qint64(0));
    }

    // The reply's bytes read as a stream give the lines a document gives, whatever the members'
    // order, the escapes, the amounts' forms or the members nobody reads.
    void readsTheReplyBytes()
    {
        const QByteArray body = j("{'data':{'year':2026,'extra':{'nested':[1,{'entries':'no'}]},'entries':["
            "{'label':'Caf\\u00e9 \\'Le 13\\'\\n\\ud83d\\ude00','id':'a','date':'2026-03-05','journalCode':'bq','reference':null,"
            " 'pieceId':'p','account':'521000000','debit':1.25e3,'credit':0,'pieceUrl':'/api/attachments/x/file',"
            " 'pieceName':'f.pdf','meta':{'k':[true,null,'x']}},"
            "{'id':'b','date':'2026-03-05T10:00:00Z','journalCode':'OD','debit':'12.345','credit':'oops','source':'manual'},"
            "{'id':'c','date':'2026-03-05','journalCode':'OD','account':'521000000','label':'Banque','debit':1.005,'credit':-0.125,"
            " 'reference':'R\\/1'},"
            "{'id':'d','date':'2026-03-05','journalCode':'OD','account':'521000000','label':'Banque','debit':99999999999.99,"
            " 'credit':1e13}"
            "]},'success':true}");
        bool ok = false;
        const QList<JournalLine> streamed = journalLinesFromReply(body, &ok);
        QVERIFY(ok);
        // The reference result is the same bytes parsed whole by QJsonDocument and read through
        // journalLinesFromJson.
        const QList<JournalLine> read = journalLinesFromJson(QJsonDocument::fromJson(body)["data"]["entries"].toArray());
        QCOMPARE(streamed.size(), 4);
        QCOMPARE(read.size(), 4);
        for (int i = 0; i < read.size(); ++i) {
            const JournalLine &s = streamed.at(i), &d = read.at(i);
            // Every field is gathered into one list per line, so a mismatch shows which line and
            // column differ.
            const QStringList got{s.id, s.date, s.journalCode, s.journal, s.reference, s.pieceId, s.pieceNumber, s.pieceUrl,
                                  s.pieceName, s.source, s.account, s.label, QString::number(s.debit), QString::number(s.credit)};
            const QStringList want{d.id, d.date, d.journalCode, d.journal, d.reference, d.pieceId, d.pieceNumber, d.pieceUrl,
                                   d.pieceName, d.source, d.account, d.label, QString::number(d.debit), QString::number(d.credit)};
            QCOMPARE(got, want);
        }
        QCOMPARE(streamed[0].label, QStringLiteral("Café \"Le 13\"\n") + QString::fromUcs4(U"\U0001F600"));
        QCOMPARE(streamed[0].debit, qint64(125000));
        QCOMPARE(streamed[2].reference, QStringLiteral("R/1"));
        QCOMPARE(streamed[2].debit, qint64(100)); // 1.005 is 1.00499… as a number
        // -0.125 is expected as -12 cents: the half cent goes toward zero, and a negative credit
        // is kept rather than dropped.
        QCOMPARE(streamed[2].credit, qint64(-12));
        // 99999999999.99 needs 64-bit cents, 9999999999999, well past the int range.
        QCOMPARE(streamed[3].debit, qint64(9999999999999));
        QCOMPARE(streamed[3].credit, qint64(0)); // no amount

        // Bytes that are no reply give nothing, and say so.
        const QByteArray cut = j("{'data':{'entries':[{'id':'a'},");
        // Truncated JSON, HTML and empty bytes must each give an empty list and clear ok.
        for (const QByteArray &bad : {cut, QByteArray("<html>"), QByteArray()}) {
            QVERIFY(journalLinesFromReply(bad, &ok).isEmpty());
            QVERIFY(!ok);
        }
        // An empty entries array with a null year is still a good reply: no lines, but ok stays
        // true. Callers can thus tell an empty year from a failed read.
        const QByteArray empty = j("{'success':true,'data':{'year':null,'entries':[]}}");
        QVERIFY(journalLinesFromReply(empty, &ok).isEmpty());
        QVERIFY(ok);
    }

    // Newest first by the whole date text, then piece id descending; groups stand where their
    // first line came; lines without a piece group by day and reference, else stand alone.
    void orderAndGroups()
    {
        // a1/a2 share piece p1 but are split apart in the input. n1/n2 share a day and REF-9 but
        // not a journal. n3 has REF-9 on another day. x1/x2 have neither piece nor reference. t1
        // carries a time after its date.
        const PreparedJournal j({
            jl("a1", "2026-03-01", "OD", "p1", "R"),
            jl("b1", "2026-03-02", "VTE", "p2", "R"),
            jl("a2", "2026-03-01", "OD", "p1", "R"),
            jl("n1", "2026-03-01", "OD", "", "REF-9"),
            jl("x1", "2026-03-01", "OD", "", ""),
            jl("n2", "2026-03-01", "BNQ", "", "REF-9"),
            jl("n3", "2026-03-02", "OD", "", "REF-9"),
            jl("x2", "2026-03-01", "OD", "", ""),
            jl("b2", "2026-03-02", "VTE", "p2", "R"),
            jl("t1", "2026-03-01T09:00:00Z", "OD", "p0", ""),
        });
        ArrangedJournal all = arrangeJournal(j, {});
        // 2 March comes first, with the p2 pair before n3 because p2 sorts above an empty piece
        // id. Then comes t1, whose longer date text sorts above plain "2026-03-01". After that
        // come the p1 pair, the REF-9 pair and the lone x lines, in the order their first line
        // came.
        QCOMPARE(shown(j, all), (QStringList{"*b1", "b2", "*n3", "*t1", "*a1", "a2", "*n1", "n2", "*x1", "*x2"}));
        QCOMPARE(all.rows[1].groupSize, 2);
        // groupFirst is the row index of the group's opening line: b1 at 0 for b2. rows[6] is n1,
        // opening the REF-9 pair.
        QCOMPARE(all.rows[1].groupFirst, 0);
        QCOMPARE(all.rows[6].groupSize, 2);
        QCOMPARE(all.debit, qint64(1000));
        // codes() follows the arranged order, where VTE's 2 March lines lead, not the input order,
        // where OD comes first.
        QCOMPARE(j.codes(), (QStringList{"VTE", "OD", "BNQ"}));

        // Filters act on lines; a group shown in part keeps its kept lines together.
        ArrangedJournal od = arrangeJournal(j, {"OD", {}, {}});
        QCOMPARE(shown(j, od), (QStringList{"*n3", "*t1", "*a1", "a2", "*n1", "*x1", "*x2"}));
        QCOMPARE(od.debit, qint64(700));
        ArrangedJournal day = arrangeJournal(j, {{}, "2026-03-02", "2026-03-02"});
        QCOMPARE(shown(j, day), (QStringList{"*b1", "b2", "*n3"}));
        ArrangedJournal from = arrangeJournal(j, {{}, "2026-03-02", {}});
        QCOMPARE(shown(j, from).size(), 3); // the time-stamped line's day is the 1st
        // A journal with no lines gives no rows at all.
        QCOMPARE(arrangeJournal(j, {"ACH", {}, {}}).rows.size(), 0);
    }

    void choicesAndCounts()
    {
        // The configured journals come first, in their given order. Codes found only in lines
        // follow, in first-seen order, with the duplicate SAL dropped and the code itself as the
        // label.
        const QList<domain::Journal> choices = journalFilterChoices({{"VTE", "Ventes"}, {"OD", "Divers"}}, {"OD", "SAL", "AN", "SAL"});
        QStringList codes, labels;
        for (const domain::Journal &c : choices) {
            codes.append(c.code);
            labels.append(c.label);
        }
        QCOMPARE(codes, (QStringList{"VTE", "OD", "SAL", "AN"}));
        QCOMPARE(labels, (QStringList{"Ventes", "Divers", "SAL", "AN"}));
        // journalCountText uses the plural for zero, while periodCountText below keeps the
        // singular for both 0 and 1.
        QCOMPARE(journalCountText(2026, 1), QStringLiteral("Exercice 2026 — 1 ligne"));
        QCOMPARE(journalCountText(2026, 0), QStringLiteral("Exercice 2026 — 0 lignes"));
        QCOMPARE(journalCountText(2026, 12), QStringLiteral("Exercice 2026 — 12 lignes"));
        QCOMPARE(periodCountText(0), QStringLiteral("0 ligne"));
        QCOMPARE(periodCountText(1), QStringLiteral("1 ligne"));
        QCOMPARE(periodCountText(2), QStringLiteral("2 lignes"));
    }

    void provisionalOpeningBalances()
    {
        const QJsonArray entries = QJsonDocument::fromJson(R"([
            {"account": "521000000", "label": "Banque SGBC", "debit": 1000, "credit": 0},
            {"account": "401000000", "label": "Fournisseur A", "debit": 0, "credit": 300},
            {"account": "521000000", "label": "Autre libellé", "debit": 0, "credit": 250.5},
            {"account": "601000000", "label": "Achats", "debit": 300, "credit": 0},
            {"account": "701000000", "label": "Ventes", "debit": 0, "credit": 750},
            {"account": "411000000", "label": "Client", "debit": 100.0005, "credit": 0},
            {"account": "411000000", "label": "Client", "debit": 0, "credit": 100},
            {"account": "101000000", "label": "Capital", "debit": 0, "credit": 500},
            {"account": "CLIDUPONT", "label": "Tiers", "debit": 10, "credit": 0}
        ])").array();
        // Only 101, 401 and 521 remain. 521 nets to 1000 - 250.5 = 749.50, a 74950 debit titled
        // with its first label. 411 nets to 0.0005, which is zero cents. 601, 701 and the
        // non-numeric CLIDUPONT give no balance. The result is ordered by account.
        const QList<ProvisionalBalance> b = provisionalBalances(journalLinesFromJson(entries));
        QStringList got;
        for (const ProvisionalBalance &p : b)
            got.append(QStringLiteral("%1|%2|%3|%4").arg(p.account, p.title).arg(p.debit).arg(p.credit));
        QCOMPARE(got, (QStringList{"101000000|Capital|0|50000", "401000000|Fournisseur A|0|30000", "521000000|Banque SGBC|74950|0"}));
    }
};

QTEST_MAIN(TestJournalRows)
#include "test_journal_rows.moc"
