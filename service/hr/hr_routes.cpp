// The HR area of the service: the staff register, leave requests and annual reviews.
#include "service/hr/hr_common.h"
#include "service/registry.h"

namespace veltora::service {

// Adds the HR schema migration to the registry, then attaches the employee, leave and review
// routes to the same router.
void register_hr(Registry &registry)
{
    // Migration "hr" at version 1 creates the three tables. Each row carries company_id and a
    // per-company seq, and the two are indexed together. Leaves and reviews are deleted along with
    // their employee, while deleting a manager or an agence only clears the reference. The CHECK
    // lists hold the same values as kLeaveTypes, kLeaveStatuses and kReviewStatuses in the route
    // files, so the two must change together. Objectives default to an empty JSON list.
    registry.migrations.add(QStringLiteral("hr"), 1, R"sql(
CREATE TABLE employees (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  agence_id TEXT REFERENCES agences(id) ON DELETE SET NULL,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  email TEXT, phone TEXT,
  employment_type TEXT NOT NULL CHECK (employment_type IN ('FULL_TIME', 'PART_TIME', 'CONTRACT', 'INTERN')),
  gross_salary_cents INTEGER NOT NULL CHECK (gross_salary_cents > 0),
  start_date TEXT NOT NULL,
  end_date TEXT,
  poste TEXT, departement TEXT,
  manager_id TEXT REFERENCES employees(id) ON DELETE SET NULL,
  payment_method TEXT, mobile_money_provider TEXT, mobile_money_number TEXT,
  bank_name TEXT, bank_account_holder TEXT, bank_account_number TEXT, bank_swift_code TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX employees_company ON employees(company_id, seq);
CREATE TABLE leaves (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  employee_id TEXT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('CP', 'RTT', 'SICK', 'MATERNITY', 'UNPAID')),
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  days INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('PENDING', 'APPROVED', 'REJECTED', 'CANCELLED')),
  reason TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX leaves_company ON leaves(company_id, seq);
CREATE TABLE reviews (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  employee_id TEXT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
  year INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('DRAFT', 'SCHEDULED', 'COMPLETED', 'CANCELLED')),
  scheduled_at TEXT, completed_at TEXT,
  rating INTEGER CHECK (rating BETWEEN 1 AND 5),
  notes TEXT,
  objectives TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL
);
CREATE INDEX reviews_company ON reviews(company_id, seq);
)sql");

    hr::registerEmployeeRoutes(registry.router);
    hr::registerLeaveRoutes(registry.router);
    hr::registerReviewRoutes(registry.router);
}

} // namespace veltora::service
