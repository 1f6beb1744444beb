/*
 * Lays content down the pages of a PdfDocument. m_y is the top of the free space, and m_left and
 * m_width are the current column. Each block first measures itself with wrap or layoutRow, calls
 * ensureSpace, which may start a page, then draws and moves m_y down. newPage moves onto an
 * existing page when sideBySide has rewound, and calls onNewPage only for pages it adds. Tables
 * are laid out completely before being split into page segments with repeated headers. finish
 * draws footers and decoration on every page once the total is known, then returns the bytes.
 */
#include "client/frame/output/pdf_layout.h"

#include "domain/calendar/french_date.h"
#include "client/frame/output/qr_code.h"

#include <cmath>

namespace veltora::output {

QString PdfFooter::dateTime(const QDateTime &when)
{
    return veltora::domain::frenchDateTime(when);
}

QString PdfFooter::standard(const QString &area, const QString &document, const QDateTime &generated)
{
    // For example: "Veltora " + area + " — " + document + " — Généré le " + the French date and
    // time.
    return QStringLiteral("Veltora ") + area + QStringLiteral(" — ") + document + QStringLiteral(" — Généré le ")
        + dateTime(generated);
}

QString PdfFooter::withPage(const QString &text, int page, int total)
{
    // Appends " — Page 2/5" for page 2 of 5.
    return text + QStringLiteral(" — Page %1/%2").arg(page).arg(total);
}

// A row resolved into cell positions and wrapped lines before drawing, so its height is known in
// advance and it can be split by lines.
struct PdfLayout::RowLayout
{
    struct Cell
    {
        double x = 0;
        double width = 0;
        QStringList lines;
        PdfAlign align = PdfAlign::Left;
        PdfFont font = PdfFont::Regular;
        PdfColor color;
        std::optional<PdfColor> fill;
    };
    QList<Cell> cells;
    // The largest line count of any cell, at least 1, so a row of empty cells still takes one line
    // of height.
    int lineCount = 1;
    double size = 7.5;
    std::optional<PdfColor> fill;
    double ruleAbove = 0;
    bool keepWithNext = false;

