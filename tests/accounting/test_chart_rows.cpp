// The chart view's lists without widgets: the three row sources, tabs, search, class chips,
// counters, totals, centralising roots and which accounts may be deleted.
#include "client/accounting/rules/chart_rows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace veltora;
using namespace veltora::accounting;

namespace {
// Builds a company account with net = debit − credit and its class derived from the number. The
// type is always "ACTIF", so any "PASSIF" a test expects must come from a party row.
CompanyAccount acc(const QString &id, const QString &numero, const QString &intitule, bool centralizer = false, qint64 debit = 0,
                   qint64 credit = 0, bool system = false)
{
    CompanyAccount a;
    a.id = id;
    a.numero = numero;
    a.intitule = intitule;
    a.classe = domain::accountClass(numero);
    a.type = QStringLiteral("ACTIF");
    a.isCentralizer = centralizer;
    a.isSystem = system;
    a.soldeDebiteur = debit;
    a.soldeCrediteur = credit;
    a.soldeNet = debit - credit;
    return a;
}

// Five company accounts (411000000 is centralising, 601000000 is system), three parties (s1 is a
// supplier; c1 repeats 411100000) and four reference lines. One of those lines, 411200000, has the
// same number as party c2.
ChartRows sample()
{
    return ChartRows({acc("1", "411000000", "Clients", true), acc("2", "411100000", "Client A", false, 50000),
                      acc("3", "411-DUPON", "Client Dupont"), acc("4", "601000000", "Achats", false, 0, 0, true),
                      acc("5", "401000000", "Fournisseurs", false, 0, 12000)},
                     {{"c1", "411100000", "Client A", false}, {"c2", "411200000", "Client B", false}, {"s1", "401500000", "ACME", true}},
                     {{"401", "Fournisseurs", 4, "PASSIF"}, {"411", "Clients", 4, "ACTIF"}, {"521", "Banques locales", 5, "ACTIF"},
                      {"411200000", "même numéro qu'un tiers", 4, "ACTIF"}});
}
QStringList numbers(const QList<ChartRow> &rows)
{
    QStringList out;
    for (const ChartRow &r : rows)
        out.append(r.numero);
    return out;
}
} // namespace

class TestChartRows : public QObject
{
    Q_OBJECT

private slots:
    void sources()
    {
        const ChartRows s = sample();
        ChartRowsQuery q;
        // Company accounts except centralising ones, then parties not yet accounts.
        QCOMPARE(numbers(s.rows(q)), (QStringList{"401000000", "401500000", "411-DUPON", "411100000", "411200000", "601000000"}));
        q.showPlan = true;
        // Reference lines that are neither company nor party accounts, compared in stored form:
        // 401 and 411 are already the company's 401000000 and 411000000.
        QCOMPARE(numbers(s.rows(q)), (QStringList{"401000000", "401500000", "411-DUPON", "411100000", "411200000", "521", "601000000"}));
        q.tab = ChartTab::Centralizers;
        QCOMPARE(numbers(s.rows(q)), QStringList{"411000000"});
        // The centralisers tab offers no class chips.
        QVERIFY(s.classChips(q).isEmpty());
    }

    void searchAndChips()
    {
        const ChartRows s = sample();
        ChartRowsQuery q;
        q.showPlan = true;
        // The chips are the classes present among the rows listed with the plan: 4, 5 and 6.
        QCOMPARE(s.classChips(q), (QList<int>{4, 5, 6}));
        // The search is trimmed and case-insensitive, and matches the label "Client Dupont".
        q.search = "  DUPONT ";
        QCOMPARE(numbers(s.rows(q)), QStringList{"411-DUPON"});
        q.search.clear();
        q.classe = 5;
        QCOMPARE(numbers(s.rows(q)), QStringList{"521"});
        // Party rows: class from the number, type by the one rule.
        q.classe.reset();
        for (const ChartRow &r : s.rows(q))
            if (r.numero == u"401500000") {
                // The supplier party is typed PASSIF. The client party 411AKWA in
                // partiesFromTheStore comes out ACTIF.
                QCOMPARE(r.source, RowSource::Tiers);
                QVERIFY(r.supplier);
                QCOMPARE(r.type, QStringLiteral("PASSIF"));
            }
    }

