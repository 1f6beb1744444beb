#pragma once

#include "client/core/api_operation.h"

#include <QString>

// The service operations of the company context (company record, agencies) and of the
// fiscal years, with their cache keys and what each write makes stale.
namespace veltora::frame::api {

// Fiscal years are re-read after 30 seconds.
inline constexpr qint64 kFiscalYearsFreshMs = 30'000;

inline const core::ReadOperation kCompany{QStringLiteral("/settings/company"), {QStringLiteral("company")}};
inline const core::WriteOperation kUpdateCompany{core::HttpMethod::Put, QStringLiteral("/settings/company"), {{QStringLiteral("company")}}};

inline const core::ReadOperation kAgences{QStringLiteral("/settings/agences"), {QStringLiteral("agences")}};
inline const core::WriteOperation kCreateAgence{core::HttpMethod::Post, QStringLiteral("/settings/agences"), {{QStringLiteral("agences")}}};
inline const core::WriteOperation kUpdateAgence{core::HttpMethod::Put, QStringLiteral("/settings/agences/{id}"), {{QStringLiteral("agences")}}};
inline const core::WriteOperation kDeleteAgence{core::HttpMethod::Delete, QStringLiteral("/settings/agences/{id}"), {{QStringLiteral("agences")}}};

// Views read the list under "fiscal-years"; the context under "fiscal-years" + company (see
// fiscalYearsOfCompany), so that a firm moving between companies never sees another's years.
inline const core::ReadOperation kFiscalYears{QStringLiteral("/accounting/fiscal-years"), {QStringLiteral("fiscal-years")}, kFiscalYearsFreshMs};
inline const core::ReadOperation kFiscalYear{QStringLiteral("/accounting/fiscal-years/{id}"), {QStringLiteral("fiscal-year")}, kFiscalYearsFreshMs};
inline const core::WriteOperation kCreateFiscalYear{core::HttpMethod::Post, QStringLiteral("/accounting/fiscal-years"), {{QStringLiteral("fiscal-years")}, {QStringLiteral("fiscal-year")}}};
inline const core::WriteOperation kLockFiscalYear{core::HttpMethod::Put, QStringLiteral("/accounting/fiscal-years/{id}/lock"), {{QStringLiteral("fiscal-years")}, {QStringLiteral("fiscal-year")}}};
inline const core::WriteOperation kCloseFiscalYear{core::HttpMethod::Post, QStringLiteral("/accounting/fiscal-years/{id}/close"),
                                                   {{QStringLiteral("fiscal-years")}, {QStringLiteral("fiscal-year")}, {QStringLiteral("accounting")}}};
inline const core::WriteOperation kReopenFiscalYear{core::HttpMethod::Post, QStringLiteral("/accounting/fiscal-years/{id}/reopen"),
                                                    {{QStringLiteral("fiscal-years")}, {QStringLiteral("fiscal-year")}, {QStringLiteral("accounting")}}};

// The context's own read of the list: key ["fiscal-years", companyId or "default"].
core::ReadOperation fiscalYearsOfCompany(const QString &companyId);

// A company's own agencies, changed through the service.
void updateAgence(const QString &id, const QJsonObject &body, QObject *context, core::ReplyCallback done,
                  core::ApiClient *client = nullptr);
void deleteAgence(const QString &id, QObject *context, core::ReplyCallback done, core::ApiClient *client = nullptr);

// After a change of entries: the journal, balances, ledger, statements and accounts are read again.
void refreshAccountingViews(core::ApiClient *client = nullptr);

} // namespace veltora::frame::api
