// The tax area of the service: tax settings and regimes, the IGS scale, and the monthly VAT return.
#include "service/fiscal/fiscal_common.h"
#include "service/registry.h"

namespace veltora::service {

// Registers the fiscal part of the service. It adds one migration under the name "fiscal" at step
// 1, then puts the settings routes and the VAT routes on the registry's shared router.
void register_fiscal(Registry &registry)
{
    // All three tables are keyed by company and are deleted with it. fiscal_settings holds at most
    // one row per company, and fiscal_regimes one confirmed regime per company and year. In
    // vat_returns, the UNIQUE constraint allows one return per company, year and month.
    // cnps_rate_ppm is kept in millionths, so a rate of 0.172 is stored as 172000.
    registry.migrations.add(QStringLiteral("fiscal"), 1, R"sql(
CREATE TABLE fiscal_settings (
  company_id TEXT PRIMARY KEY REFERENCES companies(id) ON DELETE CASCADE,
  niu TEXT, rccm TEXT, center_impots TEXT, code_activite TEXT,
  tax_regime TEXT NOT NULL DEFAULT 'REEL_NORMAL',
  vat_regime TEXT NOT NULL DEFAULT 'MENSUEL',
  cnps_rate_ppm INTEGER NOT NULL DEFAULT 172000 CHECK (cnps_rate_ppm BETWEEN 0 AND 1000000),
  is_assujetti INTEGER NOT NULL DEFAULT 1,
  profession_liberale INTEGER NOT NULL DEFAULT 0,
  igs_class INTEGER,
  updated_at TEXT NOT NULL
);
CREATE TABLE fiscal_regimes (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  year INTEGER NOT NULL,
  regime TEXT NOT NULL,
  igs_class INTEGER,
  payment_mode TEXT,
  adherent_cga INTEGER NOT NULL DEFAULT 0,
  confirmed_at TEXT NOT NULL,
  PRIMARY KEY (company_id, year)
);
CREATE TABLE vat_returns (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL CHECK (month BETWEEN 1 AND 12),
  period TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('DECLARED', 'PAID')),
  base INTEGER NOT NULL,
  collected INTEGER NOT NULL,
  deductible INTEGER NOT NULL,
  net INTEGER NOT NULL,
  penalties INTEGER NOT NULL,
  to_pay INTEGER NOT NULL,
  credit INTEGER NOT NULL,
  payment_mode TEXT NOT NULL,
  form TEXT NOT NULL,
  declared_at TEXT NOT NULL,
  UNIQUE (company_id, year, month)
);
)sql");
    // Settings routes go first, then VAT routes. Both write to the same router.
    fiscal::registerSettingsRoutes(registry.router);
    fiscal::registerVatRoutes(registry.router);
}

} // namespace veltora::service
