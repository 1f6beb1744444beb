// The monthly payroll run: calculated from the register, posted once through the books, paid
// from a treasury place of the company, and sent to each employee with the payslip PDF.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/payroll/payroll_accounts.h"
#include "domain/payroll/payroll_rules.h"
#include "domain/payroll/payroll_run.h"
#include "domain/payroll/payslip_pdf.h"
#include "service/accounting/books.h"
#include "service/hr/hr_common.h"
#include "service/registry.h"
#include "service/storage/database.h"
#include "service/storage/outbox.h"
#include "service/treasury/treasury_common.h"

#include <QDate>
#include <QJsonArray>
#include <QUuid>
#include <cmath>

namespace veltora::service {

namespace {

namespace pr = domain::payroll;

// The run's accounts follow the company's zone (wages 661 in OHADA, 641 elsewhere).
pr::PayrollAccounts accountsOf(Context &c, const QString &companyId)
{
    return pr::payrollAccounts(books::companyZone(c.db(), companyId));
}

QString newId()
{
    // A random UUID as 36 characters without braces; it identifies runs and payslips.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

double units(qint64 cents)
{
    // Converts to currency units as a double for JSON: 123456 becomes 1234.56.
    return double(cents) / 100.0;
}

QString periodKey(int year, int month)
{
    // The month is padded to two digits, so month 3 gives "YYYY-03". This key is used in
    // references, labels and subjects.
    return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QChar(u'0'));
}

// Payroll covers the whole company: a user restricted to some agencies does not run it.
QString payrollCompany(Context &c)
{
    // Every payroll route calls this first. A user limited to some agencies gets a 403 before
    // anything is read or written.
    const hr::StaffScope scope = hr::staffScope(c);
    if (scope.restricted)
        throw HttpError(403, QStringLiteral("La paie concerne toute l'entreprise : accès réservé aux utilisateurs sans restriction d'agence."));
    return scope.companyId;
}

QJsonObject runJson(const QVariantMap &r)
{
    // Reads an integer cents column and converts it; a missing column reads as 0.
    const auto cents = [&](const char *k) { return units(r.value(QString::fromLatin1(k)).toLongLong()); };
    QJsonObject o{{QStringLiteral("id"), r.value(QStringLiteral("id")).toString()},
                  {QStringLiteral("year"), r.value(QStringLiteral("year")).toInt()},
                  {QStringLiteral("month"), r.value(QStringLiteral("month")).toInt()},
                  {QStringLiteral("status"), r.value(QStringLiteral("status")).toString()},
                  {QStringLiteral("employeesCount"), r.value(QStringLiteral("employees_count")).toInt()},
                  {QStringLiteral("totalGross"), cents("total_gross_cents")},
                  {QStringLiteral("totalNet"), cents("total_net_cents")},
                  {QStringLiteral("totalCnpsSal"), cents("total_cnps_sal_cents")},
                  {QStringLiteral("totalCnpsEmp"), cents("total_cnps_emp_cents")},
                  {QStringLiteral("totalIrpp"), cents("total_irpp_cents")},
                  {QStringLiteral("totalCac"), cents("total_cac_cents")},
                  {QStringLiteral("createdAt"), r.value(QStringLiteral("created_at")).toString()}};
    // These four columns stay null until posting, payment or reversal. They go out as JSON null
    // rather than an empty string, so a client can tell "not yet" apart.
    for (const auto &[key, column] : {std::pair{"pieceId", "piece_id"}, std::pair{"paymentPieceId", "payment_piece_id"},
                                      std::pair{"reversalPieceId", "reversal_piece_id"},
                                      std::pair{"treasuryAccount", "treasury_account"}}) {
        const QVariant v = r.value(QString::fromLatin1(column));
        o.insert(QString::fromLatin1(key), v.isNull() ? QJsonValue() : QJsonValue(v.toString()));
    }
    return o;
}

QJsonObject payslipJson(const QVariantMap &r)
{
    const auto cents = [&](const char *k) { return units(r.value(QString::fromLatin1(k)).toLongLong()); };
    // Same null-to-JSON-null rule for the payslip's optional columns.
    const auto optional = [&](const char *k) {
        const QVariant v = r.value(QString::fromLatin1(k));
        return v.isNull() ? QJsonValue() : QJsonValue(v.toString());
    };
    return {{QStringLiteral("id"), r.value(QStringLiteral("id")).toString()},
            {QStringLiteral("employeeId"), r.value(QStringLiteral("employee_id")).toString()},
            {QStringLiteral("employeeName"), r.value(QStringLiteral("employee_name")).toString()},
            {QStringLiteral("paymentMethod"), optional("payment_method")},
            {QStringLiteral("daysAbsentUnpaid"), r.value(QStringLiteral("days_absent_unpaid")).toInt()},
            {QStringLiteral("baseSalary"), cents("base_salary_cents")},
            {QStringLiteral("grossSalary"), cents("gross_cents")},
            {QStringLiteral("cnpsSal"), cents("cnps_sal_cents")},
            {QStringLiteral("cnpsEmp"), cents("cnps_emp_cents")},
            {QStringLiteral("irpp"), cents("irpp_cents")},
            {QStringLiteral("cac"), cents("cac_cents")},
            {QStringLiteral("netToPay"), cents("net_cents")},
            {QStringLiteral("paymentStatus"), r.value(QStringLiteral("payment_status")).toString()},
            {QStringLiteral("emailSentAt"), optional("email_sent_at")}};
}

QVariantMap runRow(Context &c, const QString &companyId, const QString &id)
{
    // Filtering on the company makes a run of another company answer 404, just like an unknown id.
    const auto row = c.db().selectOne("SELECT * FROM payroll_runs WHERE id = ? AND company_id = ?", {id, companyId});
    if (!row)
        throw HttpError(404, QStringLiteral("Paie introuvable."));
    return *row;
}

QList<QVariantMap> payslipRows(Context &c, const QString &runId)
{
    // `seq` is assigned by `calculate` in employee-name order, so payslips are always listed in
    // that order.
    return c.db().select("SELECT * FROM payroll_payslips WHERE run_id = ? ORDER BY seq", {runId});
}

void refuseIf(const std::optional<QString> &refusal)
{
    // The domain rules return either a French refusal text or nothing. Any refusal becomes a 409
    // with code INVALID_TRANSITION.
    if (refusal)
        throw HttpError(409, *refusal, QStringLiteral("INVALID_TRANSITION"));
}

// Working days (Monday to Friday) of approved unpaid leave inside the month.
int unpaidDays(Context &c, const QString &employeeId, QDate first, QDate last)
{
    int days = 0;
    // This is an overlap test: a leave counts if it starts by the month's last day and ends on or
    // after its first. ISO dates compare correctly as text.
    const auto leaves = c.db().select("SELECT start_date, end_date FROM leaves WHERE employee_id = ? AND type = 'UNPAID'"
                                      " AND status = 'APPROVED' AND start_date <= ? AND end_date >= ?",
                                      {employeeId, last.toString(Qt::ISODate), first.toString(Qt::ISODate)});
    for (const QVariantMap &l : leaves) {
        QDate from = QDate::fromString(l.value(QStringLiteral("start_date")).toString(), Qt::ISODate);
        QDate to = QDate::fromString(l.value(QStringLiteral("end_date")).toString(), Qt::ISODate);
        // A leave row with an unparsable date is ignored rather than failing the whole
        // calculation.
        if (!from.isValid() || !to.isValid())
            continue;
        // The leave is clipped to the month, and only days 1 to 5 (Monday to Friday) are counted.
        // Example: a leave running into a month that begins on a Monday and ending on the 3rd
        // counts 3 days.
        for (QDate d = qMax(from, first); d <= qMin(to, last); d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                ++days;
    }
    return days;
}

// An earlier payment of this employee's salary for the month, as a French sentence; none when unpaid.
std::optional<QString> earlierPayment(Context &c, const QString &companyId, const QString &employeeId, int year, int month,
                                      const QString &name)
{
    // The primary key (company, employee, year, month) allows at most one row. That row blocks
    // both a run payment and a transfer for the same month.
    const auto row = c.db().selectOne("SELECT reference, paid_on FROM salary_payments WHERE company_id = ? AND employee_id = ?"
                                      " AND year = ? AND month = ?",
                                      {companyId, employeeId, year, month});
    if (!row)
        return std::nullopt;
    return QStringLiteral("Le salaire de %1 pour %2 est déjà payé : %3 du %4.")
        .arg(name, periodKey(year, month), row->value(QStringLiteral("reference")).toString(),
             domain::frenchDate(QDate::fromString(row->value(QStringLiteral("paid_on")).toString(), Qt::ISODate)));
}

void recordPayment(Context &c, const QString &companyId, const QString &employeeId, int year, int month,
                   const QString &reference, const QString &movementId, const QDate &day)
{
    // An empty movement id is stored as NULL. The primary key rejects a second payment for the
    // same employee and month, which is why callers check `earlierPayment` first.
    c.db().execute("INSERT INTO salary_payments (company_id, employee_id, year, month, reference, movement_id, paid_on, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {companyId, employeeId, year, month, reference, movementId.isEmpty() ? QVariant() : QVariant(movementId),
                    day.toString(Qt::ISODate), treasury::nowStamp()});
}

// The company's treasury place with this account number.
QVariantMap placeByAccount(Context &c, const QString &companyId, const QString &account)
{
    // A prefix match: `substr(account, 1, length(?)) = ?` keeps accounts that begin with the typed
    // number, so "521" selects both "521" and "5211".
    const auto rows = c.db().select("SELECT id, account, name, label FROM treasury_places WHERE company_id = ?"
                                    " AND substr(account, 1, length(?)) = ? ORDER BY account, seq",
                                    {companyId, account, account});
    // An exact number wins; a class number ("521") stands for the only place under it.
    for (const QVariantMap &row : rows)
        if (row.value(QStringLiteral("account")).toString() == account)
            return row;
    // With no exact match, a single place under the prefix stands for the typed number.
    if (rows.size() == 1)
        return rows.first();
    if (rows.isEmpty())
        throw HttpError(400, QStringLiteral("Aucun compte de trésorerie de l'entreprise ne porte le numéro %1.").arg(account));
    // Several prefix matches and none exact: the request is refused, and the error lists the
    // candidates in account order so the user can choose.
    QStringList numbers;
    for (const QVariantMap &row : rows)
        numbers << row.value(QStringLiteral("account")).toString();
    throw HttpError(400, QStringLiteral("Plusieurs comptes de trésorerie commencent par %1 : précisez lequel (%2).")
                             .arg(account, numbers.join(QStringLiteral(", "))));
}

Reply calculate(Context &c)
{
    const QString companyId = payrollCompany(c);
    const QJsonObject body = c.jsonObject();
    // `toInt(0)` yields 0 for a missing or non-integer value, and the range check below then
    // rejects it.
    const int year = body.value(QStringLiteral("year")).toInt(0);
    const int month = body.value(QStringLiteral("month")).toInt(0);
    if (year < 2000 || year > 2100 || month < 1 || month > 12)
        throw hr::invalid(QStringLiteral("Période invalide : année et mois (1 à 12) attendus."));
    const QDate first(year, month, 1);
    // The day before the first of the next month; for example, February of a leap year ends on the
    // 29th.
    const QDate last = first.addMonths(1).addDays(-1);

    // UNIQUE (company_id, year, month) allows at most one run per period, so the existing one must
    // be handled before inserting.
    const auto existing = c.db().selectOne("SELECT id, status FROM payroll_runs WHERE company_id = ? AND year = ? AND month = ?",
                                           {companyId, year, month});
    // The refusal is checked before any write, so a refused recalculation leaves the old run and
    // its payslips untouched.
    refuseIf(pr::refuseCalculate(existing ? std::optional(existing->value(QStringLiteral("status")).toString())
                                          : std::nullopt));

    // Active employees are those who started by the last day and did not leave before the first
    // day. The ordering fixes the payslips' `seq` order.
    const auto employees = c.db().select("SELECT id, first_name, last_name, gross_salary_cents, payment_method FROM employees"
                                         " WHERE company_id = ? AND start_date <= ? AND (end_date IS NULL OR end_date >= ?)"
                                         " ORDER BY last_name, first_name, seq",
                                         {companyId, last.toString(Qt::ISODate), first.toString(Qt::ISODate)});
    // This throws before the old run is deleted, so a period with no active staff keeps its
    // previous run.
    if (employees.isEmpty())
        throw hr::invalid(QStringLiteral("Aucun employé actif en %1.").arg(pr::periodInWords(year, month)));

    // The old run must go before the new insert, or the unique period constraint rejects it. Its
    // payslips are deleted first.
    if (existing) {
        // A draft or cancelled run is replaced by the new one (its pieces, if any, stay in the books).
        c.db().execute("DELETE FROM payroll_payslips WHERE run_id = ?", {existing->value(QStringLiteral("id"))});
        c.db().execute("DELETE FROM payroll_runs WHERE id = ?", {existing->value(QStringLiteral("id"))});
    }
    const QString runId = newId();
    const QString stamp = treasury::nowStamp();
    // The run starts as DRAFT with zero totals from the column defaults; the totals are filled in
    // after the loop.
    c.db().execute("INSERT INTO payroll_runs (id, company_id, year, month, status, created_at, updated_at)"
                   " VALUES (?, ?, ?, ?, 'DRAFT', ?, ?)",
                   {runId, companyId, year, month, stamp, stamp});
    qint64 gross = 0, net = 0, sal = 0, emp = 0, irpp = 0, cac = 0;
    int seq = 0;
    for (const QVariantMap &e : employees) {
        const QString employeeId = e.value(QStringLiteral("id")).toString();
        // Unpaid absence days are counted for each employee, and the domain's `computeRunPayslip`
        // turns base, period and absences into the figures.
        const int absent = unpaidDays(c, employeeId, first, last);
        const qint64 base = e.value(QStringLiteral("gross_salary_cents")).toLongLong();
        const pr::RunFigures f = pr::computeRunPayslip(base, year, month, absent);
        // The name is copied onto the payslip, so later listings, payment labels and emails use
        // the name as it was at calculation.
        const QString name = e.value(QStringLiteral("first_name")).toString() + u' ' + e.value(QStringLiteral("last_name")).toString();
        // `++seq` numbers the payslips 1, 2, … and ends equal to their count.
        c.db().execute("INSERT INTO payroll_payslips (id, run_id, company_id, employee_id, seq, employee_name, payment_method,"
                       " days_absent_unpaid, base_salary_cents, gross_cents, cnps_sal_cents, cnps_emp_cents, irpp_cents, cac_cents,"
                       " net_cents, payment_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'PENDING')",
                       {newId(), runId, companyId, employeeId, ++seq, name, e.value(QStringLiteral("payment_method")), absent,
                        base, f.grossCents, f.cnpsSalCents, f.cnpsEmpCents, f.irppCents, f.cacCents, f.netCents});
        // Totals are summed in integer cents, so they equal the exact sum of the stored payslip
        // figures.
        gross += f.grossCents;
        net += f.netCents;
        sal += f.cnpsSalCents;
        emp += f.cnpsEmpCents;
        irpp += f.irppCents;
        cac += f.cacCents;
    }
    c.db().execute("UPDATE payroll_runs SET employees_count = ?, total_gross_cents = ?, total_net_cents = ?,"
                   " total_cnps_sal_cents = ?, total_cnps_emp_cents = ?, total_irpp_cents = ?, total_cac_cents = ? WHERE id = ?",
                   {seq, gross, net, sal, emp, irpp, cac, runId});
    // The run is read back so the reply shows the stored row, created_at and null piece columns
    // included.
    QJsonObject out = runJson(runRow(c, companyId, runId));
    return Reply::created(out);
}

QList<domain::PostingLine> runLines(const QVariantMap &run, const pr::PayrollAccounts &a)
{
    // Every label ends with the period, for example "Salaires bruts YYYY-MM".
    const QString period = periodKey(run.value(QStringLiteral("year")).toInt(), run.value(QStringLiteral("month")).toInt());
    const auto v = [&](const char *k) { return run.value(QString::fromLatin1(k)).toLongLong(); };
    QList<domain::PostingLine> lines;
    const auto add = [&](const QString &account, const QString &label, const QString &title, qint64 debit, qint64 credit) {
        // Zero amounts are dropped: a run with no IRPP and no CAC posts no tax line.
        if (debit > 0 || credit > 0)
            lines.append({account, label + QStringLiteral(" ") + period, title, debit, credit});
    };
    // No title: a missing account takes the zone chart's own.
    add(a.wages, QStringLiteral("Salaires bruts"), QString(), v("total_gross_cents"), 0);
    add(a.employerCharges, QStringLiteral("Charges sociales patronales"), QString(), v("total_cnps_emp_cents"), 0);
    // One credit line carries both the employee and employer social contributions.
    add(a.social, QStringLiteral("CNPS salariale et patronale"), QString(), 0, v("total_cnps_sal_cents") + v("total_cnps_emp_cents"));
    add(a.tax, QStringLiteral("IRPP et CAC retenus"), QString(), 0, v("total_irpp_cents") + v("total_cac_cents"));
    add(a.netDue, QStringLiteral("Salaires nets dus"), QString(), 0, v("total_net_cents"));
    return lines;
}

// The lines of a piece the run posted, as they were stored.
QList<domain::PostingLine> postedLines(Context &c, const QString &pieceId)
{
    QList<domain::PostingLine> lines;
    // The stored journal lines are read back in line order, with an empty title.
    for (const QVariantMap &row : c.db().select("SELECT account, label, debit, credit FROM journal_lines WHERE piece_id = ? ORDER BY line_no",
                                                {pieceId}))
        lines.append({row.value(QStringLiteral("account")).toString(), row.value(QStringLiteral("label")).toString(), QString(),
                      row.value(QStringLiteral("debit")).toLongLong(), row.value(QStringLiteral("credit")).toLongLong()});
    return lines;
}

// The net pay the run's piece left owing: its credit on a staff account (42…).
QString postedNetDueAccount(Context &c, const QVariantMap &run, const QString &fallback)
{
    // The first credit line on a 42… account is the net pay the posting left owing. Paying debits
    // that same account even if the zone's accounts have changed since; the current zone's net-due
    // account is used only when no such line exists.
    for (const domain::PostingLine &l : postedLines(c, run.value(QStringLiteral("piece_id")).toString()))
        if (l.credit > 0 && l.account.startsWith(QStringLiteral("42")))
            return l.account;
    return fallback;
}

// The day the salaries leave the treasury: the one given, else today. Never before the period
// begins nor after today, since the payslips are marked paid at once.
QDate paymentDate(Context &c, int year, int month)
{
    const QDate today = domain::Clock::today();
    const QJsonValue given = c.jsonObject().value(QStringLiteral("paymentDate"));
    // An absent or null `paymentDate` means today.
    if (given.isUndefined() || given.isNull())
        return today;
    const QString text = given.toString();
    // Only text of exactly 10 characters is parsed as ISO; anything else counts as invalid and is
    // refused below.
    const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    const QDate first(year, month, 1);
    // The allowed range runs from the first day of the run's month to today; a future date or one
    // before the period is refused.
    if (!day.isValid() || day < first || day > today)
        throw hr::invalid(QStringLiteral("La date de paiement doit être une date du %1 à aujourd'hui (AAAA-MM-JJ).")
                              .arg(first.toString(QStringLiteral("dd/MM/yyyy"))));
    return day;
}

Reply post(Context &c)
{
    const QString companyId = payrollCompany(c);
    const QVariantMap run = runRow(c, companyId, c.param(QStringLiteral("id")));
    // The domain decides from the stored status whether posting is allowed.
    refuseIf(pr::refusePost(run.value(QStringLiteral("status")).toString()));
    const int year = run.value(QStringLiteral("year")).toInt();
    const int month = run.value(QStringLiteral("month")).toInt();
    books::PostingRequest req;
    req.source = domain::PieceSource::Payroll;
    req.sourceId = run.value(QStringLiteral("id")).toString();
    // The piece is dated on the last day of the run's month.
    req.piece.date = QDate(year, month, 1).addMonths(1).addDays(-1);
    const pr::PayrollAccounts accounts = accountsOf(c, companyId);
    req.piece.journal = accounts.journal;
    // The reference reads "PAIE-YYYY-MM".
    req.piece.reference = QStringLiteral("PAIE-") + periodKey(year, month);
    req.piece.lines = runLines(run, accounts);
    const books::PostedPiece posted = books::post(c.db(), companyId, req);
    // The piece id is kept, because `cancel` mirrors this piece and `pay` finds the net-due
    // account in it.
    c.db().execute("UPDATE payroll_runs SET status = 'POSTED', piece_id = ?, updated_at = ? WHERE id = ?",
                   {posted.pieceId, treasury::nowStamp(), req.sourceId});
    return Reply::ok(QJsonObject{{QStringLiteral("lines"), int(req.piece.lines.size())},
                                 {QStringLiteral("pieceId"), posted.pieceId},
                                 {QStringLiteral("pieceNumber"), posted.pieceNumber}});
}

Reply cancel(Context &c)
{
    const QString companyId = payrollCompany(c);
    const QVariantMap run = runRow(c, companyId, c.param(QStringLiteral("id")));
    // Cancelling posts a reversal; it does not delete the original piece.
    refuseIf(pr::refuseCancel(run.value(QStringLiteral("status")).toString()));
    const int year = run.value(QStringLiteral("year")).toInt();
    const int month = run.value(QStringLiteral("month")).toInt();
    books::PostingRequest req;
    req.source = domain::PieceSource::Payroll;
    req.sourceId = run.value(QStringLiteral("id")).toString();
    req.piece.date = QDate(year, month, 1).addMonths(1).addDays(-1);
    req.piece.journal = accountsOf(c, companyId).journal;
    req.piece.reference = QStringLiteral("ANNUL PAIE-") + periodKey(year, month);
    // The mirror of what was posted, whatever the accounts are now.
    for (domain::PostingLine line : postedLines(c, run.value(QStringLiteral("piece_id")).toString())) {
        std::swap(line.debit, line.credit);
        line.label = QStringLiteral("Annulation — ") + line.label;
        req.piece.lines.append(line);
    }
    const books::PostedPiece posted = books::post(c.db(), companyId, req);
    // piece_id stays on the run beside reversal_piece_id, so both pieces remain traceable from it.
    c.db().execute("UPDATE payroll_runs SET status = 'CANCELLED', reversal_piece_id = ?, updated_at = ? WHERE id = ?",
                   {posted.pieceId, treasury::nowStamp(), req.sourceId});
    return Reply::ok(runJson(runRow(c, companyId, req.sourceId)));
}

Reply pay(Context &c)
{
    const QString companyId = payrollCompany(c);
    const QVariantMap run = runRow(c, companyId, c.param(QStringLiteral("id")));
    refuseIf(pr::refusePay(run.value(QStringLiteral("status")).toString()));
    // The account number is trimmed and limited to 20 characters before it reaches the prefix
    // query.
    const QString typed = c.jsonObject().value(QStringLiteral("treasuryAccount")).toString().trimmed();
    if (typed.isEmpty() || typed.size() > 20)
        throw hr::invalid(QStringLiteral("Le compte de trésorerie est requis."));
    // The account stored on the run is the place's own full number, not the prefix the user typed.
    const QVariantMap place = placeByAccount(c, companyId, typed);
    const QString account = place.value(QStringLiteral("account")).toString();
    const int year = run.value(QStringLiteral("year")).toInt();
    const int month = run.value(QStringLiteral("month")).toInt();
    const QString runId = run.value(QStringLiteral("id")).toString();
    const QString period = periodKey(year, month);
    const QList<QVariantMap> slips = payslipRows(c, runId);
    // Every payslip is checked before anything is written. A single employee already paid (for
    // example by a transfer) refuses the whole run with 409 ALREADY_PAID.
    for (const QVariantMap &s : slips)
        if (const auto earlier = earlierPayment(c, companyId, s.value(QStringLiteral("employee_id")).toString(), year, month,
                                                s.value(QStringLiteral("employee_name")).toString()))
            throw HttpError(409, *earlier, QStringLiteral("ALREADY_PAID"));

    const QDate paidOn = paymentDate(c, year, month);
    const QString netDue = postedNetDueAccount(c, run, accountsOf(c, companyId).netDue);
    const qint64 total = run.value(QStringLiteral("total_net_cents")).toLongLong();
    QString pieceId;
    // With a zero total no piece is posted: pieceId stays empty, payment_piece_id is NULL and the
    // reply shows null.
    if (total > 0) {
        books::PostingRequest req;
        req.source = domain::PieceSource::Payroll;
        req.sourceId = runId;
        req.piece.date = paidOn;
        req.piece.journal = accountsOf(c, companyId).journal;
        req.piece.reference = QStringLiteral("PAIEMENT PAIE-") + period;
        // One piece covers every payslip: the net-due account is debited and the treasury account
        // credited with the run's total net.
        req.piece.lines = {{netDue, QStringLiteral("Paiement des salaires ") + period, QString(), total, 0},
                           {account, QStringLiteral("Paiement des salaires ") + period,
                            QString(), 0, total}};
        pieceId = books::post(c.db(), companyId, req).pieceId;
    }
    // One movement per payslip, already processed: the piece above is its posting.
    const QString placeId = place.value(QStringLiteral("id")).toString();
    for (const QVariantMap &s : slips) {
        const qint64 net = s.value(QStringLiteral("net_cents")).toLongLong();
        QString movementId;
        // A payslip with zero net gets no movement. It is still marked PAID and recorded, with a
        // NULL movement id.
        if (net > 0) {
            // The negative amount makes the movement an outflow from the chosen place.
            movementId = treasury::insertMovement(c, placeId, paidOn.toString(Qt::ISODate),
                                                  QStringLiteral("Salaire %1 — %2").arg(period, s.value(QStringLiteral("employee_name")).toString()),
                                                  -net, QString(), QVariant());
            // The counterpart is the same net-due account the piece debited.
            c.db().execute("UPDATE treasury_movements SET status = 'traite', contrepartie = ? WHERE id = ?", {netDue, movementId});
        }
        c.db().execute("UPDATE payroll_payslips SET payment_status = 'PAID', movement_id = ? WHERE id = ?",
                       {movementId.isEmpty() ? QVariant() : QVariant(movementId), s.value(QStringLiteral("id"))});
        // The reference reads "paie YYYY-MM". This row then blocks any later transfer for that
        // employee and month.
        recordPayment(c, companyId, s.value(QStringLiteral("employee_id")).toString(), year, month,
                      QStringLiteral("paie %1").arg(period), movementId, paidOn);
    }
    c.db().execute("UPDATE payroll_runs SET status = 'PAID', treasury_account = ?, payment_piece_id = ?, updated_at = ? WHERE id = ?",
                   {account, pieceId.isEmpty() ? QVariant() : QVariant(pieceId), treasury::nowStamp(), runId});
    // `paid` counts every payslip, zero-net ones included.
    return Reply::ok(QJsonObject{{QStringLiteral("paid"), int(slips.size())},
                                 {QStringLiteral("totalPaid"), units(total)},
                                 {QStringLiteral("treasuryAccount"), account},
                                 {QStringLiteral("pieceId"), pieceId.isEmpty() ? QJsonValue() : QJsonValue(pieceId)}});
}

// The run's payslip of one employee as the PDF lays it out.
pr::PayslipDocument runDocument(const QString &company, const QVariantMap &slip, const QVariantMap &employee, int year,
                                int month)
{
    pr::PayslipDocument doc;
    doc.companyName = company;
    doc.employeeName = slip.value(QStringLiteral("employee_name")).toString();
    doc.email = employee.value(QStringLiteral("email")).toString();
    doc.contractLabel = pr::contractLabel(employee.value(QStringLiteral("employment_type")).toString());
    doc.period = pr::periodInWords(year, month);
    // The document's payslip is rebuilt by `computePayslip` from the stored gross, not from the
    // stored deduction columns; `addCacLine` then appends the CAC line.
    doc.payslip = pr::computePayslip(slip.value(QStringLiteral("gross_cents")).toLongLong());
    pr::addCacLine(doc.payslip);
    doc.indicative = false;
    return doc;
}

Reply send(Context &c)
{
    const QString companyId = payrollCompany(c);
    const QVariantMap run = runRow(c, companyId, c.param(QStringLiteral("id")));
    refuseIf(pr::refuseSend(run.value(QStringLiteral("status")).toString()));
    const int year = run.value(QStringLiteral("year")).toInt();
    const int month = run.value(QStringLiteral("month")).toInt();
    const QString runId = run.value(QStringLiteral("id")).toString();
    const auto companyRow = c.db().selectOne("SELECT name FROM companies WHERE id = ?", {companyId});
    // A missing company row leaves the name empty; the mail and the PDF are still produced.
    const QString company = companyRow ? companyRow->value(QStringLiteral("name")).toString() : QString();
    const QString stamp = treasury::nowStamp();
    int sent = 0, skipped = 0;
    for (const QVariantMap &s : payslipRows(c, runId)) {
        const auto employee = c.db().selectOne("SELECT email, employment_type FROM employees WHERE id = ? AND company_id = ?",
                                               {s.value(QStringLiteral("employee_id")), companyId});
        // An employee row that no longer exists is treated like one with no email.
        const QString email = employee ? employee->value(QStringLiteral("email")).toString().trimmed() : QString();
        // An address containing a line break is skipped along with empty ones, so the recipient
        // always stays on one line. Skipped payslips are counted and reported.
        if (email.isEmpty() || email.contains(u'\n') || email.contains(u'\r')) {
            ++skipped;
            continue;
        }
        const QString name = s.value(QStringLiteral("employee_name")).toString();
        const QString period = pr::periodInWords(year, month);
        // The PDF is built for each payslip and carried as a base64 attachment in the message's
        // meta. Nothing is sent here; the message is only added to the outbox.
        const QByteArray pdf = pr::payslipPdf(runDocument(company, s, *employee, year, month));
        outbox::Message m;
        m.kind = QStringLiteral("mail");
        m.recipient = email;
        m.subject = QStringLiteral("Bulletin de paie — %1 — %2").arg(periodKey(year, month), name);
        m.body = QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint votre bulletin de paie pour la période %1.\n\nCordialement,\n%2")
                     .arg(period, company);
        m.companyId = companyId;
        m.meta = {{QStringLiteral("purpose"), QStringLiteral("payslip")},
                  {QStringLiteral("runId"), runId},
                  {QStringLiteral("attachments"),
                   QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("bulletin-%1.pdf").arg(periodKey(year, month))},
                                          {QStringLiteral("contentType"), QStringLiteral("application/pdf")},
                                          {QStringLiteral("base64"), QString::fromLatin1(pdf.toBase64())}}}}};
        outbox::add(c.db(), m);
        // Only queued payslips get a stamp; skipped ones keep a null email_sent_at.
        c.db().execute("UPDATE payroll_payslips SET email_sent_at = ? WHERE id = ?", {stamp, s.value(QStringLiteral("id"))});
        ++sent;
    }
    // The run becomes SENT even when every payslip was skipped; the reply's counts show it.
    c.db().execute("UPDATE payroll_runs SET status = 'SENT', updated_at = ? WHERE id = ?", {stamp, runId});
    return Reply::ok(QJsonObject{{QStringLiteral("sent"), sent}, {QStringLiteral("skipped"), skipped}});
}

