// The Cameroonian tax rules: regime proposal and detection around their thresholds, the IGS scale
// look-ups, the VAT liquidation and pre-fill, the VAT period, and the collected rows built from
// sales pieces.
#include "domain/tax/cameroon_tax.h"
#include "domain/tax/vat_books.h"
#include "domain/tax/vat_return.h"

#include <QtTest>

using namespace veltora::domain::tax;

// Registers VatBookLine with Qt's meta-type system, which QTest needs before a data column built
// from these lines can be stored by newRow and read back by QFETCH.
Q_DECLARE_METATYPE(veltora::domain::tax::VatBookLine)

class TestTaxRules : public QObject
{
    Q_OBJECT

private slots:
    // Rows probe each edge of proposeRegime: 50,000,000 is already the real regime, one franc less
    // is IGS class 10 with a second option, 10,000,000 is the first forecast offering two options,
    // and zero or negative forecasts propose nothing. A liberal activity gets REEL_NORMAL whatever
    // the forecast, even zero.
    void proposal_data()
    {
        QTest::addColumn<qint64>("forecast");
        QTest::addColumn<bool>("liberal");
        QTest::addColumn<QString>("regime");
        QTest::addColumn<bool>("twoOptions");
        QTest::addColumn<int>("classe");
        QTest::newRow("threshold exactly") << qint64(50'000'000) << false << "REEL_NORMAL" << false << 0;
        QTest::newRow("one franc below") << qint64(49'999'999) << false << "IGS" << true << 10;
        QTest::newRow("option starts at 10M") << qint64(10'000'000) << false << "IGS" << true << 8;
        QTest::newRow("just under 10M") << qint64(9'999'999) << false << "IGS" << false << 7;
        QTest::newRow("one franc") << qint64(1) << false << "IGS" << false << 1;
        QTest::newRow("nothing forecast") << qint64(0) << false << "" << false << 0;
        QTest::newRow("negative") << qint64(-5) << false << "" << false << 0;
        QTest::newRow("liberal, small") << qint64(1'000'000) << true << "REEL_NORMAL" << false << 0;
        QTest::newRow("liberal, nothing") << qint64(0) << true << "REEL_NORMAL" << false << 0;
    }
    void proposal()
    {
        QFETCH(qint64, forecast);
        QFETCH(bool, liberal);
        QFETCH(QString, regime);
        QFETCH(bool, twoOptions);
        QFETCH(int, classe);
        const RegimeProposal p = proposeRegime(forecast, liberal);
        QCOMPARE(p.regime, regime);
        QCOMPARE(p.twoOptions, twoOptions);
        // A proposal without an IGS class is compared as class 0, the value the rows use for "no
        // class".
        QCOMPARE(p.igsClass ? p.igsClass->classe : 0, classe);
    }

    // The Réel Simplifié goes out only while the proposal offers it: ticked, then the forecast
    // raised to 50M, the confirmation sends the Réel Normal.
    void confirmation()
    {
        QCOMPARE(regimeToConfirm(proposeRegime(20'000'000, false), true), QStringLiteral("REEL_SIMPLIFIE"));
        // Unticked, the two-option 20,000,000 proposal confirms IGS; at 5,000,000 the proposal
        // offers one option only, so the tick is ignored.
        QCOMPARE(regimeToConfirm(proposeRegime(20'000'000, false), false), QStringLiteral("IGS"));
        QCOMPARE(regimeToConfirm(proposeRegime(50'000'000, false), true), QStringLiteral("REEL_NORMAL"));
        QCOMPARE(regimeToConfirm(proposeRegime(5'000'000, false), true), QStringLiteral("IGS"));
    }

