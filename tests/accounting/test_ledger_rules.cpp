// The ledger and balance rules: covered years and their ranges, merging years without counting
// a movement twice, openings, the matching chain, ageing buckets and the unmatched-only print.
#include "client/accounting/rules/ledger_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace veltora;
using namespace veltora::accounting;

namespace {
// year builds a calendar fiscal year, 1 January to 31 December, with its dates as ISO text.
domain::FiscalYear year(int y, const QString &id)
{
    domain::FiscalYear f;
    f.id = id;
    f.year = y;
    f.startDate = QStringLiteral("%1-01-01").arg(y);
    f.endDate = QStringLiteral("%1-12-31").arg(y);
    return f;
}
// An empty lettrage is written as JSON null rather than an empty string, so unmatched lines look
// as they do in a reply.
QJsonObject ln(const QString &id, const QString &date, double debit, double credit, const QString &lettrage = {})
{
    return QJsonObject{{"id", id}, {"date", date}, {"journalCode", "OD"}, {"label", id}, {"debit", debit}, {"credit", credit},
                       {"lettrage", lettrage.isEmpty() ? QJsonValue() : QJsonValue(lettrage)}};
}
QJsonObject compte(const QString &account, double opening, const QJsonArray &lines)
{
    // The ledger reader takes the opening from "ouverture" and the lines from "lignes"; the label
    // is "Compte" plus the number.
    return QJsonObject{{"account", account}, {"label", "Compte " + account}, {"ouverture", opening}, {"lignes", lines}};
}
YearReply ledgerReply(const domain::FiscalYear &y, const QJsonArray &comptes)
{
    // The reply is given as a parsed document with no bytes. Other tests build YearReply{year, {},
    // body} to feed raw bytes to the same functions.
    return YearReply{y, QJsonObject{{"comptes", comptes}}};
}
// The pointer points into list, so it is valid only while that list lives unchanged. It is null
// when the account is absent, and the callers dereference it unchecked.
const LedgerAccount *find(const QList<LedgerAccount> &list, const QString &account)
{
    for (const LedgerAccount &a : list)
        if (a.account == account)
            return &a;
    return nullptr;
}
// The accounts a stream gives against those of the document, field by field.
void sameAccounts(const QList<LedgerAccount> &streamed, const QList<LedgerAccount> &fromDocument)
{
    // A failing QCOMPARE returns only from this helper. A caller that goes on after it must check
    // QTest::currentTestFailed(), as streamedMerge does.
    QCOMPARE(streamed.size(), fromDocument.size());
    for (int i = 0; i < streamed.size(); ++i) {
        const LedgerAccount &s = streamed[i], &d = fromDocument[i];
        QCOMPARE(s.account, d.account);
        QCOMPARE(s.label, d.label);
        QCOMPARE(s.opening, d.opening);
        QCOMPARE(s.showsOpening, d.showsOpening);
        QCOMPARE(s.lines.size(), d.lines.size());
        for (int j = 0; j < s.lines.size(); ++j) {
            const LedgerLine &a = s.lines[j], &b = d.lines[j];
            // Dates are compared as ISO text and all text fields as one list. The amounts, running
            // totals and fyYear follow as a second list.
            QCOMPARE((QStringList{a.id, a.date.toString(Qt::ISODate), a.journalCode, a.reference, a.label, a.lettrage, a.fyId}),
                     (QStringList{b.id, b.date.toString(Qt::ISODate), b.journalCode, b.reference, b.label, b.lettrage, b.fyId}));
            QCOMPARE((QList<qint64>{a.debit, a.credit, a.running, a.fyYear}), (QList<qint64>{b.debit, b.credit, b.running, b.fyYear}));
        }
    }
}
} // namespace

