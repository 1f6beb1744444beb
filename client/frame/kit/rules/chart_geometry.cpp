/*
 * Pure functions that map chart data to plot coordinates. barRect and linePoints both place items
 * at slotCentre, so bars and line points in the same slot share their x position.
 */
#include "client/frame/kit/rules/chart_geometry.h"

#include <algorithm>

namespace veltora::kit::chart {

double slotCentre(const QRectF &plot, int index, int count)
{
    if (count <= 0)
        return plot.center().x();
    // For a plot with left 0 and width 100, count 4 and index 1, the centre is (1.5) × 100 / 4 =
    // 37.5.
    return plot.left() + (index + 0.5) * plot.width() / count;
}

QRectF barRect(const QRectF &plot, int index, int count, double value, double scaleMax, double widthRatio,
               double heightRatio, double minHeight)
{
    if (count <= 0)
        return {};
    const double width = plot.width() / count * widthRatio;
    // A scale of zero or below is treated as 1 to avoid dividing by it.
    const double scale = scaleMax > 0 ? scaleMax : 1.0;
    double height = std::max(0.0, value / scale * plot.height() * heightRatio);
    if (value > 0)
        height = std::max(height, minHeight);
    const double centre = slotCentre(plot, index, count);
    // Bars grow upward from the bottom of the plot.
    return QRectF(centre - width / 2, plot.bottom() - height, width, height);
}

QList<QPointF> linePoints(const QRectF &plot, const QList<double> &values, double low, double range)
{
    QList<QPointF> points;
    points.reserve(values.size());
    const double r = range != 0 ? range : 1.0;
    for (int i = 0; i < values.size(); ++i)
        points.append(QPointF(slotCentre(plot, i, int(values.size())), plot.bottom() - (values.at(i) - low) / r * plot.height()));
    return points;
}

QList<double> guideYs(const QRectF &plot, int count)
{
    count = std::max(2, count);
    QList<double> ys;
    for (int i = 0; i < count; ++i)
        ys.append(plot.top() + plot.height() * i / (count - 1));
    return ys;
}

} // namespace veltora::kit::chart
