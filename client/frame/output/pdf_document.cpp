/*
 * Draws an A4 PDF in memory through the Haru engine. Private holds the engine handle, the pages,
 * the current page index, the three Helvetica fonts, a PNG cache and the first error. The engine's
 * error callback writes into that same Private, and every drawing call checks usable(), so after a
 * failure the calls do nothing and error() keeps the first cause. Callers give coordinates from
 * the top-left corner; flipY turns them into PDF's bottom-up space. Text is split by WinAnsi::runs
 * into byte runs, printed in Helvetica, and marks, drawn as vector shapes. toBytes saves the whole
 * document to a memory stream and copies it out.
 */
#include "client/frame/output/pdf_document.h"

#include "client/frame/output/qr_code.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QHash>
#include <hpdf.h>

namespace veltora::output {

PdfColor PdfColor::hex(QStringView rgb)
{
    // Only the exact form "#RRGGBB" is parsed. "#336699" gives 0x33/255 = 0.2, 0x66/255 = 0.4 and
    // 0x99/255 = 0.6. A wrong length or non-hex digits give black.
    if (rgb.size() != 7 || rgb.front() != u'#')
        return black();
    bool ok = false;
    const uint value = rgb.mid(1).toUInt(&ok, 16);
    if (!ok)
        return black();
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

// State shared by PdfDocument and onHaruError. tolerateErrors and toleratedErrors let pngImage and
// toBytes count engine errors during one call instead of failing the document.
struct PdfDocument::Private
{
    HPDF_Doc pdf = nullptr;
    QList<HPDF_Page> pages;
    // Stays −1 until the first page exists. While it is −1, page() returns nullptr and usable() is
    // false.
    int current = -1;
    PdfOrientation orientation = PdfOrientation::Portrait;
    // Indexed by the PdfFont value, so the order must match the name table in the constructor:
    // Regular, Bold, Oblique.
    HPDF_Font fonts[3] = {nullptr, nullptr, nullptr};
    // Keyed by the SHA-1 of the caller's PNG bytes, so a logo repeated on every page is loaded
    // into the engine once.
    QHash<QByteArray, HPDF_Image> images;
    QString error;
    bool tolerateErrors = false;
    int toleratedErrors = 0;

    HPDF_Font font(PdfFont f) const { return fonts[int(f)]; }
    HPDF_Page page() const { return current >= 0 ? pages[current] : nullptr; }
    bool usable() const { return pdf && error.isEmpty() && current >= 0; }
    // In portrait, y = 100 becomes 841.89 − 100 = 741.89; in landscape the page width is the
    // height. For rectangles, callers pass the bottom edge, so the flipped point is the lower-left
    // corner PDF expects.
    double flipY(double y) const
    {
        return (orientation == PdfOrientation::Portrait ? kA4Height : kA4Width) - y;
    }
};

namespace {

void onHaruError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void *userData)
{
    // userData is the Private given to HPDF_New.
    auto *d = static_cast<PdfDocument::Private *>(userData);
    if (d->tolerateErrors) {
        ++d->toleratedErrors;
        return;
    }
    // Only the first error is kept, so the message names the root cause rather than a later
    // consequence; errorNo is written as four hex digits.
    if (d->error.isEmpty())
        d->error = QStringLiteral("Erreur du moteur PDF (0x%1, %2)").arg(uint(errorNo), 4, 16, QChar(u'0')).arg(uint(detailNo));
}

double fontWidth(HPDF_Font font, const QByteArray &bytes, double size)
{
    if (!font || bytes.isEmpty())
        return 0;
    // The engine's width is in thousandths of the font size, so 500 units at 10 pt give 5 pt. A
    // null font, from a failed font lookup, measures as 0.
    const HPDF_TextWidth tw = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE *>(bytes.constData()),
                                                  HPDF_UINT(bytes.size()));
    return tw.width * size / 1000.0;
}

} // namespace

