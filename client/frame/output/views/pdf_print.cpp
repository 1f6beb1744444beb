#include "client/frame/output/views/pdf_print.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>
#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace veltora::output {

namespace {
std::unique_ptr<poppler::document> load(const QByteArray &pdf)
{
    if (pdf.isEmpty())
        return nullptr;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
    if (!doc || doc->is_locked())
        return nullptr;
    return doc;
}
} // namespace

int PdfPrint::pageCount(const QByteArray &pdf)
{
    const auto doc = load(pdf);
    return doc ? doc->pages() : 0;
}

bool PdfPrint::isLandscape(const QByteArray &pdf)
{
    const auto doc = load(pdf);
    if (!doc || doc->pages() == 0)
        return false;
    const std::unique_ptr<poppler::page> page(doc->create_page(0));
    if (!page)
        return false;
    const poppler::rectf r = page->page_rect();
    return r.width() > r.height();
}

QImage PdfPrint::renderPage(const QByteArray &pdf, int index, double dpi)
{
    const auto doc = load(pdf);
    if (!doc || index < 0 || index >= doc->pages())
        return {};
    const std::unique_ptr<poppler::page> page(doc->create_page(index));
    if (!page)
        return {};
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image img = renderer.render_page(page.get(), dpi, dpi);
    if (!img.is_valid())
        return {};
    // Copied out: the poppler image owns its buffer.
    return QImage(reinterpret_cast<const uchar *>(img.const_data()), img.width(), img.height(), img.bytes_per_row(),
                  QImage::Format_ARGB32)
        .copy();
}

void PdfPrint::run(QWidget *parent, const QByteArray &pdf, const QString &title,
                   const std::function<void(const QString &)> &failed)
{
    const int pages = pageCount(pdf);
    if (pages == 0) {
        if (failed)
            failed(QString::fromUtf8(kUnreadable));
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title.isEmpty() ? QStringLiteral("Document") : title);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(isLandscape(pdf) ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setFullPage(true); // the PDF carries its own margins
    auto *preview = new QPrintPreviewDialog(printer.get(), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(title);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview, [pdf, pages, printer](QPrinter *p) {
        QPainter painter(p);
        // 300 dpi is plenty for text and rules and keeps a long ledger's memory bounded.
        const double dpi = std::min(300, p->resolution());
        const QRect target = painter.viewport();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                p->newPage();
            const QImage image = renderPage(pdf, i, dpi);
            if (!image.isNull())
                painter.drawImage(target, image);
        }
    });
    preview->open();
}

} // namespace veltora::output
