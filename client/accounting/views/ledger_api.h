#pragma once

#include "client/core/api_operation.h"

namespace veltora::accounting {

// Per-year reads of the ledger and the trial balance (fresh 30 s), the party accounts and the
// per-account matching sheet; matching and release make the ledger, the party reads and the
// journal stale, re-posting the ledger, the balance, the journal and the account balances.
// A range may hold hundreds of thousands of lines: the ledger's replies are read as a stream.
inline const core::ReadOperation kGrandLivre =
    core::ReadOperation{QStringLiteral("/accounting/grand-livre-journal"), {QStringLiteral("grand-livre")}, 30'000}.rawReplies();
inline const core::ReadOperation kBalance{QStringLiteral("/accounting/balance-journal"), {QStringLiteral("balance")}, 30'000};
inline const core::ReadOperation kComptesTiers{QStringLiteral("/accounting/comptes-tiers"), {QStringLiteral("comptes-tiers")}, 30'000};
inline const core::ReadOperation kLettrageCompte{QStringLiteral("/accounting/lettrage-compte"), {QStringLiteral("lettrage-compte")}, 15'000};
inline const core::WriteOperation kLettrer{core::HttpMethod::Post, QStringLiteral("/accounting/lettrer"),
                                           {{QStringLiteral("grand-livre")}, {QStringLiteral("comptes-tiers")},
                                            {QStringLiteral("lettrage-compte")}, {QStringLiteral("journal")}}};
inline const core::WriteOperation kDelettrer{core::HttpMethod::Delete, QStringLiteral("/accounting/lettrage/{code}"),
                                             {{QStringLiteral("grand-livre")}, {QStringLiteral("comptes-tiers")},
                                              {QStringLiteral("lettrage-compte")}, {QStringLiteral("journal")}}};
inline const core::WriteOperation kReimpute{core::HttpMethod::Put, QStringLiteral("/accounting/journal/reimpute"),
                                            {{QStringLiteral("grand-livre")}, {QStringLiteral("balance")}, {QStringLiteral("journal")},
                                             {QStringLiteral("comptes")}, {QStringLiteral("comptes-tiers")}, {QStringLiteral("lettrage-compte")}}};

} // namespace veltora::accounting