PdfDocument::PdfDocument(PdfOrientation orientation)
    : d(std::make_unique<Private>())
{
    d->orientation = orientation;
    // The callback is registered before the fonts are fetched, so font errors also land in
    // d->error. Private lives on the heap, which keeps the pointer stable for the callback.
    d->pdf = HPDF_New(&onHaruError, d.get());
    if (!d->pdf) {
        d->error = QStringLiteral("Le moteur PDF n'a pas pu démarrer.");
        return;
    }
    HPDF_SetCompressionMode(d->pdf, HPDF_COMP_ALL);
    HPDF_SetInfoAttr(d->pdf, HPDF_INFO_CREATOR, "Veltora");
    // These standard fonts use WinAnsiEncoding, so page text must be the single-byte runs produced
    // by WinAnsi, not UTF-8.
    static const char *const names[3] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"};
    for (int i = 0; i < 3; ++i)
        d->fonts[i] = HPDF_GetFont(d->pdf, names[i], "WinAnsiEncoding");
}

PdfDocument::~PdfDocument()
{
    // Freeing the document also releases its pages, fonts and cached images; the handles kept in
    // Private are never freed one by one.
    if (d->pdf)
        HPDF_Free(d->pdf);
}

// Unlike usable(), ok() does not need a current page, so metadata and the first addPage work
// before any page exists.
bool PdfDocument::ok() const { return d->pdf && d->error.isEmpty(); }
QString PdfDocument::error() const { return d->error; }

void PdfDocument::setTitle(const QString &title)
{
    if (ok())
        HPDF_SetInfoAttr(d->pdf, HPDF_INFO_TITLE, WinAnsi::encode(title).constData());
}

void PdfDocument::setCreationTime(const QDateTime &when)
{
    if (!ok() || !when.isValid())
        return;
    const QDate date = when.date();
    const QTime time = when.time();
    // The offset is converted to sign, hours and minutes. UTC+1 gives 60 min, so '+', 1 and 0;
    // UTC−3:30 gives −210, so '-', 3 and 30; UTC gives 'Z'.
    const int offsetMinutes = when.offsetFromUtc() / 60;
    HPDF_Date value{};
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.minutes = time.minute();
    value.seconds = time.second();
    value.ind = offsetMinutes == 0 ? 'Z' : (offsetMinutes > 0 ? '+' : '-');
    value.off_hour = std::abs(offsetMinutes) / 60;
    value.off_minutes = std::abs(offsetMinutes) % 60;
    HPDF_SetInfoDateAttr(d->pdf, HPDF_INFO_CREATION_DATE, value);
}

int PdfDocument::addPage()
{
    // On failure the index is returned unchanged, −1 when there is no page yet, and the current
    // page stays as it was.
    if (!ok())
        return d->current;
    HPDF_Page page = HPDF_AddPage(d->pdf);
    if (!page)
        return d->current;
    // The page orientation follows the document's, so the page matches pageWidth() and
    // pageHeight().
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4,
                      d->orientation == PdfOrientation::Portrait ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE);
    d->pages.append(page);
    d->current = int(d->pages.size()) - 1;
    return d->current;
}

int PdfDocument::pageCount() const { return int(d->pages.size()); }
int PdfDocument::currentPage() const { return d->current; }

void PdfDocument::setCurrentPage(int index)
{
    // An out-of-range index is ignored and the current page does not change.
    if (index >= 0 && index < d->pages.size())
        d->current = index;
}

double PdfDocument::pageWidth() const
{
    return d->orientation == PdfOrientation::Portrait ? kA4Width : kA4Height;
}

double PdfDocument::pageHeight() const
{
    return d->orientation == PdfOrientation::Portrait ? kA4Height : kA4Width;
}

// Fixed multiples of the font size; ArrowBoth at 10 pt is 11.5 pt. text() advances by these same
// widths and drawMark centres its shapes in them. Every other mark, such as checks, crosses,
// boxes, dots, warning and play, takes 0.85 of the size.
double PdfDocument::markWidth(PdfMark mark, double size)
{
    switch (mark) {
    case PdfMark::None: return 0;
    case PdfMark::ArrowRight:
    case PdfMark::ArrowLeft: return 1.0 * size;
    case PdfMark::ArrowBoth: return 1.15 * size;
    case PdfMark::ArrowUp:
    case PdfMark::ArrowDown: return 0.6 * size;
    default: return 0.85 * size;
    }
}

// Sums the runs the way text() advances, except that letter spacing is not counted.
double PdfDocument::textWidth(const QString &text, PdfFont font, double size) const
{
    double width = 0;
    for (const PdfRun &run : WinAnsi::runs(text))
        width += run.mark == PdfMark::None ? fontWidth(d->font(font), run.bytes, size) : markWidth(run.mark, size);
    return width;
}

