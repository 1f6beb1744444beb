/*
 * Loads a named SVG from resources once, caches its bytes by name, and wraps them in an icon
 * engine that draws the vector at whatever size is asked. The engine substitutes the requested
 * colour for currentColor on each draw, and a light grey in disabled mode, so one cached file
 * serves every colour.
 */
#include "client/frame/kit/icons.h"

#include "client/frame/kit/theme.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace veltora::kit {

namespace {

class SvgIconEngine : public QIconEngine
{
public:
    SvgIconEngine(QByteArray svg, QColor colour)
        : m_svg(std::move(svg))
        , m_colour(std::move(colour))
    {
    }

    // A clone carries the same SVG bytes and colour.
    QIconEngine *clone() const override { return new SvgIconEngine(m_svg, m_colour); }
    QString key() const override { return QStringLiteral("veltora-svg"); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Each paint builds a new renderer from the recoloured SVG and draws straight onto the
        // painter.
        QSvgRenderer renderer(coloured(mode));
        renderer.render(painter, QRectF(rect));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Requests without a scale go through scaledPixmap with a ratio of 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon passes the size in device pixels already; drawing the vector at exactly that size is what
    // keeps 2x screens sharp.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize device = size;
        if (device.isEmpty())
            return {};
        QPixmap pm(device);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer renderer(coloured(mode));
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
        }
        // With the ratio set, a 48×48 device-pixel pixmap at scale 2 lays out as 24×24 logical
        // pixels.
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // A vector fits any size, so the size asked is the size reported.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

private:
    QByteArray coloured(QIcon::Mode mode) const
    {
        const QColor c = mode == QIcon::Disabled ? QColor(grey::c300) : m_colour;
        QByteArray svg = m_svg;
        // Every currentColor in the SVG text becomes the colour's #rrggbb name; an SVG without
        // that word keeps its own colours.
        svg.replace("currentColor", c.name().toLatin1());
        return svg;
    }

    QByteArray m_svg;
    QColor m_colour;
};

} // namespace

QIcon icon(const QString &name, const QColor &colour)
{
    loadResources();
    // Only files that opened are cached; a missing name returns a null icon and is looked up again
    // on the next call.
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        QFile file(QStringLiteral(":/kit/icons/%1.svg").arg(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        it = cache.insert(name, file.readAll());
    }
    // An invalid colour selects the default grey.
    return QIcon(new SvgIconEngine(it.value(), colour.isValid() ? colour : QColor(grey::c600)));
}

} // namespace veltora::kit
