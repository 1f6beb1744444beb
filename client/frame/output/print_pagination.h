#pragma once

#include <QList>

namespace veltora::output {

// Where the pages of a printed view begin and end, in the view's own units, so that no page
// break falls inside a block that must stay whole (unless the block is taller than a page).
class PrintPagination
{
public:
    struct Span
    {
        double top = 0;
        double bottom = 0;
        bool operator==(const Span &) const = default;
    };

    static QList<Span> pages(double totalHeight, double pageHeight, const QList<Span> &keepTogether);
};

} // namespace veltora::output