void PdfDocument::text(double x, double baseline, const QString &text, PdfFont font, double size,
                       const PdfColor &color, double letterSpacing)
{
    if (!d->usable())
        return;
    HPDF_Page page = d->page();
    // Each byte run gets its own BeginText/EndText block at an absolute x, because marks are drawn
    // as graphics between runs and must not sit inside a text object.
    for (const PdfRun &run : WinAnsi::runs(text)) {
        if (run.mark != PdfMark::None) {
            drawMark(run.mark, x, baseline, size, color);
            x += markWidth(run.mark, size) + letterSpacing;
            continue;
        }
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, d->font(font), HPDF_REAL(size));
        HPDF_Page_SetRGBFill(page, HPDF_REAL(color.r), HPDF_REAL(color.g), HPDF_REAL(color.b));
        // Char spacing adds letterSpacing after every byte, which is why the advance below adds
        // letterSpacing times the byte count; a mark adds it once.
        HPDF_Page_SetCharSpace(page, HPDF_REAL(letterSpacing));
        HPDF_Page_TextOut(page, HPDF_REAL(x), HPDF_REAL(d->flipY(baseline)), run.bytes.constData());
        HPDF_Page_EndText(page);
        x += fontWidth(d->font(font), run.bytes, size) + letterSpacing * run.bytes.size();
    }
}

void PdfDocument::fillRect(const QRectF &rect, const PdfColor &color)
{
    // Empty or inverted rectangles are skipped. Strokes and lines check only the line width.
    if (!d->usable() || rect.width() <= 0 || rect.height() <= 0)
        return;
    HPDF_Page page = d->page();
    HPDF_Page_SetRGBFill(page, HPDF_REAL(color.r), HPDF_REAL(color.g), HPDF_REAL(color.b));
    // PDF rectangles grow upward from their lower-left corner, hence the flipped bottom edge.
    HPDF_Page_Rectangle(page, HPDF_REAL(rect.x()), HPDF_REAL(d->flipY(rect.bottom())), HPDF_REAL(rect.width()),
                        HPDF_REAL(rect.height()));
    HPDF_Page_Fill(page);
}

void PdfDocument::strokeRect(const QRectF &rect, const PdfColor &color, double lineWidth)
{
    if (!d->usable() || lineWidth <= 0)
        return;
    HPDF_Page page = d->page();
    HPDF_Page_SetRGBStroke(page, HPDF_REAL(color.r), HPDF_REAL(color.g), HPDF_REAL(color.b));
    HPDF_Page_SetLineWidth(page, HPDF_REAL(lineWidth));
    HPDF_Page_Rectangle(page, HPDF_REAL(rect.x()), HPDF_REAL(d->flipY(rect.bottom())), HPDF_REAL(rect.width()),
                        HPDF_REAL(rect.height()));
    HPDF_Page_Stroke(page);
}

void PdfDocument::line(QPointF from, QPointF to, const PdfColor &color, double lineWidth)
{
    if (!d->usable() || lineWidth <= 0)
        return;
    HPDF_Page page = d->page();
    HPDF_Page_SetRGBStroke(page, HPDF_REAL(color.r), HPDF_REAL(color.g), HPDF_REAL(color.b));
    HPDF_Page_SetLineWidth(page, HPDF_REAL(lineWidth));
    HPDF_Page_MoveTo(page, HPDF_REAL(from.x()), HPDF_REAL(d->flipY(from.y())));
    HPDF_Page_LineTo(page, HPDF_REAL(to.x()), HPDF_REAL(d->flipY(to.y())));
    HPDF_Page_Stroke(page);
}

void PdfDocument::fillPolygon(const QList<QPointF> &points, const PdfColor &color)
{
    // Fewer than three points enclose no area. The path is closed back to the first point before
    // filling.
    if (!d->usable() || points.size() < 3)
        return;
    HPDF_Page page = d->page();
    HPDF_Page_SetRGBFill(page, HPDF_REAL(color.r), HPDF_REAL(color.g), HPDF_REAL(color.b));
    HPDF_Page_MoveTo(page, HPDF_REAL(points[0].x()), HPDF_REAL(d->flipY(points[0].y())));
    for (qsizetype i = 1; i < points.size(); ++i)
        HPDF_Page_LineTo(page, HPDF_REAL(points[i].x()), HPDF_REAL(d->flipY(points[i].y())));
    HPDF_Page_ClosePath(page);
    HPDF_Page_Fill(page);
}

