#include "client/frame/output/print_pagination.h"

namespace veltora::output {

QList<PrintPagination::Span> PrintPagination::pages(double totalHeight, double pageHeight, const QList<Span> &keepTogether)
{
    QList<Span> out;
    if (totalHeight <= 0 || pageHeight <= 0)
        return out;
    constexpr double kEpsilon = 0.5;
    double start = 0;
    while (start < totalHeight - kEpsilon) {
        double end = start + pageHeight;
        if (end >= totalHeight) {
            out.append({start, totalHeight});
            break;
        }
        // Pull the cut up to the top of the highest block it would split, as long as the page
        // keeps something; a block taller than a page is cut where the page ends.
        bool moved = true;
        while (moved) {
            moved = false;
            for (const Span &block : keepTogether) {
                if (block.top < end - kEpsilon && block.bottom > end + kEpsilon && block.top > start + kEpsilon) {
                    end = block.top;
                    moved = true;
                }
            }
        }
        out.append({start, end});
        start = end;
    }
    return out;
}

} // namespace veltora::output
