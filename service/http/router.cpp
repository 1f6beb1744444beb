/*
 * Registers routes as pre-split pattern segments and resolves a method and a path against them.
 * `add` rejects a pattern without a leading slash and a second route with the same method and
 * pattern. `match` percent-decodes each request segment and compares it with every route that has
 * the same number of segments. Among the routes of the requested method, the most specific shape
 * wins. The methods of every route that fits the path are collected, so a path known only under
 * other methods gives NoMethod (for a 405) instead of NoPath.
 */
#include "service/http/router.h"

#include <QUrl>
#include <stdexcept>

namespace veltora::service {

namespace {

// Empty segments are dropped, so "/a//b/" and "/a/b" both give two segments and "/" gives none.
QStringList split(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// A parameter needs at least one character between its braces; "{}" is compared as a literal
// segment.
bool isParam(const QString &segment)
{
    return segment.size() > 2 && segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

} // namespace

void Router::add(const QString &method, const QString &pattern, Handler handler, Access access,
                 Transactions transactions)
{
    if (!pattern.startsWith(QLatin1Char('/')))
        throw std::logic_error("route patterns begin with '/': " + pattern.toStdString());
    for (const Route &r : m_routes) {
        if (r.method == method && r.pattern == pattern)
            throw std::logic_error("route registered twice: " + pattern.toStdString());
    }
    // The pattern is split once here, so `match` does not split it again on every request.
    m_routes.push_back({method, pattern, split(pattern), std::move(handler), access, transactions});
}

Router::Match Router::match(const QString &method, const QString &path) const
{
    QStringList segments;
    // Decoding comes after splitting, so an encoded slash ("%2F") stays inside its segment and
    // never adds one.
    for (const QString &raw : split(path))
        segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));

    Match best;
    // Specificity: literal segments, earliest first, beat parameters.
    QList<bool> bestShape;
    for (const Route &r : m_routes) {
        if (r.segments.size() != segments.size())
            continue;
        std::map<QString, QString> params;
        QList<bool> shape;
        bool ok = true;
        // The loop stops at the first literal that differs; later parameters of a failed route are
        // never read.
        for (qsizetype i = 0; i < segments.size() && ok; ++i) {
            const QString &s = r.segments.at(i);
            if (isParam(s)) {
                // The name is the text inside the braces: "{id}" stores the decoded segment under
                // "id".
                params[s.mid(1, s.size() - 2)] = segments.at(i);
                shape.append(false);
            } else {
                ok = s == segments.at(i);
                shape.append(true);
            }
        }
        if (!ok)
            continue;
        // `allowed` gathers the method of every route whose segments fit the path, whatever method
        // was asked.
        if (!best.allowed.contains(r.method))
            best.allowed.append(r.method);
        // QList<bool> compares element by element, and true beats false at the first difference.
        // For "/invoices/dashboard", the shape [true, true] of the literal route beats [true,
        // false] of "/invoices/{id}". An equal shape does not replace the route, so the first one
        // registered keeps the match.
        if (r.method == method && (!best.route || shape > bestShape)) {
            best.route = &r;
            best.params = std::move(params);
            bestShape = shape;
        }
    }
    if (best.route)
        best.kind = Match::Kind::Found;
    else if (!best.allowed.isEmpty())
        best.kind = Match::Kind::NoMethod;
    return best;
}

} // namespace veltora::service