class TestLedgerRules : public QObject
{
    Q_OBJECT

private slots:
    void coveredYearsAndRanges()
    {
        // The years are given out of order; coveredYears returns them sorted by year.
        const domain::FiscalYearList years{year(2026, "c"), year(2024, "a"), year(2025, "b")};
        const QList<domain::FiscalYear> covered = coveredYears(years, QDate(2025, 3, 1), QDate(2026, 4, 30));
        QCOMPARE(covered.size(), 2);
        QCOMPARE(covered[0].year, 2025);
        QCOMPARE(covered[1].year, 2026);
        // The first range starts at the requested day and keeps its opening. The next starts on 1
        // January with withoutOpening set, since the running total already carries the balance
        // from the year before.
        const QList<YearRange> ranges = yearRanges(covered, QDate(2025, 3, 1), QDate(2026, 4, 30));
        QCOMPARE(ranges[0].from, QDate(2025, 3, 1));
        QCOMPARE(ranges[0].to, QDate(2025, 12, 31));
        QCOMPARE(ranges[0].withoutOpening, false);
        QCOMPARE(ranges[1].from, QDate(2026, 1, 1));
        QCOMPARE(ranges[1].to, QDate(2026, 4, 30));
        QCOMPARE(ranges[1].withoutOpening, true);
        // A range touching a year by one day covers it; a range between years covers none.
        QCOMPARE(coveredYears(years, QDate(2024, 12, 31), QDate(2024, 12, 31)).size(), 1);
        QCOMPARE(coveredYears(years, QDate(2027, 1, 1), QDate(2027, 6, 30)).size(), 0);
    }

    // Debit in one year, credit the next (the second year read without its opening piece): the
    // ledger runs across both, the balance shows the movements once and a zero balance.
    void twoYearMerge()
    {
        const domain::FiscalYear y1 = year(2025, "y1"), y2 = year(2026, "y2");
        const QList<YearReply> ledger{
            ledgerReply(y1, {compte("411000000", 0, {ln("a", "2025-11-05", 1000, 0)}), compte("701000000", 0, {ln("b", "2025-11-05", 0, 1000)})}),
            ledgerReply(y2, {compte("411000000", 0, {ln("c", "2026-02-10", 0, 1000)}), compte("521000000", 0, {ln("d", "2026-02-10", 1000, 0)})}),
        };
        // The merge gives one account per number, sorted. 411 gets both years' lines, each tagged
        // with its year and fiscal year id. Its running total goes 100000 then 0 cents, with the
        // debit and the credit counted once each.
        const QList<LedgerAccount> merged = mergeLedger(ledger);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[0].account, QStringLiteral("411000000")); // by number
        const LedgerAccount *c411 = find(merged, "411000000");
        QCOMPARE(c411->lines.size(), 2);
        QCOMPARE(c411->lines[0].fyYear, 2025);
        QCOMPARE(c411->lines[1].fyId, QStringLiteral("y2"));
        QCOMPARE(c411->lines[0].running, 100000);
        QCOMPARE(c411->lines[1].running, 0);

