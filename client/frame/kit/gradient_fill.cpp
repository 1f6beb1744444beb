#include "client/frame/kit/gradient_fill.h"

#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace veltora::kit {

namespace {
QRgb mix(const QColor &from, const QColor &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return qRgb(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}
} // namespace

QImage linearGradientImage(QSize size, double dx, double dy, const QColor &from, const QColor &to)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    if (dx <= 0) {
        // A vertical gradient: one colour per row.
        for (int y = 0; y < h; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), w, mix(from, to, (y + 0.5) * dy));
        return image;
    }
    // Row y is the first row moved by y * dy / dx pixels along one line of colours. The move is
    // rounded to a whole pixel: half a pixel's change of colour, which must stay under one level.
    const double shift = dy / dx;
    const double longest = double(w) + (h - 1) * shift + 1;
    const int spread = std::max({std::abs(to.red() - from.red()), std::abs(to.green() - from.green()),
                                 std::abs(to.blue() - from.blue())});
    if (longest > 1 << 20 || 0.5 * dx * spread > 1.0) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = mix(from, to, (x + 0.5) * dx + (y + 0.5) * dy);
        }
        return image;
    }
    std::vector<QRgb> line(size_t(std::ceil(longest)));
    for (size_t j = 0; j < line.size(); ++j)
        line[j] = mix(from, to, (double(j) + 0.5) * dx + 0.5 * dy);
    for (int y = 0; y < h; ++y) {
        const size_t offset = std::min(size_t(std::lround(y * shift)), line.size() - size_t(w));
        std::memcpy(image.scanLine(y), line.data() + offset, size_t(w) * sizeof(QRgb));
    }
    return image;
}

QPixmap linearGradientPixmap(QSize size, double dx, double dy, const QColor &from, const QColor &to)
{
    const QString key = QStringLiteral("kit-gradient:%1x%2:%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dx, 0, 'g', 12)
                            .arg(dy, 0, 'g', 12)
                            .arg(from.rgb(), 0, 16)
                            .arg(to.rgb(), 0, 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(linearGradientImage(size, dx, dy, from, to));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace veltora::kit
