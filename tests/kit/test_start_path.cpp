// Pieces that keep work off the first frame: gradients painted as solid bands, and work that
// waits for a widget's first paint.
#include "client/frame/kit/first_paint.h"
#include "client/frame/kit/gradient_fill.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace veltora::kit;

namespace {
enum class Direction { BoxDiagonal, PointDiagonal, Vertical };

// What QPainter draws for the same gradient: the reference the bands must match.
QImage painted(QSize size, Direction direction, const QColor &from, const QColor &to)
{
    QLinearGradient gradient;
    switch (direction) {
    case Direction::BoxDiagonal:
        gradient = QLinearGradient(0, 0, 1, 1);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        break;
    case Direction::PointDiagonal:
        gradient = QLinearGradient(0, 0, size.width(), size.height());
        break;
    case Direction::Vertical:
        gradient = QLinearGradient(0, 0, 0, size.height());
        break;
    }
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), gradient);
    return image;
}

int largestChannelGap(const QImage &a, const QImage &b)
{
    int gap = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            gap = std::max({gap, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return gap;
}
} // namespace

class TestStartPath : public QObject
{
    Q_OBJECT
private slots:
    void gradientMatchesPainter_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        const QColor green(0x16a34a), dark(0x14532d), light(0xf0fdf4);
        QTest::newRow("box, wide") << QSize(160, 90) << int(Direction::BoxDiagonal) << light << QColor(Qt::white);
        QTest::newRow("box, tall") << QSize(50, 200) << int(Direction::BoxDiagonal) << green << dark;
        QTest::newRow("points, wide") << QSize(200, 60) << int(Direction::PointDiagonal) << green << dark;
        QTest::newRow("points, tall") << QSize(58, 180) << int(Direction::PointDiagonal) << dark << light;
        QTest::newRow("vertical") << QSize(40, 120) << int(Direction::Vertical) << green << QColor(Qt::white);
        QTest::newRow("one pixel wide") << QSize(1, 64) << int(Direction::BoxDiagonal) << light << dark;
        QTest::newRow("one pixel high") << QSize(64, 1) << int(Direction::PointDiagonal) << dark << light;
    }

    void gradientMatchesPainter()
    {
        QFETCH(QSize, size);
        QFETCH(int, direction);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        double dx = 0, dy = 0;
        switch (Direction(direction)) {
        case Direction::BoxDiagonal:
            boxDiagonal(size, dx, dy);
            break;
        case Direction::PointDiagonal:
            pointDiagonal(size, dx, dy);
            break;
        case Direction::Vertical:
            dy = 1.0 / size.height();
            break;
        }
        // Painted over a colour no band has: a pixel left unpainted (a seam between two bands, an
        // edge of the box) would keep it.
        QImage banded(size, QImage::Format_RGB32);
        banded.fill(QColor(255, 0, 255));
        {
            QPainter p(&banded);
            paintLinearGradient(p, size, dx, dy, from, to);
        }
        // Each pixel is the colour at its centre, rounded: one level at most where a band edge
        // meets a pixel centre.
        int gap = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const double t = std::clamp((x + 0.5) * dx + (y + 0.5) * dy, 0.0, 1.0);
                const QRgb got = banded.pixel(x, y);
                const auto level = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
                gap = std::max({gap, std::abs(qRed(got) - level(from.red(), to.red())),
                                std::abs(qGreen(got) - level(from.green(), to.green())),
                                std::abs(qBlue(got) - level(from.blue(), to.blue()))});
            }
        }
        QVERIFY2(gap <= 1, qPrintable(QStringLiteral("a pixel is %1 levels off its colour").arg(gap)));
        // A level or two of rounding against QPainter's own, never a shifted or mirrored gradient.
        QVERIFY2(largestChannelGap(banded, painted(size, Direction(direction), from, to)) <= 2, "gradient differs from QPainter's");
    }

    // Only the area being repainted is written: what lies outside the painter's clip stays.
    void paintsOnlyInsideTheClip()
    {
        QImage image(QSize(80, 60), QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            p.setClipRect(QRect(10, 10, 20, 20));
            double dx = 0, dy = 0;
            boxDiagonal(image.size(), dx, dy);
            paintLinearGradient(p, image.size(), dx, dy, QColor(0x16a34a), QColor(0x14532d));
        }
        QCOMPARE(image.pixel(5, 5), QColor(Qt::black).rgb());
        QCOMPARE(image.pixel(40, 40), QColor(Qt::black).rgb());
        QVERIFY(image.pixel(15, 15) != QColor(Qt::black).rgb());
        // An empty size paints nothing.
        {
            QPainter p(&image);
            paintLinearGradient(p, QSize(0, 10), 0.1, 0.1, Qt::white, Qt::white);
        }
        QCOMPARE(image.pixel(5, 5), QColor(Qt::black).rgb());
    }

    // The work waits for the first paint of the widget or of a child covering it, and runs once.
    void workAfterFirstPaint()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *cover = new QLabel(QStringLiteral("Contenu"), &window);
        cover->setAutoFillBackground(true);
        layout->addWidget(cover);
        int runs = 0;
        afterFirstPaint(&window, [&runs] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        window.repaint();
        cover->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void noWorkForAWidgetGoneBeforePainting()
    {
        int runs = 0;
        QPointer<QWidget> widget = new QWidget;
        afterFirstPaint(widget, [&runs] { ++runs; });
        delete widget;
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestStartPath)
#include "test_start_path.moc"