// The indicative payslip's transfer: one outflow from a place of the company, once per
// employee and month whichever way the salary was paid.
Reply transfer(Context &c)
{
    const QString companyId = payrollCompany(c);
    const QJsonObject body = c.jsonObject();
    const QString employeeId = body.value(QStringLiteral("employeeId")).toString();
    const int year = body.value(QStringLiteral("year")).toInt(0);
    const int month = body.value(QStringLiteral("month")).toInt(0);
    if (year < 2000 || year > 2100 || month < 1 || month > 12)
        throw hr::invalid(QStringLiteral("Période invalide : année et mois (1 à 12) attendus."));
    const auto employee = c.db().selectOne("SELECT first_name, last_name FROM employees WHERE id = ? AND company_id = ?",
                                           {employeeId, companyId});
    if (!employee)
        throw HttpError(404, QStringLiteral("Employé introuvable."));
    const QJsonValue amountValue = body.value(QStringLiteral("amount"));
    // The amount must be a JSON number and is rounded to the nearest cent: 1500.5 gives 150050. A
    // string or a missing value gives 0, which is refused.
    const qint64 cents = amountValue.isDouble() ? qint64(std::llround(amountValue.toDouble() * 100)) : 0;
    if (cents <= 0)
        throw hr::invalid(QStringLiteral("Le net à payer doit être positif pour enregistrer un virement."));
    // The place must belong to the caller's company; an id from another company is refused like an
    // unknown one.
    const auto place = c.db().selectOne("SELECT id FROM treasury_places WHERE id = ? AND company_id = ?",
                                        {body.value(QStringLiteral("placeId")).toString(), companyId});
    if (!place)
        throw hr::invalid(QStringLiteral("Choisissez un compte de trésorerie de l'entreprise."));
    const QString name = employee->value(QStringLiteral("first_name")).toString() + u' '
                         + employee->value(QStringLiteral("last_name")).toString();
    // One payment per employee and month, whether it came through a run or an earlier transfer.
    if (const auto earlier = earlierPayment(c, companyId, employeeId, year, month, name))
        throw HttpError(409, *earlier, QStringLiteral("ALREADY_PAID"));
    const QDate today = domain::Clock::today();
    // The movement is dated today and recorded as an outflow. Unlike in `pay`, its status and
    // counterpart are left as insertMovement sets them.
    const QString movementId = treasury::insertMovement(
        c, place->value(QStringLiteral("id")).toString(), today.toString(Qt::ISODate),
        QStringLiteral("Virement salaire — %1 — %2").arg(name, periodKey(year, month)), -cents, QString(), QVariant());
    recordPayment(c, companyId, employeeId, year, month, QStringLiteral("virement"), movementId, today);
    return Reply::created(QJsonObject{{QStringLiteral("movementId"), movementId}, {QStringLiteral("amount"), units(cents)}});
}

} // namespace