    // Each row pairs a turnover with its class, the base IGS amount and the amount with the CGA
    // flag set; in every row the CGA figure is 70% of the base, e.g. 500,000 → 350,000 for class
    // 8. From 50,000,000 up, and for a negative turnover, no class matches and both amounts are 0.
    void scale_data()
    {
        QTest::addColumn<qint64>("turnover");
        QTest::addColumn<int>("classe");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("cga");
        QTest::newRow("lower bound of class 8") << qint64(10'000'000) << 8 << qint64(500'000) << qint64(350'000);
        QTest::newRow("upper bound of class 7") << qint64(9'999'999) << 7 << qint64(300'000) << qint64(210'000);
        QTest::newRow("top of the last class") << qint64(49'999'999) << 10 << qint64(2'000'000) << qint64(1'400'000);
        QTest::newRow("above the last class") << qint64(50'000'000) << 0 << qint64(0) << qint64(0);
        QTest::newRow("negative") << qint64(-1) << 0 << qint64(0) << qint64(0);
    }
    void scale()
    {
        QFETCH(qint64, turnover);
        QFETCH(int, classe);
        QFETCH(qint64, base);
        QFETCH(qint64, cga);
        const auto c = igsClassFor(igsBareme(), turnover);
        QCOMPARE(c ? c->classe : 0, classe);
        // The third argument selects the column: false gives the base amount, true the CGA amount.
        QCOMPARE(igsAmountFor(igsBareme(), turnover, false), base);
        QCOMPARE(igsAmountFor(igsBareme(), turnover, true), cga);
    }
    // Consecutive classes must touch with no franc left out: each caMin is the previous caMax plus
    // one, and the last class ends one franc below kRealRegimeThreshold, so every turnover from
    // the first class up to the threshold falls in a class.
    void scaleHasNoGaps()
    {
        const auto &s = igsBareme();
        for (int i = 1; i < s.size(); ++i)
            QCOMPARE(s[i].caMin, s[i - 1].caMax + 1);
        QCOMPARE(s.last().caMax + 1, kRealRegimeThreshold);
    }

