#include "client/frame/kit/gradient_fill.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace veltora::kit {

namespace {
QColor mix(const QColor &from, const QColor &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The part of `polygon` where x * dx + y * dy >= t (keep = 1) or <= t (keep = -1).
QPolygonF clipped(const QPolygonF &polygon, double dx, double dy, double t, int keep)
{
    QPolygonF out;
    const auto side = [&](const QPointF &p) { return keep * (p.x() * dx + p.y() * dy - t); };
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon.at(i), &b = polygon.at((i + 1) % polygon.size());
        const double sa = side(a), sb = side(b);
        if (sa >= 0)
            out << a;
        if ((sa >= 0) != (sb >= 0))
            out << a + (b - a) * (sa / (sa - sb));
    }
    return out;
}
} // namespace

void paintLinearGradient(QPainter &painter, QSize size, double dx, double dy, const QColor &from, const QColor &to)
{
    if (size.isEmpty())
        return;
    // The values of t where some channel's rounded level changes: between two of them, one colour.
    std::vector<double> cuts;
    const int a[3] = {from.red(), from.green(), from.blue()};
    const int b[3] = {to.red(), to.green(), to.blue()};
    for (int c = 0; c < 3; ++c) {
        for (int level = std::min(a[c], b[c]); level < std::max(a[c], b[c]); ++level) {
            const double t = (level + 0.5 - a[c]) / double(b[c] - a[c]);
            if (t > 0 && t < 1)
                cuts.push_back(t);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The box's edges, in the coordinates where pixel (x, y) is sampled at its centre.
    const QPolygonF box(QRectF(0, 0, size.width(), size.height()));
    // Each band reaches about a pixel into the next, which paints over it: no seam between two.
    const double overlap = dx + dy;
    const double infinity = std::numeric_limits<double>::infinity();
    double start = -infinity;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const double end = i < cuts.size() ? cuts[i] : infinity;
        QPolygonF band = box;
        if (start > -infinity)
            band = clipped(band, dx, dy, start, 1);
        if (end < infinity)
            band = clipped(band, dx, dy, end + overlap, -1);
        if (band.size() >= 3) {
            const double inside = start == -infinity ? (end == infinity ? 0.0 : end - 1e-9) : (end == infinity ? start + 1e-9 : (start + end) / 2);
            painter.setBrush(mix(from, to, inside));
            painter.drawPolygon(band);
        }
        start = end;
    }
    painter.restore();
}

} // namespace veltora::kit
