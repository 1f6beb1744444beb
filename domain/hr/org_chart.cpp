/*
 * Builds the org chart from a flat staff list linked by managerId: roots, reports and descendants,
 * manager choices that cannot create a loop, department lists and colours, then a tree layout and
 * its SVG export. layoutChart places each root's subtree side by side, each subtree sized
 * bottom-up so a manager sits centred above its reports. orgChartSvg draws connectors first, then
 * cards, from that layout. A shared placed set keeps each person to one card even when managerId
 * links loop.
 */
#include "domain/hr/org_chart.h"

#include "domain/calendar/french_date.h"
#include "domain/hr/hr_labels.h"

#include <QSet>
#include <algorithm>

namespace veltora::domain::hr {

QList<Employee> chartRoots(const QList<Employee> &staff)
{
    QSet<QString> present;
    for (const Employee &e : staff)
        present.insert(e.id);
    QList<Employee> out;
    for (const Employee &e : staff)
        if (e.managerId.isEmpty() || !present.contains(e.managerId) || e.managerId == e.id)
            out.append(e);
    return out;
}

QList<Employee> directReports(const QList<Employee> &staff, const QString &id)
{
    QList<Employee> out;
    for (const Employee &e : staff)
        if (e.managerId == id && e.id != id)
            out.append(e);
    return out;
}

QStringList descendants(const QList<Employee> &staff, const QString &id)
{
    QStringList out;
    // The start id is seeded in seen and each id is visited once, so a loop in managerId links
    // ends instead of recursing forever; the result is in depth-first order and excludes the
    // start.
    QSet<QString> seen{id};
    std::function<void(const QString &)> walk = [&](const QString &at) {
        for (const Employee &e : directReports(staff, at)) {
            if (seen.contains(e.id))
                continue;
            seen.insert(e.id);
            out.append(e.id);
            walk(e.id);
        }
    };
    walk(id);
    return out;
}

QList<Employee> managerCandidates(const QList<Employee> &staff, const QString &id)
{
    // The person and everyone below them are excluded, since choosing any of them as manager would
    // close a loop: if A manages B and B manages C, A's candidates omit A, B and C.
    const QStringList below = descendants(staff, id);
    QList<Employee> out;
    for (const Employee &e : staff)
        if (e.id != id && !below.contains(e.id))
            out.append(e);
    return out;
}

QString excludedNote(int descendantCount)
{
    // Nothing when none are excluded; otherwise the count, with the plural s from 2 on.
    if (descendantCount <= 0)
        return {};
    return QStringLiteral("Ses %1 subordonné%2 sont exclus pour éviter les cycles.")
        .arg(descendantCount)
        .arg(descendantCount > 1 ? QStringLiteral("s") : QString());
}

QStringList departmentList(const QList<Employee> &staff)
{
    // The fixed departments are always offered, then any others found in the staff, duplicates
    // removed.
    QStringList out{QStringLiteral("Direction"), QStringLiteral("Commercial"), QStringLiteral("Finance"), QStringLiteral("Informatique"),
                    QStringLiteral("Administration"), QStringLiteral("Production"), QStringLiteral("Marketing"), QStringLiteral("RH"),
                    QStringLiteral("Juridique")};
    for (const Employee &e : staff)
        if (!e.departement.isEmpty())
            out.append(e.departement);
    out.removeDuplicates();
    // In code-point order, so "Études" sorts after "RH" and any lower-case name after every
    // upper-case one.
    std::sort(out.begin(), out.end()); // plain character order
    return out;
}

QList<QPair<QString, int>> departmentChips(const QList<Employee> &staff)
{
    QList<QPair<QString, int>> out;
    for (const Employee &e : staff) {
        if (e.departement.isEmpty())
            continue;
        // A linear lookup keeps departments in first-seen order; people without a department are
        // not counted.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &p) { return p.first == e.departement; });
        if (it == out.end())
            out.append({e.departement, 1});
        else
            ++it->second;
    }
    return out;
}

DepartmentColours departmentColours(const QString &departement)
{
    static const QHash<QString, DepartmentColours> colours{
        {QStringLiteral("Direction"), {QStringLiteral("#ecfdf5"), QStringLiteral("#16a34a"), QStringLiteral("#14532d")}},
        {QStringLiteral("Commercial"), {QStringLiteral("#eff6ff"), QStringLiteral("#3b82f6"), QStringLiteral("#1e3a8a")}},
        {QStringLiteral("Finance"), {QStringLiteral("#fffbeb"), QStringLiteral("#f59e0b"), QStringLiteral("#78350f")}},
        {QStringLiteral("Informatique"), {QStringLiteral("#f5f3ff"), QStringLiteral("#8b5cf6"), QStringLiteral("#4c1d95")}},
        {QStringLiteral("Administration"), {QStringLiteral("#fdf2f8"), QStringLiteral("#ec4899"), QStringLiteral("#831843")}},
    };
    // Any unlisted department, the empty one included, gets the neutral grey set.
    return colours.value(departement, {QStringLiteral("#f8fafc"), QStringLiteral("#94a3b8"), QStringLiteral("#334155")});
}

namespace {

struct Subtree
{
    // A leaf is one card wide; a manager's subtree widens when its reports need more.
    int width = chart::kCardWidth;
    QList<CardPlace> cards; // x relative to the subtree's left edge
};

Subtree layoutSubtree(const QList<Employee> &staff, const Employee &person, int depth, QSet<QString> &placed)
{
    // Marked before its reports are laid out, so a report looping back to an ancestor is skipped
    // rather than recursed into.
    placed.insert(person.id);
    Subtree out;
    // Rows are one card height plus a gap apart: depth 2 sits at 2 × (kCardHeight + kGapY).
    const int y = depth * (chart::kCardHeight + chart::kGapY);
    QList<Subtree> children;
    for (const Employee &child : directReports(staff, person.id))
        if (!placed.contains(child.id))
            children.append(layoutSubtree(staff, child, depth + 1, placed));
    if (children.isEmpty()) {
        out.cards.append({person.id, 0, y, depth});
        return out;
    }
    int offset = 0;
    QList<CardPlace> below;
    for (const Subtree &child : children) {
        for (CardPlace c : child.cards) {
            c.x += offset;
            below.append(c);
        }
        // Children are packed left to right with kGapX between them; offset ends one gap past the
        // last child, which the span below removes.
        offset += child.width + chart::kGapX;
    }
    // With two children each kCardWidth wide, span is 2 × kCardWidth + kGapX and the manager sits
    // at (span − kCardWidth) / 2, centred above them; when the children are narrower than a card
    // the width stays one card and they shift right by half the difference.
    const int span = offset - chart::kGapX;
    out.width = std::max(chart::kCardWidth, span);
    const int shift = (out.width - span) / 2;
    out.cards.append({person.id, (out.width - chart::kCardWidth) / 2, y, depth});
    for (CardPlace c : below) {
        c.x += shift;
        out.cards.append(c);
    }
    return out;
}

} // namespace

ChartLayout layoutChart(const QList<Employee> &staff)
{
    ChartLayout layout;
    QSet<QString> placed;
    int offset = 0;
    for (const Employee &root : chartRoots(staff)) {
        // A root already placed within another subtree is skipped, so no id gets two cards.
        if (placed.contains(root.id))
            continue;
        const Subtree tree = layoutSubtree(staff, root, 0, placed);
        for (CardPlace c : tree.cards) {
            c.x += offset;
            // index maps each id to its position in cards; the connector pass uses it to find a
            // manager's card.
            layout.index.insert(c.id, int(layout.cards.size()));
            layout.cards.append(c);
            // width and height track the furthest card edge seen.
            layout.width = std::max(layout.width, c.x + chart::kCardWidth);
            layout.height = std::max(layout.height, c.y + chart::kCardHeight);
        }
        offset += tree.width + chart::kGapX;
    }
    return layout;
}

QString cutText(const QString &text, int limit, int keep)
{
    // With limit 22 and keep 21, a 23-character name becomes 21 characters plus an ellipsis, while
    // one of 22 stays whole.
    return text.size() > limit ? text.left(keep) + QStringLiteral("…") : text;
}

QString escapeXml(const QString &text)
{
    // Escapes the four characters that could break an attribute or text node here; apostrophes
    // pass through since every attribute is written in double quotes.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += ch;
        }
    }
    return out;
}

