#pragma once

#include "client/core/api_operation.h"

namespace veltora::accounting {

// Every change of the entries makes the journal and what is derived from it stale: accounts and
// their balances, ledger, trial balance, statements, party accounts and matching lists.
inline const QList<core::QueryKey> kEntriesDependents{
    {QStringLiteral("journal")},     {QStringLiteral("comptes")},  {QStringLiteral("grand-livre")},
    {QStringLiteral("balance")},     {QStringLiteral("ledger")},   {QStringLiteral("statements")},
    {QStringLiteral("etats")},       {QStringLiteral("tiers")},    {QStringLiteral("lettrage")},
    {QStringLiteral("dashboard")},
};

// A year may hold hundreds of thousands of lines: its reply is read as a stream, off the
// interface thread.
inline const core::ReadOperation kJournal =
    core::ReadOperation{QStringLiteral("/accounting/journal"), {QStringLiteral("journal")}, 30'000}.rawReplies();
inline const core::WriteOperation kJournalBatch{core::HttpMethod::Post, QStringLiteral("/accounting/journal/batch"), kEntriesDependents};
inline const core::WriteOperation kJournalPiece{core::HttpMethod::Put, QStringLiteral("/accounting/journal/piece/{pieceId}"), kEntriesDependents};
inline const core::WriteOperation kDeleteJournalPiece{core::HttpMethod::Delete, QStringLiteral("/accounting/journal/piece/{pieceId}"),
                                                      kEntriesDependents};
inline const core::WriteOperation kDeleteJournalEntry{core::HttpMethod::Delete, QStringLiteral("/accounting/journal/{id}"), kEntriesDependents};
inline const core::WriteOperation kAttachJustificative{core::HttpMethod::Put, QStringLiteral("/accounting/journal/piece/{pieceId}/justificative"),
                                                       kEntriesDependents};

inline core::CallArgs journalArgs(const QString &fiscalYearId)
{
    core::CallArgs args;
    args.params.append({QStringLiteral("fiscalYearId"), fiscalYearId});
    return args;
}

inline core::CallArgs pieceArgs(const QString &pieceId, const std::optional<QJsonValue> &body = std::nullopt)
{
    core::CallArgs args;
    args.path.insert(QStringLiteral("pieceId"), pieceId);
    args.body = body;
    return args;
}

} // namespace veltora::accounting