    // Padding above and below plus `lines` line heights. A row split across pages uses the number
    // of lines in each slice.
    double height(double paddingY, int lines) const { return 2 * paddingY + lines * lineHeight(size); }
};

namespace {

// Distance from the top of a line box to the baseline, so that capitals sit centred in it.
double baselineOffset(double size) { return (PdfLayout::lineHeight(size) + 0.72 * size) / 2; }

// Right alignment at x = 50 in width 100 with text 30 wide gives 120. Text wider than the width
// starts left of x when centred or right-aligned.
double alignedX(PdfAlign align, double x, double width, double textWidth)
{
    switch (align) {
    case PdfAlign::Left: return x;
    case PdfAlign::Center: return x + (width - textWidth) / 2;
    case PdfAlign::Right: return x + width - textWidth;
    }
    return x;
}

} // namespace

PdfLayout::PdfLayout(Options options)
    : m_doc(options.orientation)
    , m_options(std::move(options))
{
    if (!m_options.title.isEmpty())
        m_doc.setTitle(m_options.title);
    if (m_options.generated.isValid())
        m_doc.setCreationTime(m_options.generated);
    // The region is set before the first page. That page is added directly, not through newPage,
    // so onNewPage is not called for page 1.
    resetRegion();
    m_doc.addPage();
    m_y = top();
}

PdfLayout::~PdfLayout() = default;

double PdfLayout::top() const { return m_options.margins.top; }

double PdfLayout::bottom() const
{
    // When a footer is set, its line height plus 6 pt is kept free above the bottom margin.
    const double footerReserve = m_options.footer ? lineHeight(m_options.footerStyle.size) + 6 : 0;
    return m_doc.pageHeight() - m_options.margins.bottom - footerReserve;
}

void PdfLayout::newPage()
{
    const int next = m_doc.currentPage() + 1;
    // m_y is reset before onNewPage runs, so the hook draws from the top margin and anything it
    // adds moves m_y down for the content that follows.
    m_y = top();
    // The page already exists when sideBySide has rewound to an earlier page; it is reused without
    // calling onNewPage again.
    if (next < m_doc.pageCount()) {
        m_doc.setCurrentPage(next);
        return;
    }
    m_doc.addPage();
    if (m_options.onNewPage)
        m_options.onNewPage(*this, page());
}

bool PdfLayout::ensureSpace(double height)
{
    // Returns true only when a page was started. At the top of a page nothing happens, so a block
    // taller than a page starts there instead of breaking forever; 0.01 absorbs rounding.
    if (m_y + height <= bottom() + 0.01 || m_y <= top() + 0.01)
        return false;
    newPage();
    return true;
}

void PdfLayout::space(double points)
{
    // Never starts a page; the gap is cut short at the bottom limit.
    m_y = std::min(m_y + points, bottom());
}

void PdfLayout::setRegion(double left, double width)
{
    m_left = left;
    m_width = width;
}

void PdfLayout::resetRegion()
{
    m_left = m_options.margins.left;
    m_width = m_doc.pageWidth() - m_options.margins.left - m_options.margins.right;
}

QStringList PdfLayout::wrap(const QString &text, double width, PdfFont font, double size) const
{
    QStringList out;
    // Prepared once for WinAnsi. Then each '\n' starts a paragraph, and an empty paragraph stays
    // as an empty line.
    const QString prepared = WinAnsi::prepare(text);
    for (const QString &paragraph : prepared.split(u'\n')) {
        // A paragraph that fits keeps its spacing as written. Wrapped paragraphs lose repeated
        // spaces, because empty parts are skipped.
        if (m_doc.textWidth(paragraph, font, size) <= width) {
            out.append(paragraph);
            continue;
        }
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (m_doc.textWidth(candidate, font, size) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                out.append(line);
            line = word;
            // A word wider than the column is cut where it stops fitting.
            while (m_doc.textWidth(line, font, size) > width && line.size() > 1) {
                qsizetype fit = 1;
                while (fit < line.size() && m_doc.textWidth(line.left(fit + 1), font, size) <= width)
                    ++fit;
                out.append(line.left(fit));
                line = line.mid(fit);
            }
        }
        out.append(line);
    }
    return out;
}

void PdfLayout::band(const PdfBand &b)
{
    const double titleLh = lineHeight(b.titleSize);
    const double subLh = lineHeight(b.subtitleSize);
    // The right-hand title is bold at 4 pt above the title size. The wider of the two right texts,
    // plus a 12 pt gap, is taken from the left text width.
    const double rightWidth = std::max(m_doc.textWidth(b.rightTitle, PdfFont::Bold, b.titleSize + 4),
                                       m_doc.textWidth(b.rightSubtitle, PdfFont::Regular, b.subtitleSize));
    const double textWidth = m_width - 2 * b.padding - (rightWidth > 0 ? rightWidth + 12 : 0);
    const QStringList titleLines = wrap(b.title, textWidth, PdfFont::Bold, b.titleSize);
    QStringList subLines;
    for (const QString &s : b.subtitles)
        subLines += wrap(s, textWidth, PdfFont::Regular, b.subtitleSize);
    // The right texts do not add to the height. The 2 pt gap is added only when there are
    // subtitles.
    const double height = 2 * b.padding + titleLines.size() * titleLh + subLines.size() * subLh
        + (subLines.isEmpty() ? 0 : 2);
    ensureSpace(height);
    const double top = m_y;
    m_doc.fillRect(QRectF(m_left, top, m_width, height), b.fill);
    double y = top + b.padding;
    for (const QString &line : titleLines) {
        m_doc.text(m_left + b.padding, y + baselineOffset(b.titleSize), line, PdfFont::Bold, b.titleSize, b.color);
        y += titleLh;
    }
    y += 2;
    for (const QString &line : subLines) {
        m_doc.text(m_left + b.padding, y + baselineOffset(b.subtitleSize), line, PdfFont::Regular, b.subtitleSize, b.color);
        y += subLh;
    }
    if (!b.rightTitle.isEmpty() || !b.rightSubtitle.isEmpty()) {
        const double right = m_left + m_width - b.padding;
        const double big = b.titleSize + 4;
        double ry = top + b.padding;
        if (!b.rightTitle.isEmpty()) {
            // Right texts are right-aligned to the inner edge, starting at the top padding.
            m_doc.text(right - m_doc.textWidth(b.rightTitle, PdfFont::Bold, big), ry + baselineOffset(big), b.rightTitle,
                       PdfFont::Bold, big, b.color);
            ry += lineHeight(big);
        }
        if (!b.rightSubtitle.isEmpty())
            m_doc.text(right - m_doc.textWidth(b.rightSubtitle, PdfFont::Regular, b.subtitleSize),
                       ry + baselineOffset(b.subtitleSize), b.rightSubtitle, PdfFont::Regular, b.subtitleSize, b.color);
    }
    m_y = top + height;
}

void PdfLayout::sectionBar(const QString &text, const PdfColor &fill, const PdfColor &color, double size,
                           PdfAlign align, double letterSpacing)
{
    const double padX = 5, padY = 3;
    const QStringList lines = wrap(text, m_width - 2 * padX, PdfFont::Bold, size);
    const double height = 2 * padY + lines.size() * lineHeight(size);
    // A heading never ends a page alone.
    ensureSpace(height + 3 * lineHeight(m_options.body.size));
    m_doc.fillRect(QRectF(m_left, m_y, m_width, height), fill);
    double y = m_y + padY;
    for (const QString &line : lines) {
        // Letter spacing is counted once per character, so the measured width used for alignment
        // includes it.
        const double w = m_doc.textWidth(line, PdfFont::Bold, size) + letterSpacing * line.size();
        m_doc.text(alignedX(align, m_left + padX, m_width - 2 * padX, w), y + baselineOffset(size), line, PdfFont::Bold,
                   size, color, letterSpacing);
        y += lineHeight(size);
    }
    m_y += height;
}

void PdfLayout::paragraph(const QString &text, const PdfTextStyle &style, PdfAlign align)
{
    const double lh = lineHeight(style.size);
    for (const QString &line : wrap(text, m_width, style.font, style.size)) {
        // Space is checked line by line, so a paragraph can flow onto the next page between any
        // two lines.
        ensureSpace(lh);
        const double w = m_doc.textWidth(line, style.font, style.size);
        m_doc.text(alignedX(align, m_left, m_width, w), m_y + baselineOffset(style.size), line, style.font, style.size,
                   style.color);
        m_y += lh;
    }
}

void PdfLayout::rule(const PdfColor &color, double lineWidth, double spaceAround)
{
    // With spaceAround 4 and width 0.5, the rule is drawn 4 pt down and the block takes 8.5 pt.
    ensureSpace(2 * spaceAround + lineWidth);
    m_y += spaceAround;
    m_doc.line(QPointF(m_left, m_y), QPointF(m_left + m_width, m_y), color, lineWidth);
    m_y += spaceAround + lineWidth;
}

void PdfLayout::box(const PdfBox &b)
{
    const double inner = m_width - 2 * b.padding - (b.leftRule ? b.leftRuleWidth : 0);
    QStringList titleLines;
    if (!b.title.isEmpty())
        titleLines = wrap(b.title, inner, b.titleStyle.font, b.titleStyle.size);
    QStringList lines;
    for (const QString &line : b.lines)
        lines += wrap(b.bullet + line, inner, b.textStyle.font, b.textStyle.size);
    const double titleLh = lineHeight(b.titleStyle.size);
    const double lh = lineHeight(b.textStyle.size);
    double height = 2 * b.padding + titleLines.size() * titleLh + lines.size() * lh + (titleLines.isEmpty() ? 0 : 2);
    // Boxes stay whole unless they are taller than a page.
    ensureSpace(height);
    // A box taller than the page gets only the space left on it; lines beyond it go on below
    // without fill, rule or border.
    height = std::min(height, bottom() - m_y);
    const QRectF rect(m_left, m_y, m_width, height);
    if (b.fill)
        m_doc.fillRect(rect, *b.fill);
    if (b.leftRule)
        m_doc.fillRect(QRectF(m_left, m_y, b.leftRuleWidth, height), *b.leftRule);
    if (b.border)
        m_doc.strokeRect(rect, *b.border, b.borderWidth);
    const double x = m_left + b.padding + (b.leftRule ? b.leftRuleWidth : 0);
    double y = m_y + b.padding;
    for (const QString &line : titleLines) {
        m_doc.text(x, y + baselineOffset(b.titleStyle.size), line, b.titleStyle.font, b.titleStyle.size, b.titleStyle.color);
        y += titleLh;
    }
    if (!titleLines.isEmpty())
        y += 2;
    for (const QString &line : lines) {
        // A line that would cross the bottom starts a page, and text continues from the top. The
        // title lines are not checked this way.
        if (y + lh > bottom()) {
            newPage();
            y = m_y;
        }
        m_doc.text(x, y + baselineOffset(b.textStyle.size), line, b.textStyle.font, b.textStyle.size, b.textStyle.color);
        y += lh;
    }
    // The cursor ends below the box or below the last line plus padding, whichever is lower.
    m_y = std::max(m_y + height, y + b.padding);
}

PdfLayout::RowLayout PdfLayout::layoutRow(const PdfTable &table, const QList<double> &widths, const PdfRow &row) const
{
    const PdfTableStyle &st = table.style;
    RowLayout out;
    out.size = row.size > 0 ? row.size : st.fontSize;
    out.fill = row.fill;
    out.ruleAbove = row.ruleAbove;
    out.keepWithNext = row.keepWithNext;
    out.lineCount = 1;
    int column = 0;
    double x = m_left;
    for (const PdfCell &cell : row.cells) {
        if (column >= widths.size())
            break;
        // A span is clamped to the columns that are left: span 3 starting at column 4 of 5 becomes
        // 1. Cells past the last column are dropped.
        const int span = std::clamp(cell.span, 1, int(widths.size()) - column);
        double w = 0;
        for (int i = 0; i < span; ++i)
            w += widths[column + i];
        RowLayout::Cell c;
        c.x = x;
        c.width = w;
        // Alignment falls back to the column where the cell starts; font and colour fall back to
        // the row's.
        c.align = cell.align.value_or(table.columns[column].align);
        c.font = cell.font.value_or(row.font);
        c.color = cell.color.value_or(row.color);
        c.fill = cell.fill;
        // Wrapped inside the horizontal padding. An empty cell has no lines but still has the
        // row's height.
        c.lines = cell.text.isEmpty() ? QStringList() : wrap(cell.text, w - 2 * st.paddingX, c.font, out.size);
        out.lineCount = std::max(out.lineCount, int(c.lines.size()));
        out.cells.append(c);
        x += w;
        column += span;
    }
    return out;
}

void PdfLayout::drawRow(const PdfTable &table, const RowLayout &row, int firstLine, int lineCount, double height,
                        std::optional<PdfColor> alternate)
{
    const PdfTableStyle &st = table.style;
    const double top = m_y;
    // The row's own fill wins over the alternating fill; cell fills are painted on top.
    if (const auto fill = row.fill ? row.fill : alternate)
        m_doc.fillRect(QRectF(m_left, top, m_width, height), *fill);
    for (const RowLayout::Cell &cell : row.cells) {
        if (cell.fill)
            m_doc.fillRect(QRectF(cell.x, top, cell.width, height), *cell.fill);
        const double lh = lineHeight(row.size);
        // Draws only lines firstLine to firstLine + lineCount − 1 of each cell, so a split row
        // prints the slice that belongs on this page.
        for (int i = 0; i < lineCount && firstLine + i < cell.lines.size(); ++i) {
            const QString &line = cell.lines[firstLine + i];
            const double w = m_doc.textWidth(line, cell.font, row.size);
            const double x = alignedX(cell.align, cell.x + st.paddingX, cell.width - 2 * st.paddingX, w);
            m_doc.text(x, top + st.paddingY + i * lh + baselineOffset(row.size), line, cell.font, row.size, cell.color);
        }
    }
    if (row.ruleAbove > 0)
        m_doc.line(QPointF(m_left, top), QPointF(m_left + m_width, top), st.borderColor, row.ruleAbove);
    if (st.ruleWidth > 0)
        m_doc.line(QPointF(m_left, top + height), QPointF(m_left + m_width, top + height), st.ruleColor, st.ruleWidth);
    if (st.verticalRules) {
        for (const RowLayout::Cell &cell : row.cells) {
            // A vertical rule goes on each cell's left edge except at the table's left edge, where
            // the border goes. It uses ruleWidth, so it is not drawn when that is 0.
            if (cell.x > m_left + 0.5)
                m_doc.line(QPointF(cell.x, top), QPointF(cell.x, top + height), st.ruleColor, st.ruleWidth);
        }
    }
    m_y = top + height;
}

void PdfLayout::table(const PdfTable &table)
{
    if (table.columns.isEmpty())
        return;
    const PdfTableStyle &st = table.style;

    QList<double> widths;
    double fixed = 0;
    int flexible = 0;
    for (const PdfColumn &c : table.columns) {
        fixed += c.width;
        flexible += c.width <= 0 ? 1 : 0;
    }
    // Columns with width ≤ 0 share what is left equally, never less than 0. In 500 pt, columns
    // 100, 0 and 0 give 200 each.
    const double share = flexible > 0 ? std::max(0.0, (m_width - fixed) / flexible) : 0;
    for (const PdfColumn &c : table.columns)
        widths.append(c.width > 0 ? c.width : share);

    std::optional<RowLayout> header;
    if (table.header) {
        PdfRow hr;
        hr.font = st.headerFont;
        hr.color = st.headerColor;
        hr.fill = st.headerFill;
        // A header size of 0 or less falls back to the table's font size.
        hr.size = st.headerSize > 0 ? st.headerSize : st.fontSize;
        for (const PdfColumn &c : table.columns)
            hr.cells.append(PdfCell(c.title));
        header = layoutRow(table, widths, hr);
    }
    QList<RowLayout> rows;
    rows.reserve(table.rows.size());
    for (const PdfRow &r : table.rows)
        rows.append(layoutRow(table, widths, r));

    const auto fullHeight = [&](const RowLayout &r) { return r.height(st.paddingY, r.lineCount); };
    const double headerHeight = header ? fullHeight(*header) : 0;
    // A row marked keep-with-next travels with the rows after it.
    const auto blockHeight = [&](qsizetype i) {
        double h = 0;
        for (; i < rows.size(); ++i) {
            h += fullHeight(rows[i]);
            if (!rows[i].keepWithNext)
                break;
        }
        return h;
    };

    double segmentTop = m_y;
    double bodyTop = m_y;
    // Draws the border around the part of the table on the current page; a segment with no height
    // gets none.
    const auto closeSegment = [&] {
        if (st.borderWidth > 0 && m_y > segmentTop)
            m_doc.strokeRect(QRectF(m_left, segmentTop, m_width, m_y - segmentTop), st.borderColor, st.borderWidth);
    };
    const auto drawHeader = [&] {
        if (header)
            drawRow(table, *header, 0, header->lineCount, headerHeight, std::nullopt);
        // bodyTop marks where the body starts on this page, so the break test does not fire before
        // a row has been drawn there.
        bodyTop = m_y;
    };
    const auto breakPage = [&] {
        closeSegment();
        newPage();
        segmentTop = m_y;
        if (st.repeatHeader)
            drawHeader();
        else
            bodyTop = m_y;
    };

    // The header never stays alone at the bottom of a page.
    ensureSpace(headerHeight + blockHeight(0));
    segmentTop = m_y;
    drawHeader();

    int dataIndex = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RowLayout &row = rows[i];
        const double h = fullHeight(row);
        // Breaks only when the block does not fit and a body row is already on this page.
        // Otherwise the row is drawn here and split if needed.
        if (m_y + blockHeight(i) > bottom() + 0.01 && m_y > bodyTop + 0.01)
            breakPage();
        // The alternate fill goes on every second row, counted over the whole table rather than
        // per page.
        const std::optional<PdfColor> alternate =
            (st.alternateFill && dataIndex % 2 == 1) ? st.alternateFill : std::nullopt;
        ++dataIndex;
        if (m_y + h <= bottom() + 0.01) {
            drawRow(table, row, 0, row.lineCount, h, alternate);
            continue;
        }
        // Taller than what a page holds: its lines continue on the next pages.
        int first = 0;
        while (first < row.lineCount) {
            // Lines that fit between m_y and the bottom after both paddings. With 50 pt left, 2 pt
            // padding and a 9 pt line, (50 − 4)/9 gives 5; +0.001 keeps an exact fit from rounding
            // down.
            const int fit = int(std::floor((bottom() - m_y - 2 * st.paddingY) / lineHeight(row.size) + 0.001));
            if (fit <= 0) {
                // Not even one line fits, so a page is started and the same slice is tried again
                // below the header.
                breakPage();
                continue;
            }
            const int n = std::min(fit, row.lineCount - first);
            drawRow(table, row, first, n, row.height(st.paddingY, n), alternate);
            first += n;
            if (first < row.lineCount)
                breakPage();
        }
    }
    closeSegment();
}