void PdfDocument::drawMark(PdfMark mark, double x, double baseline, double size, const PdfColor &color)
{
    if (!d->usable() || mark == PdfMark::None)
        return;
    HPDF_Page page = d->page();
    // Each shape sits in a square 0.7 of the size wide, centred in markWidth, with its top 0.72 of
    // the size above the baseline. At 10 pt with x = 50, a Check has w = 8.5 and box = 7, so the
    // square starts at x = 50.75 and spans from baseline − 7.2 to baseline − 0.2.
    const double s = size;
    const double w = markWidth(mark, size);
    // The mark sits on the baseline, as tall as a capital letter.
    const double capTop = baseline - 0.72 * s;
    const double box = 0.7 * s;
    const QRectF square(x + (w - box) / 2, capTop, box, box);
    // These fixed fills are used by the boxed and dot marks whatever `color` is passed.
    const PdfColor green = PdfColor::hex(u"#16A34A");
    const PdfColor red = PdfColor::hex(u"#DC2626");
    const PdfColor amber = PdfColor::hex(u"#F59E0B");

    // Points are in top-left coordinates and flipped here. Round caps and joins are set only for
    // this stroke, then reset to PDF's butt and miter defaults, so later rules and borders are not
    // rounded.
    auto polyline = [&](std::initializer_list<QPointF> pts, const PdfColor &c, double lw) {
        HPDF_Page_SetRGBStroke(page, HPDF_REAL(c.r), HPDF_REAL(c.g), HPDF_REAL(c.b));
        HPDF_Page_SetLineWidth(page, HPDF_REAL(lw));
        HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
        HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN);
        bool first = true;
        for (const QPointF &p : pts) {
            if (first)
                HPDF_Page_MoveTo(page, HPDF_REAL(p.x()), HPDF_REAL(d->flipY(p.y())));
            else
                HPDF_Page_LineTo(page, HPDF_REAL(p.x()), HPDF_REAL(d->flipY(p.y())));
            first = false;
        }
        HPDF_Page_Stroke(page);
        HPDF_Page_SetLineCap(page, HPDF_BUTT_END);
        HPDF_Page_SetLineJoin(page, HPDF_MITER_JOIN);
    };
    // The three points of the tick are fractions of the rectangle; y grows downward, so the middle
    // point is the low one.
    auto check = [&](const QRectF &r, const PdfColor &c, double lw) {
        polyline({QPointF(r.left() + 0.12 * r.width(), r.top() + 0.55 * r.height()),
                  QPointF(r.left() + 0.4 * r.width(), r.top() + 0.82 * r.height()),
                  QPointF(r.left() + 0.9 * r.width(), r.top() + 0.15 * r.height())},
                 c, lw);
    };
    auto cross = [&](const QRectF &r, const PdfColor &c, double lw) {
        polyline({QPointF(r.left() + 0.2 * r.width(), r.top() + 0.2 * r.height()),
                  QPointF(r.right() - 0.2 * r.width(), r.bottom() - 0.2 * r.height())},
                 c, lw);
        polyline({QPointF(r.right() - 0.2 * r.width(), r.top() + 0.2 * r.height()),
                  QPointF(r.left() + 0.2 * r.width(), r.bottom() - 0.2 * r.height())},
                 c, lw);
    };
    // The dot is a circle centred in the square with a radius of 0.42 of the box.
    auto dot = [&](const PdfColor &c) {
        HPDF_Page_SetRGBFill(page, HPDF_REAL(c.r), HPDF_REAL(c.g), HPDF_REAL(c.b));
        HPDF_Page_Circle(page, HPDF_REAL(square.center().x()), HPDF_REAL(d->flipY(square.center().y())),
                         HPDF_REAL(box * 0.42));
        HPDF_Page_Fill(page);
    };
    // The vertical middle for horizontal arrows, 0.33 of the size above the baseline.
    const double midY = baseline - 0.33 * s;

    switch (mark) {
    case PdfMark::None: break;
    case PdfMark::Check: check(square, color, 0.11 * s); break;
    case PdfMark::CheckBox:
        fillRect(square, green);
        // An inset of 12% on each side keeps the white tick inside the filled square.
        check(square.adjusted(box * 0.12, box * 0.12, -box * 0.12, -box * 0.12), PdfColor::white(), 0.1 * s);
        break;
    case PdfMark::Cross: cross(square, color, 0.1 * s); break;
    case PdfMark::CrossBox:
        fillRect(square, red);
        cross(square, PdfColor::white(), 0.09 * s);
        break;
    case PdfMark::Warning: {
        // The triangle is slightly wider and taller than the square. The second stroke is nearly
        // zero length, and with round caps it prints as the dot of the exclamation mark.
        const QRectF t = square.adjusted(-0.05 * s, -0.03 * s, 0.05 * s, 0);
        fillPolygon({QPointF(t.center().x(), t.top()), QPointF(t.right(), t.bottom()), QPointF(t.left(), t.bottom())},
                    amber);
        polyline({QPointF(t.center().x(), t.top() + 0.32 * t.height()), QPointF(t.center().x(), t.top() + 0.66 * t.height())},
                 PdfColor::black(), 0.08 * s);
        polyline({QPointF(t.center().x(), t.top() + 0.84 * t.height()), QPointF(t.center().x(), t.top() + 0.85 * t.height())},
                 PdfColor::black(), 0.09 * s);
        break;
    }
    case PdfMark::Play:
        fillPolygon({QPointF(square.left() + 0.1 * box, square.top()), QPointF(square.right(), square.center().y()),
                     QPointF(square.left() + 0.1 * box, square.bottom())},
                    color);
        break;
    case PdfMark::Dot: dot(color); break;
    case PdfMark::RedDot: dot(red); break;
    case PdfMark::GreenDot: dot(green); break;
    case PdfMark::AmberDot: dot(amber); break;
    case PdfMark::EmptyBox: strokeRect(square, color, 0.07 * s); break;
    case PdfMark::ArrowRight:
    case PdfMark::ArrowLeft:
    case PdfMark::ArrowBoth: {
        // The shaft is inset by 0.1 of the size at both ends, and each head's tip lies 0.02 of the
        // size beyond the shaft end.
        const double l = x + 0.1 * s, r = x + w - 0.1 * s, head = 0.25 * s;
        polyline({QPointF(l, midY), QPointF(r, midY)}, color, 0.07 * s);
        // ArrowRight and ArrowBoth get the right head; ArrowLeft and ArrowBoth get the left one.
        if (mark != PdfMark::ArrowLeft)
            fillPolygon({QPointF(r + 0.02 * s, midY), QPointF(r - head, midY - head * 0.7), QPointF(r - head, midY + head * 0.7)},
                        color);
        if (mark != PdfMark::ArrowRight)
            fillPolygon({QPointF(l - 0.02 * s, midY), QPointF(l + head, midY - head * 0.7), QPointF(l + head, midY + head * 0.7)},
                        color);
        break;
    }
    case PdfMark::ArrowUp:
    case PdfMark::ArrowDown: {
        // The vertical shaft runs from the cap top down to the baseline, within markWidth 0.6 of
        // the size.
        const double cx = x + w / 2, top = capTop, bottom = baseline, head = 0.25 * s;
        polyline({QPointF(cx, top), QPointF(cx, bottom)}, color, 0.07 * s);
        if (mark == PdfMark::ArrowUp)
            fillPolygon({QPointF(cx, top - 0.02 * s), QPointF(cx - head * 0.7, top + head), QPointF(cx + head * 0.7, top + head)},
                        color);
        else
            fillPolygon({QPointF(cx, bottom + 0.02 * s), QPointF(cx - head * 0.7, bottom - head),
                         QPointF(cx + head * 0.7, bottom - head)},
                        color);
        break;
    }
    }
}

