/*
 * Prints a PDF by rasterising its pages through PdfRenderLoader into a print preview. run() keeps
 * one opened document and the printer alive in the preview's paint handler, which draws every page
 * on each repaint. The three query functions each open the bytes afresh.
 */
#include "client/frame/output/views/pdf_print.h"
#include "client/frame/output/pdf_render_loader.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

namespace veltora::output {

int PdfPrint::pageCount(const QByteArray &pdf)
{
    const auto doc = PdfRenderLoader::open(pdf);
    return doc ? doc->pageCount() : 0;
}

bool PdfPrint::isLandscape(const QByteArray &pdf)
{
    const auto doc = PdfRenderLoader::open(pdf);
    // An unreadable document gives an empty QSizeF, whose width and height are both -1, so the
    // answer is false.
    const QSizeF size = doc ? doc->pageSize(0) : QSizeF();
    return size.width() > size.height();
}

QImage PdfPrint::renderPage(const QByteArray &pdf, int index, double dpi)
{
    const auto doc = PdfRenderLoader::open(pdf);
    return doc ? doc->renderPage(index, dpi) : QImage();
}

void PdfPrint::run(QWidget *parent, const QByteArray &pdf, const QString &title,
                   const std::function<void(const QString &)> &failed)
{
    QString moduleError;
    // Read once for the preview and every repaint of it.
    const std::shared_ptr<const PdfRenderer> doc = PdfRenderLoader::open(pdf, &moduleError);
    const int pages = doc ? doc->pageCount() : 0;
    // Zero covers both unreadable bytes and a document without pages. When the loader set a
    // message, that message is passed on instead of kUnreadable.
    if (pages == 0) {
        if (failed)
            failed(moduleError.isEmpty() ? QString::fromUtf8(kUnreadable) : moduleError);
        return;
    }
    const QSizeF first = doc->pageSize(0);
    // The printer is held by a shared pointer and captured by the paint handler below, so it
    // outlives this function while the handler exists. The dialog only gets the raw pointer.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title.isEmpty() ? QStringLiteral("Document") : title);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setFullPage(true); // the PDF carries its own margins
    auto *preview = new QPrintPreviewDialog(printer.get(), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(title);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview, [doc, pages, printer](QPrinter *p) {
        QPainter painter(p);
        // 300 dpi is plenty for text and rules and keeps a long ledger's memory bounded.
        const double dpi = std::min(300, p->resolution());
        const QRect target = painter.viewport();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                p->newPage();
            const QImage image = doc->renderPage(i, dpi);
            // A page that cannot be drawn is left blank but still counted, so the pages after it
            // keep their places.
            if (!image.isNull())
                painter.drawImage(target, image);
        }
    });
    preview->open();
}

} // namespace veltora::output
