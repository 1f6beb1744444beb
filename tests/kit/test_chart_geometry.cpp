#include "client/frame/kit/rules/chart_geometry.h"

#include <QtTest>

using namespace veltora::kit;

// The dashboard's cash chart: plot from x 40 to 650 and y 8 to 88, bars at 85 % of the height.
class TestChartGeometry : public QObject
{
    Q_OBJECT
private slots:
    void slotsAndBars();
    void barEdgeCases();
    void line();
    void guides();
};

void TestChartGeometry::slotsAndBars()
{
    const QRectF plot(40, 8, 610, 80);
    QCOMPARE(chart::slotCentre(plot, 0, 13), 40 + 0.5 * 610 / 13.0);
    QCOMPARE(chart::slotCentre(plot, 12, 13), 40 + 12.5 * 610 / 13.0);
    const QRectF income = chart::barRect(plot, 0, 10, 500, 1000, 0.5, 0.85);
    QCOMPARE(income.width(), 30.5);
    QCOMPARE(income.height(), 34.0);
    QCOMPARE(income.bottom(), 88.0);
    QCOMPARE(income.center().x(), 70.5);
    // The expense bar is half as wide, centred on the same slot.
    const QRectF expense = chart::barRect(plot, 0, 10, 1000, 1000, 0.25, 0.85);
    QCOMPARE(expense.width(), 15.25);
    QCOMPARE(expense.center().x(), 70.5);
    QCOMPARE(expense.top(), 88 - 68.0);
}

void TestChartGeometry::barEdgeCases()
{
    const QRectF plot(0, 0, 100, 40);
    QCOMPARE(chart::barRect(plot, 0, 4, -5, 10).height(), 0.0);    // negative drawn as nothing
    QCOMPARE(chart::barRect(plot, 0, 4, 3, 0).height(), 120.0);    // a zero scale does not divide by zero
    QCOMPARE(chart::barRect(plot, 1, 4, 1, 1000, 0.5, 1.0, 3).height(), 3.0); // tiny counts stay visible
    QCOMPARE(chart::barRect(plot, 1, 4, 0, 1000, 0.5, 1.0, 3).height(), 0.0);
    QVERIFY(chart::barRect(plot, 0, 0, 1, 1).isNull());
}

void TestChartGeometry::line()
{
    const QRectF plot(40, 8, 610, 80);
    // Lowest balance -500 at the bottom, highest 1500 at the top.
    const QList<QPointF> pts = chart::linePoints(plot, {-500, 500, 1500}, -500, 2000);
    QCOMPARE(pts.size(), 3);
    QCOMPARE(pts.at(0).y(), 88.0);
    QCOMPARE(pts.at(1).y(), 48.0);
    QCOMPARE(pts.at(2).y(), 8.0);
    QCOMPARE(pts.at(1).x(), chart::slotCentre(plot, 1, 3));
    // A flat line with a zero range stays on the plot.
    const QList<QPointF> flat = chart::linePoints(plot, {0, 0}, 0, 0);
    QCOMPARE(flat.at(0).y(), 88.0);
}

void TestChartGeometry::guides()
{
    QCOMPARE(chart::guideYs(QRectF(40, 8, 610, 80), 3), (QList<double>{8, 48, 88}));
    QCOMPARE(chart::guideYs(QRectF(0, 0, 10, 10), 1), (QList<double>{0, 10}));
}

QTEST_GUILESS_MAIN(TestChartGeometry)
#include "test_chart_geometry.moc"
