#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace veltora::kit::chart {

// Geometry of the small bar-and-line charts of the dashboards, in the chart's own coordinates
// (the painting scales the box to the widget). Pure so that the numbers can be checked.

// Centre of slot i of n across the plot's width.
double slotCentre(const QRectF &plot, int index, int count);

// A bar of slot i of n: `widthRatio` of the slot wide, centred; height value / scaleMax of the
// plot height times `heightRatio`; negative heights are drawn as nothing; `minHeight` applies
// to positive values only (tiny counts stay visible).
QRectF barRect(const QRectF &plot, int index, int count, double value, double scaleMax,
               double widthRatio = 0.5, double heightRatio = 1.0, double minHeight = 0.0);

// Points of a line through the slot centres, `low` at the plot's bottom and `low + range` at its top.
QList<QPointF> linePoints(const QRectF &plot, const QList<double> &values, double low, double range);

// Y of the guide lines: top, then evenly down to the bottom, `count` lines in all (at least 2).
QList<double> guideYs(const QRectF &plot, int count);

} // namespace veltora::kit::chart
