#pragma once

// The narrow face of the PDF rasteriser, which lives in a module of its own
// (veltora_pdf_render) so that its heavy libraries are mapped only when a document is first
// printed, not at every start. Both sides are built from this one header against the same Qt.

#include <QImage>
#include <QSizeF>

namespace veltora::output {

class PdfRenderer
{
public:
    virtual ~PdfRenderer() = default;
    virtual int pageCount() const = 0;
    // In points; empty when the page cannot be read.
    virtual QSizeF pageSize(int index) const = 0;
    // Page `index` (from 0) at `dpi`; a null image when it cannot be drawn.
    virtual QImage renderPage(int index, double dpi) const = 0;
};

} // namespace veltora::output

// The module's one entry point: a renderer over a copy of the bytes, or null when they are not
// a readable (unlocked) PDF. The caller owns the result.
extern "C" veltora::output::PdfRenderer *veltora_pdf_open(const char *data, long long size);
using VeltoraPdfOpenFunction = decltype(&veltora_pdf_open);
