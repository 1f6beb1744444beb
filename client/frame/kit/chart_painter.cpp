/*
 * Provides painting helpers that draw into a plot rectangle: dashed guides with labels, rounded
 * bars, a polyline with dots, slot labels and a legend. They take their geometry from guideYs,
 * barRect, linePoints and slotCentre. Each helper saves and restores the painter, so callers can
 * chain them without state leaking. ChartCanvas keeps a fixed design box, scales the painter
 * uniformly to fit the widget, and hands it to a stored paint function that draws in box
 * coordinates.
 */
#include "client/frame/kit/chart_painter.h"

#include "client/frame/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace veltora::kit::chart {

namespace {
QFont sized(const QFont &base, qreal pixels)
{
    QFont f = base;
    // The pixel size is rounded and never below 1.
    f.setPixelSize(qMax(1, qRound(pixels)));
    return f;
}
} // namespace

void paintGuides(QPainter &p, const QRectF &plot, const QStringList &labels, qreal fontPixels)
{
    p.save();
    // There is one guide per label.
    const QList<double> ys = guideYs(plot, int(labels.size()));
    p.setFont(sized(p.font(), fontPixels));
    for (int i = 0; i < ys.size(); ++i) {
        // The last guide is solid; every other guide is dashed.
        p.setPen(QPen(QColor(grey::c200), 0.5, i == ys.size() - 1 ? Qt::SolidLine : Qt::DashLine));
        p.drawLine(QPointF(plot.left(), ys.at(i)), QPointF(plot.right(), ys.at(i)));
        p.setPen(QColor(grey::c400));
        if (i < labels.size())
            p.drawText(QRectF(0, ys.at(i) - fontPixels, plot.left() - 4, 2 * fontPixels), Qt::AlignRight | Qt::AlignVCenter,
                       labels.at(i));
    }
    p.restore();
}

void paintBars(QPainter &p, const QRectF &plot, const QList<double> &values, double scaleMax, const QColor &colour,
               double widthRatio, double heightRatio, double minHeight, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < values.size(); ++i) {
        const QRectF r = barRect(plot, i, int(values.size()), values.at(i), scaleMax, widthRatio, heightRatio, minHeight);
        // Bars with no height are skipped.
        if (r.height() <= 0)
            continue;
        // The radius is capped at half the shorter side, e.g. radius 4 on a 6 by 3 bar becomes
        // 1.5.
        const qreal rr = qMin(radius, qMin(r.width(), r.height()) / 2);
        QPainterPath path;
        path.addRoundedRect(r, rr, rr);
        p.drawPath(path);
    }
    p.restore();
}

void paintLine(QPainter &p, const QRectF &plot, const QList<double> &values, double low, double range, const QColor &colour,
               qreal width, qreal dotRadius)
{
    const QList<QPointF> points = linePoints(plot, values, low, range);
    // With no points nothing is drawn and the painter is left untouched.
    if (points.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPolyline(points.constData(), int(points.size()));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Dots are drawn only for a positive radius, on top of the line.
    if (dotRadius > 0) {
        for (const QPointF &pt : points)
            p.drawEllipse(pt, dotRadius, dotRadius);
    }
    p.restore();
}

void paintSlotLabels(QPainter &p, const QRectF &plot, const QStringList &labels, qreal baselineY, int every, qreal fontPixels)
{
    p.save();
    p.setFont(sized(p.font(), fontPixels));
    p.setPen(QColor(grey::c400));
    const int n = int(labels.size());
    const double slot = n > 0 ? plot.width() / n : 0;
    // An every of 0 or less counts as 1. Every 3 labels slots 0, 3 and 6, each in a box two slots
    // wide centred on its slot.
    for (int i = 0; i < n; i += qMax(1, every)) {
        const double centre = slotCentre(plot, i, n);
        p.drawText(QRectF(centre - slot, baselineY - fontPixels, 2 * slot, fontPixels * 1.4), Qt::AlignHCenter | Qt::AlignBottom,
                   labels.at(i));
    }
    p.restore();
}

qreal paintLegend(QPainter &p, const QPointF &topLeft, const QList<LegendEntry> &entries, qreal fontPixels)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = sized(p.font(), fontPixels);
    p.setFont(f);
    const QFontMetricsF fm(f);
    qreal x = topLeft.x();
    const qreal mid = topLeft.y() + fm.height() / 2;
    for (const LegendEntry &e : entries) {
        // A line entry gets a 12 px stroke and any other entry a 10 px square. Both are followed
        // by the label after a 16 px step.
        if (e.line) {
            p.setPen(QPen(e.colour, 2));
            p.drawLine(QPointF(x, mid), QPointF(x + 12, mid));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(e.colour);
            p.drawRoundedRect(QRectF(x + 1, mid - 5, 10, 10), 2, 2);
        }
        x += 16;
        p.setPen(QColor(grey::c600));
        p.drawText(QPointF(x, topLeft.y() + fm.ascent()), e.label);
        x += fm.horizontalAdvance(e.label) + 14;
    }
    p.restore();
    // The return value is the total width used, including the 14 px gap after the last label.
    return x - topLeft.x();
}

ChartCanvas::ChartCanvas(const QSizeF &box, std::function<void(QPainter &)> paint, QWidget *parent)
    : QWidget(parent)
    , m_box(box)
    , m_paint(std::move(paint))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets layouts keep the box's aspect ratio.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChartCanvas::setPainter(std::function<void(QPainter &)> paint)
{
    m_paint = std::move(paint);
    update();
}

QSize ChartCanvas::sizeHint() const
{
    return m_box.toSize();
}

int ChartCanvas::heightForWidth(int width) const
{
    // For a 600 by 300 box, a width of 400 gives 200. A zero-width box gives 0.
    return m_box.width() > 0 ? qRound(width * m_box.height() / m_box.width()) : 0;
}

void ChartCanvas::paintEvent(QPaintEvent *)
{
    // An empty box would divide by zero below.
    if (!m_paint || m_box.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The smaller ratio makes the whole box fit, e.g. a 300 by 200 widget and a 600 by 300 box
    // give 0.5.
    const qreal scale = qMin(width() / m_box.width(), height() / m_box.height());
    p.scale(scale, scale);
    m_paint(p);
}

} // namespace veltora::kit::chart

#include "moc_chart_painter.cpp"
