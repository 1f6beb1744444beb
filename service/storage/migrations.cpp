/*
 * Collects schema steps by area and version, then applies those the database lacks, recording each
 * in a schema_migrations table keyed by area and version. Steps are grouped per area in the order
 * areas were first added and checked to run 1, 2, 3 with no gap or repeat. Each missing step runs
 * together with its bookkeeping insert in one transaction, so a step and its record commit
 * together or not at all. addCoreMigrations registers the base tables as version 1 of the "core"
 * area.
 */
#include "service/storage/migrations.h"

#include "service/storage/database.h"

#include <map>

namespace veltora::service {

void Migrations::add(const QString &area, int version, const char *sql)
{
    // Only stores the step; duplicates and gaps are caught later, by apply.
    m_steps.push_back({area, version, sql});
}

int Migrations::apply(Connection &c) const
{
    // The bookkeeping table is created on first use, so apply works on an empty database;
    // applied_at is filled by its default.
    c.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
           " area TEXT NOT NULL, version INTEGER NOT NULL,"
           " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),"
           " PRIMARY KEY (area, version))");

    // Areas in the order they first appear (core first), each by version.
    std::vector<QString> areas;
    // std::map keeps versions ascending within each area, so steps added as 2 then 1 still run 1
    // then 2.
    std::map<QString, std::map<int, const char *>> byArea;
    for (const Step &s : m_steps) {
        if (!byArea.count(s.area))
            areas.push_back(s.area);
        // emplace reports false for an area and version already present, so a second add of the
        // same pair throws before any step of any area has run.
        if (!byArea[s.area].emplace(s.version, s.sql).second)
            throw DatabaseError("duplicate migration " + s.area.toStdString() + " " + std::to_string(s.version));
    }
    int applied = 0;
    for (const QString &area : areas) {
        int expected = 1;
        for (const auto &[version, sql] : byArea[area]) {
            // Versions 1, 2, 4 throw at 4 because expected is then 3; steps of earlier areas, and
            // lower numbers of this area, may already be committed by then.
            if (version != expected++)
                throw DatabaseError("migration numbers of " + area.toStdString() + " must run 1, 2, 3…");
            // The existence check and the step share one immediate transaction; on continue the
            // transaction is left uncommitted and its destructor rolls it back.
            Transaction tx(c);
            if (c.selectOne("SELECT 1 FROM schema_migrations WHERE area = ? AND version = ?", {area, version}))
                continue;
            // exec takes the whole script, so multi-statement steps such as core version 1 run
            // here; if it throws, the rollback leaves no record and the step runs again next time.
            c.exec(sql);
            c.execute("INSERT INTO schema_migrations (area, version) VALUES (?, ?)", {area, version});
            tx.commit();
            ++applied;
        }
    }
    // Zero when the database already had every step.
    return applied;
}

void addCoreMigrations(Migrations &m)
{
    // Email uniqueness ignores case through NOCASE, a user's refresh tokens go with the user
    // through ON DELETE CASCADE, and an outbox row's kind must be mail or sms.
    m.add(QStringLiteral("core"), 1, R"sql(
CREATE TABLE companies (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  country TEXT NOT NULL DEFAULT 'CM',
  currency TEXT NOT NULL DEFAULT 'XAF',
  currency_symbol TEXT NOT NULL DEFAULT 'FCFA',
  veltora_number TEXT UNIQUE,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);
CREATE TABLE cabinets (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT,
  first_name TEXT,
  last_name TEXT,
  phone TEXT,
  account_type TEXT NOT NULL DEFAULT 'COMPANY' CHECK (account_type IN ('PERSONAL', 'COMPANY', 'CABINET')),
  platform_role TEXT,
  role TEXT,
  modules TEXT NOT NULL DEFAULT '[]',
  company_id TEXT REFERENCES companies(id),
  cabinet_id TEXT REFERENCES cabinets(id),
  agence_nom TEXT,
  is_restricted INTEGER NOT NULL DEFAULT 0,
  email_verified INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'ACTIVE',
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);
CREATE INDEX users_company ON users(company_id);
CREATE TABLE refresh_tokens (
  id INTEGER PRIMARY KEY,
  chain_id TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  rotated_at INTEGER,
  revoked_at INTEGER
);
CREATE INDEX refresh_tokens_chain ON refresh_tokens(chain_id);
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('mail', 'sms')),
  recipient TEXT NOT NULL,
  subject TEXT,
  body TEXT NOT NULL,
  html TEXT,
  company_id TEXT,
  meta TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now'))
);
)sql");
}

} // namespace veltora::service
