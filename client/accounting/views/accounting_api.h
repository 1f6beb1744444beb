/*
 * Declares the accounting endpoints as shared read and write operations, plus two helpers that
 * build their call arguments. All three writes on /accounting/comptes name the same `comptes` key
 * that kComptes reads under. idArgs fills only the path value `id`, which the update and delete
 * paths use as `{id}`; bodyArgs fills only the JSON body.
 */
#pragma once

#include "client/core/api_operation.h"

#include <QJsonObject>

namespace veltora::accounting {

// The chart and the company accounts; posting, renaming, creating or deleting makes `comptes` stale.
inline const core::ReadOperation kPlan{QStringLiteral("/accounting/plan"), {QStringLiteral("plan")}, 60'000};
inline const core::ReadOperation kComptes{QStringLiteral("/accounting/comptes"), {QStringLiteral("comptes")}, 30'000};
inline const core::WriteOperation kAddCompte{core::HttpMethod::Post, QStringLiteral("/accounting/comptes"), {{QStringLiteral("comptes")}}};
inline const core::WriteOperation kUpdateCompte{core::HttpMethod::Put, QStringLiteral("/accounting/comptes/{id}"), {{QStringLiteral("comptes")}}};
inline const core::WriteOperation kDeleteCompte{core::HttpMethod::Delete, QStringLiteral("/accounting/comptes/{id}"), {{QStringLiteral("comptes")}}};

inline core::CallArgs bodyArgs(const QJsonObject &body)
{
    core::CallArgs args;
    args.body = body;
    return args;
}

inline core::CallArgs idArgs(const QString &id)
{
    core::CallArgs args;
    args.path.insert(QStringLiteral("id"), id);
    return args;
}

} // namespace veltora::accounting
