/*
 * Declares the tax area's read and write operations with their query keys, and helpers that turn
 * reply amounts into whole francs and wrap query parameters or a JSON body into call arguments.
 */
#pragma once

#include "client/core/api_operation.h"
#include "domain/money/rounding.h"

#include <QJsonObject>

// The tax area's calls. Every reply sits under the "fiscal" key so that a regime confirmation can
// drop them all.
namespace veltora::fiscal::api {

// Every key begins with "fiscal", so the bare "fiscal" key on kConfirmRegime covers all of them.
inline core::QueryKey key(const char *name)
{
    return core::QueryKey{QStringLiteral("fiscal"), QString::fromLatin1(name)};
}

inline const core::ReadOperation kTva{QStringLiteral("/fiscal/tva"), key("tva"), 60'000};
inline const core::ReadOperation kTvaHistory{QStringLiteral("/fiscal/tva/history"), key("tva-history"), 120'000};
// Declaring a month drops the TVA, TVA history and dashboard replies listed here.
inline const core::WriteOperation kDeclareTva{core::HttpMethod::Post, QStringLiteral("/fiscal/tva/{year}/{month}/declare"),
                                              {key("tva"), key("tva-history"), key("dashboard")}};
inline const core::ReadOperation kConfig{QStringLiteral("/fiscal/config"), key("config"), 600'000};
inline const core::WriteOperation kUpdateConfig{core::HttpMethod::Put, QStringLiteral("/fiscal/config"), {key("config")}};
inline const core::ReadOperation kRegimeDetection{QStringLiteral("/fiscal/regime-detection"), key("regime-detection"), 300'000};
inline const core::WriteOperation kConfirmRegime{core::HttpMethod::Post, QStringLiteral("/fiscal/regime-confirm"),
                                                 {core::QueryKey{QStringLiteral("fiscal")}}};
inline const core::ReadOperation kIgsBareme{QStringLiteral("/fiscal/igs-bareme"), key("igs-bareme"), 3'600'000};
inline const core::ReadOperation kCompanyInfo{QStringLiteral("/fiscal/company-info"), key("company-info"), 1'800'000};

// Amounts of the tax replies are whole francs sent as JSON numbers.
inline qint64 francs(const QJsonValue &v)
{
    // Halves round away from zero: 1234.5 gives 1235 and -0.5 gives -1; a missing or non-number
    // value reads as 0 and gives 0.
    return domain::roundHalfAwayFromZero(v.toDouble());
}

inline core::CallArgs query(std::initializer_list<std::pair<QString, QString>> values)
{
    core::CallArgs args;
    // Each pair becomes one query parameter, kept in the order given.
    for (const auto &[k, v] : values)
        args.params.append({k, v});
    return args;
}

inline core::CallArgs body(const QJsonObject &json)
{
    core::CallArgs args;
    // Only the body is set; the call has no query parameters.
    args.body = json;
    return args;
}

} // namespace veltora::fiscal::api
