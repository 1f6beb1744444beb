#pragma once

#include "domain/hr/staff.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace veltora::domain::hr {

// Sizes of the org chart, shared by the screen and the SVG drawing.
namespace chart {
inline constexpr int kCardWidth = 192;
inline constexpr int kCardHeight = 104;
inline constexpr int kGapX = 32;
inline constexpr int kGapY = 72;
inline constexpr int kMargin = 48;
inline constexpr int kFooter = 36;
} // namespace chart

// The people at the top of the tree, in list order: no manager, or a manager absent from the
// list (someone outside the caller's agencies), so nobody is left out of the drawing.
QList<Employee> chartRoots(const QList<Employee> &staff);
// Direct reports of `id`, in list order.
QList<Employee> directReports(const QList<Employee> &staff, const QString &id);
// Everyone below `id`, depth first.
QStringList descendants(const QList<Employee> &staff, const QString &id);
// Who may become the manager of `id`: everyone but the person and its descendants.
QList<Employee> managerCandidates(const QList<Employee> &staff, const QString &id);
// "Ses {n} subordonné(s) sont exclus pour éviter les cycles." (empty without any).
QString excludedNote(int descendantCount);

// The fixed department names and those of the staff, without duplicates, in character order.
QStringList departmentList(const QList<Employee> &staff);
// Departments present, in first-seen order, with their head count.
QList<QPair<QString, int>> departmentChips(const QList<Employee> &staff);

struct DepartmentColours
{
    QString fill;
    QString border;
    QString text;
};
DepartmentColours departmentColours(const QString &departement);

// The tidy-tree layout: each card's top-left corner in drawing units (margin excluded).
struct CardPlace
{
    QString id;
    int x = 0;
    int y = 0;
    int depth = 0;
};

struct ChartLayout
{
    QList<CardPlace> cards;          // in drawing order (depth first from each root)
    QHash<QString, int> index;       // id → position in `cards`
    int width = 0;                   // largest x + card width
    int height = 0;                  // largest y + card height
    bool isEmpty() const { return cards.isEmpty(); }
    int canvasWidth() const { return width + 2 * chart::kMargin; }
    int canvasHeight() const { return height + 2 * chart::kMargin + chart::kFooter; }
};

ChartLayout layoutChart(const QList<Employee> &staff);

// A text cut to `keep` characters and "…" when longer than `limit`.
QString cutText(const QString &text, int limit, int keep);
QString escapeXml(const QString &text);

// The drawing as an SVG document (empty without anybody to draw), with the dated footer.
QString orgChartSvg(const QList<Employee> &staff, QDate date);
// "organigramme-YYYY-MM-DD.svg"
QString orgChartFileName(QDate date);

} // namespace veltora::domain::hr
