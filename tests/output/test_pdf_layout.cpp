/*
 * Checks PdfLayout by building documents into a temporary folder and reading them back with
 * command-line PDF tools through the pdf_tools helpers. Tests place bands, paragraphs, tables,
 * images and QR codes, then call finish(), which returns the bytes, or an empty array with error()
 * telling why. Pagination is verified from outside: page counts, the footer text the Options
 * footer callback gives each page, repeated table headers, and the fonts listed in the file.
 * initTestCase skips the whole class when a tool is missing.
 */
#include "client/frame/output/pdf_amounts.h"
#include "client/frame/output/pdf_layout.h"
#include "client/frame/output/qr_code.h"
#include "tests/output/pdf_tools.h"

#include <QRegularExpression>
#include <QTest>

using namespace veltora::output;
using namespace veltora::output::testing;

namespace {

// A fixed generation time, so footer texts are identical on every run.
const QDateTime kGenerated(QDate(2026, 3, 12), QTime(9, 5, 7));

// Options shared by the paged tests: fixed margins, title and generation time, plus a footer
// callback that adds the page number and total through PdfFooter::withPage.
PdfLayout::Options pagedOptions(const QString &footerBase, PdfOrientation orientation = PdfOrientation::Portrait)
{
    PdfLayout::Options o;
    o.orientation = orientation;
    // sideBySide later expects left() to equal 22 with these margins.
    o.margins = {18, 22, 18, 22};
    o.title = QStringLiteral("Essai");
    o.generated = kGenerated;
    o.footer = [footerBase](int page, int total) { return PdfFooter::withPage(footerBase, page, total); };
    return o;
}

PdfTable ledgerTable(int rows)
{
    PdfTable t;
    t.columns = {{QStringLiteral("N°"), 40, PdfAlign::Left},
                 {QStringLiteral("Libellé"), 0, PdfAlign::Left},
                 {QStringLiteral("Débit"), 90, PdfAlign::Right},
                 {QStringLiteral("Crédit"), 90, PdfAlign::Right}};
    t.style.alternateFill = PdfColor::hex(u"#F1F8E9");
    for (int i = 1; i <= rows; ++i) {
        PdfRow r;
        // Numbers and labels are padded to three digits so each label is unique and can be counted
        // in the extracted text. Debit grows by 1 250 per row, and credit is always 0, which
        // statement shows as the dash.
        r.cells = {QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Ligne %1 — achat de matériel").arg(i, 3, 10, QChar(u'0')),
                   PdfAmounts::statement(125000 * i), PdfAmounts::statement(0)};
        t.rows.append(r);
    }
    return t;
}

} // namespace

class TestPdfLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A missing tool skips the class instead of failing it.
        for (const char *tool : {"pdffonts", "pdftotext", "pdfinfo"}) {
            if (!haveTool(QString::fromLatin1(tool)))
                QSKIP("poppler-utils missing");
        }
        QVERIFY(m_dir.isValid());
    }

    // A table over three pages: header on each page, every row once, "Page n/3" right, and the
    // document uses only the three standard fonts, none embedded.
    void threePageTable()
    {
        const QString footer = PdfFooter::standard(QStringLiteral("Comptabilité"), QStringLiteral("Grand livre 2025"), kGenerated);
        // The standard footer joins product and module, document name and generation time with em
        // dashes.
        QCOMPARE(footer, QStringLiteral("Veltora Comptabilité — Grand livre 2025 — Généré le 12/03/2026 09:05:07"));
        PdfLayout layout(pagedOptions(footer));
        PdfBand band;
        band.title = QStringLiteral("GRAND LIVRE — Exercice 2025");
        band.subtitles = {QStringLiteral("Société Étoile SARL · Douala")};
        layout.band(band);
        layout.space(6);
        layout.paragraph(QStringLiteral("Écritures validées — montants en F CFA"),
                         {PdfFont::Oblique, 8, PdfColor::hex(u"#475569")});
        layout.space(4);
        // page() already reports the current page while laying out, before finish(); 120 rows
        // after the band and paragraph end on page 3.
        layout.table(ledgerTable(120));
        QCOMPARE(layout.page(), 3);
        const QByteArray bytes = layout.finish();
        QVERIFY2(!bytes.isEmpty(), qPrintable(layout.error()));
        QVERIFY(bytes.startsWith("%PDF-"));
        const QString path = writeFile(m_dir, QStringLiteral("three-pages.pdf"), bytes);

        QCOMPARE(pdfPages(path), 3);
        const QList<PdfFontLine> fonts = pdfFonts(path);
        QVERIFY(!fonts.isEmpty());
        QSet<QString> names;
        for (const PdfFontLine &f : fonts) {
            names.insert(f.name);
            // Every font must be a non-embedded Type 1 font in WinAnsi encoding, and any name
            // still left after removing the three Helvetica faces fails the check.
            QVERIFY2(!f.embedded, qPrintable(f.name));
            QCOMPARE(f.type, QStringLiteral("Type 1"));
            QCOMPARE(f.encoding, QStringLiteral("WinAnsi"));
        }
        const QSet<QString> standard{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold"),
                                     QStringLiteral("Helvetica-Oblique")};
        QVERIFY(names.subtract(standard).isEmpty());

        QString all;
        for (int p = 1; p <= 3; ++p) {
            const QString text = pdfText(path, p);
            all += text;
            // Each page's footer carries n/3, so the total was known when every footer was
            // written.
            QVERIFY2(text.contains(PdfFooter::withPage(footer, p, 3)), qPrintable(text.right(300)));
            QVERIFY2(text.contains(QStringLiteral("Libellé")), "header repeated");
            QVERIFY(text.contains(QStringLiteral("Débit")));
        }
        for (int i = 1; i <= 120; ++i) {
            const QString label = QStringLiteral("Ligne %1 — achat de matériel").arg(i, 3, 10, QChar(u'0'));
            // Each label appears exactly once, so no row is duplicated across a page break or
            // lost.
            QCOMPARE(all.count(label), 1);
        }
        QVERIFY(all.contains(QStringLiteral("GRAND LIVRE — Exercice 2025")));
        QVERIFY(all.contains(QStringLiteral("Société Étoile SARL · Douala")));
        QVERIFY(all.contains(QStringLiteral("Écritures validées — montants en F CFA")));
    }

    // WinAnsi is Windows-1252: the typographic characters of French texts come back as they were;
    // characters the fonts lack never become "?".
    void textExtractsBack()
    {
        PdfLayout::Options o;
        // Default Options with only a footer set.
        o.footer = [](int, int) { return QStringLiteral("Veltora Fiscalité — TVA mars 2026 — Généré le 12/03/2026 09:05:07"); };
        PdfLayout layout(o);
        const QString french = QStringLiteral("Œuvre « sociale » — l’État dû… 1 000 € ; ÀÉÈÊËÎÏÔÙÛÜŸÇ àéèêëîïôùûüÿç");
        layout.paragraph(french);
        // Symbols outside Windows-1252 are replaced (≥ becomes >=, ₂ becomes 2) or dropped, as the
        // checks below expect.
        layout.paragraph(QStringLiteral("✅ Conforme ⚠ Non-conforme ✓ Versée ❌ Rejetée 🔴 En retard → suite ≥ 60 ≤ 40 CO₂ 1\u202F250 F CFA 🌿 Pilier"));
        const QByteArray bytes = layout.finish();
        QVERIFY(!bytes.isEmpty());
        const QString path = writeFile(m_dir, QStringLiteral("text.pdf"), bytes);
        const QString text = pdfText(path);
        QVERIFY2(text.contains(french), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Veltora Fiscalité — TVA mars 2026")));
        QVERIFY(text.contains(QStringLiteral(">= 60 <= 40 CO2")));
        QVERIFY(text.contains(QStringLiteral("Conforme")));
        QVERIFY(text.contains(QStringLiteral("Pilier")));
        // A ? anywhere in the text would mean a character fell back to a placeholder.
        QVERIFY2(!text.contains(u'?'), qPrintable(text));
    }

    void landscapeAndImages()
    {
        PdfLayout::Options o = pagedOptions(QStringLiteral("Veltora Trésorerie — Prévisions 2026"), PdfOrientation::Landscape);
        PdfLayout layout(o);
        layout.sectionBar(QStringLiteral("Tableau prévisionnel de trésorerie"), PdfColor::hex(u"#006633"));
        // A valid PNG comes from the QR code renderer, so no image file is needed.
        const QByteArray png = QrCode::encode(QStringLiteral("logo")).png(64);
        // image returns true when the picture is placed.
        QVERIFY(layout.image(png, 48, 48, PdfAlign::Right));
        // A broken image is refused without spoiling the document.
        QVERIFY(!layout.image(QByteArray("\x89PNG\r\n\x1a\nbroken", 14), 48, 48));
        QVERIFY(!layout.image(QByteArray("not a png"), 48, 48));
        layout.qrCode(QStringLiteral("FACTURE FA-2026-0001\nMontant TTC : 1 192 500 F CFA"), 80, PdfAlign::Left);
        const QByteArray bytes = layout.finish();
        QVERIFY2(!bytes.isEmpty(), qPrintable(layout.error()));
        const QString path = writeFile(m_dir, QStringLiteral("landscape.pdf"), bytes);
        // Width before height confirms the landscape orientation.
        QVERIFY(pdfInfo(path).contains(QStringLiteral("841.89 x 595.276")));
        // Even a single page gets the numbered footer from pagedOptions.
        QVERIFY(pdfText(path).contains(QStringLiteral("Page 1/1")));
    }

    // A row taller than a page continues on the next one instead of running off the sheet;
    // a section row is not left alone at the bottom of a page.
    void longRowsAndSections()
    {
        PdfLayout layout(pagedOptions(QStringLiteral("Veltora Juridique — Contrats 2026")));
        PdfTable t;
        t.columns = {{QStringLiteral("Clause"), 60}, {QStringLiteral("Texte"), 0}};
        QStringList words;
        // 1600 words in one cell make a row taller than a page.
        for (int i = 1; i <= 1600; ++i)
            words << QStringLiteral("mot%1").arg(i);
        PdfRow longRow;
        longRow.cells = {QStringLiteral("Art. 1"), words.join(u' ')};
        t.rows.append(longRow);
        layout.table(t);
        // That single row alone carried the layout past the first page.
        QVERIFY(layout.page() >= 2);

        layout.newPage();
        // Leaves 20 points at the bottom of a fresh page, which the check below shows is too
        // little for the section row together with the row it keeps with.
        layout.space(layout.remaining() - 20);
        PdfTable s;
        s.columns = {{QStringLiteral("Réf."), 30}, {QStringLiteral("Libellé"), 0}};
        PdfRow section;
        section.cells = {PdfCell(QStringLiteral("ACTIF IMMOBILISÉ"))};
        section.cells.first().span = 2;
        // keepWithNext keeps the row from ending a page alone; with so little room left, the whole
        // table moves to the next page.
        section.keepWithNext = true;
        PdfRow aa;
        aa.cells = {QStringLiteral("AA"), QStringLiteral("Charges immobilisées")};
        s.rows = {section, aa};
        // No header, so the section row is the table's first line.
        s.header = false;
        const int before = layout.page();
        layout.table(s);
        QCOMPARE(layout.page(), before + 1);

        const QByteArray bytes = layout.finish();
        QVERIFY(!bytes.isEmpty());
        const QString path = writeFile(m_dir, QStringLiteral("long-row.pdf"), bytes);
        const QString text = pdfText(path).simplified();
        // The first, middle and last words are all present, so the row went on to the next page
        // instead of being cut off.
        for (const int i : {1, 800, 1600})
            QVERIFY2(text.contains(QStringLiteral("mot%1").arg(i)), qPrintable(QString::number(i)));
        // pdfText with a page number reads only that page; the last page must hold both rows
        // together.
        const QString last = pdfText(path, pdfPages(path));
        QVERIFY(last.contains(QStringLiteral("ACTIF IMMOBILISÉ")));
        QVERIFY(last.contains(QStringLiteral("Charges immobilisées")));
    }

    // Two tables side by side start on the same line; the flow goes on below the longer one.
    void sideBySide()
    {
        PdfLayout layout(pagedOptions(QStringLiteral("Veltora Comptabilité — Bilan 2025")));
        const double start = layout.y();
        layout.sideBySide([](PdfLayout &l) { l.table(ledgerTable(3)); }, [](PdfLayout &l) { l.table(ledgerTable(6)); });
        const double after = layout.y();
        QVERIFY(after > start);
        // Replays the longer table alone in a left region of (width − 10) / 2. An equal y
        // afterwards shows sideBySide continues below the longer table with columns of that width.
        PdfLayout single(pagedOptions(QStringLiteral("x")));
        single.setRegion(single.left(), (single.width() - 10) / 2);
        single.table(ledgerTable(6));
        QCOMPARE(after, single.y());
        // The region set for the sides is not kept: the left edge is back at the margin.
        QCOMPARE(layout.left(), 22.0);
    }

    void wrapKeepsWordsAndCutsLongOnes()
    {
        PdfLayout layout(PdfLayout::Options{});
        // wrap breaks between words to fit 40 points and also at the explicit newline, so "six"
        // starts its own last line.
        const QStringList lines = layout.wrap(QStringLiteral("un deux trois quatre cinq\nsix"), 40, PdfFont::Regular, 8);
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.last(), QStringLiteral("six"));
        QCOMPARE(lines.join(u' ').simplified(), QStringLiteral("un deux trois quatre cinq six"));
        // A single word wider than 50 points is cut into pieces that join back into the word, each
        // fitting the width as measured by the document's font metrics.
        const QStringList cut = layout.wrap(QString(60, u'W'), 50, PdfFont::Bold, 8);
        QVERIFY(cut.size() > 1);
        QCOMPARE(cut.join(QString()), QString(60, u'W'));
        for (const QString &l : cut)
            QVERIFY(layout.document().textWidth(l, PdfFont::Bold, 8) <= 50);
    }

private:
    // Lives as long as the test object and holds every PDF the tests write.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestPdfLayout)
#include "test_pdf_layout.moc"
