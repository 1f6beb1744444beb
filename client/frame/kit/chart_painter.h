#pragma once

#include "client/frame/kit/rules/chart_geometry.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace veltora::kit::chart {

// Painting helpers for the dashboards' small charts. Coordinates are those of the chart's own box
// (e.g. 660 × 110); ChartCanvas scales that box to the widget, so the geometry stays exact.

// Horizontal guide lines from top to bottom with their labels right-aligned left of the plot.
void paintGuides(QPainter &p, const QRectF &plot, const QStringList &labelsTopToBottom, qreal fontPixels = 9);
// One bar per value; see barRect for the parameters.
void paintBars(QPainter &p, const QRectF &plot, const QList<double> &values, double scaleMax, const QColor &colour,
               double widthRatio = 0.5, double heightRatio = 1.0, double minHeight = 0.0, qreal radius = 2);
// A line through the slot centres with a dot of `dotRadius` on each point.
void paintLine(QPainter &p, const QRectF &plot, const QList<double> &values, double low, double range,
               const QColor &colour, qreal width = 2, qreal dotRadius = 2);
// Labels under the slots, one every `every` slots starting with the first.
void paintSlotLabels(QPainter &p, const QRectF &plot, const QStringList &labels, qreal baselineY, int every = 1,
                     qreal fontPixels = 9);

struct LegendEntry
{
    QString label;
    QColor colour;
    bool line = false; // a line sample instead of a square
};
// Entries left to right from `topLeft`; returns the width used.
qreal paintLegend(QPainter &p, const QPointF &topLeft, const QList<LegendEntry> &entries, qreal fontPixels = 11);

// A widget that paints a chart drawn in a fixed logical box, scaled to its width (aspect kept).
class ChartCanvas : public QWidget
{
    Q_OBJECT
public:
    ChartCanvas(const QSizeF &box, std::function<void(QPainter &)> paint, QWidget *parent = nullptr);
    void setPainter(std::function<void(QPainter &)> paint);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_box;
    std::function<void(QPainter &)> m_paint;
};

} // namespace veltora::kit::chart
