// The treasury area of the service: money places, their movements and bank statement imports.
#include "service/registry.h"
#include "service/treasury/treasury_common.h"

namespace veltora::service {

// Adds the treasury schema as version 1 of the "treasury" migrations, then hangs the place,
// movement and import routes on the shared router.
void register_treasury(Registry &registry)
{
    // Each company holds a ledger account on one place only (UNIQUE company_id, account).
    // Movements go with their place or company through ON DELETE CASCADE, and the check refuses a
    // zero amount, so every movement is a signed, nonzero sum in cents. statement_closing_cents
    // and statement_date stay null until a statement is recorded. A piece row is keyed by
    // (movement_id, attachment_id), so the same attachment can be linked only once to a movement.
    registry.migrations.add(QStringLiteral("treasury"), 1, R"sql(
CREATE TABLE treasury_places (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('banque', 'caisse', 'mobile-money')),
  name TEXT NOT NULL,
  label TEXT NOT NULL,
  banque TEXT, intitule TEXT, numero TEXT, operateur TEXT, responsable TEXT,
  devise TEXT NOT NULL DEFAULT 'XAF',
  agence_id TEXT REFERENCES agences(id) ON DELETE SET NULL,
  opening_cents INTEGER NOT NULL DEFAULT 0,
  account TEXT NOT NULL,
  account_title TEXT NOT NULL,
  journal_code TEXT NOT NULL,
  statement_closing_cents INTEGER,
  statement_date TEXT,
  created_at TEXT NOT NULL,
  UNIQUE (company_id, account)
);
CREATE INDEX treasury_places_company ON treasury_places(company_id, kind, seq);
CREATE TABLE treasury_movements (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  place_id TEXT NOT NULL REFERENCES treasury_places(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  date TEXT NOT NULL,
  libelle TEXT NOT NULL,
  montant_cents INTEGER NOT NULL CHECK (montant_cents <> 0),
  status TEXT NOT NULL DEFAULT 'a_traiter' CHECK (status IN ('a_traiter', 'traite')),
  contrepartie TEXT,
  bank_id TEXT,
  piece_name TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX treasury_movements_place ON treasury_movements(company_id, place_id, date);
CREATE INDEX treasury_movements_company ON treasury_movements(company_id, date, seq);
CREATE TABLE treasury_movement_pieces (
  movement_id TEXT NOT NULL REFERENCES treasury_movements(id) ON DELETE CASCADE,
  attachment_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (movement_id, attachment_id)
);
)sql");

    // The three route groups share one router and depend on the tables declared just above.
    treasury::registerPlaceRoutes(registry.router);
    treasury::registerMovementRoutes(registry.router);
    treasury::registerImportRoutes(registry.router);
}

} // namespace veltora::service
