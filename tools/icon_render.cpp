// Renders the application's SVG icon into the PNG sizes the desktop needs.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG named by the first argument and writes it into the directory in the second, drawn
// onto transparent square images at seven sizes, one PNG per size.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon_render SVG OUTDIR\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialized pixels, so it is cleared to keep the area around the
        // icon transparent.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // With no bounds given, the SVG is scaled to fill each whole image.
        svg.render(&p);
        p.end();
        image.save(QStringLiteral("%1/veltora-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size));
    }
    return 0;
}
