/*
 * Holds the fiscal-year record, its JSON and status-key conversions, and the rules about which
 * years may be selected, created, locked, closed or reopened. Each rule is a pure function over a
 * FiscalYearList. correctedYear and switchTarget pick a year through the same two helpers: the
 * first year whose dates contain today, else the greatest year passing a filter. creationRule
 * counts only OPEN years. checkNewYear and transition both reuse it, so creating, unlocking and
 * reopening share one two-open limit and one message shape. Returned pointers point into the list
 * passed in.
 */
#include "domain/calendar/fiscal_year.h"

#include "domain/calendar/french_date.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <functional>

namespace veltora::domain {

namespace {
// Only the first 10 characters are read, so "2024-01-01T08:00:00Z" and "2024-01-01" both give 1
// January 2024 and the time and zone are ignored. Text not shaped YYYY-MM-DD gives an invalid
// date.
QDate dayOf(const QString &text)
{
    return parseIsoDate(QStringView(text).left(10));
}
} // namespace

QString fiscalYearStatusKey(FiscalYearStatus status)
{
    switch (status) {
    case FiscalYearStatus::Open: return QStringLiteral("OPEN");
    case FiscalYearStatus::Closed: return QStringLiteral("CLOSED");
    case FiscalYearStatus::Locked: return QStringLiteral("LOCKED");
    // Draft falls out of the switch so that any value outside the three named cases also reads as
    // "DRAFT".
    case FiscalYearStatus::Draft: break;
    }
    return QStringLiteral("DRAFT");
}

FiscalYearStatus fiscalYearStatusFromKey(const QString &key)
{
    if (key == QLatin1String("OPEN"))
        return FiscalYearStatus::Open;
    if (key == QLatin1String("CLOSED"))
        return FiscalYearStatus::Closed;
    if (key == QLatin1String("LOCKED"))
        return FiscalYearStatus::Locked;
    return FiscalYearStatus::Draft;
}

QString fiscalYearStatusLabel(FiscalYearStatus status)
{
    switch (status) {
    case FiscalYearStatus::Open: return QStringLiteral("En cours");
    case FiscalYearStatus::Closed: return QStringLiteral("Clôturé");
    case FiscalYearStatus::Locked: return QStringLiteral("Verrouillé");
    case FiscalYearStatus::Draft: break;
    }
    return QStringLiteral("Brouillon");
}

QDate FiscalYear::start() const
{
    return dayOf(startDate);
}

QDate FiscalYear::end() const
{
    return dayOf(endDate);
}

bool FiscalYear::contains(QDate day) const
{
    const QDate s = start();
    const QDate e = end();
    // Both ends are inclusive, and an unreadable start or end makes the year contain no day at
    // all.
    return s.isValid() && e.isValid() && day.isValid() && s <= day && day <= e;
}

FiscalYear FiscalYear::fromJson(const QJsonObject &o)
{
    FiscalYear y;
    const QJsonValue id = o.value(QStringLiteral("id"));
    // The id may arrive as a JSON number or a string. A number becomes integer text, so 42 gives
    // "42".
    y.id = id.isDouble() ? QString::number(qint64(id.toDouble())) : id.toString();
    const QJsonValue year = o.value(QStringLiteral("year"));
    // The year may be sent as "2024" or as 2024. A non-numeric string gives 0.
    y.year = year.isString() ? year.toString().toInt() : year.toInt();
    y.startDate = o.value(QStringLiteral("startDate")).toString();
    y.endDate = o.value(QStringLiteral("endDate")).toString();
    y.status = fiscalYearStatusFromKey(o.value(QStringLiteral("status")).toString());
    return y;
}

QJsonObject FiscalYear::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("year"), year},
            {QStringLiteral("startDate"), startDate},
            {QStringLiteral("endDate"), endDate},
            {QStringLiteral("status"), fiscalYearStatusKey(status)}};
}

FiscalYearList fiscalYearsFromJson(const QJsonValue &value)
{
    // A bare array is used as it is. For an object, "data" wins when it is an array, else "items"
    // is read. Any other value and every non-object element give nothing.
    QJsonArray array = value.toArray();
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        array = o.value(QStringLiteral("data")).isArray() ? o.value(QStringLiteral("data")).toArray()
                                                           : o.value(QStringLiteral("items")).toArray();
    }
    FiscalYearList out;
    for (const QJsonValue &v : array) {
        if (v.isObject())
            out.append(FiscalYear::fromJson(v.toObject()));
    }
    return out;
}

