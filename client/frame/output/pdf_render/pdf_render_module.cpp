/*
 * Implements the rasteriser interface over poppler and exports the single C entry point that the
 * loader resolves by name. veltora_pdf_open copies the caller's bytes into a PopplerRenderer,
 * which keeps that copy alive as the document's source for as long as the renderer exists. The
 * renderer is handed out only when poppler loaded the document and it is not locked. Each page
 * query opens a fresh poppler page through open(), which checks the index, and releases it when
 * the call returns.
 */
#include "client/frame/output/pdf_render/pdf_renderer.h"

#include <memory>
#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <string>

namespace {

class PopplerRenderer final : public veltora::output::PdfRenderer
{
public:
    // poppler reads from the buffer it is given for the document's whole life.
    explicit PopplerRenderer(std::string bytes) : m_bytes(std::move(bytes))
    {
        // The size is passed as int; veltora_pdf_open refuses anything above 0x7fffffff, so this
        // cast cannot truncate.
        m_doc.reset(poppler::document::load_from_raw_data(m_bytes.data(), int(m_bytes.size())));
        // A locked (password-protected) document is dropped, so valid() reports false and
        // veltora_pdf_open returns null.
        if (m_doc && m_doc->is_locked())
            m_doc.reset();
    }

    bool valid() const { return m_doc != nullptr; }

    int pageCount() const override { return m_doc ? m_doc->pages() : 0; }

    QSizeF pageSize(int index) const override
    {
        const std::unique_ptr<poppler::page> page = open(index);
        if (!page)
            return {};
        const poppler::rectf r = page->page_rect();
        return QSizeF(r.width(), r.height());
    }

    QImage renderPage(int index, double dpi) const override
    {
        const std::unique_ptr<poppler::page> page = open(index);
        if (!page)
            return {};
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        renderer.set_image_format(poppler::image::format_argb32);
        // The same dpi on both axes turns points into pixels at dpi / 72; for example, a
        // 595-point-wide page at 144 dpi comes out 1190 pixels wide.
        const poppler::image img = renderer.render_page(page.get(), dpi, dpi);
        if (!img.is_valid())
            return {};
        // Copied out: the poppler image owns its buffer.
        return QImage(reinterpret_cast<const uchar *>(img.const_data()), img.width(), img.height(), img.bytes_per_row(),
                      QImage::Format_ARGB32)
            .copy();
    }

private:
    std::unique_ptr<poppler::page> open(int index) const
    {
        // Out-of-range indices, and any index when no document is loaded, yield null; pageSize and
        // renderPage then return an empty size or a null image.
        if (!m_doc || index < 0 || index >= m_doc->pages())
            return nullptr;
        return std::unique_ptr<poppler::page>(m_doc->create_page(index));
    }

    std::string m_bytes;
    std::unique_ptr<poppler::document> m_doc;
};

} // namespace

extern "C" __attribute__((visibility("default"))) veltora::output::PdfRenderer *veltora_pdf_open(const char *data, long long size)
{
    // Null, empty or larger-than-int input is refused before anything is copied, since poppler
    // takes the length as int.
    if (!data || size <= 0 || size > 0x7fffffff)
        return nullptr;
    auto renderer = std::make_unique<PopplerRenderer>(std::string(data, size_t(size)));
    // On success ownership passes to the caller; otherwise the unique_ptr destroys the renderer
    // and its copy of the bytes.
    return renderer->valid() ? renderer.release() : nullptr;
}
