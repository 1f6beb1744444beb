/*
 * Tests PdfPrint, which counts, inspects and rasterises PDF pages through a rendering module that
 * PdfRenderLoader loads at run time, and which opens a print preview. The test document is one A4
 * page drawn with QPdfWriter at 72 dpi, so pixels map to points. The module path is process-wide.
 * Tests that point it elsewhere hold a ModulePathGuard, which sets it back to empty at scope end.
 * The last test shows that this restores the module beside the program, and that a failed load is
 * tried again.
 */
#include "client/frame/output/pdf_render_loader.h"
#include "client/frame/output/views/pdf_print.h"

#include <QApplication>
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QTest>

using namespace veltora::output;

namespace {
// One A4 page with a black block in its upper-left quarter.
QByteArray onePagePdf()
{
    // QPdfWriter writes into the in-memory buffer; the painter's inner scope ends it before
    // buffer.data() is read, so the page is finished first.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one device unit is one point, so the block covers 50 to 250 across and 50 to 350
    // down.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    {
        QPainter painter(&writer);
        painter.fillRect(QRect(50, 50, 200, 300), Qt::black);
    }
    return buffer.data();
}

// Puts the module place back however a test ends.
struct ModulePathGuard
{
    ~ModulePathGuard() { PdfRenderLoader::setModulePath(QString()); }
};
} // namespace

class TestPdfPrint : public QObject
{
    Q_OBJECT

private slots:
    // Drawn by the module found beside the test program, not by anything linked in.
    void rendersThroughTheLoadedModule()
    {
        QVERIFY(PdfRenderLoader::modulePath().startsWith(QCoreApplication::applicationDirPath() + '/'));
        const QByteArray pdf = onePagePdf();
        QCOMPARE(PdfPrint::pageCount(pdf), 1);
        QVERIFY(!PdfPrint::isLandscape(pdf));
        // Page 0 at 72 dpi gives one pixel per point: 595 by 842 for A4. (100,100) falls inside
        // the block and (400,600) outside it.
        const QImage page = PdfPrint::renderPage(pdf, 0, 72);
        QCOMPARE(page.size(), QSize(595, 842));
        QCOMPARE(page.pixelColor(100, 100), QColor(Qt::black));
        QCOMPARE(page.pixelColor(400, 600), QColor(Qt::white));
        // Page indices out of range on either side give a null image.
        QVERIFY(PdfPrint::renderPage(pdf, 1, 72).isNull());
        QVERIFY(PdfPrint::renderPage(pdf, -1, 72).isNull());
    }

    void previewOpensOnTheDocument()
    {
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QString error;
        bool failed = false;
        // The callback is only for errors; on success a QPrintPreviewDialog is opened as a child
        // of parent.
        PdfPrint::run(&parent, onePagePdf(), QStringLiteral("Balance"), [&](const QString &e) {
            failed = true;
            error = e;
        });
        QVERIFY2(!failed, qPrintable(error));
        auto *preview = parent.findChild<QPrintPreviewDialog *>();
        QVERIFY(preview);
        // QTRY_VERIFY polls, because the dialog may become visible after run returns.
        QTRY_VERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QStringLiteral("Balance"));
        preview->close();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("modulePath");
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("expected");
        // Expected messages are built from the same constants the code uses, with the path filled
        // in.
        const QString missing = QStringLiteral("/nonexistent/libveltora_pdf_render.so");
        QTest::newRow("module missing") << missing << onePagePdf()
                                        << QString::fromUtf8(PdfRenderLoader::kMissing).arg(missing);
        // A file that is not a module at all: the loader refuses it the same way.
        const QString notModule = QCoreApplication::applicationFilePath();
        QTest::newRow("not a module") << notModule << onePagePdf()
                                      << QString::fromUtf8(PdfRenderLoader::kMissing).arg(notModule);
        // An empty module path keeps the default module, so these rows test reading the PDF rather
        // than loading the module.
        QTest::newRow("not a pdf") << QString() << QByteArray("not a pdf") << QString::fromUtf8(PdfPrint::kUnreadable);
        QTest::newRow("empty") << QString() << QByteArray() << QString::fromUtf8(PdfPrint::kUnreadable);
    }

    // The preview says in French what went wrong and opens nothing.
    void refusals()
    {
        QFETCH(QString, modulePath);
        QFETCH(QByteArray, pdf);
        QFETCH(QString, expected);
        ModulePathGuard guard;
        PdfRenderLoader::setModulePath(modulePath);
        // The loader logs a warning when loading fails; ignoreMessage also fails the test if that
        // warning does not appear.
        if (!modulePath.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PDF rendering module not loaded"));
        QWidget parent;
        QString error;
        PdfPrint::run(&parent, pdf, QStringLiteral("Balance"), [&](const QString &e) { error = e; });
        QCOMPARE(error, expected);
        // A refusal creates no preview dialog.
        QVERIFY(!parent.findChild<QPrintPreviewDialog *>());
    }

    // Once the module is back where it belongs, documents draw again.
    void recoversWhenTheModuleComesBack()
    {
        {
            ModulePathGuard guard;
            PdfRenderLoader::setModulePath(QStringLiteral("/nonexistent/libveltora_pdf_render.so"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PDF rendering module not loaded"));
            // With the module unloadable, pageCount returns 0.
            QCOMPARE(PdfPrint::pageCount(onePagePdf()), 0);
        }
        // Once the guard restores the default path the same call succeeds, so the failed load was
        // not remembered.
        QCOMPARE(PdfPrint::pageCount(onePagePdf()), 1);
    }
};

QTEST_MAIN(TestPdfPrint)
#include "test_pdf_print.moc"
