#pragma once

#include "client/frame/output/win_ansi.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

namespace veltora::output {

class QrCode;

struct PdfColor
{
    double r = 0, g = 0, b = 0;

    // "#RRGGBB"; anything else gives black.
    static PdfColor hex(QStringView rgb);
    static PdfColor black() { return {0, 0, 0}; }
    static PdfColor white() { return {1, 1, 1}; }
    bool operator==(const PdfColor &) const = default;
};

// The only three fonts a document may use: the standard Helvetica family, never embedded.
enum class PdfFont { Regular, Bold, Oblique };

enum class PdfOrientation { Portrait, Landscape };

enum class PdfAlign { Left, Center, Right };

// One PDF being drawn, A4, with coordinates in points from the top-left corner of the page
// (text positions are baselines). Bytes stay in memory; nothing is written to disk.
// Drawing after a failure does nothing; error() tells what went wrong.
class PdfDocument
{
public:
    static constexpr double kA4Width = 595.276;
    static constexpr double kA4Height = 841.89;

    explicit PdfDocument(PdfOrientation orientation = PdfOrientation::Portrait);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    bool ok() const;
    QString error() const;

    void setTitle(const QString &title);
    void setCreationTime(const QDateTime &when);

    // Adds a page and makes it current; returns its index from 0.
    int addPage();
    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int index);

    double pageWidth() const;
    double pageHeight() const;

    // Width of `text` once prepared for WinAnsi, marks included.
    double textWidth(const QString &text, PdfFont font, double size) const;
    static double markWidth(PdfMark mark, double size);

    void text(double x, double baseline, const QString &text, PdfFont font, double size,
              const PdfColor &color = PdfColor::black(), double letterSpacing = 0);
    void fillRect(const QRectF &rect, const PdfColor &color);
    void strokeRect(const QRectF &rect, const PdfColor &color, double lineWidth);
    void line(QPointF from, QPointF to, const PdfColor &color, double lineWidth);
    void fillPolygon(const QList<QPointF> &points, const PdfColor &color);
    void drawMark(PdfMark mark, double x, double baseline, double size, const PdfColor &color);

    // A PNG (logo, signature) scaled into `rect`; false when the bytes are not a readable PNG.
    bool pngImage(const QByteArray &png, const QRectF &rect);
    // A QR code drawn as vector squares filling `rect` (quiet zone included), black on white.
    void qrCode(const QrCode &code, const QRectF &rect);

    // The finished file; empty on failure.
    QByteArray toBytes();

    struct Private; // public so the engine's error callback can reach it

private:
    std::unique_ptr<Private> d;
};

} // namespace veltora::output
