/*
 * Draws the tax administration's paper frame onto a PdfLayout: the page options with their
 * per-page decoration, the boxed header with its flag and title bands, section bars,
 * identification and form tables, notices and the signature block. The functions that draw
 * straight onto the PdfDocument (header, signatureBlock) first work out their full height and
 * reserve it with ensureSpace, so a block never splits across pages, then move the layout's y past
 * what they drew. The tables, notices and section bars are built as PdfTable, PdfBox or bar values
 * and handed to the layout, which places them and advances y itself. The colour helpers give every
 * return the same palette; grey, red and the flag yellow stay private to this file.
 */
#include "client/fiscal/form_frame/tax_pdf.h"

#include "domain/money/french_number.h"

namespace veltora::fiscal::taxpdf {

using namespace output;

PdfColor green() { return PdfColor::hex(u"#006633"); }
PdfColor lightGreen() { return PdfColor::hex(u"#E8F5E9"); }
PdfColor paleGreen() { return PdfColor::hex(u"#F1F8E9"); }
PdfColor midGreen() { return PdfColor::hex(u"#C8E6C9"); }
PdfColor yellow() { return PdfColor::hex(u"#FFF9C4"); }

namespace {
PdfColor grey() { return PdfColor::hex(u"#666666"); }
PdfColor red() { return PdfColor::hex(u"#CE1126"); }
PdfColor flagYellow() { return PdfColor::hex(u"#FCD116"); }
// Used for all four page margins in pageOptions, one of which is widened by 22 pt, and for the
// right offset of the page number.
constexpr double kMargin = 20;

// The flag: three equal bands and a five-pointed star in the middle one, drawn from the points of
// a 3 × 2 box scaled to `rect`.
void flag(PdfDocument &doc, const QRectF &rect)
{
    // Each band is a third of the width; the last takes what is left after two bands, so rounding
    // leaves no gap. The header's 42 pt flag gives three 14 pt bands.
    const double band = rect.width() / 3;
    doc.fillRect(QRectF(rect.left(), rect.top(), band, rect.height()), green());
    doc.fillRect(QRectF(rect.left() + band, rect.top(), band, rect.height()), red());
    doc.fillRect(QRectF(rect.left() + 2 * band, rect.top(), rect.width() - 2 * band, rect.height()), flagYellow());
    static const double star[][2] = {{1.5, 0.45}, {1.61, 0.80}, {1.97, 0.80}, {1.68, 1.01}, {1.79, 1.36},
                                     {1.5, 1.15}, {1.21, 1.36}, {1.32, 1.01}, {1.03, 0.80}, {1.39, 0.80}};
    QList<QPointF> points;
    for (const auto &p : star)
        points.append(QPointF(rect.left() + p[0] / 3 * rect.width(), rect.top() + p[1] / 2 * rect.height()));
    doc.fillPolygon(points, flagYellow());
}

void centred(PdfDocument &doc, double left, double width, double baseline, const QString &text, PdfFont font, double size,
             const PdfColor &color, double spacing = 0)
{
    // The letter spacing is added once per character so spaced text still centres: a 20-character
    // title drawn with spacing 1 is 20 pt wider than its plain width.
    const double w = doc.textWidth(text, font, size) + spacing * text.size();
    doc.text(left + (width - w) / 2, baseline, text, font, size, color, spacing);
}
} // namespace

PdfLayout::Options pageOptions(const QString &title, const QString &watermark, const QDateTime &generated)
{
    PdfLayout::Options o;
    // The third margin value is 22 pt larger than the others.
    o.margins = {kMargin, kMargin, kMargin + 22, kMargin};
    o.body = {PdfFont::Regular, 8, PdfColor::black()};
    o.title = title;
    o.generated = generated;
    o.footerRule = false;
    // The watermark is captured by value, so the options stay usable after the caller's text is
    // gone; the layout calls this for each page with that page's number and the total.
    o.decorate = [watermark](PdfDocument &doc, int page, int total) {
        const double h = doc.pageHeight();
        const PdfColor g = PdfColor::hex(u"#888888");
        const double ww = doc.textWidth(watermark, PdfFont::Regular, 6);
        doc.text((doc.pageWidth() - ww) / 2, h - 25, watermark, PdfFont::Regular, 6, g);
        // Right-aligned by subtracting its own width, so "2 / 5" and "12 / 15" both end 20 pt from
        // the right edge.
        const QString number = QStringLiteral("%1 / %2").arg(page).arg(total);
        doc.text(doc.pageWidth() - 20 - doc.textWidth(number, PdfFont::Regular, 6), h - 12, number, PdfFont::Regular, 6, g);
    };
    return o;
}

QString amount(qint64 francs)
{
    // Zero prints as a bare "0" with no currency suffix; every other value, negatives included, is
    // grouped and suffixed.
    if (francs == 0)
        return QStringLiteral("0");
    return domain::groupDigits(francs, domain::Medium::Document) + QStringLiteral(" F CFA");
}

QString orDash(const QString &value)
{
    // A whitespace-only value counts as missing; any other value is returned as given, untrimmed.
    return value.trimmed().isEmpty() ? QStringLiteral("—") : value;
}

void header(PdfLayout &layout, const TaxFormHeader &h)
{
    PdfDocument &doc = layout.document();
    const double left = layout.left(), width = layout.width();
    // The optional NIU and subtitle rows take no height when empty. With both present the block is
    // 12 + 40 + 13 + 12 + 16 + 12 = 105 pt; with neither, 81 pt.
    const double bandH = 12, mainH = 40, officeH = 13, niuH = h.niu.isEmpty() ? 0 : 12, titleH = 16;
    const double subtitleH = h.subtitle.isEmpty() ? 0 : 12;
    const double total = bandH + mainH + officeH + niuH + titleH + subtitleH;
    // The 6 extra points match the gap added by setY(y + 6) at the end, so the block and its gap
    // stay on one page.
    layout.ensureSpace(total + 6);
    double y = layout.y();
    const double top = y;

    // Top band.
    doc.fillRect(QRectF(left, y, width, bandH), green());
    doc.text(left + 5, y + 8.5, QStringLiteral("Réf : ") + h.formRef, PdfFont::Bold, 7, PdfColor::white());
    centred(doc, left, width, y + 8.5, QStringLiteral("MINISTERE DES FINANCES — DIRECTION GÉNÉRALE DES IMPÔTS"), PdfFont::Regular, 7,
            PdfColor::white());
    const QString right = QStringLiteral("Formulaire DGI CM");
    // Right-aligned 5 pt in from the band's right edge by subtracting its measured width.
    doc.text(left + width - 5 - doc.textWidth(right, PdfFont::Regular, 6), y + 8.5, right, PdfFont::Regular, 6, PdfColor::hex(u"#CCE0D6"));
    y += bandH;

    // Main row: flag, titles, emblem box.
    flag(doc, QRectF(left + 6, y + 6, 42, 28));
    // The titles are centred in the width between the flag on the left and the emblem box on the
    // right, 60 pt kept on each side.
    const double cx = left + 60, cw = width - 120;
    centred(doc, cx, cw, y + 11, QStringLiteral("REPUBLIQUE DU CAMEROUN"), PdfFont::Bold, 9, green());
    centred(doc, cx, cw, y + 19, QStringLiteral("Paix — Travail — Patrie"), PdfFont::Oblique, 7, grey());
    doc.line(QPointF(cx + cw * 0.2, y + 22.5), QPointF(cx + cw * 0.8, y + 22.5), green(), 0.5);
    centred(doc, cx, cw, y + 30, QStringLiteral("MINISTERE DES FINANCES"), PdfFont::Regular, 7, green());
    centred(doc, cx, cw, y + 37.5, QStringLiteral("DIRECTION GENERALE DES IMPOTS"), PdfFont::Bold, 7, green());
    const QRectF emblem(left + width - 48, y + 6, 42, 28);
    doc.fillRect(emblem, lightGreen());
    doc.strokeRect(emblem, green(), 0.5);
    centred(doc, emblem.left(), emblem.width(), emblem.center().y() + 2, QStringLiteral("CM"), PdfFont::Bold, 5, green());
    y += mainH;
    doc.line(QPointF(left, y), QPointF(left + width, y), green(), 1);

    // Offices.
    const QString blank = QStringLiteral("_______________");
    doc.strokeRect(QRectF(left, y, width / 2, officeH), PdfColor::black(), 0.5);
    doc.strokeRect(QRectF(left + width / 2, y, width / 2, officeH), PdfColor::black(), 0.5);
    const QString dgeLabel = QStringLiteral("D.G.E./C.R.I. : ");
    doc.text(left + 4, y + 9, dgeLabel, PdfFont::Regular, 7);
    // An empty office reference prints the blank underline in regular weight; a filled one prints
    // bold.
    doc.text(left + 4 + doc.textWidth(dgeLabel, PdfFont::Regular, 7), y + 9, h.dgeRef.isEmpty() ? blank : h.dgeRef,
             h.dgeRef.isEmpty() ? PdfFont::Regular : PdfFont::Bold, 7);
    const QString cdiLabel = QStringLiteral("CDI/CSI/CIME : ");
    doc.text(left + width / 2 + 4, y + 9, cdiLabel, PdfFont::Regular, 7);
    doc.text(left + width / 2 + 4 + doc.textWidth(cdiLabel, PdfFont::Regular, 7), y + 9,
             h.centerImpots.isEmpty() ? blank : h.centerImpots, h.centerImpots.isEmpty() ? PdfFont::Regular : PdfFont::Bold, 7);
    y += officeH;

    // The NIU row is drawn only when a NIU is set, matching the zero height reserved for it above.
    if (!h.niu.isEmpty()) {
        doc.fillRect(QRectF(left, y, width, niuH), PdfColor::hex(u"#F2F2F2"));
        const QString label = QStringLiteral("NIU : ");
        doc.text(left + 4, y + 8.5, label, PdfFont::Regular, 7);
        doc.text(left + 4 + doc.textWidth(label, PdfFont::Regular, 7), y + 8.5, h.niu, PdfFont::Bold, 7);
        y += niuH;
    }

    doc.fillRect(QRectF(left, y, width, titleH), green());
    centred(doc, left, width, y + 11.5, h.title, PdfFont::Bold, 10, PdfColor::white(), 1);
    y += titleH;
    if (!h.subtitle.isEmpty()) {
        doc.fillRect(QRectF(left, y, width, subtitleH), lightGreen());
        centred(doc, left, width, y + 8.5, h.subtitle, PdfFont::Regular, 7, PdfColor::black());
        y += subtitleH;
    }
    // The outer frame is stroked last, from the saved top to the final y, so it encloses whichever
    // optional rows were drawn.
    doc.strokeRect(QRectF(left, top, width, y - top), green(), 1.5);
    layout.setY(y + 6);
}

void sectionHeader(PdfLayout &layout, const QString &text)
{
    // The 6 pt gap comes first so each bar is separated from whatever precedes it.
    layout.space(6);
    layout.sectionBar(text, green(), PdfColor::white(), 8);
}

void identification(PdfLayout &layout, const QList<QPair<QString, QString>> &rows)
{
    PdfTable t;
    t.header = false;
    // The 0 width is the flexible value column; the label column is fixed at 140 pt.
    t.columns = {{QString(), 140, PdfAlign::Left}, {QString(), 0, PdfAlign::Left}};
    t.style.fontSize = 7;
    t.style.ruleColor = PdfColor::black();
    t.style.borderColor = PdfColor::black();
    t.style.borderWidth = 1;
    t.style.verticalRules = true;
    for (const auto &[label, value] : rows) {
        PdfRow r;
        PdfCell l(label);
        l.fill = lightGreen();
        // Only the label cell is filled; orDash turns a blank value into "—".
        r.cells = {l, PdfCell(orDash(value))};
        t.rows.append(r);
    }
    layout.table(t);
}

PdfTable formTable(const QList<QPair<QString, Column>> &columns, bool withHeader)
{
    PdfTable t;
    t.header = withHeader;
    // The reference column always comes first, so every row built by formRow puts its reference in
    // it.
    t.columns.append({QStringLiteral("N°"), 22, PdfAlign::Center});
    for (const auto &[title, kind] : columns)
        t.columns.append({title, kind == Column::Amount ? 90.0 : 0.0, kind == Column::Amount ? PdfAlign::Right : PdfAlign::Left});
    t.style.fontSize = 7;
    t.style.headerFill = lightGreen();
    t.style.headerColor = PdfColor::black();
    t.style.headerFont = PdfFont::Bold;
    t.style.ruleColor = PdfColor::black();
    t.style.ruleWidth = 0.5;
    t.style.borderColor = PdfColor::black();
    t.style.borderWidth = 1;
    t.style.verticalRules = true;
    return t;
}

// The reference cell comes first and the given cells follow in order, so `cells` should line up
// with the columns formTable adds after "N°".
PdfRow formRow(RowKind kind, const QString &ref, const QStringList &cells, bool alternate)
{
    PdfRow r;
    PdfCell refCell(ref);
    refCell.color = grey();
    r.cells.append(refCell);
    for (const QString &c : cells)
        r.cells.append(PdfCell(c));
    switch (kind) {
    case RowKind::Line:
        // Plain lines are filled only when `alternate` is set, which gives striped tables when
        // callers alternate it.
        if (alternate)
            r.fill = paleGreen();
        break;
    case RowKind::Section:
        r.fill = lightGreen();
        r.font = PdfFont::Bold;
        break;
    case RowKind::Subtotal:
        r.fill = midGreen();
        r.font = PdfFont::Bold;
        r.ruleAbove = 1;
        break;
    case RowKind::Result:
    case RowKind::ResultLarge:
        r.fill = green();
        r.font = PdfFont::Bold;
        r.color = PdfColor::white();
        // The reference cell's grey is overridden with white so it stays readable on the dark
        // green fill.
        r.cells[0].color = PdfColor::white();
        // The large result differs from the plain one only by its 9 pt text.
        if (kind == RowKind::ResultLarge)
            r.size = 9;
        break;
    case RowKind::Warning:
        r.fill = yellow();
        r.font = PdfFont::Bold;
        break;
    }
    return r;
}

void notice(PdfLayout &layout, const QString &text)
{
    layout.space(4);
    PdfBox b;
    b.lines = {text};
    b.textStyle = {PdfFont::Regular, 6, PdfColor::hex(u"#7A4B00")};
    b.fill = yellow();
    // No frame: only the coloured rule on the left edge marks the box.
    b.border = std::nullopt;
    b.leftRule = PdfColor::hex(u"#F59E0B");
    b.padding = 4;
    layout.box(b);
}

void greenNotice(PdfLayout &layout, const QString &text)
{
    layout.space(4);
    PdfBox b;
    b.lines = {text};
    b.textStyle = {PdfFont::Bold, 6, green()};
    b.fill = lightGreen();
    b.border = std::nullopt;
    b.leftRule = green();
    b.padding = 4;
    layout.box(b);
}

void signatureBlock(PdfLayout &layout, const QString &attestation, const QString &placeAndDate, const QString &boxLabel)
{
    layout.space(10);
    const double pad = 6, size = 7;
    // The attestation is wrapped to the inner width before drawing, so the whole frame's height is
    // known and reserved in one ensureSpace call.
    const QStringList lines = layout.wrap(attestation, layout.width() - 2 * pad, PdfFont::Regular, size);
    const double textH = lines.size() * PdfLayout::lineHeight(size);
    // Padding, the wrapped lines, a 20 pt gap, 40 pt for the signature box and bottom padding;
    // three lines give 12 + 3 × lineHeight(7) + 60 pt.
    const double height = pad + textH + 20 + 40 + pad;
    layout.ensureSpace(height);
    PdfDocument &doc = layout.document();
    const double left = layout.left(), width = layout.width(), top = layout.y();
    doc.strokeRect(QRectF(left, top, width, height), PdfColor::black(), 0.5);
    double y = top + pad;
    for (const QString &l : lines) {
        // Each line is drawn on a baseline one font size below its row top.
        doc.text(left + pad, y + size, l, PdfFont::Regular, size);
        y += PdfLayout::lineHeight(size);
    }
    y += 20;
    doc.text(left + pad, y + size, placeAndDate, PdfFont::Regular, size);
    // The box starts 6 pt above the place-and-date baseline row; with the 40 pt height it ends 12
    // pt above the frame's bottom edge (the frame ends at y + 46).
    const QRectF box(left + width - pad - 120, y - 6, 120, 40);
    doc.strokeRect(box, grey(), 0.5);
    doc.text(box.left() + (box.width() - doc.textWidth(boxLabel, PdfFont::Oblique, 6)) / 2, box.bottom() - 5, boxLabel, PdfFont::Oblique, 6, grey());
    // The layout resumes right under the frame, with no trailing gap.
    layout.setY(top + height);
}

} // namespace veltora::fiscal::taxpdf
