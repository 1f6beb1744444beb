// /accounting/fiscal-years: the company's fiscal years and their status machine.
#include "domain/calendar/fiscal_year.h"
#include "domain/calendar/french_date.h"
#include "service/accounting/fiscal_year_guard.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace veltora::service {

namespace {

QJsonObject record(const domain::FiscalYear &y)
{
    return y.toJson();
}

// The path id is looked up together with the company, so another company's year id also gives 404.
domain::FiscalYear requireYear(Context &c)
{
    const auto y = fiscal_guard::yearById(c.db(), c.companyId(), c.param(QStringLiteral("id")));
    if (!y)
        throw HttpError(404, QStringLiteral("Exercice introuvable."), QStringLiteral("NOT_FOUND"));
    return *y;
}

// Piece counts come from one grouped query rather than one query per year.
Reply listYears(Context &c)
{
    // The settings tab shows each year's number of pieces.
    QHash<QString, qint64> pieces;
    for (const QVariantMap &row : c.db().select("SELECT fiscal_year_id, COUNT(*) AS n FROM journal_pieces WHERE company_id = ?"
                                                " GROUP BY fiscal_year_id",
                                                {c.companyId()}))
        pieces.insert(row.value(QStringLiteral("fiscal_year_id")).toString(), row.value(QStringLiteral("n")).toLongLong());
    QJsonArray out;
    for (const domain::FiscalYear &y : fiscal_guard::years(c.db(), c.companyId())) {
        QJsonObject o = record(y);
        // A year with no pieces is not in the hash, so value() gives 0.
        o.insert(QStringLiteral("_count"), QJsonObject{{QStringLiteral("journalEntries"), pieces.value(y.id)}});
        out.append(o);
    }
    return Reply::ok(out);
}

Reply getYear(Context &c)
{
    return Reply::ok(record(requireYear(c)));
}

// The year may come as a number or as text; text that is not a number becomes 0 through toInt.
Reply createYear(Context &c)
{
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    const QJsonValue yearValue = body.value(QStringLiteral("year"));
    const int year = yearValue.isString() ? yearValue.toString().trimmed().toInt() : yearValue.toInt();
    // A date may be absent, null or a string; any other JSON type is refused before parsing.
    for (const char *key : {"startDate", "endDate"}) {
        const QJsonValue v = body.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            throw HttpError(400, QStringLiteral("Valeur invalide pour « %1 » : date attendue (AAAA-MM-JJ).").arg(QLatin1String(key)),
                            QStringLiteral("INVALID_DATES"));
    }
    // Without dates the year is the calendar year that names it.
    const QString startText = body.value(QStringLiteral("startDate")).toString();
    const QString endText = body.value(QStringLiteral("endDate")).toString();
    // For example, year 2026 with no dates gives 2026-01-01 to 2026-12-31; given dates keep only
    // their first 10 characters.
    const QDate start = startText.isEmpty() ? QDate(year, 1, 1) : domain::parseIsoDate(QStringView(startText).left(10));
    const QDate end = endText.isEmpty() ? QDate(year, 12, 31) : domain::parseIsoDate(QStringView(endText).left(10));

    // The check sees every existing year of the company, so it can compare the new one against
    // them.
    const domain::fiscal::Refusal refusal = domain::fiscal::checkNewYear(fiscal_guard::years(c.db(), companyId), year, start, end);
    if (!refusal.ok()) {
        // Bad input (INVALID_YEAR, INVALID_DATES) is a 400; every other refusal code is treated as
        // a conflict with existing years, 409.
        const bool conflict = refusal.code != QLatin1String("INVALID_YEAR") && refusal.code != QLatin1String("INVALID_DATES");
        throw HttpError(conflict ? 409 : 400, refusal.message, refusal.code);
    }
    domain::FiscalYear y;
    y.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    y.year = year;
    y.startDate = domain::isoDate(start);
    y.endDate = domain::isoDate(end);
    // A new year always starts open.
    y.status = domain::FiscalYearStatus::Open;
    c.db().execute("INSERT INTO fiscal_years (id, company_id, year, start_date, end_date, status) VALUES (?, ?, ?, ?, ?, ?)",
                   {y.id, companyId, y.year, y.startDate, y.endDate, domain::fiscalYearStatusKey(y.status)});
    return Reply::created(record(y));
}

Reply move(Context &c, domain::fiscal::Action action)
{
    const QString companyId = c.companyId();
    domain::FiscalYear y = requireYear(c);
    // The allowed next status is decided from the year, the action and all the company's years; an
    // empty result carries the refusal.
    const domain::fiscal::Transition t = domain::fiscal::transition(y, action, fiscal_guard::years(c.db(), companyId));
    if (!t.to)
        throw HttpError(409, t.refusal.message, t.refusal.code);
    y.status = *t.to;
    // closed_at is stamped in UTC only when the new status is Closed; any other new status,
    // including a lock, clears it.
    const char *stamp = y.status == domain::FiscalYearStatus::Closed
        ? "UPDATE fiscal_years SET status = ?, closed_at = strftime('%Y-%m-%dT%H:%M:%SZ','now') WHERE id = ? AND company_id = ?"
        : "UPDATE fiscal_years SET status = ?, closed_at = NULL WHERE id = ? AND company_id = ?";
    // The update is scoped by company as well as id.
    c.db().execute(stamp, {domain::fiscalYearStatusKey(y.status), y.id, companyId});
    return Reply::ok(record(y));
}

} // namespace

void registerBooks(Registry &registry);
void registerLedger(Registry &registry);
void registerJournal(Registry &registry);
void registerStatements(Registry &registry);
void registerClosing(Registry &registry); // closing writes the next year's opening piece
void registerExports(Registry &registry);
void registerPostingIndexes(Registry &registry); // after the exports' totals index

// Creates the fiscal_years table, then registers the year routes and the other accounting areas.
// registerPostingIndexes runs after registerExports, whose migration creates the totals index.
void register_accounting(Registry &registry)
{
    registry.migrations.add(QStringLiteral("accounting"), 1, R"sql(
CREATE TABLE fiscal_years (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  year INTEGER NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'OPEN' CHECK (status IN ('OPEN', 'CLOSED', 'LOCKED', 'DRAFT')),
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ','now')),
  closed_at TEXT,
  UNIQUE (company_id, year),
  CHECK (start_date <= end_date)
);
CREATE INDEX fiscal_years_dates ON fiscal_years(company_id, start_date, end_date);
)sql");

    Router &r = registry.router;
    r.get(QStringLiteral("/accounting/fiscal-years"), listYears);
    r.get(QStringLiteral("/accounting/fiscal-years/{id}"), getYear);
    r.post(QStringLiteral("/accounting/fiscal-years"), createYear);
    // Locking is a PUT that toggles; reopening is a separate POST, and both go through move.
    r.put(QStringLiteral("/accounting/fiscal-years/{id}/lock"), [](Context &c) { return move(c, domain::fiscal::Action::ToggleLock); });
    r.post(QStringLiteral("/accounting/fiscal-years/{id}/reopen"), [](Context &c) { return move(c, domain::fiscal::Action::Reopen); });

    registerBooks(registry);
    registerLedger(registry);
    registerJournal(registry);
    registerStatements(registry);
    registerClosing(registry);
    registerExports(registry);
    registerPostingIndexes(registry);
}

} // namespace veltora::service
