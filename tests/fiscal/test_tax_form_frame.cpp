// The tax-form frame: the paged viewer (bars, dots, arrows, toolbar actions), the screen header,
// and the VAT return PDF on the shared styles (standard fonts only, the texts and amounts).
#include "client/fiscal/documents/tva_pdf.h"
#include "client/fiscal/form_frame/tax_form_header.h"
#include "client/fiscal/form_frame/tax_form_viewer.h"
#include "client/frame/output/views/pdf_button.h"
#include "tests/output/pdf_tools.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora;
using namespace veltora::fiscal;
using namespace veltora::output::testing;

namespace {
// The generation time is fixed so the footer text is predictable; when identified is false the
// TaxIdentity stays default and the header shows blanks.
TvaPdfData sampleData(const domain::tax::VatForm &form, bool identified)
{
    TaxIdentity who;
    if (identified) {
        who.niu = QStringLiteral("M012345678901A");
        who.centerImpots = QStringLiteral("CDI Douala Wouri");
        who.rccm = QStringLiteral("RC/DLA/2024/B/1234");
        who.nom = QStringLiteral("Société Étoile SARL");
        who.adresse = QStringLiteral("12 rue de la Joie");
        who.ville = QStringLiteral("Douala");
    }
    return tvaPdfData(QStringLiteral("Mars 2026"), who, form, QDateTime(QDate(2026, 4, 10), QTime(9, 30, 5)));
}
// pdftotext -layout may split on spaces: compare with runs of white space folded.
QString folded(const QString &text)
{
    QString t = text;
    // \s+ also matches line breaks, so a phrase wrapped over two lines still matches its one-line
    // form.
    t.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return t;
}
} // namespace

class TestTaxFormFrame : public QObject
{
    Q_OBJECT

private:
    // Holds the rendered PDFs for the whole run, so pdftotext and pdffonts can read them from
    // disk.
    QTemporaryDir m_dir;

private slots:
    void onePageHasNoBarsAndIgnoresArrows()
    {
        QWidget window;
        auto *viewer = new TaxFormViewer(QStringLiteral("IGS/CM-DGI"), QStringLiteral("Déclaration IGS"), QStringLiteral("IGS"), &window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(viewer);
        // addPage returns the sheet; widgets go into its body() layout.
        auto *sheet = viewer->addPage(QStringLiteral("Unique"));
        auto *button = new QPushButton(QStringLiteral("x"), sheet);
        sheet->body()->addWidget(button);
        window.resize(1000, 700);
        window.show();
        // isVisible is false for any widget whose window is hidden, so visibility is checked only
        // once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!viewer->pageBar()->isVisible());
        QVERIFY(!viewer->bottomBar()->isVisible());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Right);
        QCOMPARE(viewer->currentPage(), 0);
        // No PDF or mark action supplied: neither button shows; the portal link always does.
        QVERIFY(!viewer->pdfButton()->isVisible());
        QVERIFY(!viewer->markButton()->isVisible());
        QVERIFY(viewer->portalButton()->isVisible());
    }