    // A switch into REEL_NORMAL expects five new obligations, a drop to IGS three, no change none.
    // 46,000,000 under IGS stays IGS but raises one warning, as does a year with no sales booked;
    // REEL_SIMPLIFIE holds at 15,000,000 but falls to IGS at 9,000,000.
    void detection_data()
    {
        QTest::addColumn<qint64>("turnover");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("liberal");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("obligations");
        QTest::addColumn<int>("warnings");
        QTest::newRow("IGS reaches 50M") << qint64(50'000'000) << "IGS" << false << "REEL_NORMAL" << true << 5 << 0;
        QTest::newRow("IGS stays under") << qint64(12'000'000) << "IGS" << false << "IGS" << false << 0 << 0;
        QTest::newRow("IGS close to the threshold") << qint64(46'000'000) << "IGS" << false << "IGS" << false << 0 << 1;
        QTest::newRow("real falls under") << qint64(8'000'000) << "REEL_NORMAL" << false << "IGS" << true << 3 << 0;
        QTest::newRow("simplified kept") << qint64(15'000'000) << "REEL_SIMPLIFIE" << false << "REEL_SIMPLIFIE" << false << 0 << 0;
        QTest::newRow("simplified too small") << qint64(9'000'000) << "REEL_SIMPLIFIE" << false << "IGS" << true << 3 << 0;
        QTest::newRow("liberal under the threshold") << qint64(3'000'000) << "REEL_NORMAL" << true << "REEL_NORMAL" << false << 0 << 0;
        QTest::newRow("no sales booked") << qint64(0) << "IGS" << false << "IGS" << false << 0 << 1;
    }
    void detection()
    {
        QFETCH(qint64, turnover);
        QFETCH(QString, current);
        QFETCH(bool, liberal);
        QFETCH(QString, next);
        QFETCH(bool, changed);
        QFETCH(int, obligations);
        QFETCH(int, warnings);
        // currentRegime and caActuel are expected to echo the regime and turnover passed in.
        const RegimeDetection d = detectRegime(2026, turnover, current, liberal, 7);
        QCOMPARE(d.currentRegime, current);
        QCOMPARE(d.nextRegime, next);
        QCOMPARE(d.hasChanged, changed);
        QCOMPARE(d.newObligations.size(), obligations);
        QCOMPARE(d.warnings.size(), warnings);
        QCOMPARE(d.caActuel, turnover);
        // A reason is expected even when the regime does not change.
        QVERIFY(!d.changeReason.isEmpty());
        // igsAmount does not follow the turnover in these rows: every IGS row expects 300,000,
        // from 0 up to 50,000,000, and every other regime 0.
        QCOMPARE(d.igsAmount, current == QLatin1String("IGS") ? qint64(300'000) : qint64(0));
    }

    // regimeFormLabel returns an unlisted code unchanged; millions() shows one decimal with a
    // comma and rounds, so 49,999,999 gives 50,0 rather than 49,9.
    void labels()
    {
        QCOMPARE(regimeSettingsLabel("FORFAIT_BIENNAL"), QStringLiteral("Forfait biennial"));
        QCOMPARE(regimeBannerLabel("LIBERATOIRE"), QStringLiteral("Libératoire"));
        QCOMPARE(regimeFormLabel("MICRO_ENTREPRISE"), QStringLiteral("MICRO_ENTREPRISE"));
        QCOMPARE(millions(12'500'000), QStringLiteral("12,5"));
        QCOMPARE(millions(49'999'999), QStringLiteral("50,0"));
    }

    // A valid NIU is fourteen characters: one upper-case letter, twelve digits, one upper-case
    // letter; lower case, thirteen characters, a letter among the digits and the empty string are
    // refused.
    void niu_data()
    {
        QTest::addColumn<QString>("niu");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letter, 12 digits, letter") << "M012345678901A" << true;
        QTest::newRow("lower case") << "m012345678901a" << false;
        QTest::newRow("13 characters") << "M01234567890A" << false;
        QTest::newRow("letter inside") << "M0123456X8901A" << false;
        QTest::newRow("empty") << "" << false;
    }
    void niu()
    {
        QFETCH(QString, niu);
        QFETCH(bool, valid);
        QCOMPARE(isValidNiu(niu), valid);
    }

    void liquidation_data()
    {
        QTest::addColumn<QList<qint64>>("bases");
        QTest::addColumn<QList<qint64>>("deductible");
        QTest::addColumn<qint64>("penalties");
        QTest::addColumn<QList<qint64>>("expected"); // A, B, net, toPay, credit
        // VAT is rounded on each line before the sum: 1,000,000 × 19.25% = 192,500 and 3 × 19.25%
        // = 0.5775, rounded to 1, so A is 192,501.
        QTest::newRow("1 000 000 and 3") << QList<qint64>{1'000'000, 3, 0, 0, 0, 0} << QList<qint64>{0, 0, 0, 0} << qint64(0)
                                         << QList<qint64>{192'501, 0, 192'501, 192'501, 0};
        QTest::newRow("zero-rated and exempt bases tax nothing")
            << QList<qint64>{0, 0, 0, 0, 5'000'000, 7'000'000} << QList<qint64>{0, 0, 0, 0} << qint64(0) << QList<qint64>{0, 0, 0, 0, 0};
        // A = 19,250 against B = 30,000 + 5,000 = 35,000 gives net −15,750, carried as a credit of
        // 15,750, while the 2,000 penalties are still to pay.
        QTest::newRow("deductible above collected") << QList<qint64>{100'000, 0, 0, 0, 0, 0} << QList<qint64>{30'000, 0, 0, 5'000}
                                                    << qint64(2'000) << QList<qint64>{19'250, 35'000, -15'750, 2'000, 15'750};
        QTest::newRow("March books") << QList<qint64>{1'000'000, 0, 0, 0, 0, 0} << QList<qint64>{38'500, 0, 0, 0} << qint64(0)
                                     << QList<qint64>{192'500, 38'500, 154'000, 154'000, 0};
        // 200,000 of services gives 38,500, less 1,000 deductible is 37,500, plus 10,000 penalties
        // makes 47,500 to pay.
        QTest::newRow("penalties on a due amount") << QList<qint64>{0, 200'000, 0, 0, 0, 0} << QList<qint64>{0, 0, 1'000, 0}
                                                   << qint64(10'000) << QList<qint64>{38'500, 1'000, 37'500, 47'500, 0};
    }
    void liquidation()
    {
        QFETCH(QList<qint64>, bases);
        QFETCH(QList<qint64>, deductible);
        QFETCH(qint64, penalties);
        QFETCH(QList<qint64>, expected);
        VatForm f;
        // std::copy writes into the fixed arrays of VatForm, so each bases list must hold at most
        // six entries and each deductible list at most four.
        std::copy(bases.begin(), bases.end(), f.bases.begin());
        std::copy(deductible.begin(), deductible.end(), f.deductible.begin());
        f.penalties = penalties;
        const VatLiquidation l = liquidate(f);
        QCOMPARE((QList<qint64>{l.totalCollected, l.totalDeductible, l.net, l.toPay, l.credit}), expected);
        // The last base line is expected to carry no VAT in every row, even with a base of
        // 7,000,000.
        QCOMPARE(l.lineVat[5], qint64(0));
    }
    // lineVat rounds halves away from zero: 2 gives 0.385 → 0, 3 gives 0.5775 → 1, 200 gives
    // exactly 38.5 → 39 and −200 gives −39; the large base must come out exact at 173,250,000,000.
    void lineVatRounding_data()
    {
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("vat");
        QTest::newRow("3 → 0.5775") << qint64(3) << qint64(1);
        QTest::newRow("2 → 0.385") << qint64(2) << qint64(0);
        QTest::newRow("exact half 200 → 38.5") << qint64(200) << qint64(39);
        QTest::newRow("negative half") << qint64(-200) << qint64(-39);
        QTest::newRow("large base") << qint64(900'000'000'000) << qint64(173'250'000'000);
    }
    void lineVatRounding()
    {
        QFETCH(qint64, base);
        QFETCH(qint64, vat);
        QCOMPARE(lineVat(base, kVatRateBasisPoints), vat);
    }

    void prefillRules()
    {
        VatForm f;
        f.bases = {9, 9, 9, 9, 9, 9};
        f.penalties = 700;
        // The figures are the collected rows by label, then 50,000 and 11,500; prefill is expected
        // to put 50,000 − 11,500 = 38,500 on the first deductible line and 11,500 on the fourth.
        const VatMonthFigures m{{{"Ventes de marchandises et produits", 1'000'000},
                                 {"Prestations de services", 200},
                                 {"Exportations et opérations à taux zéro", 500},
                                 {"Opérations exonérées", 400},
                                 {"Ventes et prestations mixtes", 300}},
                                50'000,
                                11'500};
        prefill(f, m);
        // "prest" is tested first: the mixed row (last) replaces line 2; exports and exempt ignored.
        QCOMPARE(f.bases, (std::array<qint64, 6>{1'000'000, 300, 0, 0, 0, 0}));
        QCOMPARE(f.deductible, (std::array<qint64, 4>{38'500, 0, 0, 11'500}));
        QCOMPARE(f.penalties, qint64(700));
        // The carried credit counts once in B.
        QCOMPARE(liquidate(f).totalDeductible, qint64(50'000));

        // Empty figures zero every deductible line.
        prefill(f, VatMonthFigures{{}, 0, 0});
        QCOMPARE(f.deductible, (std::array<qint64, 4>{0, 0, 0, 0}));
    }

    // defaultVatPeriod gives the month before the date, early or late in the month; shifting back
    // 13 from a January crosses two year ends; the due date is the 15th of the month after the
    // period. An empty status gives an empty chip and vatHistoryStatus passes an unknown code
    // through.
    void periods()
    {
        QCOMPARE(defaultVatPeriod(QDate(2026, 1, 10)), (VatPeriod{2025, 12}));
        QCOMPARE(defaultVatPeriod(QDate(2026, 4, 30)), (VatPeriod{2026, 3}));
        QCOMPARE(shiftPeriod({2025, 12}, 1), (VatPeriod{2026, 1}));
        QCOMPARE(shiftPeriod({2026, 1}, -13), (VatPeriod{2024, 12}));
        QCOMPARE(periodLabel({2026, 2}), QStringLiteral("Février 2026"));
        QCOMPARE(vatDueDate({2025, 12}), QDate(2026, 1, 15));
        QCOMPARE(vatStatusChip("PENDING"), QStringLiteral("À déclarer"));
        QCOMPARE(vatStatusChip(""), QString());
        QCOMPARE(vatHistoryStatus("WHATEVER"), QStringLiteral("WHATEVER"));
        QCOMPARE(shortMonth(6), QStringLiteral("Jun"));
    }

    // Sales pieces in cents → the four rows.
    void rowsFromPieces_data()
    {
        QTest::addColumn<QList<VatBookPiece>>("pieces");
        QTest::addColumn<QList<qint64>>("bases"); // goods, services, zero-rated, exempt (cents)
        QTest::addColumn<QList<qint64>>("vats");
        // L builds one book line from an account, a debit and a credit.
        const auto L = [](const char *a, qint64 d, qint64 c) { return VatBookLine{QString::fromLatin1(a), d, c}; };
        QTest::newRow("taxed sale of goods")
            << QList<VatBookPiece>{{L("411000000", 119'250'000, 0), L("701000000", 0, 100'000'000), L("443100000", 0, 19'250'000)}}
            << QList<qint64>{100'000'000, 0, 0, 0} << QList<qint64>{19'250'000, 0, 0, 0};
        // The single VAT line of 577,500 is expected to split by base: 2,000,000 and 1,000,000
        // take 385,000 and 192,500.
        QTest::newRow("services and goods on one invoice")
            << QList<VatBookPiece>{{L("411000000", 3'577'500, 0), L("701100000", 0, 2'000'000), L("706000000", 0, 1'000'000),
                                    L("443100000", 0, 577'500)}}
            << QList<qint64>{2'000'000, 1'000'000, 0, 0} << QList<qint64>{385'000, 192'500, 0, 0};
        QTest::newRow("export without VAT")
            << QList<VatBookPiece>{{L("411000000", 5'000'000, 0), L("701200000", 0, 5'000'000)}}
            << QList<qint64>{0, 0, 5'000'000, 0} << QList<qint64>{0, 0, 0, 0};
        QTest::newRow("exempt sale")
            << QList<VatBookPiece>{{L("411000000", 700'000, 0), L("706100000", 0, 700'000)}}
            << QList<qint64>{0, 0, 0, 700'000} << QList<qint64>{0, 0, 0, 0};
        // The 192,500 of VAT covers only 1,000,000 of the 1,192,500 revenue at 19.25%; the other
        // 192,500 is expected in the exempt row.
        QTest::newRow("partly taxed")
            << QList<VatBookPiece>{{L("411000000", 1'385'000, 0), L("701100000", 0, 1'000'000), L("701100000", 0, 192'500),
                                    L("443100000", 0, 192'500)}}
            << QList<qint64>{1'000'000, 0, 0, 192'500} << QList<qint64>{192'500, 0, 0, 0};
        // The second piece reverses part of the first with debits, so 100,000,000 − 10,000,000 and
        // 19,250,000 − 1,925,000 are expected.
        QTest::newRow("credit note reduces")
            << QList<VatBookPiece>{{L("411000000", 119'250'000, 0), L("701000000", 0, 100'000'000), L("443100000", 0, 19'250'000)},
                                   {L("701000000", 10'000'000, 0), L("443100000", 1'925'000, 0), L("411000000", 0, 11'925'000)}}
            << QList<qint64>{90'000'000, 0, 0, 0} << QList<qint64>{17'325'000, 0, 0, 0};
        QTest::newRow("a payment piece has no revenue")
            << QList<VatBookPiece>{{L("521000000", 100, 0), L("411000000", 0, 100)}} << QList<qint64>{0, 0, 0, 0} << QList<qint64>{0, 0, 0, 0};
    }
    void rowsFromPieces()
    {
        QFETCH(QList<VatBookPiece>, pieces);
        QFETCH(QList<qint64>, bases);
        QFETCH(QList<qint64>, vats);
        const QList<VatBookRow> rows = collectedRows(pieces);
        // Four rows come back even when every amount is zero, in the order goods, services,
        // zero-rated, exempt.
        QCOMPARE(rows.size(), 4);
        QList<qint64> gotBases, gotVats;
        for (const VatBookRow &r : rows) {
            gotBases << r.base;
            gotVats << r.vat;
        }
        QCOMPARE(gotBases, bases);
        QCOMPARE(gotVats, vats);
        // Pre-fill never taxes the export and exempt rows.
        VatMonthFigures m;
        for (const VatBookRow &r : rows)
            m.collectee.append({r.label, r.base / 100});
        VatForm f;
        prefill(f, m);
        QCOMPARE(f.bases[0], bases[0] / 100);
        QCOMPARE(f.bases[1], bases[1] / 100);
    }
};

QTEST_GUILESS_MAIN(TestTaxRules)
#include "test_tax_rules.moc"