void PdfLayout::sideBySide(const std::function<void(PdfLayout &)> &leftBlock,
                           const std::function<void(PdfLayout &)> &rightBlock, double gap)
{
    // Both blocks start from the same page and y, each in half the width minus the gap. With 500
    // pt and a 20 pt gap, the halves are 240 pt and the right one starts 260 pt in.
    const double left = m_left, width = m_width;
    const double half = (width - gap) / 2;
    const int startPage = m_doc.currentPage();
    const double startY = m_y;

    setRegion(left, half);
    leftBlock(*this);
    const int leftPage = m_doc.currentPage();
    const double leftY = m_y;

    // Rewinding lets the right block draw on pages the left block already added; newPage moves
    // onto them instead of adding new ones.
    m_doc.setCurrentPage(startPage);
    m_y = startY;
    setRegion(left + half + gap, half);
    rightBlock(*this);
    const int rightPage = m_doc.currentPage();
    const double rightY = m_y;

    setRegion(left, width);
    // The cursor continues below whichever block ended later, on a later page or lower on the same
    // page. The full region is restored first, whatever the blocks set.
    if (leftPage > rightPage || (leftPage == rightPage && leftY > rightY)) {
        m_doc.setCurrentPage(leftPage);
        m_y = leftY;
    } else {
        m_doc.setCurrentPage(rightPage);
        m_y = rightY;
    }
}

