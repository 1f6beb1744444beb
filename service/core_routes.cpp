/*
 * Registers the public health route, which answers with a fixed status, service name and version
 * plus the current UTC time in ISO form, outside any transaction.
 */
#include "service/registry.h"

#include <QDateTime>
#include <QJsonObject>

namespace veltora::service {

void registerCoreRoutes(Registry &registry)
{
    registry.router.get(QStringLiteral("/health"), [](Context &) {
        return Reply::ok(QJsonObject{
            {QStringLiteral("status"), QStringLiteral("ok")},
            {QStringLiteral("service"), QStringLiteral("veltora-service")},
            {QStringLiteral("version"), QStringLiteral("1.0.0")},
            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        });
    }, Access::Public, Transactions::Handler);   // reads nothing: no transaction
}

} // namespace veltora::service
