// The HR rules: the active rule on its boundaries, the form's enabling and bodies, the
// dashboard figures, the manager candidates, and the org-chart layout and SVG on the reference
// staff.
#include "domain/hr/employee_form.h"
#include "domain/hr/hr_dashboard_figures.h"
#include "domain/hr/hr_labels.h"
#include "domain/hr/org_chart.h"
#include "tests/domain/hr_sample.h"

#include <QtTest>

using namespace veltora;
using namespace veltora::domain::hr;
namespace hr = veltora::domain::hr;

// Every check uses testing::sampleStaff, the eight-person reference staff, so the counts, ids and
// coordinates below depend on that list's order and manager links.
class TestHrRules : public QObject
{
    Q_OBJECT

private slots:
    void activeRule_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("active");
        // Both bounds are inclusive against 2026-05-10: ending or starting that day counts as
        // active, while ending the day before or starting the day after does not.
        QTest::newRow("no end") << "2020-01-01" << "" << true;
        QTest::newRow("ends that day") << "2020-01-01" << "2026-05-10" << true;
        QTest::newRow("ended the day before") << "2020-01-01" << "2026-05-09" << false;
        QTest::newRow("fixed term ahead") << "2020-01-01" << "2026-12-31" << true;
        QTest::newRow("starts that day") << "2026-05-10" << "" << true;
        QTest::newRow("starts the day after") << "2026-05-11" << "" << false;
        // An ISO time-stamp end on the day itself still counts as active.
        QTest::newRow("time stamp end") << "2020-01-01" << "2026-05-10T00:00:00.000Z" << true;
    }
    void activeRule()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, active);
        QCOMPARE(isActiveOn(start, end, QDate(2026, 5, 10)), active);
    }

    void formEnabling_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("complete") << "Awa" << "450000" << "2026-01-01" << true;
        QTest::newRow("grouped decimal") << "Awa" << "1 250 000,50" << "2026-01-01" << true;
        // The gross salary must parse to a positive amount, with French grouping and a decimal
        // comma allowed. The first name is judged after trimming, and a start date is required.
        QTest::newRow("gross 0") << "Awa" << "0" << "2026-01-01" << false;
        QTest::newRow("negative") << "Awa" << "-1000" << "2026-01-01" << false;
        QTest::newRow("unparseable") << "Awa" << "beaucoup" << "2026-01-01" << false;
        QTest::newRow("empty gross") << "Awa" << "" << "2026-01-01" << false;
        QTest::newRow("first name of spaces") << "   " << "450000" << "2026-01-01" << false;
        QTest::newRow("no start date") << "Awa" << "450000" << "" << false;
    }
    void formEnabling()
    {
        QFETCH(QString, first);
        QFETCH(QString, gross);
        QFETCH(QString, start);
        QFETCH(bool, enabled);
        EmployeeFormValues v;
        v.firstName = first;
        v.lastName = QStringLiteral("Diallo");
        v.grossSalary = gross;
        v.startDate = start;
        QCOMPARE(canSubmit(v), enabled);
    }

    // Spaces-only optional fields are not sent on create; on edit an emptied field is sent null.
    void formBodies()
    {
        EmployeeFormValues v;
        v.firstName = QStringLiteral("  Awa ");
        v.lastName = QStringLiteral(" Diallo");
        v.grossSalary = QStringLiteral("450 000,5");
        v.startDate = QStringLiteral("2026-01-15");
        v.email = QStringLiteral("   ");
        v.phone = QStringLiteral(" 237 699 ");
        v.bankName = QString();
        // On create, names and the phone are trimmed and the gross text "450 000,5" is sent as the
        // number 450000.5. The blank email, the null bank name and the unset payment method are
        // left out.
        const QJsonObject created = employeeBody(v, false);
        QCOMPARE(created.value("firstName").toString(), QStringLiteral("Awa"));
        QCOMPARE(created.value("lastName").toString(), QStringLiteral("Diallo"));
        QCOMPARE(created.value("grossSalary").toDouble(), 450000.5);
        QCOMPARE(created.value("phone").toString(), QStringLiteral("237 699"));
        QVERIFY(!created.contains("email"));
        QVERIFY(!created.contains("bankName"));
        QVERIFY(!created.contains("paymentMethod"));
        // The trimmed phone goes out the same way in both bodies.
        const QJsonObject edited = employeeBody(v, true);
        QVERIFY(edited.contains("email") && edited.value("email").isNull());
        QVERIFY(edited.contains("bankName") && edited.value("bankName").isNull());
        QCOMPARE(edited.value("phone").toString(), QStringLiteral("237 699"));

        // Filled from the fifth sample employee, the gross comes back as plain digits with no
        // grouping or decimals and the start as a bare ISO date. Neither payment section shows
        // until a mobile-money number is set.
        Employee e = testing::sampleStaff().at(4);
        const EmployeeFormValues filled = EmployeeFormValues::fromEmployee(e);
        QCOMPARE(filled.grossSalary, QStringLiteral("680000"));
        QCOMPARE(filled.startDate, QStringLiteral("2024-01-01"));
        QVERIFY(!showsBank(filled) && !showsMobileMoney(filled));
        e.mobileMoneyNumber = QStringLiteral("699");
        QVERIFY(showsMobileMoney(EmployeeFormValues::fromEmployee(e)));
    }

    void searchAndLabels()
    {
        const QList<Employee> staff = testing::sampleStaff();
        // A two-word query in capitals finds exactly one person. An empty query keeps all eight,
        // as does a fragment that every sample address shares.
        QCOMPARE(filterBySearch(staff, QStringLiteral("CLARISSE mb")).size(), 1);
        QCOMPARE(filterBySearch(staff, QStringLiteral("@exemple")).size(), 8);
        QCOMPARE(filterBySearch(staff, QString()).size(), 8);
        // By 2026-12-16, seven of the eight are counted as active.
        QCOMPARE(activeCount(staff, QDate(2026, 12, 16)), 7);
        // The same contract code maps to different wording per label set: CONTRACT is CDD in the
        // register but Contractuel on the dashboard.
        QCOMPARE(contractLabel("CONTRACT", LabelSet::Register), QStringLiteral("CDD"));
        QCOMPARE(contractLabel("CONTRACT", LabelSet::Dashboard), QStringLiteral("Contractuel"));
        QCOMPARE(contractLabel("FULL_TIME", LabelSet::ChartCard), QStringLiteral("CDI"));
        QCOMPARE(contractLabel("FULL_TIME", LabelSet::ChartEditor), QStringLiteral("CDI — Temps plein"));
        QCOMPARE(contractLabel("INTERN", LabelSet::Dashboard), QStringLiteral("Stagiaire"));
        // fcfa takes cents: 125000000 / 100 = 1 250 000, grouped with U+202F.
        QCOMPARE(fcfa(125000000), QStringLiteral("1\u202F250\u202F000 FCFA"));
    }

    // Head count and payroll take the same people: those active today.
    void dashboardFigures()
    {
        const QList<Employee> staff = testing::sampleStaff();
        QList<LeaveRequest> leaves;
        const auto leave = [](const char *start, int days, const char *status) {
            LeaveRequest l;
            l.startDate = start;
            l.days = days;
            l.status = status;
            return l;
        };
        // Against 2026-05-15 the two PENDING rows give pendingLeaves 2. Of the approved rows only
        // the one starting 2026-05-02 adds its 3 days, since 2026-04-28 starts in April and
        // 2025-05-20 in another year.
        leaves << leave("2026-05-12", 5, "PENDING") << leave("2026-05-02", 3, "APPROVED") << leave("2026-04-28", 3, "APPROVED")
               << leave("2025-05-20", 4, "APPROVED") << leave("2026-05-19", 5, "PENDING") << leave("2026-05-31", 2, "CANCELLED");
        const DashboardFigures f = hr::dashboardFigures(staff, leaves, QDate(2026, 5, 15));
        QCOMPARE(f.activeCount, 8);
        QCOMPARE(f.monthlyPayrollCents, qint64(738000000));
        QCOMPARE(f.pendingLeaves, 2);
        QCOMPARE(f.approvedDaysThisMonth, 3);
        QCOMPARE(f.total, 8);
        // fullTime and others split the total, 5 + 3 = 8, and byType holds four entries.
        QCOMPARE(f.fullTime, 5);
        QCOMPARE(f.others(), 3);
        QCOMPARE(f.byType.size(), 4);
        // Payroll drops by exactly one person's monthly cents, while total still counts all eight.
        const DashboardFigures later = hr::dashboardFigures(staff, {}, QDate(2026, 8, 1)); // the intern has left
        QCOMPARE(later.activeCount, 7);
        QCOMPARE(later.monthlyPayrollCents, qint64(738000000 - 12000000));
        QCOMPARE(later.total, 8);
    }

    void managerCandidates()
    {
        const QList<Employee> staff = testing::sampleStaff();
        // descendants follows manager links downward: it gives hr-3's three reports, and for hr-1
        // everyone but hr-1.
        QCOMPARE(descendants(staff, "hr-3"), (QStringList{"hr-6", "hr-7", "hr-8"}));
        QCOMPARE(descendants(staff, "hr-1").size(), 7);
        QStringList ids;
        for (const Employee &e : hr::managerCandidates(staff, "hr-3"))
            ids << e.id;
        // Candidates exclude the person and all their descendants, so nobody is left for the top
        // of the tree.
        QCOMPARE(ids, (QStringList{"hr-1", "hr-2", "hr-4", "hr-5"}));
        QVERIFY(hr::managerCandidates(staff, "hr-1").isEmpty());
        QCOMPARE(excludedNote(3), QStringLiteral("Ses 3 subordonnés sont exclus pour éviter les cycles."));
        QCOMPARE(excludedNote(1), QStringLiteral("Ses 1 subordonné sont exclus pour éviter les cycles."));
        // A count of zero gives no note at all.
        QCOMPARE(excludedNote(0), QString());
        const QStringList departments = departmentList(staff);
        // Nine departments for eight people, so the list holds more than the staff's own
        // departments. A department that appears only on the staff is added to it.
        QCOMPARE(departments.first(), QStringLiteral("Administration"));
        QCOMPARE(departments.size(), 9);
        QList<Employee> extra = staff;
        extra[7].departement = QStringLiteral("Logistique");
        QVERIFY(departmentList(extra).contains("Logistique"));
        // An added department is expected to share Juridique's border colour while Finance keeps
        // its own, and its chip comes last with a count of one.
        QCOMPARE(departmentColours("Logistique").border, departmentColours("Juridique").border);
        QVERIFY(departmentColours("Finance").border != departmentColours("Juridique").border);
        QCOMPARE(departmentChips(extra).last(), (QPair<QString, int>{"Logistique", 1}));
    }

    void layoutOfTheReferenceTree()
    {
        // Cards are 192 wide and 104 high with 32 between siblings. Five cards side by side give 5
        // × 192 + 4 × 32 = 1088, and three rows 176 apart give 2 × 176 + 104 = 456.
        const ChartLayout l = layoutChart(testing::sampleStaff());
        QCOMPARE(l.width, 1088);
        QCOMPARE(l.height, 456);
        // The canvas adds 48 on each side (1088 + 96 = 1184) and 132 in height, 48 of it above, as
        // the hr-3 rect at 448 + 48, 176 + 48 shows.
        QCOMPARE(l.canvasWidth(), 1184);
        QCOMPARE(l.canvasHeight(), 588);
        const auto at = [&](const char *id) { return l.cards.at(l.index.value(id)); };
        // A manager sits centred over its reports' span. hr-1 over the full 1088 gives (1088 −
        // 192) / 2 = 448. hr-3's reports run from 224 to 672 + 192 = 864, so (224 + 864) / 2 − 96
        // = 448.
        QCOMPARE(at("hr-1").x, 448);
        QCOMPARE(at("hr-1").y, 0);
        QCOMPARE(at("hr-3").x, 448);
        QCOMPARE(at("hr-3").y, 176);
        QCOMPARE(at("hr-2").x, 0);
        QCOMPARE(at("hr-4").x, 0);
        QCOMPARE(at("hr-4").y, 352);
        QCOMPARE(at("hr-6").x, 224);
        QCOMPARE(at("hr-8").x, 672);
        QCOMPARE(at("hr-5").x, 896);
    }

    // Clearing hr-3's manager makes a second root placed after hr-1's tree, in list order.
    void newRootAfterClearingTheManager()
    {
        QList<Employee> staff = testing::sampleStaff();
        staff[2].managerId.clear();
        const ChartLayout l = layoutChart(staff);
        const auto at = [&](const char *id) { return l.cards.at(l.index.value(id)); };
        // The second root starts a new tree at y 0, after a 32 gap behind hr-1's 416-wide tree.
        // Its three reports make it 3 × 192 + 2 × 32 = 640 wide.
        QCOMPARE(at("hr-3").y, 0);
        QCOMPARE(at("hr-1").x, (416 - 192) / 2);          // hr-2 and hr-5 below: 192 + 32 + 192
        QCOMPARE(at("hr-3").x, 416 + 32 + (640 - 192) / 2);
        QCOMPARE(l.width, 416 + 32 + 640);
        const QString svg = orgChartSvg(staff, QDate(2026, 3, 5));
        // Eight cards with two roots leave six manager links, matching six paths.
        QCOMPARE(svg.count(QStringLiteral("<path ")), 6);
        // A manager outside the list leaves the person as a root rather than out of the drawing.
        staff[3].managerId = QStringLiteral("ailleurs");
        QCOMPARE(layoutChart(staff).cards.size(), 8);
        // An empty staff list gives an empty string, not an empty drawing.
        QVERIFY(orgChartSvg({}, QDate(2026, 3, 5)).isEmpty());
    }

    void svgTexts()
    {
        QList<Employee> staff = testing::sampleStaff();
        staff[0].firstName = QStringLiteral("Abcdefghij");
        staff[0].lastName = QStringLiteral("Klmnopqrstuv"); // 23 characters with the space
        staff[1].firstName = QStringLiteral("Abcdefghij");
        staff[1].lastName = QStringLiteral("Klmnopqrstu");  // 22
        staff[2].poste = QStringLiteral("R&D <chef> \"principal\" de");
        staff[3].poste = QStringLiteral("Responsable des achats et X");  // 27 characters
        const QString svg = orgChartSvg(staff, QDate(2026, 3, 5));
        // The 23-character name keeps 21 characters plus an ellipsis, while the 22-character one
        // stays whole. Likewise the 27-character title keeps 25 plus an ellipsis, and the
        // 25-character one is kept whole and only escaped.
        QVERIFY(svg.contains(QStringLiteral(">Abcdefghij Klmnopqrst…<")));
        QVERIFY(svg.contains(QStringLiteral(">Abcdefghij Klmnopqrstu<")));
        // &, <, > and the double quote are escaped as entities in the SVG text.
        QVERIFY(svg.contains(QStringLiteral(">R&amp;D &lt;chef&gt; &quot;principal&quot; de<")));
        QVERIFY(svg.contains(QStringLiteral(">Responsable des achats et…<")));
        QVERIFY(svg.contains(QStringLiteral("width=\"1184\" height=\"588\"")));
        QVERIFY(svg.contains(QStringLiteral("<rect x=\"496\" y=\"224\" width=\"192\" height=\"104\" rx=\"10\"")));  // hr-3 + margin
        // The title gives the date in French and counts all eight people.
        QVERIFY(svg.contains(QStringLiteral(">Organigramme — 5 mars 2026 — 8 collaborateurs<")));
        // Card subtitles join the department and the contract label with a middle dot.
        QVERIFY(svg.contains(QStringLiteral(">Finance · CDI<")));
        QVERIFY(svg.contains(QStringLiteral(">Informatique · CDD<")));
        QCOMPARE(orgChartFileName(QDate(2026, 3, 5)), QStringLiteral("organigramme-2026-03-05.svg"));
        // A text exactly at the limit of 26 is returned unchanged.
        QCOMPARE(cutText(QStringLiteral("x").repeated(26), 26, 25), QStringLiteral("x").repeated(26));
    }
};

QTEST_APPLESS_MAIN(TestHrRules)
#include "test_hr_rules.moc"