        // row builds a balance row with zero openings and the given period totals.
        auto row = [](const QString &account, double d, double c) {
            return QJsonObject{{"account", account}, {"label", account}, {"ouvertureDebit", 0}, {"ouvertureCredit", 0},
                               {"totalDebit", d}, {"totalCredit", c}};
        };
        // Balances are summed per account across years: 411 ends at 100000 debit and 100000 credit
        // with a zero balance. The total debit of 200000 is 411's 100000 plus 521's 100000.
        const QList<BalanceRow> balance = mergeBalance({YearReply{y1, QJsonObject{{"rows", QJsonArray{row("411000000", 1000, 0), row("701000000", 0, 1000)}}}},
                                                        YearReply{y2, QJsonObject{{"rows", QJsonArray{row("411000000", 0, 1000), row("521000000", 1000, 0)}}}}});
        QCOMPARE(balance.size(), 3);
        QCOMPARE(balance[0].debit, 100000);
        QCOMPARE(balance[0].credit, 100000);
        QCOMPARE(balance[0].balanceDebit, 0);
        QCOMPARE(balance[0].balanceCredit, 0);
        QVERIFY(isBalanced(balance));
        QCOMPARE(balanceTotal(balance).debit, 200000);
        // One cent of difference already makes the balance unbalanced, so isBalanced allows no
        // tolerance.
        QList<BalanceRow> off = balance;
        off[0].debit += 1;
        QVERIFY(!isBalanced(off));
    }

    // The same years read from their bytes as a stream merge to the same accounts, to the cent.
    void streamedMerge()
    {
        const domain::FiscalYear y1 = year(2025, "y1"), y2 = year(2026, "y2");
        const QList<YearReply> ledger{
            ledgerReply(y1, {compte("411000000", 1234.56, {ln("a", "2025-11-05", 1000.1, 0, "AB"), ln("e", "2025-03-01T08:00:00Z", 0, 0.125)}),
                             compte("701000000", 0, {ln("b", "2025-11-05", 0, 1000.1)})}),
            ledgerReply(y2, {compte("411000000", 0, {ln("c", "2026-02-10", 0, 1000)}), compte("521000000", 0, {ln("d", "2026-02-10", 1000, 0)})}),
        };
        QList<YearReply> bytes;
        for (const YearReply &r : ledger) {
            // The envelope's members in another order than a document writes them.
            const QByteArray data = QJsonDocument(r.data).toJson(QJsonDocument::Compact);
            // Each body puts success before data and adds an unread meta member after it. The
            // parsed member of the YearReply is left empty, so only the bytes are read.
            bytes.append(YearReply{r.year, {}, R"({"success":true,"data":)" + data + R"(,"meta":{"x":[1,2]}})"});
        }
        const QList<LedgerAccount> fromDocument = mergeLedger(ledger), streamed = mergeLedger(bytes);
        sameAccounts(streamed, fromDocument);
        if (QTest::currentTestFailed())
            return;
        // The opening of 1234.56 is read as 123456 cents.
        QCOMPARE(find(streamed, "411000000")->opening, 123456);
        QCOMPARE(find(streamed, "411000000")->lines[0].credit, 13); // the 1st of March comes first
        // ok starts true so the test sees the failed read clear it. A body cut inside an account
        // must give no accounts.
        bool ok = true;
        QVERIFY(ledgerAccountsFromReply("{\"data\":{\"comptes\":[{\"account\":\"411", y1, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // Texts shared between lines and days read from their digits: a long year of repeated,
    // distinct, escaped and odd values reads as the document gives it, line by line.
    void streamedTextsAndDays()
    {
        const domain::FiscalYear y = year(2025, "y");
        // Besides plain dates, the list has a timestamp, an unpadded month, an empty text and an
        // impossible 30 February. The streamed and document readers must agree on each, whatever
        // they make of them.
        const QStringList days{"2025-03-01", "2025-03-01", "2025-03-02T10:00:00Z", "2025-3-04", "", "2025-02-30", "2025-03-02", "2025-03-02"};
        QJsonArray comptes;
        for (int c = 0; c < 3; ++c) {
            QJsonArray lines;
            // There are 3 accounts of 4000 lines each. The amounts, lettrage, labels, references
            // and journals cycle with periods 5, 3, 4, 7, 11 and 2, so repeated and distinct
            // values are mixed.
            for (int i = 0; i < 4000; ++i) {
                QJsonObject l = ln(QStringLiteral("l%1-%2").arg(c).arg(i), days[i % days.size()], (i % 5) * 10.25, (i % 3) * 0.5,
                                   i % 4 == 0 ? QStringLiteral("A%1").arg(i % 9) : QString());
                l["label"] = i % 7 == 0 ? QStringLiteral("Ventes")
                           : i % 7 == 1 ? QStringLiteral("Facture n°%1 — \"spéciale\" \\ %2").arg(i).arg(c)
                                        : QStringLiteral("Facture %1").arg(i % 1500);
                l["reference"] = i % 11 == 0 ? QJsonValue() : QJsonValue(QStringLiteral("FA-%1").arg(i / 3));
                l["journalCode"] = i % 2 ? "VTE" : "BNQ";
                lines.append(l);
            }
            comptes.append(compte(QStringLiteral("41100%1").arg(c), 12.5 * c, lines));
        }
        const YearReply document = ledgerReply(y, comptes);
        const QByteArray body = R"({"success":true,"data":)" + QJsonDocument(document.data).toJson(QJsonDocument::Compact) + "}";
        // This guards that the compact JSON really contains an escaped backslash and an escaped
        // quote, so the streamed reader's escape handling is exercised.
        QVERIFY(body.contains("\\\\") && body.contains("\\\""));
        sameAccounts(mergeLedger({YearReply{y, {}, body}}), mergeLedger({document}));
    }

    // A year shown as it is read: its groups put end to end are the merged ledger; a reply whose
    // accounts are not in order, or no reply at all, says so.
    void groupsAsTheyAreRead()
    {
        const domain::FiscalYear y = year(2025, "y");
        // Account c gets 3 + c lines, dated months 9, 4, 8, 3, 7… so they arrive out of date
        // order. Account index 2 gets neither lines nor opening.
        auto body = [&y](const QStringList &accounts) {
            QJsonArray comptes;
            for (int c = 0; c < accounts.size(); ++c) {
                QJsonArray lines;
                for (int i = 0; i < 3 + c; ++i) // lines out of date order inside an account
                    lines.append(ln(QStringLiteral("%1-%2").arg(c).arg(i), QStringLiteral("2025-0%1-10").arg(9 - (i * 5) % 9), 10.5 * (i + 1), i % 2 ? 3.25 : 0));
                comptes.append(compte(accounts[c], c == 2 ? 0 : 100.1 * c, c == 2 ? QJsonArray() : lines));
            }
            return YearReply{y, {}, R"({"success":true,"data":)" + QJsonDocument(QJsonObject{{"comptes", comptes}}).toJson(QJsonDocument::Compact) + "}"};
        };
        const QStringList ordered{"401000000", "411000000", "411500000", "521000000", "601000000", "701000000"};
        const YearReply reply = body(ordered);
        QList<QList<LedgerAccount>> groups;
        // The callback receives each group by value and keeps it in arrival order. Complete means
        // the whole body was read.
        QCOMPARE(readLedgerInGroups(reply.body, y, 4, 10, [&groups](QList<LedgerAccount> g) { groups.append(g); }), LedgerGroups::Complete);
        QList<LedgerAccount> joined;
        QList<qsizetype> sizes;
        for (const QList<LedgerAccount> &g : groups) {
            joined.append(g);
            sizes.append(g.size());
        }
        // The empty account 411500000 is missing from the groups. mergeLedger drops it too, since
        // sameAccounts also compares the counts.
        QCOMPARE(sizes, (QList<qsizetype>{2, 2, 1})); // 3+4 lines first, then 6+7 (the empty account left out), then 8
        sameAccounts(joined, mergeLedger({reply}));

        // A descending pair and a repeated account both give OutOfOrder, so accounts must come in
        // strictly increasing order.
        for (const QStringList &disorder : {QStringList{"411000000", "401000000"}, QStringList{"411000000", "411000000"}})
            QCOMPARE(readLedgerInGroups(body(disorder).body, y, 1, 1, [](QList<LedgerAccount>) {}), LedgerGroups::OutOfOrder);
        // Dropping the last two bytes leaves unbalanced JSON, and the whole read is Refused.
        QCOMPARE(readLedgerInGroups(reply.body.left(reply.body.size() - 2), y, 1, 1, [](QList<LedgerAccount>) {}), LedgerGroups::Refused);
    }

    // A March–April range: the balance-sheet account runs from its opening, a product from 0.
    void openingOfARange()
    {
        const domain::FiscalYear y = year(2025, "y");
        // 411 opens at 1000 with its lines out of date order. 701 is a product account with no
        // opening. 512 has an opening of 250 and no line.
        const QList<LedgerAccount> merged = mergeLedger({ledgerReply(y, {
            compte("411000000", 1000, {ln("a", "2025-04-20", 0, 800), ln("b", "2025-03-10", 500, 0)}),
            compte("701000000", 0, {ln("c", "2025-03-10", 0, 500)}),
            compte("512000000", 250, {}),
        })});
        const LedgerAccount *c411 = find(merged, "411000000");
        QVERIFY(c411->showsOpening);
        QCOMPARE(c411->lines[0].id, QStringLiteral("b")); // by date
        // By date, b adds 500 to the 1000 opening, giving 150000 cents. Then a removes 800, giving
        // 70000.
        QCOMPARE(c411->lines[0].running, 150000);
        QCOMPARE(c411->lines[1].running, 70000);
        QCOMPARE(c411->balance(), 70000);
        QVERIFY(!find(merged, "701000000")->showsOpening);
        // The product runs from 0, and its credit makes the running total negative: -50000.
        QCOMPARE(find(merged, "701000000")->lines[0].running, -50000);
        // An account with an opening and no line in the range stays listed.
        QCOMPARE(find(merged, "512000000")->balance(), 25000);
    }

    void matchingChain_data()
    {
        // Each row breaks one rule, and the refusal text is compared exactly; an empty text means
        // the selection is accepted.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one line") << QStringList{"s1"} << "Sélectionnez au moins 2 écritures";
        QTest::newRow("not displayed") << QStringList{"x", "y"} << "Aucune écriture trouvée";
        QTest::newRow("411 and 401, balanced") << QStringList{"s1", "p1"} << "Toutes les écritures doivent être sur le même compte";
        QTest::newRow("charges") << QStringList{"g1", "g2"} << "Le lettrage est réservé aux comptes de tiers (classe 4)";
        QTest::newRow("two years") << QStringList{"s1", "n1"} << "Les écritures doivent appartenir au même exercice";
        // m1 and m2 already carry AB. The message counts them and names the lettrage once.
        QTest::newRow("already matched") << QStringList{"s1", "m1", "m2"} << "2 écriture(s) déjà lettrée(s) (AB)";
        QTest::newRow("a cent apart") << QStringList{"s1", "c1"} << "Déséquilibre — débit 100 ≠ crédit 99.98";
        QTest::newRow("balanced") << QStringList{"s1", "c2"} << "";
        // s1's 100 debit is met by two credits of 40 and 60.
        QTest::newRow("three lines balanced") << QStringList{"s1", "h1", "h2"} << "";
    }
    void matchingChain()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, refusal);
        const domain::FiscalYear y1 = year(2025, "y1"), y2 = year(2026, "y2");
        const QList<LedgerAccount> shown = mergeLedger({
            ledgerReply(y1, {compte("401000000", 0, {ln("p1", "2025-01-02", 0, 100)}),
                             compte("411000000", 0, {ln("s1", "2025-01-01", 100, 0), ln("c1", "2025-01-03", 0, 99.98),
                                                     ln("c2", "2025-01-04", 0, 100), ln("m1", "2025-01-05", 0, 50, "AB"),
                                                     ln("m2", "2025-01-05", 50, 0, "AB"), ln("h1", "2025-01-06", 0, 40),
                                                     ln("h2", "2025-01-06", 0, 60)}),
                             compte("601000000", 0, {ln("g1", "2025-01-01", 100, 0), ln("g2", "2025-01-02", 0, 100)})}),
            ledgerReply(y2, {compte("411000000", 0, {ln("n1", "2026-01-04", 0, 100)})}),
        });
        // The ids become a set, so a repeated id would count once.
        QCOMPARE(matchingRefusal(QSet<QString>(ids.begin(), ids.end()), shown), refusal);
    }

    void buckets_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("bucket");
        // A negative age, not yet due, is Current. Each bucket includes its upper bound: 30, 60,
        // 90.
        QTest::newRow("-1") << -1 << int(Current);
        QTest::newRow("0") << 0 << int(Days0To30);
        QTest::newRow("30") << 30 << int(Days0To30);
        QTest::newRow("31") << 31 << int(Days31To60);
        QTest::newRow("60") << 60 << int(Days31To60);
        QTest::newRow("61") << 61 << int(Days61To90);
        QTest::newRow("90") << 90 << int(Days61To90);
        QTest::newRow("91") << 91 << int(Over90);
    }
    void buckets()
    {
        QFETCH(int, age);
        QFETCH(int, bucket);
        QCOMPARE(int(bucketFor(age)), bucket);
    }

    // Open lines of party accounts only, aged at the reference day; a cent of open total is dropped.
    void ageingRows()
    {
        const domain::FiscalYear y = year(2025, "y");
        // The reference day is 30 June. 401's a is 0 days old and b is 60. On 411, c falls after
        // the day, d is 30 days old and g is 121, while e/f are matched by A. 411900000 holds one
        // open cent, and 471 and 601 hold ordinary debits.
        const QList<LedgerAccount> ledger = mergeLedger({ledgerReply(y, {
            compte("401000000", 0, {ln("a", "2025-06-30", 0, 300), ln("b", "2025-05-01", 0, 0.01)}),
            compte("411000000", 0, {ln("c", "2025-07-01", 100, 0), ln("d", "2025-05-31", 200, 0), ln("e", "2025-01-01", 999, 0, "A"),
                                     ln("f", "2025-01-01", 0, 999, "A"), ln("g", "2025-03-01", 50, 0)}),
            compte("411900000", 0, {ln("h", "2025-06-01", 0.01, 0)}),
            compte("471000000", 0, {ln("i", "2025-06-30", 10, 0)}),
            compte("601000000", 0, {ln("j", "2025-06-30", 300, 0)}),
        })});
        const QList<AgeingRow> rows = ageing(ledger, QDate(2025, 6, 30), {{"411000000", "Clients"}});
        QCOMPARE(rows.size(), 3); // 411900000 (one cent) and 601 gone
        QCOMPARE(rows[0].account, QStringLiteral("401000000"));
        QCOMPARE(rows[0].type, QStringLiteral("fournisseur"));
        // A credit-side supplier line is aged as a negative amount.
        QCOMPARE(rows[0].buckets[Days0To30], -30000);
        QCOMPARE(rows[0].buckets[Days31To60], -1);
        // The label comes from the given account-name map where the number is found there.
        QCOMPARE(rows[1].label, QStringLiteral("Clients"));
        QCOMPARE(rows[1].buckets[Current], 10000);
        QCOMPARE(rows[1].buckets[Days0To30], 20000);   // 30 days
        QCOMPARE(rows[1].buckets[Over90], 5000);
        // The total 35000 is 100 + 200 + 50 in cents; the matched e/f pair is left out.
        QCOMPARE(rows[1].total, 35000);
        // 471000000 stays listed, typed as tiers, while 601 does not appear.
        QCOMPARE(rows[2].type, QStringLiteral("tiers"));
    }

    void unmatchedOnlyPrint()
    {
        const domain::FiscalYear y = year(2025, "y");
        // 401 is fully matched. 411 has the B pair open, one unmatched line and an opening of 500.
        // 601 has one line lettered C and one without.
        const QList<LedgerAccount> ledger = mergeLedger({ledgerReply(y, {
            compte("401000000", 0, {ln("a", "2025-01-01", 0, 100, "A"), ln("b", "2025-01-02", 100, 0, "A")}),
            compte("411000000", 500, {ln("c", "2025-01-01", 100, 0, "B"), ln("d", "2025-01-02", 0, 100, "B"), ln("e", "2025-01-03", 70, 0)}),
            compte("601000000", 0, {ln("f", "2025-01-01", 100, 0, "C"), ln("g", "2025-01-02", 50, 0)}),
        })});
        const QList<LedgerAccount> printed = unmatchedOnly(ledger);
        QCOMPARE(printed.size(), 2);
        QVERIFY(!find(printed, "401000000"));
        QCOMPARE(find(printed, "411000000")->lines.size(), 1);
        // e's running total is 7000 rather than the 57000 it carries in the ledger, so the printed
        // total counts neither the opening nor the dropped matched lines.
        QCOMPARE(find(printed, "411000000")->lines[0].running, 7000);
        // 601 keeps its lettered line f as well; in this fixture, lettered lines are removed only
        // from 401 and 411.
        QCOMPARE(find(printed, "601000000")->lines.size(), 2);
    }

    void texts()
    {
        // Class 4 has a named title; class 9 gets the number alone.
        QCOMPARE(classTitle(u'4'), QStringLiteral("Classe 4 — Tiers"));
        QCOMPARE(classTitle(u'9'), QStringLiteral("Classe 9"));
        // A zero amount counts as the debit side, and a negative amount as the credit side.
        QCOMPARE(side(0), QStringLiteral("D"));
        QCOMPARE(side(-1), QStringLiteral("C"));
        QVERIFY(inLedgerTab("411000000", LedgerTab::Clients));
        QVERIFY(!inLedgerTab("401000000", LedgerTab::Clients));
        QVERIFY(inLedgerTab("701000000", LedgerTab::ChargesProducts));
        // The search ignores surrounding spaces and case and matches against the label. A number
        // prefix of 401 does not match 411.
        QVERIFY(matchesSearch("411000000", "Clients", "  CLIENT "));
        QVERIFY(!matchesSearch("411000000", "Clients", "401"));
    }
};

QTEST_GUILESS_MAIN(TestLedgerRules)
#include "test_ledger_rules.moc"