bool PdfDocument::pngImage(const QByteArray &png, const QRectF &rect)
{
    if (!d->usable())
        return false;
    // The hash is taken from the caller's bytes, not from the re-encoded ones, so identical input
    // hits the cache before any decoding.
    const QByteArray key = QCryptographicHash::hash(png, QCryptographicHash::Sha1);
    HPDF_Image image = d->images.value(key, nullptr);
    if (!image) {
        // The engine's PNG reader aborts the process on a damaged file, so it only ever sees
        // a PNG that Qt decoded and wrote again (8 bits, not interlaced).
        QImage decoded;
        if (!decoded.loadFromData(png, "PNG") || decoded.isNull())
            return false;
        // Converting to 8-bit RGBA or RGB makes Qt write plain 8-bit channels whatever the source
        // depth or palette was.
        decoded = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        QByteArray clean;
        QBuffer buffer(&clean);
        buffer.open(QIODevice::WriteOnly);
        if (!decoded.save(&buffer, "PNG"))
            return false;
        // While loading, engine errors only increase the counter, so a bad image returns false
        // instead of failing the whole document.
        d->tolerateErrors = true;
        d->toleratedErrors = 0;
        image = HPDF_LoadPngImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(clean.constData()),
                                         HPDF_UINT(clean.size()));
        d->tolerateErrors = false;
        if (!image || d->toleratedErrors > 0) {
            // Clears the engine's error state so later drawing goes on. Nothing is cached, so a
            // later call with the same bytes tries again.
            HPDF_ResetError(d->pdf);
            return false;
        }
        d->images.insert(key, image);
    }
    // Drawn from the rectangle's lower-left corner; the image is stretched to the rectangle
    // without keeping its proportions.
    HPDF_Page_DrawImage(d->page(), image, HPDF_REAL(rect.x()), HPDF_REAL(d->flipY(rect.bottom())),
                        HPDF_REAL(rect.width()), HPDF_REAL(rect.height()));
    return true;
}

