#pragma once

#include <QColor>
#include <QSize>

class QPainter;

namespace veltora::kit {

// Paints a two-colour linear gradient over (0, 0)–`size` of the painter's device: the pixel (x, y)
// takes the colour at t = (x + 0.5) * dx + (y + 0.5) * dy, clamped to [0, 1], between `from`
// (t = 0) and `to` (t = 1), each channel rounded to a whole level. It is drawn as solid bands, one
// per colour that rounding leaves, straight into the area being repainted: nothing window-sized
// is allocated, converted or copied, which a gradient image cost the first frame. dx, dy >= 0.
void paintLinearGradient(QPainter &painter, QSize size, double dx, double dy, const QColor &from, const QColor &to);

// The slopes of a gradient from the top-left to the bottom-right corner, as a style sheet's
// qlineargradient(x1:0, y1:0, x2:1, y2:1) stretches it over the widget's box.
inline void boxDiagonal(QSize size, double &dx, double &dy)
{
    dx = size.width() > 0 ? 0.5 / size.width() : 0;
    dy = size.height() > 0 ? 0.5 / size.height() : 0;
}

// The slopes of QLinearGradient(0, 0, width, height): t is the projection on the diagonal.
inline void pointDiagonal(QSize size, double &dx, double &dy)
{
    const double w = size.width(), h = size.height();
    const double squared = w * w + h * h;
    dx = squared > 0 ? w / squared : 0;
    dy = squared > 0 ? h / squared : 0;
}

} // namespace veltora::kit
