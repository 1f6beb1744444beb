/*
 * Reduces an arbitrary name to one file name for saving or storing, filtering characters, dots and
 * spaces in a fixed order, then cutting to length and falling back when nothing remains.
 */
#include "domain/files/file_name.h"

#include <QStringView>
#include <algorithm>

namespace veltora::domain {

QString safeFileName(const QString &name, const QString &fallback, int maxLength)
{
    // Only the last path component counts: "../../x.pdf" and "C:\\a\\x.pdf" keep "x.pdf".
    QString base = name;
    const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (cut >= 0)
        base = base.mid(cut + 1);
    QString out;
    out.reserve(base.size());
    for (const QChar c : std::as_const(base)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"<>:\"|?*").contains(c))
            continue;
        out.append(c);
    }
    // Repeated until none remain, since one pass turns "..." into ".."; "a...pdf" ends as "a.pdf".
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    if (maxLength > 0 && out.size() > maxLength)
        out = out.right(maxLength).trimmed();
    return out.isEmpty() ? fallback : out;
}

} // namespace veltora::domain