void PdfDocument::qrCode(const QrCode &code, const QRectF &rect)
{
    if (!d->usable() || code.isNull())
        return;
    // The quiet zone counts on both sides, and the module size comes from the shorter side, so the
    // code is square and anchored at the top-left. For a 21-module code in a 100 × 120 rectangle,
    // 100 points are split into 21 + 2·kQuietZone modules.
    const int n = code.size() + 2 * QrCode::kQuietZone;
    const double module = std::min(rect.width(), rect.height()) / n;
    // The white square also covers the quiet zone.
    fillRect(QRectF(rect.topLeft(), QSizeF(module * n, module * n)), PdfColor::white());
    HPDF_Page page = d->page();
    // The fill colour is set once. Every run is added to one path and filled in a single operation
    // after the loops.
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    // Runs of dark modules on a row become one rectangle; slightly overlapping rows avoid hairline gaps.
    for (int row = 0; row < code.size(); ++row) {
        int col = 0;
        while (col < code.size()) {
            if (!code.dark(row, col)) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < code.size() && code.dark(row, col))
                ++col;
            const double x = rect.x() + (start + QrCode::kQuietZone) * module;
            const double top = rect.y() + (row + QrCode::kQuietZone) * module;
            // Each run reaches 0.01 pt above and below its row, so neighbouring rows overlap by
            // 0.02 pt.
            HPDF_Page_Rectangle(page, HPDF_REAL(x), HPDF_REAL(d->flipY(top + module) - 0.01), HPDF_REAL((col - start) * module),
                                HPDF_REAL(module + 0.02));
        }
    }
    HPDF_Page_Fill(page);
}

QByteArray PdfDocument::toBytes()
{
    if (!ok())
        return {};
    // A document with no page is given one blank page before saving.
    if (d->pages.isEmpty())
        addPage();
    // Both are checked because the callback may have recorded an error even when the save returns
    // HPDF_OK.
    if (HPDF_SaveToStream(d->pdf) != HPDF_OK || !ok()) {
        if (d->error.isEmpty())
            d->error = QStringLiteral("Le document PDF n'a pas pu être produit.");
        return {};
    }
    // Rewinds the stream so reading starts at the first byte.
    HPDF_ResetStream(d->pdf);
    const qsizetype total = qsizetype(HPDF_GetStreamSize(d->pdf));
    QByteArray bytes(total, Qt::Uninitialized);
    qsizetype done = 0;
    // Reading up to the end is reported by the engine as an error; it is the normal end here.
    d->tolerateErrors = true;
    while (done < total) {
        HPDF_UINT32 size = HPDF_UINT32(total - done);
        HPDF_ReadFromStream(d->pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data() + done), &size);
        // A read that returns nothing ends the loop. A short total is then reported below rather
        // than looping forever.
        if (size == 0)
            break;
        done += size;
    }
    d->tolerateErrors = false;
    // Clears the end-of-stream error that was tolerated during reading.
    HPDF_ResetError(d->pdf);
    if (done != total) {
        d->error = QStringLiteral("Le document PDF n'a pas pu être lu en mémoire.");
        return {};
    }
    return bytes;
}

} // namespace veltora::output
