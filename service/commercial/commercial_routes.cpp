// The commercial area of the service: every collection of the commercial store, company-scoped.
#include "service/commercial/commercial_common.h"
#include "service/registry.h"

namespace veltora::service {

// Registers the commercial area in two steps: version 1 of the "commercial" migration, then the
// four route groups on the registry's router. Both only go into the registry passed in; nothing
// here runs the SQL or serves a request.
void register_commercial(Registry &registry)
{
    // Every table points to companies with ON DELETE CASCADE, so a company's deletion is declared
    // to take its counters, records, articles, invoices and purchases with it.
    // commercial_sequences holds one last_number per (company, name), the counter behind generated
    // references. articles.stock_milli is checked to stay at zero or above, so a stock movement
    // below zero is refused by the database. The status CHECK lists match kInvoiceStatuses and
    // kPurchaseStatuses in the route files. The unique recurring index allows one invoice per
    // recurring sale and period; under the usual SQL rule that NULLs are distinct, invoices with
    // NULL recurring columns are not held to it.
    registry.migrations.add(QStringLiteral("commercial"), 1, R"sql(
CREATE TABLE commercial_sequences (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  last_number INTEGER NOT NULL,
  PRIMARY KEY (company_id, name)
);
CREATE TABLE commercial_records (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  number INTEGER NOT NULL,
  agence TEXT NOT NULL,
  name_key TEXT,
  data TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (company_id, collection, id)
);
CREATE INDEX commercial_records_list ON commercial_records(company_id, collection, number);
CREATE INDEX commercial_records_name ON commercial_records(company_id, collection, name_key);
CREATE TABLE article_categories (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY (company_id, name)
);
CREATE TABLE articles (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  reference TEXT NOT NULL,
  designation TEXT NOT NULL,
  categorie TEXT,
  unite TEXT NOT NULL,
  prix_vente_cents INTEGER NOT NULL,
  prix_achat_cents INTEGER NOT NULL,
  tva_vente REAL NOT NULL,
  tva_achat REAL NOT NULL,
  stock_milli INTEGER NOT NULL CHECK (stock_milli >= 0),
  stock_min_milli INTEGER NOT NULL,
  cmup_cents INTEGER NOT NULL,
  description TEXT,
  is_active INTEGER NOT NULL,
  agence TEXT NOT NULL,
  compte_achat TEXT,
  compte_vente TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX articles_company ON articles(company_id, seq);
CREATE TABLE sales_invoices (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  reference TEXT NOT NULL,
  modele TEXT NOT NULL,
  client_id TEXT NOT NULL,
  client_nom TEXT NOT NULL,
  agence TEXT NOT NULL,
  commande TEXT NOT NULL,
  issued_at TEXT NOT NULL,
  due_at TEXT NOT NULL,
  amount_ht_cents INTEGER NOT NULL,
  vat_rate REAL NOT NULL,
  amount_ttc_cents INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('DRAFT', 'SENT', 'PAID', 'OVERDUE', 'CANCELLED')),
  description TEXT NOT NULL,
  conditions_paiement TEXT NOT NULL,
  lines TEXT NOT NULL,
  recurring_id TEXT,
  recurring_period TEXT,
  piece_id TEXT,
  reversal_piece_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (company_id, reference)
);
CREATE INDEX sales_invoices_company ON sales_invoices(company_id, seq);
CREATE UNIQUE INDEX sales_invoices_recurring ON sales_invoices(company_id, recurring_id, recurring_period);
CREATE TABLE purchases (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  document_type TEXT NOT NULL CHECK (document_type IN ('ORDER', 'INVOICE')),
  reference TEXT NOT NULL,
  fournisseur TEXT NOT NULL,
  agence TEXT NOT NULL,
  date TEXT NOT NULL,
  reception_at TEXT,
  objet TEXT NOT NULL,
  notes TEXT NOT NULL,
  conditions_paiement TEXT NOT NULL,
  montant_ht_cents INTEGER NOT NULL,
  vat_rate REAL NOT NULL,
  montant_ttc_cents INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('DRAFT', 'SENT', 'RECEIVED', 'PARTIAL', 'CANCELLED')),
  statut TEXT,
  piece_url TEXT,
  piece_name TEXT,
  lines TEXT NOT NULL,
  piece_id TEXT,
  reversal_piece_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX purchases_company ON purchases(company_id, document_type, seq);
)sql");

    // The groups serve the commercial_records collections, articles, sales invoices and purchases.
    // All of them register on the same router.
    commercial::registerRecordRoutes(registry.router);
    commercial::registerArticleRoutes(registry.router);
    commercial::registerInvoiceRoutes(registry.router);
    commercial::registerPurchaseRoutes(registry.router);
}

} // namespace veltora::service
