/*
 * Loads the reference chart of each accounting zone from compiled-in text files and answers number
 * lookups on it. forZone parses all three charts on its first call and returns references to
 * function-static charts. parse fills the entry list, a number-to-position index and the optional
 * sign column, then types every entry through typeOf, which reads those signs. find matches a
 * number exactly, while closest and titleFor shorten the number until some entry matches.
 */
#include "domain/accounting/reference_chart.h"

#include <QFile>
#include <mutex>

// Resources of a static library are registered by hand, once, before the first read.
static void initChartResources()
{
    // Called only inside forZone's call_once, so the chart files are registered once and before
    // the first of them is opened.
    Q_INIT_RESOURCE(charts);
}

namespace veltora::domain {

QString ReferenceChart::flag() const
{
    switch (m_zone) {
    case AccountingZone::Ohada: return QStringLiteral("🌍");
    case AccountingZone::France: return QStringLiteral("🇫🇷");
    case AccountingZone::Ifrs: return QStringLiteral("🌐");
    }
    return {};
}

QString ReferenceChart::label() const
{
    switch (m_zone) {
    case AccountingZone::Ohada: return QStringLiteral("Plan comptable SYSCOHADA révisé 2017");
    case AccountingZone::France: return QStringLiteral("Plan comptable général (PCG)");
    case AccountingZone::Ifrs: return QStringLiteral("Plan de comptes IFRS (présentation IAS 1)");
    }
    return {};
}

const ChartEntry *ReferenceChart::find(QStringView numero) const
{
    const auto it = m_index.constFind(numero.toString());
    return it == m_index.constEnd() ? nullptr : &m_entries.at(*it);
}

const ChartEntry *ReferenceChart::closest(QStringView number) const
{
    // Tries the longest prefix first, capped at 9 characters, and stops at 2. For "401100" it
    // looks up "401100", "40110", "4011", then "401" and returns that entry. Single-digit rows are
    // never matched, so a number with no match of two or more characters gives nullptr.
    for (qsizetype len = qMin<qsizetype>(number.size(), 9); len >= 2; --len)
        if (const ChartEntry *e = find(number.left(len)))
            return e;
    return nullptr;
}

QString ReferenceChart::titleFor(QStringView number) const
{
    const ChartEntry *e = closest(number);
    return e ? e->intitule : QString();
}

AccountType ReferenceChart::typeOf(QStringView number) const
{
    switch (accountClass(number)) {
    case 1: return AccountType::Passif;
    case 2:
    case 3:
    case 5: return AccountType::Actif;
    case 6: return AccountType::Charge;
    case 7: return AccountType::Produit;
    case 9: return AccountType::Charge;
    case 4:
        // Within class 4, the 40 and 41 prefixes are fixed. Any other class-4 number falls through
        // to the sign lookup that class 8 uses.
        if (number.startsWith(u"40"))
            return AccountType::Passif;
        if (number.startsWith(u"41"))
            return AccountType::Actif;
        [[fallthrough]];
    case 8: {
        // This is the same longest-prefix walk as closest, but it runs over m_signs only. Only
        // rows that carried a readable third column can decide the type.
        for (qsizetype len = qMin<qsizetype>(number.size(), 9); len >= 2; --len) {
            const auto it = m_signs.constFind(number.left(len).toString());
            if (it != m_signs.constEnd())
                return *it;
        }
        // With no signed prefix, class 8 defaults to Charge and the rest of class 4 to Passif.
        return accountClass(number) == 8 ? AccountType::Charge : AccountType::Passif;
    }
    }
    return AccountType::Charge;
}

ReferenceChart ReferenceChart::parse(AccountingZone zone, const QString &text)
{
    ReferenceChart chart;
    chart.m_zone = zone;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto parts = line.split(u'|');
        if (parts.size() < 2)
            continue;
        ChartEntry e;
        e.numero = parts.at(0).trimmed().toString();
        e.intitule = parts.at(1).trimmed().toString();
        e.classe = accountClass(e.numero);
        if (parts.size() >= 3)
            if (const auto t = accountTypeFromKey(parts.at(2).trimmed()))
                chart.m_signs.insert(e.numero, *t);
        // A repeated number overwrites the index, so find returns the later row while both rows
        // stay in entries().
        chart.m_index.insert(e.numero, chart.m_entries.size());
        chart.m_entries.append(e);
    }
    // Types are set only after every line is read. typeOf for classes 4 and 8 consults m_signs,
    // and a signed prefix may appear later in the file than the accounts it governs.
    for (ChartEntry &e : chart.m_entries)
        e.type = chart.typeOf(e.numero);
    return chart;
}

const ReferenceChart &ReferenceChart::forZone(AccountingZone zone)
{
    static std::once_flag once;
    static ReferenceChart charts[3];
    std::call_once(once, [] {
        initChartResources();
        const std::pair<AccountingZone, const char *> files[] = {
            {AccountingZone::Ohada, ":/veltora/charts/syscohada.txt"},
            {AccountingZone::France, ":/veltora/charts/pcg.txt"},
            {AccountingZone::Ifrs, ":/veltora/charts/ifrs.txt"},
        };
        for (const auto &[z, path] : files) {
            QFile f(QString::fromLatin1(path));
            f.open(QIODevice::ReadOnly);
            charts[int(z)] = parse(z, QString::fromUtf8(f.readAll()));
        }
    });
    return charts[int(zone)];
}

} // namespace veltora::domain