namespace fiscal {

QString rememberedYearKey(const QString &sub, const QString &companyId)
{
    // Empty parts are replaced, so ("", "7") gives "veltora_fy_anon_7".
    return QStringLiteral("veltora_fy_") + (sub.isEmpty() ? QStringLiteral("anon") : sub) + u'_'
           + (companyId.isEmpty() ? QStringLiteral("default") : companyId);
}

int readRememberedYear(const QString &stored, int fallbackYear)
{
    bool ok = false;
    // The text is trimmed first, so " 2024\n" reads 2024, while "" or "abc" gives the fallback.
    const int year = stored.trimmed().toInt(&ok, 10);
    return ok ? year : fallbackYear;
}

// Returns the first record with that number, as a pointer into `list`.
const FiscalYear *find(const FiscalYearList &list, int year)
{
    for (const FiscalYear &y : list) {
        if (y.year == year)
            return &y;
    }
    return nullptr;
}

namespace {
const FiscalYear *greatest(const FiscalYearList &list, const std::function<bool(const FiscalYear &)> &keep)
{
    const FiscalYear *best = nullptr;
    for (const FiscalYear &y : list) {
        // The comparison is strict, so among equal numbers the first one in list order wins.
        if (keep(y) && (!best || y.year > best->year))
            best = &y;
    }
    return best;
}

const FiscalYear *runningToday(const FiscalYearList &list, QDate today, bool openOnly)
{
    for (const FiscalYear &y : list) {
        // With openOnly only OPEN counts. Otherwise anything but CLOSED counts, so LOCKED and
        // DRAFT years can be picked.
        const bool eligible = openOnly ? y.isOpen() : y.status != FiscalYearStatus::Closed;
        if (eligible && y.contains(today))
            return &y;
    }
    return nullptr;
}
} // namespace

std::optional<int> correctedYear(const FiscalYearList &list, int selectedYear, QDate today)
{
    // Nothing moves when the selected year exists; an empty list gives nothing to move to.
    if (list.isEmpty() || find(list, selectedYear))
        return std::nullopt;
    // Example with calendar-year dates: years 2023 CLOSED, 2024 LOCKED and 2025 OPEN, selection
    // 2022, today 2024-06-01. The running-today step already picks 2024, because LOCKED is not
    // excluded here.
    const FiscalYear *pick = runningToday(list, today, false);
    if (!pick)
        pick = greatest(list, [](const FiscalYear &y) { return y.status != FiscalYearStatus::Closed; });
    if (!pick)
        pick = greatest(list, [](const FiscalYear &) { return true; });
    if (!pick || pick->year == selectedYear)
        return std::nullopt;
    return pick->year;
}

bool isReadOnly(FiscalYearStatus status)
{
    return status == FiscalYearStatus::Closed || status == FiscalYearStatus::Locked;
}

QString readOnlyWord(FiscalYearStatus status)
{
    return status == FiscalYearStatus::Locked ? QStringLiteral("verrouillé") : QStringLiteral("clôturé");
}

std::optional<int> switchTarget(const FiscalYearList &list, int selectedYear, QDate today)
{
    // Unlike correctedYear, only OPEN years qualify here, so a LOCKED year running today is passed
    // over.
    const FiscalYear *pick = runningToday(list, today, true);
    if (!pick)
        pick = greatest(list, [](const FiscalYear &y) { return y.isOpen(); });
    if (!pick || pick->year == selectedYear)
        return std::nullopt;
    return pick->year;
}

QString maxOpenMessage(int oldestOpenYear)
{
    return QStringLiteral("Maximum 2 exercices ouverts simultanément. Clôturez l’exercice %1 avant d’en créer un nouveau.")
        .arg(oldestOpenYear);
}

CreationRule creationRule(const FiscalYearList &list)
{
    CreationRule rule;
    // LOCKED and CLOSED years are not counted. With 2024 and 2025 OPEN, open reaches 2, oldest is
    // 2024 and the message names 2024.
    int open = 0;
    int oldest = 0;
    for (const FiscalYear &y : list) {
        if (!y.isOpen())
            continue;
        ++open;
        // `oldest` starts at 0, so the first open year seeds it before later ones are compared.
        if (open == 1 || y.year < oldest)
            oldest = y.year;
    }
    if (open < kMaxOpenYears)
        return rule;
    rule.canCreate = false;
    rule.oldestOpenYear = oldest;
    rule.blockingMessage = maxOpenMessage(oldest);
    return rule;
}

const FiscalYear *overlapping(const FiscalYearList &list, QDate start, QDate end, const QString &exceptId)
{
    for (const FiscalYear &y : list) {
        if (!exceptId.isEmpty() && y.id == exceptId)
            continue;
        const QDate s = y.start();
        const QDate e = y.end();
        // Closed-interval intersection: two years touching on one shared day overlap. Years with
        // an unreadable date and the year whose id equals exceptId are skipped.
        if (s.isValid() && e.isValid() && s <= end && start <= e)
            return &y;
    }
    return nullptr;
}

Refusal checkNewYear(const FiscalYearList &list, int year, QDate start, QDate end)
{
    // The checks run in this order and the first failure is the refusal returned, so bad dates are
    // reported before a duplicate or the open limit.
    if (year < 1900 || year > 9999)
        return {QStringLiteral("INVALID_YEAR"), QStringLiteral("L'année de l'exercice est invalide.")};
    if (!start.isValid() || !end.isValid())
        return {QStringLiteral("INVALID_DATES"), QStringLiteral("Les dates de l'exercice sont invalides (format AAAA-MM-JJ).")};
    if (end < start)
        return {QStringLiteral("INVALID_DATES"), QStringLiteral("La date de fin de l'exercice précède sa date de début.")};
    // The number names the year: its dates hold at least one day of it.
    if (start > QDate(year, 12, 31) || end < QDate(year, 1, 1))
        return {QStringLiteral("INVALID_DATES"),
                QStringLiteral("Les dates de l'exercice %1 doivent comprendre au moins un jour de l'année %1.").arg(year)};
    // The end must fall before start plus 24 months: from 2024-01-01, an end of 2025-12-31 passes
    // and 2026-01-01 is refused.
    if (end >= start.addMonths(kMaxMonths))
        return {QStringLiteral("INVALID_DATES"), QStringLiteral("Un exercice ne peut pas dépasser %1 mois.").arg(kMaxMonths)};
    // A year number already in the list is refused whatever its dates.
    if (find(list, year))
        return {QStringLiteral("FISCAL_YEAR_EXISTS"), QStringLiteral("L'exercice %1 existe déjà.").arg(year)};
    const CreationRule rule = creationRule(list);
    if (!rule.canCreate)
        return {QStringLiteral("MAX_OPEN_FISCAL_YEARS"), rule.blockingMessage};
    if (const FiscalYear *other = overlapping(list, start, end))
        return {QStringLiteral("FISCAL_YEAR_OVERLAP"),
                QStringLiteral("Les dates chevauchent celles de l'exercice %1 (du %2 au %3).")
                    .arg(other->year)
                    .arg(frenchDate(other->start()), frenchDate(other->end()))};
    // An empty code means ok() is true.
    return {};
}

Transition transition(const FiscalYear &year, Action action, const FiscalYearList &all)
{
    // A refusal leaves `to` empty, so callers test `to` or refusal.ok() to know whether the status
    // changes.
    const auto refuse = [](const QString &code, const QString &message) {
        Transition t;
        t.refusal = {code, message};
        return t;
    };
    switch (action) {
    case Action::ToggleLock:
        // Locking does not consult the open limit: a LOCKED year is not counted by creationRule.
        if (year.status == FiscalYearStatus::Open)
            return {FiscalYearStatus::Locked, {}};
        if (year.status == FiscalYearStatus::Locked) {
            // Unlocking opens the year again: the two-open rule holds here too.
            const CreationRule rule = creationRule(all);
            if (!rule.canCreate)
                return refuse(QStringLiteral("MAX_OPEN_FISCAL_YEARS"),
                              QStringLiteral("Maximum 2 exercices ouverts simultanément. Clôturez l’exercice %1 avant d’en déverrouiller un autre.")
                                  .arg(rule.oldestOpenYear));
            return {FiscalYearStatus::Open, {}};
        }
        if (year.status == FiscalYearStatus::Closed)
            return refuse(QStringLiteral("FISCAL_YEAR_CLOSED"), QStringLiteral("Un exercice clôturé ne peut être ni verrouillé ni déverrouillé."));
        return refuse(QStringLiteral("INVALID_TRANSITION"), QStringLiteral("Seul un exercice en cours peut être verrouillé."));
    case Action::Close:
        if (year.status == FiscalYearStatus::Open || year.status == FiscalYearStatus::Locked)
            return {FiscalYearStatus::Closed, {}};
        if (year.status == FiscalYearStatus::Closed)
            return refuse(QStringLiteral("FISCAL_YEAR_CLOSED"), QStringLiteral("L'exercice %1 est déjà clôturé.").arg(year.year));
        return refuse(QStringLiteral("INVALID_TRANSITION"), QStringLiteral("Seul un exercice en cours ou verrouillé peut être clôturé."));
    case Action::Reopen: {
        if (year.status != FiscalYearStatus::Closed)
            return refuse(QStringLiteral("INVALID_TRANSITION"), QStringLiteral("Seul un exercice clôturé peut être rouvert."));
        // The CLOSED year being reopened is not counted, so two other OPEN years block it.
        const CreationRule rule = creationRule(all);
        if (!rule.canCreate)
            return refuse(QStringLiteral("MAX_OPEN_FISCAL_YEARS"),
                          QStringLiteral("Maximum 2 exercices ouverts simultanément. Clôturez l’exercice %1 avant d’en rouvrir un autre.")
                              .arg(rule.oldestOpenYear));
        return {FiscalYearStatus::Open, {}};
    }
    }
    // Only an Action value outside the three handled cases reaches this line.
    return refuse(QStringLiteral("INVALID_TRANSITION"), QStringLiteral("Opération impossible."));
}

} // namespace fiscal
} // namespace veltora::domain
