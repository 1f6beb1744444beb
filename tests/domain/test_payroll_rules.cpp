// The payroll rules shared by the monthly run and the indicative payslip: the worked grosses,
// the allowance floor, the zero gross, variable items, rate texts, absences, CAC, the state
// machine and the PDF.
#include "domain/payroll/payroll_accounts.h"
#include "domain/payroll/payroll_rules.h"
#include "domain/payroll/payroll_run.h"
#include "domain/payroll/payslip_pdf.h"
#include "domain/payroll/payslip_texts.h"

#include <QtTest>

using namespace veltora::domain::payroll;

namespace {
// Turns whole francs into cents, so the tables read in FCFA: fr(31'500) is 3'150'000.
qint64 fr(qint64 units)
{
    return units * 100;
}
} // namespace

class TestPayrollRules : public QObject
{
    Q_OBJECT

private slots:
    // Rows trace the payslip chain; take a 1 000 000 gross. The base is capped at 750 000, and the
    // employee pension is 4.2 % of it, 31 500. The yearly net is 12 × (1 000 000 − 31 500) = 11
    // 622 000, and the allowance is 30 % of that, 3 486 600. The IRPP scale on the remaining 8 135
    // 400 gives 1 947 390 a year. The monthly IRPP of 162 283 leaves a net of 806 217, and the
    // rate text shows it as a share of the gross.
    void payslip_data()
    {
        QTest::addColumn<qint64>("gross");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("ps");
        QTest::addColumn<qint64>("patronale");
        QTest::addColumn<qint64>("yearlyNet");
        QTest::addColumn<qint64>("allowance");
        QTest::addColumn<qint64>("yearlyIrpp");
        QTest::addColumn<qint64>("irpp");
        QTest::addColumn<qint64>("netImposable");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<QString>("rate");
        // 1 947 390 / 12 = 162 282.5: the tie goes up.
        QTest::newRow("1 000 000, capped, tie") << fr(1'000'000) << fr(750'000) << fr(31'500) << fr(118'125)
                                                << fr(11'622'000) << fr(3'486'600) << fr(1'947'390) << fr(162'283)
                                                << fr(1'000'000 - 31'500 - 290'550) << fr(806'217) << fr(1'118'125)
                                                << "16.228 %";
        // At 100 000, the 30 % allowance would be 344 880, so the 500 000 floor is taken. 500 000
        // / 12 rounds to 41 667 for the taxable net.
        QTest::newRow("100 000, allowance floor")
            << fr(100'000) << fr(100'000) << fr(4'200) << fr(15'750) << fr(1'149'600) << fr(500'000) << fr(64'960)
            << fr(5'413) << fr(100'000 - 4'200 - 41'667) << fr(100'000 - 4'200 - 5'413) << fr(115'750) << "5.413 %";
        // The floor still applies; the monthly base stays at 0 instead of going negative.
        QTest::newRow("0") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0) << fr(500'000) << qint64(0)
                           << qint64(0) << qint64(0) << qint64(0) << qint64(0) << "—";
        // At 1 500 000, 30 % of the 17 622 000 yearly net is 5 286 600, held to the 3 500 000
        // ceiling. The tax base of 14 122 000 then gives 850 000 + 35 % × 9 122 000 = 4 042 700.
        QTest::newRow("ceiling of the allowance") << fr(1'500'000) << fr(750'000) << fr(31'500) << fr(118'125)
                                                  << fr(17'622'000) << fr(3'500'000) << fr(4'042'700) << fr(336'892)
                                                  << fr(1'500'000 - 31'500 - 291'667) << fr(1'131'608) << fr(1'618'125)
                                                  << "22.459 %";
    }
    // Beyond the row figures, the employee total must equal pension plus IRPP, and the payslip
    // holds four lines, the fourth carrying the IRPP rate.
    void payslip()
    {
        QFETCH(qint64, gross);
        QFETCH(qint64, base);
        QFETCH(qint64, ps);
        QFETCH(qint64, patronale);
        QFETCH(qint64, yearlyNet);
        QFETCH(qint64, allowance);
        QFETCH(qint64, yearlyIrpp);
        QFETCH(qint64, irpp);
        QFETCH(qint64, netImposable);
        QFETCH(qint64, net);
        QFETCH(qint64, cost);
        QFETCH(QString, rate);
        const Payslip p = computePayslip(gross);
        QCOMPARE(p.cappedBaseCents, base);
        QCOMPARE(p.pensionEmployeeCents, ps);
        QCOMPARE(p.totalPatronale, patronale);
        QCOMPARE(p.yearlyNetCents, yearlyNet);
        QCOMPARE(p.yearlyAllowanceCents, allowance);
        QCOMPARE(p.yearlyIrppCents, yearlyIrpp);
        QCOMPARE(p.irppCents, irpp);
        QCOMPARE(p.netImposable, netImposable);
        QCOMPARE(p.netToPay, net);
        QCOMPARE(p.totalCost, cost);
        QCOMPARE(p.totalSalariale, ps + irpp);
        QCOMPARE(p.lines.size(), 4);
        QCOMPARE(rateText(p.lines[3].salRate), rate);
    }

    // The employer items all apply to the capped 750 000 base: pension at 7 %, occupational risk
    // at 1.75 % and family allowance at 7 %. The deductible line is the monthly allowance as a
    // negative amount, 3 486 600 / 12 = 290 550. The floor still gives 41 667 at zero gross.
    void workedExampleLines()
    {
        const Payslip p = computePayslip(fr(1'000'000));
        QCOMPARE(p.pensionEmployerCents, fr(52'500));
        QCOMPARE(p.occupationalRiskCents, fr(13'125));
        QCOMPARE(p.familyAllowanceCents, fr(52'500));
        QCOMPARE(p.yearlyTaxBaseCents, fr(8'135'400));
        QCOMPARE(p.csgDeductible, -fr(290'550));
        QCOMPARE(rateText(p.lines[0].salRate), QStringLiteral("4.2 %"));
        QCOMPARE(rateText(p.lines[1].empRate), QStringLiteral("1.75 %"));
        QCOMPARE(rateText(p.lines[2].empRate), QStringLiteral("7 %"));
        QCOMPARE(computePayslip(0).csgDeductible, -fr(41'667));
    }

    // A premium added after the computation raises net and cost by its amount but leaves the IRPP
    // and the taxable net untouched. It lowers the employee total, as a negative deduction. Each
    // applyItems call appends lines, so after two single-item calls the payslip holds 4 + 2 lines.
    // Amounts show with a + or U+2212 sign and U+202F grouping.
    void variableItems()
    {
        Payslip p = computePayslip(fr(1'000'000));
        applyItems(p, {{QStringLiteral("a"), QStringLiteral("Prime de rendement"), ItemType::Prime, fr(50'000)}});
        QCOMPARE(p.netToPay, fr(856'217));
        QCOMPARE(p.totalCost, fr(1'168'125));
        QCOMPARE(p.irppCents, fr(162'283));
        QCOMPARE(p.netImposable, fr(677'950));
        QCOMPARE(p.totalSalariale, fr(31'500 + 162'283 - 50'000));
        QCOMPARE(employeeAmount(p.lines.last().salCents), QStringLiteral("+50") + QChar(0x202F) + QStringLiteral("000"));

        applyItems(p, {{QStringLiteral("b"), QStringLiteral("Acompte sur salaire"), ItemType::Retenue, fr(20'000)}});
        QCOMPARE(p.netToPay, fr(836'217));
        QCOMPARE(p.lines.size(), 6);
        QCOMPARE(employeeAmount(p.lines.last().salCents), QStringLiteral("−20") + QChar(0x202F) + QStringLiteral("000"));
    }

    // The band edges imply marginal rates of 10 % up to 2 000 000, 15 % up to 3 000 000, 25 % up
    // to 5 000 000 and 35 % above. A negative base gives no tax.
    void irppScale_data()
    {
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("tax");
        QTest::newRow("negative") << -fr(5) << qint64(0);
        QTest::newRow("first band edge") << fr(2'000'000) << fr(200'000);
        QTest::newRow("second band edge") << fr(3'000'000) << fr(350'000);
        QTest::newRow("third band edge") << fr(5'000'000) << fr(850'000);
        QTest::newRow("top band") << fr(6'000'000) << fr(1'200'000);
    }
    void irppScale()
    {
        QFETCH(qint64, base);
        QFETCH(qint64, tax);
        QCOMPARE(yearlyIrpp(base), tax);
    }

    // Both day counts equal the Monday-to-Friday days of those months. The run adds CAC at 10 % of
    // the IRPP, 162 283 → 16 228, and takes it from the net. More unpaid days than working days
    // give a zero gross rather than a negative one. addCacLine brings the indicative payslip to
    // the same net as the run.
    void runPayslip()
    {
        // June 2026 has 22 working days.
        QCOMPARE(workingDays(2026, 6), 22);
        QCOMPARE(workingDays(2026, 2), 20);
        const RunFigures full = computeRunPayslip(fr(1'000'000), 2026, 6, 0);
        QCOMPARE(full.cacCents, fr(16'228));
        QCOMPARE(full.netCents, fr(806'217 - 16'228));
        QCOMPARE(full.cnpsEmpCents, fr(118'125));
        // 2 unpaid days: 20/22 of the gross.
        const RunFigures absent = computeRunPayslip(fr(220'000), 2026, 6, 2);
        QCOMPARE(absent.grossCents, fr(200'000));
        QCOMPARE(computeRunPayslip(fr(220'000), 2026, 6, 40).grossCents, qint64(0));

        Payslip p = computePayslip(fr(1'000'000));
        addCacLine(p);
        QCOMPARE(p.netToPay, full.netCents);
    }

    // Each refuse function returns an empty optional when the move is allowed, and a message
    // otherwise. Calculation is allowed with no run yet, or at DRAFT or CANCELLED. Posting needs
    // DRAFT, payment needs POSTED and sending needs PAID. Cancelling is allowed at POSTED but not
    // at PAID.
    void stateMachine()
    {
        QVERIFY(!refuseCalculate(std::nullopt));
        QVERIFY(!refuseCalculate(QStringLiteral("DRAFT")));
        QVERIFY(!refuseCalculate(QStringLiteral("CANCELLED")));
        QCOMPARE(*refuseCalculate(QStringLiteral("POSTED")), QStringLiteral("Déjà au statut Comptabilisée"));
        QVERIFY(!refusePost(QStringLiteral("DRAFT")));
        QVERIFY(refusePost(QStringLiteral("POSTED")));
        QVERIFY(!refusePay(QStringLiteral("POSTED")));
        QVERIFY(refusePay(QStringLiteral("DRAFT")));
        QVERIFY(!refuseSend(QStringLiteral("PAID")));
        QVERIFY(refuseSend(QStringLiteral("SENT")));
        QVERIFY(!refuseCancel(QStringLiteral("POSTED")));
        QVERIFY(refuseCancel(QStringLiteral("PAID")));

        // POSTED: only "③ Payer" is active.
        const QString posted = QStringLiteral("POSTED");
        // stepButton ticks and disables a step the status has already passed, and enables the next
        // step with the hover text it is given. Later steps stay disabled with a fixed hover, and
        // a CANCELLED run disables step 2.
        const StepButton post = stepButton(2, QStringLiteral("② Comptabiliser"), QString(), posted);
        const StepButton pay = stepButton(3, QStringLiteral("③ Payer"), QStringLiteral("h"), posted);
        const StepButton send = stepButton(4, QStringLiteral("④ Envoyer bulletins"), QString(), posted);
        QVERIFY(!post.enabled);
        QCOMPARE(post.text, QStringLiteral("✓ ② Comptabiliser"));
        QVERIFY(pay.enabled);
        QCOMPARE(pay.hover, QStringLiteral("h"));
        QVERIFY(!send.enabled);
        QCOMPARE(send.hover, QStringLiteral("Étape précédente requise"));
        QVERIFY(!stepButton(2, QStringLiteral("x"), QString(), QStringLiteral("CANCELLED")).enabled);
    }


    // Item amounts accept French grouped text with a decimal comma: 1 250,5 → 125 050 cents. Zero,
    // negative, blank and non-numeric text give an empty optional, shown here as -1 through
    // value_or.
    void editorRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("grouped") << "50 000" << fr(50'000);
        QTest::newRow("decimal comma") << "1 250,5" << qint64(125'050);
        QTest::newRow("zero") << "0" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("empty") << "  " << qint64(-1);
        QTest::newRow("text") << "abc" << qint64(-1);
    }
    void editorRules()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QCOMPARE(itemAmount(typed).value_or(-1), cents);
    }

    // The Autre… preset takes the free text, trimmed, and blank text gives an empty label.
    // grossInUse keeps the stored gross when the typed override is empty or unreadable, and takes
    // any readable override, zero included.
    void editorLabelsAndGross()
    {
        QCOMPARE(presetLabels(ItemType::Prime).first(), QStringLiteral("Prime de rendement"));
        QCOMPARE(presetLabels(ItemType::Retenue).last(), QStringLiteral("Autre…"));
        QCOMPARE(itemLabel(QStringLiteral("Autre…"), QStringLiteral("  Bonus 13e mois ")), QStringLiteral("Bonus 13e mois"));
        QCOMPARE(itemLabel(QStringLiteral("Autre…"), QStringLiteral("  ")), QString());
        QCOMPARE(grossInUse(fr(450'000), QString()), fr(450'000));
        QCOMPARE(grossInUse(fr(450'000), QStringLiteral("500 000")), fr(500'000));
        QCOMPARE(grossInUse(fr(450'000), QStringLiteral("0")), qint64(0));
        QCOMPARE(grossInUse(fr(450'000), QStringLiteral("n/a")), fr(450'000));
    }

    // Names, notes and item labels are HTML-escaped in both the mail and the printed payslip, the
    // apostrophe included as &#39;. %10 survives, so no argument substitution touches the data.
    // Newlines in the note become <br> after escaping. The subject line is plain text and keeps
    // the raw characters, and FULL_TIME shows as its French contract label.
    void textsAreEscaped()
    {
        PayslipPeople people{QStringLiteral("A&B <Sarl>"), QStringLiteral("<script>x</script>"), QStringLiteral("%10 O'Neil"),
                             QStringLiteral("a@b.test"), QStringLiteral("FULL_TIME"), QStringLiteral("juin 2026")};
        Payslip p = computePayslip(fr(300'000));
        applyItems(p, {{QStringLiteral("i"), QStringLiteral("<b>Prime</b>"), ItemType::Prime, fr(1'000)}});
        const QString mail = mailHtml(people, QStringLiteral("Ligne 1\n<i>Ligne 2</i>"), p);
        const QString print = printHtml(people, p);
        for (const QString &html : {mail, print}) {
            QVERIFY(!html.contains(QStringLiteral("<script>")));
            QVERIFY(html.contains(QStringLiteral("&lt;script&gt;")));
            QVERIFY(html.contains(QStringLiteral("A&amp;B &lt;Sarl&gt;")));
            QVERIFY(html.contains(QStringLiteral("%10 O&#39;Neil")));
        }
        QVERIFY(mail.contains(QStringLiteral("Ligne 1<br>&lt;i&gt;Ligne 2")));
        QVERIFY(print.contains(QStringLiteral("&lt;b&gt;Prime&lt;/b&gt;")));
        QVERIFY(print.contains(QStringLiteral("CDI – Temps plein")));
        QCOMPARE(mailSubject(people), QStringLiteral("Bulletin de paie — juin 2026 — <script>x</script> %10 O'Neil"));
    }

    // The settings texts name the account the run really posts wages to, zone by zone, and the
    // zone's reference agrees with it.
    void settingsTextsFollowTheAccounts_data()
    {
        // OHADA posts wages to 661, while France and IFRS both post to 641 with the same
        // description.
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("wages");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("firstReference");
        QTest::newRow("OHADA") << int(veltora::domain::AccountingZone::Ohada) << "661" << "Rémunérations directes versées (SYSCOHADA 661)"
                               << "661 Rémunérations directes versées au personnel national";
        QTest::newRow("FRANCE") << int(veltora::domain::AccountingZone::France) << "641" << "Rémunérations du personnel (PCG 641)"
                                << "641 Rémunérations du personnel";
        QTest::newRow("IFRS") << int(veltora::domain::AccountingZone::Ifrs) << "641" << "Rémunérations du personnel (PCG 641)"
                              << "641 Rémunérations du personnel";
    }
    void settingsTextsFollowTheAccounts()
    {
        QFETCH(int, zone);
        QFETCH(QString, wages);
        QFETCH(QString, description);
        QFETCH(QString, firstReference);
        const auto z = veltora::domain::AccountingZone(zone);
        const PayrollAccounts a = payrollAccounts(z);
        QCOMPARE(a.wages, wages);
        QCOMPARE(wagesDescription(z), description);
        const QList<ReferenceLine> lines = referenceLines(z);
        QCOMPARE(lines.first().account + u' ' + lines.first().text, firstReference);
        // No reference line may name the other zone family's wage account, so an OHADA list never
        // shows 641 and a PCG list never shows 661.
        for (const ReferenceLine &l : lines)
            QVERIFY2(l.account != (wages == u"661" ? u"641" : u"661"), qPrintable(l.account));
        // The defaults the configuration keeps whatever the zone.
        QCOMPARE(QStringList({a.journal, a.social, a.tax, a.treasury, a.socialPersonal, a.socialEmployer, a.taxIrpp, a.taxCac}),
                 QStringList({"PAY", "431", "447", "521", "4311", "4312", "4471", "4472"}));
    }

    // Parentheses in the name are escaped with backslashes inside PDF string literals. The net
    // prints with a plain-space group, and with no company name set, a default name is written.
    void pdf()
    {
        PayslipDocument doc;
        doc.employeeName = QStringLiteral("Awa (Ngono)");
        doc.period = periodInWords(2026, 6);
        doc.payslip = computePayslip(fr(1'000'000));
        const QByteArray pdf = payslipPdf(doc);
        QVERIFY(pdf.startsWith("%PDF-1.4"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QVERIFY(pdf.contains("(Awa \\(Ngono\\)) Tj"));
        QVERIFY(pdf.contains("(806 217 FCFA) Tj"));
        QVERIFY(pdf.contains("(Votre Entreprise) Tj"));
        // The cross-reference points at each object.
        const qsizetype xref = pdf.lastIndexOf("startxref\n");
        // Skips the ten characters of "startxref\n" and reads the byte offset written on the next
        // line; the xref keyword must start exactly at that offset.
        const qsizetype at = pdf.mid(xref + 10).split('\n').first().toLongLong();
        QVERIFY(pdf.mid(at).startsWith("xref"));
    }
};

QTEST_GUILESS_MAIN(TestPayrollRules)
#include "test_payroll_rules.moc"
