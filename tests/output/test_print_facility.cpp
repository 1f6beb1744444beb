/*
 * Tests how PrintFacility prints a widget area to a QPrinter, and the page-cutting rule behind it
 * in PrintPagination. pages() takes a total height, a page height and blocks to keep whole, and
 * returns page spans. A cut that would fall inside a block moves to the block's start, unless the
 * block is taller than a page. A block ending exactly on the cut stays where it is. printsTheArea
 * marks one widget as not printed and nine tall labels as kept together, prints them to a PDF
 * file, and reads it back with command-line tools to check pages, text and colours.
 */
#include "client/frame/output/print_pagination.h"
#include "client/frame/output/views/print_facility.h"
#include "tests/output/pdf_tools.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QTest>
#include <QVBoxLayout>

using namespace veltora::output;
using namespace veltora::output::testing;
using Span = PrintPagination::Span;

class TestPrintFacility : public QObject
{
    Q_OBJECT

private slots:
    void pagination_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<Span>>("blocks");
        QTest::addColumn<QList<Span>>("pages");
        // Spans are start and end pairs; pagination() passes a page height of 100.
        QTest::newRow("fits") << 80.0 << QList<Span>{} << QList<Span>{{0, 80}};
        QTest::newRow("plain cut") << 250.0 << QList<Span>{} << QList<Span>{{0, 100}, {100, 200}, {200, 250}};
        // The first cut at 100 would split {70,130}, so page 1 ends at 70 and page 2 runs 100 from
        // there to 170; {10,40} fits on page 1 and changes nothing.
        QTest::newRow("block moved to next page") << 180.0 << QList<Span>{{10, 40}, {70, 130}} << QList<Span>{{0, 70}, {70, 170}, {170, 180}};
        // The block ends at 100, exactly on the cut, so nothing moves.
        QTest::newRow("block ending on the cut stays") << 150.0 << QList<Span>{{60, 100}} << QList<Span>{{0, 100}, {100, 150}};
        // A block taller than a page cannot move whole, so it is cut at plain page heights.
        QTest::newRow("block taller than a page is cut") << 260.0 << QList<Span>{{0, 260}} << QList<Span>{{0, 100}, {100, 200}, {200, 260}};
        // The cut at 100 falls inside both blocks and moves to 50, the outer start, not 80.
        QTest::newRow("nested blocks: the outer one wins") << 200.0 << QList<Span>{{50, 120}, {80, 110}} << QList<Span>{{0, 50}, {50, 150}, {150, 200}};
    }

    void pagination()
    {
        QFETCH(double, total);
        QFETCH(QList<Span>, blocks);
        QFETCH(QList<Span>, pages);
        QCOMPARE(PrintPagination::pages(total, 100, blocks), pages);
    }

    // A document area printed to a PDF file: A4 with the margins, the not-printed button left out,
    // the coloured blocks kept whole and in their colours.
    void printsTheArea()
    {
        if (!haveTool(QStringLiteral("pdftotext")) || !haveTool(QStringLiteral("pdftoppm")))
            QSKIP("poppler-utils missing");
        QWidget area;
        area.setAutoFillBackground(true);
        area.setStyleSheet(QStringLiteral("background:white"));
        area.resize(760, 400);
        auto *layout = new QVBoxLayout(&area);
        auto *button = new QLabel(QStringLiteral("Bouton écran seulement"));
        // Left out of the print and shown again afterwards, as checked below.
        PrintFacility::markNoPrint(button);
        layout->addWidget(button);
        for (int i = 1; i <= 9; ++i) {
            auto *block = new QLabel(QStringLiteral("Bloc %1 — facture").arg(i));
            block->setFixedHeight(260);
            block->setStyleSheet(QStringLiteral("background:#1F3A5F;color:white;font-size:20px"));
            // Each 260 px block is kept whole across page cuts.
            PrintFacility::markKeepTogether(block);
            layout->addWidget(block);
        }
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QTemporaryDir dir;
        // Setting VELTORA_TEST_KEEP keeps the folder and its PDF for inspection.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("VELTORA_TEST_KEEP"));
        const QString path = dir.filePath(QStringLiteral("print.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // An empty name becomes Document, and setUp sets 12 mm left and right margins and 14 mm
        // top and bottom margins.
        PrintFacility::setUp(printer, QString());
        QCOMPARE(printer.docName(), QStringLiteral("Document"));
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(12, 14, 12, 14));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const int pages = PrintFacility::render(&area, printer);
        QVERIFY(pages >= 2);
        QCOMPARE(pdfPages(path), pages);
        // The page size in points is accepted in either rounding of portrait A4.
        QVERIFY(pdfInfo(path).contains(QStringLiteral("595.276 x 841.89")) || pdfInfo(path).contains(QStringLiteral("595 x 842")));

        QString all;
        for (int p = 1; p <= pages; ++p)
            all += pdfText(path, p);
        // Blocks of 260 px on pages about 1 100 px high: four per page, none cut.
        QCOMPARE(pages, 3);
        // Page 2 starting with block 5 shows the cut moved to the start of a block.
        QVERIFY(pdfText(path, 2).trimmed().startsWith(QStringLiteral("Bloc 5 — facture")));
        QVERIFY(!all.contains(QStringLiteral("Bouton écran seulement")));
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(all.count(QStringLiteral("Bloc %1 — facture").arg(i)), 1);
        // The area is back as it was on screen.
        QVERIFY(button->isVisible());

        // Colours are printed as they are: the first block's navy at the top-left of page 1.
        toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                path, dir.filePath(QStringLiteral("page"))});
        // pdftoppm may name the page file with or without a zero-padded number, so both names are
        // tried.
        QImage image(dir.filePath(QStringLiteral("page-1.png")));
        if (image.isNull())
            image.load(dir.filePath(QStringLiteral("page-01.png")));
        QVERIFY(!image.isNull());
        bool navy = false;
        // Looks for one exact navy pixel anywhere on page 1.
        for (int y = 0; y < image.height() && !navy; ++y)
            for (int x = 0; x < image.width() && !navy; ++x)
                navy = image.pixelColor(x, y) == QColor(0x1F, 0x3A, 0x5F);
        QVERIFY(navy);
        // Margins: the page border stays white.
        QCOMPARE(image.pixelColor(2, image.height() / 2), QColor(Qt::white));
    }
};

// A full application is needed for widgets and printing.
QTEST_MAIN(TestPrintFacility)
#include "test_print_facility.moc"
