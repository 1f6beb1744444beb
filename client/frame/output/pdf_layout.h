#pragma once

#include "client/frame/output/pdf_document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace veltora::output {

struct PdfMargins
{
    double top = 24, right = 24, bottom = 24, left = 24;
};

struct PdfTextStyle
{
    PdfFont font = PdfFont::Regular;
    double size = 8;
    PdfColor color = PdfColor::black();
};

struct PdfColumn
{
    QString title;
    double width = 0; // points; 0 shares the width left by the fixed columns
    PdfAlign align = PdfAlign::Left;
};

struct PdfCell
{
    PdfCell() = default;
    PdfCell(const QString &t) : text(t) {}
    PdfCell(const char *t) : text(QString::fromUtf8(t)) {}

    QString text;
    int span = 1;
    std::optional<PdfAlign> align;
    std::optional<PdfFont> font;
    std::optional<PdfColor> color;
    std::optional<PdfColor> fill;
};

struct PdfRow
{
    QList<PdfCell> cells;
    PdfFont font = PdfFont::Regular;
    std::optional<PdfColor> fill;
    PdfColor color = PdfColor::black();
    double size = 0;           // 0: the table's size
    double ruleAbove = 0;      // a heavier rule above the row (subtotals), in points
    bool keepWithNext = false; // section rows stay on the page of the row that follows
};

struct PdfTableStyle
{
    double fontSize = 7.5;
    double headerSize = 0; // 0: fontSize
    double paddingX = 3;
    double paddingY = 2.2;
    PdfColor headerFill = PdfColor::hex(u"#1F3A5F");
    PdfColor headerColor = PdfColor::white();
    PdfFont headerFont = PdfFont::Bold;
    PdfColor ruleColor = PdfColor::hex(u"#CBD5E1");
    double ruleWidth = 0.5;
    PdfColor borderColor = PdfColor::hex(u"#94A3B8");
    double borderWidth = 0.5;
    bool verticalRules = false;
    std::optional<PdfColor> alternateFill;
    bool repeatHeader = true;
};

struct PdfTable
{
    QList<PdfColumn> columns;
    QList<PdfRow> rows;
    PdfTableStyle style;
    bool header = true;
};

struct PdfBand
{
    QString title;
    QStringList subtitles;
    QString rightTitle;    // e.g. a percentage
    QString rightSubtitle; // e.g. "Complétude globale"
    PdfColor fill = PdfColor::hex(u"#1F3A5F");
    PdfColor color = PdfColor::white();
    double titleSize = 13;
    double subtitleSize = 8;
    double padding = 10;
};

struct PdfBox
{
    QString title;
    QStringList lines;
    PdfTextStyle titleStyle{PdfFont::Bold, 8, PdfColor::black()};
    PdfTextStyle textStyle{PdfFont::Regular, 7.5, PdfColor::black()};
    std::optional<PdfColor> fill;
    std::optional<PdfColor> border = PdfColor::hex(u"#94A3B8");
    double borderWidth = 0.6;
    std::optional<PdfColor> leftRule; // a thick coloured rule on the left (highlighted notes)
    double leftRuleWidth = 3;
    double padding = 6;
    QString bullet; // e.g. "• " before every line
};

// Footer texts shared by the documents.
class PdfFooter
{
public:
    // dd/mm/yyyy hh:mm:ss
    static QString dateTime(const QDateTime &when);
    // "Veltora {area} — {document} — Généré le dd/mm/yyyy hh:mm:ss"; `document` carries its year
    // or period ("Bilan 2025").
    static QString standard(const QString &area, const QString &document, const QDateTime &generated);
    // " — Page n/total" after the text.
    static QString withPage(const QString &text, int page, int total);
};

// Lays a document out from top to bottom on A4 pages: bands, text, tables that break across
// pages with their header repeated, boxes, rules, images and QR codes; at the end every page
// gets its footer, which may carry "Page n/total".
class PdfLayout
{
public:
    using FooterText = std::function<QString(int page, int total)>; // pages from 1
    using PageHook = std::function<void(PdfLayout &, int page)>;    // pages from 1
    using PageDecoration = std::function<void(PdfDocument &, int page, int total)>;

    struct Options
    {
        PdfOrientation orientation = PdfOrientation::Portrait;
        PdfMargins margins;
        PdfTextStyle body;
        QString title;          // document information
        QDateTime generated;    // document information; the footer text carries its own
        FooterText footer;      // drawn on every page, centred, inside the bottom margin area
        PdfTextStyle footerStyle{PdfFont::Regular, 6.5, PdfColor::hex(u"#64748B")};
        PdfAlign footerAlign = PdfAlign::Center;
        bool footerRule = true;
        PageHook onNewPage;      // called at the top of every page after the first (continuation strips)
        PageDecoration decorate; // called for every page at the end (page numbers, watermarks)
    };

    explicit PdfLayout(Options options);
    ~PdfLayout();

    PdfDocument &document() { return m_doc; }
    const Options &options() const { return m_options; }

    // The flow area: left edge, width, current position, bottom limit (footer excluded).
    double left() const { return m_left; }
    double width() const { return m_width; }
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    double top() const;
    double bottom() const;
    double remaining() const { return bottom() - m_y; }
    int page() const { return m_doc.currentPage() + 1; }

    // Moves to the next page (creating it when needed) and to its top.
    void newPage();
    // Breaks the page unless `height` still fits; returns whether it broke.
    bool ensureSpace(double height);
    void space(double points);

    // Narrows the flow to a column of the page (side-by-side tables); restore with resetRegion().
    void setRegion(double left, double width);
    void resetRegion();

    void band(const PdfBand &band);
    // A coloured bar with white bold text (section headings).
    void sectionBar(const QString &text, const PdfColor &fill, const PdfColor &color = PdfColor::white(),
                    double size = 8, PdfAlign align = PdfAlign::Left, double letterSpacing = 0);
    void paragraph(const QString &text, const PdfTextStyle &style, PdfAlign align = PdfAlign::Left);
    void paragraph(const QString &text) { paragraph(text, m_options.body); }
    void rule(const PdfColor &color, double lineWidth = 0.5, double spaceAround = 4);
    void box(const PdfBox &box);
    void table(const PdfTable &table);
    // Two blocks drawn next to each other from the same point; the flow continues below the
    // longer one. Each draws into its own column through setRegion.
    void sideBySide(const std::function<void(PdfLayout &)> &leftBlock,
                    const std::function<void(PdfLayout &)> &rightBlock, double gap = 10);
    bool image(const QByteArray &png, double width, double height, PdfAlign align = PdfAlign::Left);
    void qrCode(const QString &text, double size, PdfAlign align = PdfAlign::Left);

    // Lines of `text` that fit in `width` (explicit line breaks kept; words longer than the width
    // are cut).
    QStringList wrap(const QString &text, double width, PdfFont font, double size) const;
    static double lineHeight(double size) { return size * 1.25; }

    // Draws footers and decorations on every page and returns the file; empty on failure.
    QByteArray finish();
    QString error() const { return m_doc.error(); }

private:
    struct RowLayout;
    RowLayout layoutRow(const PdfTable &table, const QList<double> &widths, const PdfRow &row) const;
    void drawRow(const PdfTable &table, const RowLayout &row, int firstLine, int lineCount, double height, std::optional<PdfColor> alternate);

    PdfDocument m_doc;
    Options m_options;
    double m_left = 0;
    double m_width = 0;
    double m_y = 0;
};

} // namespace veltora::output
