/*
 * Builds the per-company fiscal-year read and the agency update and delete calls, which fill the
 * {id} path parameter. Also drops cached accounting reads after entries change.
 */
#include "client/frame/context/context_api.h"

#include <QJsonObject>

namespace veltora::frame::api {

core::ReadOperation fiscalYearsOfCompany(const QString &companyId)
{
    // An empty company id is keyed as "default", so every session without a company shares one
    // cache entry.
    return core::ReadOperation(kFiscalYears.path(),
                               {QStringLiteral("fiscal-years"), companyId.isEmpty() ? QStringLiteral("default") : companyId},
                               kFiscalYearsFreshMs);
}

void updateAgence(const QString &id, const QJsonObject &body, QObject *context, core::ReplyCallback done, core::ApiClient *client)
{
    core::CallArgs args;
    args.path = {{QStringLiteral("id"), id}};
    args.body = body;
    kUpdateAgence.send(args, context, std::move(done), client);
}

void deleteAgence(const QString &id, QObject *context, core::ReplyCallback done, core::ApiClient *client)
{
    core::CallArgs args;
    args.path = {{QStringLiteral("id"), id}};
    kDeleteAgence.send(args, context, std::move(done), client);
}

void refreshAccountingViews(core::ApiClient *client)
{
    core::ApiClient *target = client ? client : core::ApiClient::current();
    if (!target)
        return;
    // Six cache keys are dropped one by one; a run without any client has already returned and
    // drops none.
    for (const char *key : {"journal", "balance-journal", "grand-livre-journal", "financial-statements", "etats-financiers", "comptes"})
        target->cache().invalidate(core::QueryKey{QString::fromLatin1(key)});
}

} // namespace veltora::frame::api
