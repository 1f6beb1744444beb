// The account picker's list: merging company accounts with the chart, filtering as the user
// types, and when it offers to create the typed account.
#include "client/accounting/rules/account_suggestions.h"

#include <QtTest>

using namespace veltora::accounting;

namespace {
// Three company accounts, one of them a lettered code, and 26 chart lines: six named ones plus
// "620" to "6219". The chart's "411" and its duplicate "411000000" both resolve to the company's
// 411000000. The merged list therefore has 3 + 26 − 2 = 27 entries.
AccountSuggestions sample()
{
    const QList<AccountRef> own = {{"411000000", "Clients"}, {"601100000", "Achats Région"}, {"CLIDUPONT", "Client Dupont"}};
    QList<AccountRef> chart = {{"411", "Clients (plan)"}, {"401", "Fournisseurs, dettes en compte"}, {"601", "Achats de marchandises"},
                               {"411000000", "doublon du plan"}, {"701", "Ventes de marchandises"}, {"521", "Banques locales"}};
    for (int i = 0; i < 20; ++i)
        chart.append({QStringLiteral("62%1").arg(i), QStringLiteral("Service %1").arg(i)});
    return AccountSuggestions(own, chart);
}
// Only the codes are compared, so each test checks both membership and order.
QStringList codes(const QList<AccountSuggestion> &list)
{
    QStringList out;
    for (const AccountSuggestion &s : list)
        out.append(s.code);
    return out;
}
} // namespace

class TestAccountSuggestions : public QObject
{
    Q_OBJECT

private slots:
    void merged()
    {
        const AccountSuggestions s = sample();
        // A chart line whose number is a company account is not listed twice; the company's wins.
        QCOMPARE(codes(s.all()).count("411000000"), 1);
        // The surviving 411000000 must carry the company's label and the custom flag, not the
        // chart's "doublon du plan".
        for (const AccountSuggestion &a : s.all())
            if (a.code == u"411000000")
                QVERIFY(a.isCustom && a.label == u"Clients");
        // Codes sort as strings: "401" comes first and the lettered "CLIDUPONT" comes after every
        // numeric code.
        QStringList sorted = codes(s.all());
        QCOMPARE(sorted.first(), QStringLiteral("401"));
        QCOMPARE(sorted.last(), QStringLiteral("CLIDUPONT"));
    }

    // A reference line is hidden exactly when its stored form is a company account.
    void referenceLinesInStoredForm_data()
    {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("chart");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("411 is 411000000") << QStringList{"411000000"} << QStringList{"411"} << QStringList{"411000000"};
        // "4111" widens to 411100000, which the company owns, so it is dropped. "411" widens to
        // 411000000, which is not owned, so it stays.
        QTest::newRow("4111 is 411100000") << QStringList{"411100000"} << QStringList{"411", "4111"} << QStringList{"411", "411100000"};
        // "60" widens to 600000000, so it survives. "601" widens to 601000000, which the company
        // owns, so it is dropped.
        QTest::newRow("60 is not 601000000") << QStringList{"601000000"} << QStringList{"60", "601"} << QStringList{"60", "601000000"};
        // The chart's "521" drops on an exact match with the company's "521". "5211" widens to
        // 521100000, which nobody owns, so it stays.
        QTest::newRow("company number typed short") << QStringList{"521"} << QStringList{"521", "5211"} << QStringList{"521", "5211"};
        QTest::newRow("letters stay apart") << QStringList{"CLIDUPONT"} << QStringList{"411"} << QStringList{"411", "CLIDUPONT"};
        QTest::newRow("nothing owned") << QStringList() << QStringList{"401", "411"} << QStringList{"401", "411"};
    }
    void referenceLinesInStoredForm()
    {
        QFETCH(QStringList, own);
        QFETCH(QStringList, chart);
        QFETCH(QStringList, listed);
        QList<AccountRef> ownRefs, chartRefs;
        for (const QString &n : own)
            ownRefs.append({n, QStringLiteral("Compte ") + n});
        for (const QString &n : chart)
            chartRefs.append({n, QStringLiteral("Plan ") + n});
        const AccountSuggestions s(ownRefs, chartRefs);
        QCOMPARE(codes(s.all()), listed);
        for (const AccountSuggestion &a : s.all())
            QCOMPARE(a.isCustom, own.contains(a.code));
    }

    void filtering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QStringList>("shown");
        // Code prefix "41": the chart's 411 is already hidden behind 411000000, so only the
        // company line matches.
        QTest::newRow("code prefix") << "41" << QStringList() << QStringList{"411000000"};
        // The text is trimmed and matched against labels without regard to case.
        QTest::newRow("label, any case") << " DUPONT " << QStringList() << QStringList{"CLIDUPONT"};
        QTest::newRow("label contains") << "achats" << QStringList() << QStringList{"601", "601100000"};
        // The class filter keeps only class 7. "a" matches several labels, but only 701 survives.
        QTest::newRow("class filter") << "a" << QStringList{"7"} << QStringList{"701"};
        QTest::newRow("class filter hides the rest") << "60" << QStringList{"7"} << QStringList();
        QTest::newRow("nothing") << "zz" << QStringList() << QStringList();
    }
    void filtering()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, classes);
        QFETCH(QStringList, shown);
        QCOMPARE(codes(sample().filter(text, classes)), shown);
    }

    void limits()
    {
        const AccountSuggestions s = sample();
        // Empty or blank text yields 12 entries from the 27. "service" matches all 20 "Service N"
        // lines but yields 15, so each case has its own cap.
        QCOMPARE(s.filter("").size(), 12);
        QCOMPARE(s.filter("   ").size(), 12);
        QCOMPARE(s.filter("service").size(), 15);
    }

    void creationOffer_data()
    {
        QTest::addColumn<QString>("text");
        // creationOffer returns nullopt when it offers nothing; value_or turns that into an empty
        // string for the comparison.
        QTest::addColumn<QString>("offer"); // empty: none
        QTest::newRow("one character never") << "6" << "";
        // Two digits are padded with zeros to nine: "60" → "600000000".
        QTest::newRow("two characters, new") << "60" << "600000000";
        QTest::newRow("two digits, not yet an account") << "41" << "410000000";
        // "6011" pads to 601100000, which is already a company account, so nothing is offered.
        QTest::newRow("normalises to a company account") << "6011" << "";
        QTest::newRow("exactly a company account") << "411" << "";
        QTest::newRow("spaces and case") << "cli dupont" << "";
        // Letters lose their spaces and are uppercased: "fou acme" → "FOUACME".
        QTest::newRow("letters") << "fou acme" << "FOUACME";
        // Ten digits are cut to the first nine rather than refused.
        QTest::newRow("long number cut") << "1234567890" << "123456789";
        // A quote character in the text blocks the offer.
        QTest::newRow("unsafe characters") << "4'1" << "";
    }
    void creationOffer()
    {
        QFETCH(QString, text);
        QFETCH(QString, offer);
        QCOMPARE(sample().creationOffer(text).value_or(QString()), offer);
    }
};

// Runs without any QApplication; the tested rules use no widgets or event loop.
QTEST_APPLESS_MAIN(TestAccountSuggestions)
#include "test_account_suggestions.moc"