void register_payroll(Registry &registry)
{
    // The "payroll" migration, version 1. UNIQUE (company_id, year, month) keeps one run per
    // period, and the salary_payments primary key keeps one payment per employee and month.
    registry.migrations.add(QStringLiteral("payroll"), 1, R"sql(
CREATE TABLE payroll_runs (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL CHECK (month BETWEEN 1 AND 12),
  status TEXT NOT NULL CHECK (status IN ('DRAFT', 'POSTED', 'PAID', 'SENT', 'CANCELLED')),
  employees_count INTEGER NOT NULL DEFAULT 0,
  total_gross_cents INTEGER NOT NULL DEFAULT 0,
  total_net_cents INTEGER NOT NULL DEFAULT 0,
  total_cnps_sal_cents INTEGER NOT NULL DEFAULT 0,
  total_cnps_emp_cents INTEGER NOT NULL DEFAULT 0,
  total_irpp_cents INTEGER NOT NULL DEFAULT 0,
  total_cac_cents INTEGER NOT NULL DEFAULT 0,
  piece_id TEXT,
  payment_piece_id TEXT,
  reversal_piece_id TEXT,
  treasury_account TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (company_id, year, month)
);
CREATE TABLE payroll_payslips (
  id TEXT PRIMARY KEY,
  run_id TEXT NOT NULL REFERENCES payroll_runs(id) ON DELETE CASCADE,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  employee_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  employee_name TEXT NOT NULL,
  payment_method TEXT,
  days_absent_unpaid INTEGER NOT NULL DEFAULT 0,
  base_salary_cents INTEGER NOT NULL,
  gross_cents INTEGER NOT NULL,
  cnps_sal_cents INTEGER NOT NULL,
  cnps_emp_cents INTEGER NOT NULL,
  irpp_cents INTEGER NOT NULL,
  cac_cents INTEGER NOT NULL,
  net_cents INTEGER NOT NULL,
  payment_status TEXT NOT NULL DEFAULT 'PENDING',
  movement_id TEXT,
  email_sent_at TEXT
);
CREATE INDEX payroll_payslips_run ON payroll_payslips(run_id, seq);
CREATE TABLE salary_payments (
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  employee_id TEXT NOT NULL,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  reference TEXT NOT NULL,
  movement_id TEXT,
  paid_on TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (company_id, employee_id, year, month)
);
)sql");

    // All these routes use the default Session access and a per-request transaction.
    Router &r = registry.router;
    r.get(QStringLiteral("/payroll"), [](Context &c) {
        const QString companyId = payrollCompany(c);
        QJsonArray out;
        for (const QVariantMap &row :
             c.db().select("SELECT * FROM payroll_runs WHERE company_id = ? ORDER BY year DESC, month DESC", {companyId}))
            out.append(runJson(row));
        return Reply::ok(out);
    });
    // The literal payroll routes are POST only. A GET "/payroll/calculate" lands here with id
    // "calculate" and is answered 404 by runRow.
    r.get(QStringLiteral("/payroll/{id}"), [](Context &c) {
        const QString companyId = payrollCompany(c);
        const QVariantMap run = runRow(c, companyId, c.param(QStringLiteral("id")));
        QJsonObject out = runJson(run);
        QJsonArray slips;
        for (const QVariantMap &s : payslipRows(c, run.value(QStringLiteral("id")).toString()))
            slips.append(payslipJson(s));
        out.insert(QStringLiteral("payslips"), slips);
        return Reply::ok(out);
    });
    r.post(QStringLiteral("/payroll/calculate"), calculate);
    r.post(QStringLiteral("/payroll/transfers"), transfer);
    r.post(QStringLiteral("/payroll/{id}/post"), post);
    r.post(QStringLiteral("/payroll/{id}/cancel"), cancel);
    r.post(QStringLiteral("/payroll/{id}/pay"), pay);
    r.post(QStringLiteral("/payroll/{id}/send"), send);
}

} // namespace veltora::service