bool PdfLayout::image(const QByteArray &png, double width, double height, PdfAlign align)
{
    ensureSpace(height);
    const bool drawn = m_doc.pngImage(png, QRectF(alignedX(align, m_left, m_width, width), m_y, width, height));
    // m_y moves only when the image is drawn, so an unreadable PNG leaves no empty space, apart
    // from any page break ensureSpace made.
    if (drawn)
        m_y += height;
    return drawn;
}

void PdfLayout::qrCode(const QString &text, double size, PdfAlign align)
{
    const QrCode code = QrCode::encode(text);
    // Text that gives no code draws nothing and takes no space.
    if (code.isNull())
        return;
    ensureSpace(size);
    m_doc.qrCode(code, QRectF(alignedX(align, m_left, m_width, size), m_y, size, size));
    m_y += size;
}

QByteArray PdfLayout::finish()
{
    const int total = m_doc.pageCount();
    const PdfTextStyle &fs = m_options.footerStyle;
    const double left = m_options.margins.left;
    // Footers use the page-margin column, not the current region.
    const double width = m_doc.pageWidth() - m_options.margins.left - m_options.margins.right;
    for (int i = 0; i < total; ++i) {
        m_doc.setCurrentPage(i);
        if (m_options.footer) {
            const QString text = m_options.footer(i + 1, total);
            double size = fs.size;
            // A footer longer than the line is made smaller rather than cut.
            while (size > 4 && m_doc.textWidth(text, fs.font, size) > width)
                size -= 0.25;
            // The baseline sits 0.3 of the size above the bottom margin, inside the band that
            // bottom() keeps free; the rule goes 3 pt below the content limit.
            const double baseline = m_doc.pageHeight() - m_options.margins.bottom - 0.3 * size;
            if (m_options.footerRule)
                m_doc.line(QPointF(left, bottom() + 3), QPointF(left + width, bottom() + 3), PdfColor::hex(u"#CBD5E1"), 0.4);
            m_doc.text(alignedX(m_options.footerAlign, left, width, m_doc.textWidth(text, fs.font, size)), baseline, text,
                       fs.font, size, fs.color);
        }
        // decorate runs after the footer on each page and receives the page number from 1 and the
        // total.
        if (m_options.decorate)
            m_options.decorate(m_doc, i + 1, total);
    }
    return m_doc.toBytes();
}

} // namespace veltora::output
