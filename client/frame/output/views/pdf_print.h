#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace veltora::output {

// Printing a document the PDF producer made: its pages are rasterised at the printer's
// resolution and sent through the system print dialog, with a preview first. The printed pages
// are thus exactly the PDF's, landscape documents included. The rasteriser is a module loaded
// on the first print (PdfRenderLoader).
class PdfPrint
{
public:
    static constexpr const char *kUnreadable = "Impossible de préparer l'impression du document.";

    // Opens the preview; `failed` gets kUnreadable when the bytes are not a readable PDF, or the
    // loader's message when the rasteriser module cannot be loaded.
    static void run(QWidget *parent, const QByteArray &pdf, const QString &title,
                    const std::function<void(const QString &)> &failed);

    static int pageCount(const QByteArray &pdf);
    // Page `index` (from 0) at `dpi`; a null image when it cannot be drawn.
    static QImage renderPage(const QByteArray &pdf, int index, double dpi);
    // Whether the document's first page is wider than tall.
    static bool isLandscape(const QByteArray &pdf);
};

} // namespace veltora::output