QString orgChartSvg(const QList<Employee> &staff, QDate date)
{
    const ChartLayout layout = layoutChart(staff);
    // An empty layout gives an empty string rather than a blank canvas.
    if (layout.isEmpty())
        return {};
    using namespace chart;
    QHash<QString, const Employee *> byId;
    // Pointers into staff, which stays unchanged for the whole call.
    for (const Employee &e : staff)
        byId.insert(e.id, &e);
    const int W = layout.canvasWidth();
    const int H = layout.canvasHeight();
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "font-family=\"Inter, Helvetica, Arial, sans-serif\">\n").arg(W).arg(H);
    svg += QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#f8fafc\"/>\n").arg(W).arg(H);

    // Connectors first, under the cards.
    svg += QStringLiteral("<g fill=\"none\" stroke=\"#94a3b8\" stroke-width=\"1.5\">\n");
    for (const CardPlace &c : layout.cards) {
        const Employee *e = byId.value(c.id);
        // A connector is drawn only when the manager has a card and is not the person themselves,
        // the same cases chartRoots treats as non-roots.
        if (!e || e->managerId.isEmpty() || !layout.index.contains(e->managerId) || e->managerId == e->id)
            continue;
        const CardPlace &m = layout.cards.at(layout.index.value(e->managerId));
        const int mx = kMargin + m.x + kCardWidth / 2;
        const int my = kMargin + m.y + kCardHeight;
        const int px = kMargin + c.x + kCardWidth / 2;
        const int py = kMargin + c.y;
        // Elbow path: down from the manager's bottom centre to halfway, across to the report's
        // centre, then down to its top.
        const int mid = (my + py) / 2;
        svg += QStringLiteral("<path d=\"M %1 %2 V %3 H %4 V %5\"/>\n").arg(mx).arg(my).arg(mid).arg(px).arg(py);
    }
    svg += QStringLiteral("</g>\n");

    for (const CardPlace &c : layout.cards) {
        const Employee *e = byId.value(c.id);
        if (!e)
            continue;
        const DepartmentColours col = departmentColours(e->departement);
        const int x = kMargin + c.x;
        const int y = kMargin + c.y;
        const int cx = x + kCardWidth / 2;
        svg += QStringLiteral("<g>\n");
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"10\" fill=\"#0f172a\" fill-opacity=\"0.08\"/>\n")
                   .arg(x + 2).arg(y + 3).arg(kCardWidth).arg(kCardHeight);
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"10\" fill=\"%5\" stroke=\"%6\" stroke-width=\"1.5\"/>\n")
                   .arg(x).arg(y).arg(kCardWidth).arg(kCardHeight).arg(col.fill, col.border);
        svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"18\" fill=\"%3\"/>\n").arg(cx).arg(y + 26).arg(col.border);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"13\" font-weight=\"700\" fill=\"#ffffff\">%3</text>\n")
                   .arg(cx).arg(y + 31).arg(escapeXml(e->initials()));
        // Texts are cut before escaping so the limits count characters, not entities.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"13\" font-weight=\"600\" fill=\"#0f172a\">%3</text>\n")
                   .arg(cx).arg(y + 60).arg(escapeXml(cutText(e->fullName(), 22, 21)));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\" fill=\"#475569\">%3</text>\n")
                   .arg(cx).arg(y + 75).arg(escapeXml(cutText(e->poste, 26, 25)));
        // The pill uses the ChartCard wording, so FULL_TIME shows as "CDI".
        const QString pill = e->departement + QStringLiteral(" · ") + contractLabel(e->employmentType, LabelSet::ChartCard);
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"16\" rx=\"8\" fill=\"#ffffff\" stroke=\"%4\"/>\n")
                   .arg(x + 16).arg(y + 81).arg(kCardWidth - 32).arg(col.border);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"9.5\" fill=\"%3\">%4</text>\n")
                   .arg(cx).arg(y + 92).arg(col.text, escapeXml(pill));
        svg += QStringLiteral("</g>\n");
    }
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\" fill=\"#64748b\">%3</text>\n")
               .arg(W / 2)
               .arg(H - 12)
               .arg(escapeXml(QStringLiteral("Organigramme — %1 — %2 collaborateurs").arg(domain::frenchLongDate(date)).arg(staff.size())));
    svg += QStringLiteral("</svg>\n");
    return svg;
}

QString orgChartFileName(QDate date)
{
    // isoDate gives the name a sortable date after the "organigramme-" prefix.
    return QStringLiteral("organigramme-") + domain::isoDate(date) + QStringLiteral(".svg");
}

} // namespace veltora::domain::hr
