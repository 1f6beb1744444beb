#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace veltora::frame {

// Who may enter a route.
enum class Area { Public, Personal, Company, Cabinet, Console };

struct RouteDef
{
    QString pattern;   // full path, parameters as ":name"
    QString view;      // name of the view it opens; empty for a redirect
    Area area = Area::Public;
    QString redirect;  // absolute target when this route only redirects
};

// One route matched against a path.
struct RouteMatch
{
    const RouteDef *route = nullptr;
    QString path;                  // normalised path, no query
    QHash<QString, QString> params;
    QUrlQuery query;
};

// The complete table of the program's routes.
class RouteTable
{
public:
    static const RouteTable &instance();

    const QList<RouteDef> &routes() const { return m_routes; }
    std::optional<RouteMatch> match(const QString &pathAndQuery) const;

    // Removes a trailing '/' (but not the root's), and splits off the query.
    static QString normalisePath(const QString &path);
    static QString areaRoot(Area area);

private:
    RouteTable();
    QList<RouteDef> m_routes;
};

} // namespace veltora::frame
