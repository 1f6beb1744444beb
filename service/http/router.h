#pragma once

#include "service/http/context.h"
#include "service/http/reply.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace veltora::service {

enum class Access {
    Public,   // no token needed (health, renewal, public pages)
    Session,  // a valid access token
};

// Who opens the request's transaction. `Handler`: the handler gets a connection outside any
// transaction and opens its own (Transaction on ctx.db()), e.g. to hash a password before
// taking the write lock.
enum class Transactions {
    PerRequest,
    Handler,
};

using Handler = std::function<Reply(Context &)>;

// The routes of the API, relative to /api. `{name}` matches one path segment; a literal
// segment wins over a parameter ("/invoices/dashboard" before "/invoices/{id}").
class Router
{
public:
    void add(const QString &method, const QString &pattern, Handler handler, Access access = Access::Session,
             Transactions transactions = Transactions::PerRequest);
    void get(const QString &p, Handler h, Access a = Access::Session, Transactions t = Transactions::PerRequest)
    {
        add(QStringLiteral("GET"), p, std::move(h), a, t);
    }
    void post(const QString &p, Handler h, Access a = Access::Session, Transactions t = Transactions::PerRequest)
    {
        add(QStringLiteral("POST"), p, std::move(h), a, t);
    }
    void put(const QString &p, Handler h, Access a = Access::Session, Transactions t = Transactions::PerRequest)
    {
        add(QStringLiteral("PUT"), p, std::move(h), a, t);
    }
    void patch(const QString &p, Handler h, Access a = Access::Session, Transactions t = Transactions::PerRequest)
    {
        add(QStringLiteral("PATCH"), p, std::move(h), a, t);
    }
    void del(const QString &p, Handler h, Access a = Access::Session, Transactions t = Transactions::PerRequest)
    {
        add(QStringLiteral("DELETE"), p, std::move(h), a, t);
    }

    struct Route
    {
        QString method;
        QString pattern;
        QStringList segments;
        Handler handler;
        Access access;
        Transactions transactions = Transactions::PerRequest;
    };

    struct Match
    {
        enum class Kind { Found, NoPath, NoMethod };
        Kind kind = Kind::NoPath;
        const Route *route = nullptr;
        std::map<QString, QString> params;
        QStringList allowed;   // methods of the path, for 405
    };

    // `path` relative to /api, percent-decoded per segment.
    Match match(const QString &method, const QString &path) const;
    const std::vector<Route> &routes() const { return m_routes; }

private:
    std::vector<Route> m_routes;
};

} // namespace veltora::service