    void twoPagesTurnWithBarsDotsAndArrows()
    {
        QWidget window;
        auto *viewer = new TaxFormViewer(QStringLiteral("I/TVA-IR"), QStringLiteral("Déclaration mensuelle TVA"),
                                         QStringLiteral("DÉCLARATION MENSUELLE TVA"), &window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(viewer);
        auto *first = viewer->addPage(QStringLiteral("Identification & TVA collectée"));
        auto *amount = new QLineEdit(QStringLiteral("1000"), first);
        first->body()->addWidget(amount);
        auto *button = new QPushButton(QStringLiteral("Bouton"), first);
        first->body()->addWidget(button);
        auto *second = viewer->addPage(QStringLiteral("TVA déductible & Liquidation"));
        Q_UNUSED(second);
        viewer->setPeriodLabel(QStringLiteral("Mars 2026"));
        int marks = 0;
        viewer->setMarkAction([&marks] { ++marks; });
        // The PDF action receives a completion callback; this one completes at once with an empty
        // string, and supplying it is what shows the PDF button.
        viewer->setPdfAction([](const std::function<void(const QString &)> &done) { done(QString()); });
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The toolbar joins code and title with a dash and appends the period after a bar.
        QCOMPARE(viewer->toolbarText(), QStringLiteral("I/TVA-IR — Déclaration mensuelle TVA | Mars 2026"));
        QVERIFY(viewer->pageBar()->isVisible());
        QVERIFY(viewer->bottomBar()->isVisible());
        // On the first page Previous is disabled; the indicator and the dot tooltips count pages
        // from 1.
        QVERIFY(!viewer->previousButton()->isEnabled());
        QCOMPARE(viewer->pageIndicator(), QStringLiteral("Page 1 / 2"));
        QCOMPARE(viewer->dots().size(), 2);
        QCOMPARE(viewer->dots()[1]->toolTip(), QStringLiteral("Page 2 — TVA déductible & Liquidation"));
        QVERIFY(viewer->pdfButton()->isVisible());
        QCOMPARE(viewer->pdfButton()->label(), QStringLiteral("🖨 PDF DGI"));
        QVERIFY(viewer->markButton()->isVisible());
        QTest::mouseClick(viewer->markButton(), Qt::LeftButton);
        QCOMPARE(marks, 1);

        // Typing in an amount: the caret moves, the page stays.
        amount->setFocus();
        amount->setCursorPosition(0);
        QTest::keyClick(amount, Qt::Key_Right);
        QCOMPARE(amount->cursorPosition(), 1);
        QCOMPARE(viewer->currentPage(), 0);
        // Elsewhere the arrows turn the page.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Right);
        QCOMPARE(viewer->currentPage(), 1);
        QCOMPARE(viewer->pageIndicator(), QStringLiteral("Page 2 / 2"));
        QVERIFY(!viewer->nextButton()->isEnabled());
        // On the last page Right does nothing: the pages do not wrap round.
        QTest::keyClick(viewer, Qt::Key_Right);
        QCOMPARE(viewer->currentPage(), 1);
        // Clicking a dot jumps straight to its page.
        QTest::mouseClick(viewer->dots()[0], Qt::LeftButton);
        QCOMPARE(viewer->currentPage(), 0);
        QTest::mouseClick(viewer->nextButton(), Qt::LeftButton);
        QCOMPARE(viewer->currentPage(), 1);

        // Declared or paid: no mark action.
        viewer->setDeclared(true, false);
        QVERIFY(!viewer->markButton()->isVisible());
        // Either flag alone hides the mark button; clearing both shows it again.
        viewer->setDeclared(false, true);
        QVERIFY(!viewer->markButton()->isVisible());
        viewer->setDeclared(false, false);
        QVERIFY(viewer->markButton()->isVisible());
    }

    void headerWithAndWithoutIdentification()
    {
        // Without an office the office line shows a blank rule and the NIU and subtitle stay
        // empty; setHeader then replaces every text on the same widget.
        TaxFormHeaderWidget bare({QStringLiteral("I/TVA-IR"), QStringLiteral("TITRE"), QString(), QString(), QString(), QString()});
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        QCOMPARE(bare.officeText(), QStringLiteral("CDI / CSI / CIME : _______________"));
        QCOMPARE(bare.niuText(), QString());
        QCOMPARE(bare.subtitleText(), QString());
        bare.setHeader({QStringLiteral("I/TVA-IR"), QStringLiteral("TITRE"), QStringLiteral("Sous-titre"), QStringLiteral("CDI Garoua"),
                        QStringLiteral("M012345678901A"), QString()});
        QCOMPARE(bare.officeText(), QStringLiteral("CDI / CSI / CIME : CDI Garoua"));
        QCOMPARE(bare.niuText(), QStringLiteral("M012345678901A"));
        QCOMPARE(bare.subtitleText(), QStringLiteral("Sous-titre"));
    }

    void vatPdf_data()
    {
        QTest::addColumn<QList<qint64>>("bases");
        QTest::addColumn<QList<qint64>>("deductible");
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // 1,000,000 and 3 give A = 192,501 while the goods line shows 192,500; less 38,500
        // deductible the net is 154,001. The exempt line shows its 500,000 base with a dash for
        // VAT, and no credit line appears.
        QTest::newRow("amount due") << QList<qint64>{1'000'000, 3, 0, 0, 0, 500'000} << QList<qint64>{38'500, 0, 0, 0} << true
                                    << QStringList{"Réf : I/TVA-IR", "CDI/CSI/CIME : CDI Douala Wouri", "NIU : M012345678901A",
                                                   "DECLARATION MENSUELLE DE LA TAXE SUR LA VALEUR AJOUTEE (TVA)",
                                                   "Période : Mars 2026 | Taux applicable : 19,25% | Échéance : 15 du mois suivant",
                                                   "192 500 F CFA", "192 501 F CFA", "154 001 F CFA", "Opérations exonérées 500 000 F CFA —",
                                                   "12 rue de la Joie, Douala", "PERIODE DE DECLARATION MARS 2026", "7020Z", "Réel Normal",
                                                   "Fait à Douala, le _______________", "Signature et cachet", "1 / 1",
                                                   "Dépôt officiel obligatoire sur www.impots.cm (Harmony 2 DGI) — Généré le 10/04/2026 09:30:05"}
                                    << QStringList{"CRÉDIT DE TVA À REPORTER"};
        // A = 19,250 against B = 35,000 gives a signed net of −15,750, nothing to pay and a credit
        // to carry of 15,750; without identity the NIU label is absent and the office fields are
        // blanks.
        QTest::newRow("credit, no identification") << QList<qint64>{100'000, 0, 0, 0, 0, 0} << QList<qint64>{30'000, 0, 0, 5'000} << false
                                                   << QStringList{"CRÉDIT DE TVA À REPORTER 15 750 F CFA", "D.G.E./C.R.I. : _______________",
                                                                  "CDI/CSI/CIME : _______________", "TVA NETTE (A — B) -15 750 F CFA",
                                                                  "TOTAL À PAYER 0"}
                                                   << QStringList{"NIU :"};
    }
    void vatPdf()
    {
        // The checks read the PDF through poppler's pdftotext and pdffonts, so the test is skipped
        // when either tool is missing.
        if (!haveTool(QStringLiteral("pdftotext")) || !haveTool(QStringLiteral("pdffonts")))
            QSKIP("poppler-utils missing");
        QFETCH(QList<qint64>, bases);
        QFETCH(QList<qint64>, deductible);
        QFETCH(bool, identified);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        domain::tax::VatForm form;
        std::copy(bases.begin(), bases.end(), form.bases.begin());
        std::copy(deductible.begin(), deductible.end(), form.deductible.begin());
        QString error;
        const QByteArray bytes = renderTvaPdf(sampleData(form, identified), &error);
        // An empty result counts as a failure, with error printed as the reason.
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        // The data tag names the file, with spaces replaced by underscores.
        const QString path = writeFile(m_dir, QStringLiteral("%1.pdf").arg(QTest::currentDataTag()).replace(u' ', u'_'), bytes);
        const QString text = folded(pdfText(path));
        // Small texts may come back without their spaces ("1/1").
        const auto bare = [](QString t) { return t.remove(u' '); };
        for (const QString &p : present)
            QVERIFY2(text.contains(folded(p)) || bare(text).contains(bare(p)), qPrintable(p + QStringLiteral("\n---\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
        // Standard fonts only, nothing embedded.
        const QList<PdfFontLine> fonts = pdfFonts(path);
        // An empty font list fails here, so the loop below cannot pass with nothing checked.
        QVERIFY(!fonts.isEmpty());
        for (const PdfFontLine &f : fonts) {
            QVERIFY2(f.name.startsWith(QLatin1String("Helvetica")), qPrintable(f.name));
            QVERIFY2(!f.embedded, qPrintable(f.name));
        }
    }
};

// QTEST_MAIN, unlike the GUI-less main of the domain tests, creates the application object that
// these widgets need.
QTEST_MAIN(TestTaxFormFrame)
#include "test_tax_form_frame.moc"
