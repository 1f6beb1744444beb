#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class QJsonValue;

// Fiscal years as the service and the client both reason about them: the record, the selected
// year's correction, the read-only rule, the creation rule and the status machine. The service
// links this too, so a refusal reads the same on both sides.
namespace veltora::domain {

enum class FiscalYearStatus { Open, Closed, Locked, Draft };

// "OPEN", "CLOSED", "LOCKED", "DRAFT"; anything else reads as DRAFT.
QString fiscalYearStatusKey(FiscalYearStatus status);
FiscalYearStatus fiscalYearStatusFromKey(const QString &key);
// "En cours", "Clôturé", "Verrouillé", "Brouillon".
QString fiscalYearStatusLabel(FiscalYearStatus status);

struct FiscalYear
{
    QString id;
    int year = 0;
    QString startDate; // YYYY-MM-DD
    QString endDate;
    FiscalYearStatus status = FiscalYearStatus::Draft;

    // First and last day as local dates (a time stamp counts by its first 10 characters).
    QDate start() const;
    QDate end() const;
    bool contains(QDate day) const;
    bool isOpen() const { return status == FiscalYearStatus::Open; }

    static FiscalYear fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

using FiscalYearList = QList<FiscalYear>;

// The list of a reply: an array of records, or an object holding one under "data"/"items".
FiscalYearList fiscalYearsFromJson(const QJsonValue &value);

namespace fiscal {

// Local-settings key of the remembered year: "veltora_fy_<sub|anon>_<companyId|default>".
QString rememberedYearKey(const QString &sub, const QString &companyId);
// The remembered value read as a decimal integer; the fallback when missing or unreadable.
int readRememberedYear(const QString &stored, int fallbackYear);

const FiscalYear *find(const FiscalYearList &list, int year);

// The year the selection must move to once the list arrived, or none when it stays: none when
// the list is empty or holds the selected year; else the open year running `today`, else the
// greatest year not closed, else the greatest year.
std::optional<int> correctedYear(const FiscalYearList &list, int selectedYear, QDate today);

// A CLOSED or a LOCKED year is read-only; no record means OPEN, hence writable.
bool isReadOnly(FiscalYearStatus status);
// "clôturé" or "verrouillé", as the read-only banner words the state.
QString readOnlyWord(FiscalYearStatus status);

// The open year the read-only banner offers to switch to: the open year running today, else
// the open year with the greatest year; none when it is the selected one or there is none.
std::optional<int> switchTarget(const FiscalYearList &list, int selectedYear, QDate today);

// At most two open years at a time.
inline constexpr int kMaxOpenYears = 2;
// A year's dates span at most this many months.
inline constexpr int kMaxMonths = 24;
struct CreationRule
{
    bool canCreate = true;
    int oldestOpenYear = 0;      // meaningful when !canCreate
    QString blockingMessage;     // empty when canCreate
};
CreationRule creationRule(const FiscalYearList &list);
// "Maximum 2 exercices ouverts simultanément. Clôturez l’exercice {year} avant d’en créer un nouveau."
QString maxOpenMessage(int oldestOpenYear);

// The first year of `list` whose dates share a day with [start, end], if any.
const FiscalYear *overlapping(const FiscalYearList &list, QDate start, QDate end, const QString &exceptId = {});

// Why a new year cannot be created in `list` (empty when it can): bad dates (also dates that
// hold no day of `year` or span more than 24 months), a year already there, a third open year,
// or dates overlapping another year.
struct Refusal
{
    QString code;
    QString message;
    bool ok() const { return code.isEmpty(); }
};
Refusal checkNewYear(const FiscalYearList &list, int year, QDate start, QDate end);

// The status machine: lock toggles OPEN ↔ LOCKED; close takes OPEN or LOCKED to CLOSED; reopen
// takes CLOSED back to OPEN. Whatever opens a year (unlock, reopen) needs fewer than two open.
enum class Action { ToggleLock, Close, Reopen };
struct Transition
{
    std::optional<FiscalYearStatus> to;
    Refusal refusal;
};
Transition transition(const FiscalYear &year, Action action, const FiscalYearList &all);

} // namespace fiscal
} // namespace veltora::domain