    void counters()
    {
        const ChartRows s = sample();
        // activeCount is 4, the five accounts minus the centraliser. The subtitle below still says
        // 5 comptes actifs.
        QCOMPARE(s.activeCount(), 4);
        QCOMPARE(s.centralizerCount(), 1);
        // "2 disponibles" counts 521 and 411200000, though the list shows 411200000 only once. "2
        // tiers" counts c2 and s1.
        QCOMPARE(s.subtitle(ChartTab::All), QStringLiteral("5 comptes actifs · 2 disponibles dans le plan · 2 tiers à enregistrer"));
        QCOMPARE(s.subtitle(ChartTab::Centralizers), QStringLiteral("1 centralisateur actif sur 5 comptes"));
        QCOMPARE(s.showPlanLabel(), QStringLiteral("Afficher tous les comptes du plan (2 non activés)"));
        const ChartRows one({acc("1", "521000000", "Banque")}, {}, {});
        // One account gives the singular "compte actif". With no parties the tiers clause is left
        // out, but "0 disponibles" stays.
        QCOMPARE(one.subtitle(ChartTab::All), QStringLiteral("1 compte actif · 0 disponibles dans le plan"));
        const auto t = s.totals();
        QCOMPARE(t.debit, qint64(50000));
        QCOMPARE(t.credit, qint64(12000));
        // difference = debit − credit = 50000 − 12000 = 38000.
        QCOMPARE(t.difference, qint64(38000));
    }

    // The commercial store's party accounts: blank ones left out, numbers in stored form, so a
    // party typed "4111" is the company's 411100000 and gives no row of its own.
    void partiesFromTheStore()
    {
        const QJsonArray tiers{
            QJsonObject{{"id", "CLI-001"}, {"numero", "4111"}, {"intitule", "Client A"}, {"type", "client"}},
            QJsonObject{{"id", "CLI-002"}, {"numero", " 411 akwa "}, {"intitule", "Hôtel Akwa"}, {"type", "client"}},
            QJsonObject{{"id", "CLI-003"}, {"numero", "  "}, {"intitule", "Sans compte"}, {"type", "client"}},
            QJsonObject{{"id", "FRN-001"}, {"numero", "401cim"}, {"intitule", "CIMENCAM"}, {"type", "fournisseur"}},
        };
        // The blank-numbered CLI-003 is dropped, leaving 3. " 411 akwa " is trimmed, stripped of
        // spaces and uppercased. The "fournisseur" type marks a supplier.
        const QList<PartyAccount> parties = PartyAccount::fromTiers(tiers);
        QCOMPARE(parties.size(), 3);
        QCOMPARE(parties.at(1).numero, QStringLiteral("411AKWA"));
        QVERIFY(!parties.at(1).supplier);
        QVERIFY(parties.at(2).supplier);

        // The party "4111" and the reference "4111" both widen to the company's 411100000, so
        // neither adds a row.
        const ChartRows s({acc("2", "411100000", "Client A", false, 50000)}, parties, {{"4111", "Clients", 4, "ACTIF"}});
        ChartRowsQuery q;
        q.showPlan = true;
        QList<ChartRow> rows = s.rows(q);
        QCOMPARE(numbers(rows), (QStringList{"401CIM", "411100000", "411AKWA"}));
        QCOMPARE(rows.at(0).source, RowSource::Tiers);
        // 401CIM takes class 4 from its leading digit and PASSIF because it is a supplier.
        QCOMPARE(rows.at(0).classe, 4);
        QCOMPARE(rows.at(0).type, QStringLiteral("PASSIF"));
        QCOMPARE(rows.at(2).type, QStringLiteral("ACTIF"));
        QCOMPARE(s.tiersToRegisterCount(), 2);
        // The single reference line is already a company account, so nothing is available in the
        // plan.
        QCOMPARE(s.planAvailableCount(), 0);
    }

    void centralizingRoots()
    {
        const ChartRows s = sample();
        QStringList subs;
        // The sub-accounts of 411000000 are the company accounts starting with 411, lettered
        // 411-DUPON included. Party rows such as 411200000 are not among them.
        for (const CompanyAccount &a : s.subAccounts(*s.accountByNumber("411000000")))
            subs.append(a.numero);
        QCOMPARE(subs, (QStringList{"411-DUPON", "411100000"}));
        const ChartRows lonely({acc("9", "512000000", "Banques", true)}, {}, {});
        // A centraliser with no matching accounts has no sub-accounts.
        QVERIFY(lonely.subAccounts(lonely.accounts().first()).isEmpty());
    }

    void deletion()
    {
        // Free, unmoved and not system → Delete. System → Locked. Any nonzero debit or credit
        // balance → Moved.
        QCOMPARE(ChartRows::deletion(acc("a", "606000000", "Libre")), RowDeletion::Delete);
        QCOMPARE(ChartRows::deletion(acc("b", "606000000", "Système", false, 0, 0, true)), RowDeletion::Locked);
        QCOMPARE(ChartRows::deletion(acc("c", "606000000", "Mouvementé", false, 1)), RowDeletion::Moved);
        QCOMPARE(ChartRows::deletion(acc("d", "606000000", "Mouvementé", false, 0, 1)), RowDeletion::Moved);
        // A centralising account always offers deletion (the service refuses one with lines).
        QCOMPARE(ChartRows::deletion(acc("e", "411000000", "Centralisateur", true, 5, 0, true)), RowDeletion::Delete);
    }
};

QTEST_APPLESS_MAIN(TestChartRows)
#include "test_chart_rows.moc"
