/*
 * Turns company accounts, party accounts and the reference chart into the chart view's rows,
 * counts and captions. rows() merges the sources: company accounts always appear, while party and
 * reference lines are added only on the All tab. Duplicates are dropped by normalized number in
 * the order company, parties, chart; the result is then filtered by search and class and sorted by
 * number. The counts recompute ownNumbers on each call. The three lists are set once in the
 * constructor and never modified afterwards.
 */
#include "client/accounting/rules/chart_rows.h"

#include "domain/accounting/reference_chart.h"
#include "domain/money/money.h"

#include <QSet>
#include <algorithm>

namespace veltora::accounting {

CompanyAccount CompanyAccount::fromJson(const QJsonObject &o)
{
    CompanyAccount a;
    a.id = o.value(QStringLiteral("id")).toString();
    a.numero = o.value(QStringLiteral("numero")).toString();
    a.intitule = o.value(QStringLiteral("intitule")).toString();
    a.classe = o.value(QStringLiteral("classe")).toInt();
    a.type = o.value(QStringLiteral("type")).toString();
    a.isSystem = o.value(QStringLiteral("isSystem")).toBool();
    a.isCentralizer = o.value(QStringLiteral("isCentralizer")).toBool();
    // Balances are converted to cents by toCents.
    a.soldeDebiteur = domain::toCents(o.value(QStringLiteral("soldeDebiteur")));
    a.soldeCrediteur = domain::toCents(o.value(QStringLiteral("soldeCrediteur")));
    a.soldeNet = domain::toCents(o.value(QStringLiteral("soldeNet")));
    return a;
}

QList<PartyAccount> PartyAccount::fromTiers(const QJsonArray &tiers)
{
    QList<PartyAccount> out;
    for (const QJsonValue &v : tiers) {
        // Entries with a blank number are skipped. Kept numbers are normalized, and an entry is a
        // supplier only when its type is "fournisseur".
        const QString numero = domain::normalizeAccountNumber(v[QStringLiteral("numero")].toString());
        if (numero.isEmpty())
            continue;
        out.append({v[QStringLiteral("id")].toString(), numero, v[QStringLiteral("intitule")].toString(),
                    v[QStringLiteral("type")].toString() == u"fournisseur"});
    }
    return out;
}

ChartRows::ChartRows(QList<CompanyAccount> accounts, QList<PartyAccount> parties, QList<ReferenceLine> chart)
    : m_accounts(std::move(accounts)), m_parties(std::move(parties)), m_chart(std::move(chart))
{
}

QSet<QString> ChartRows::ownNumbers() const
{
    QSet<QString> own;
    for (const CompanyAccount &a : m_accounts)
        own.insert(domain::normalizeAccountNumber(a.numero));
    return own;
}

const CompanyAccount *ChartRows::accountByNumber(const QString &numero) const
{
    // The match is exact, without normalization. The pointer refers into m_accounts and stays
    // valid as long as this object lives.
    for (const CompanyAccount &a : m_accounts)
        if (a.numero == numero)
            return &a;
    return nullptr;
}

QList<ChartRow> ChartRows::rows(const ChartRowsQuery &q) const
{
    const QSet<QString> own = ownNumbers();
    QSet<QString> party;
    QList<ChartRow> out;
    for (const CompanyAccount &a : m_accounts)
        if (a.isCentralizer == (q.tab == ChartTab::Centralizers))
            out.append({RowSource::Active, a.numero, a.intitule, a.classe, a.type, false, a});
    if (q.tab == ChartTab::All) {
        // The zone's reference chart supplies the type shown for party rows.
        const domain::ReferenceChart &chart = domain::ReferenceChart::forZone(q.zone);
        for (const PartyAccount &p : m_parties) {
            const QString numero = domain::normalizeAccountNumber(p.numero);
            // Every party number is recorded, including those that are company accounts, so chart
            // lines under those numbers are hidden too.
            party.insert(numero);
            if (!own.contains(numero))
                out.append({RowSource::Tiers, numero, p.intitule, domain::accountClass(numero),
                            domain::accountTypeKey(chart.typeOf(numero)), p.supplier, std::nullopt});
        }
        if (q.showPlan)
            for (const ReferenceLine &r : m_chart)
                if (const QString numero = domain::normalizeAccountNumber(r.numero); !own.contains(numero) && !party.contains(numero))
                    out.append({RowSource::Plan, r.numero, r.intitule, r.classe, r.type, false, std::nullopt});
    }
    const QString search = q.search.trimmed().toLower();
    QList<ChartRow> kept;
    for (const ChartRow &r : out) {
        // The search matches number or title in lower case. The class filter applies only on the
        // All tab.
        if (!search.isEmpty() && !r.numero.toLower().contains(search) && !r.intitule.toLower().contains(search))
            continue;
        if (q.tab == ChartTab::All && q.classe && r.classe != *q.classe)
            continue;
        kept.append(r);
    }
    // Numbers compare as text, so "401100" sorts before "411". Equal numbers keep source order.
    std::stable_sort(kept.begin(), kept.end(), [](const ChartRow &a, const ChartRow &b) { return a.numero < b.numero; });
    return kept;
}

QList<int> ChartRows::classChips(const ChartRowsQuery &q) const
{
    if (q.tab == ChartTab::Centralizers)
        return {};
    // Chips come from the tab's rows without class or search, so selecting a chip does not hide
    // the other chips; showPlan still applies.
    ChartRowsQuery all = q;
    all.classe.reset();
    all.search.clear();
    QSet<int> classes;
    for (const ChartRow &r : rows(all))
        classes.insert(r.classe);
    QList<int> out(classes.begin(), classes.end());
    std::sort(out.begin(), out.end());
    return out;
}

int ChartRows::activeCount() const
{
    return int(std::count_if(m_accounts.begin(), m_accounts.end(), [](const CompanyAccount &a) { return !a.isCentralizer; }));
}

int ChartRows::centralizerCount() const
{
    return int(m_accounts.size()) - activeCount();
}

int ChartRows::planAvailableCount() const
{
    const QSet<QString> own = ownNumbers();
    // Parties are not excluded here, unlike in rows().
    return int(std::count_if(m_chart.begin(), m_chart.end(),
                             [&](const ReferenceLine &r) { return !own.contains(domain::normalizeAccountNumber(r.numero)); }));
}

int ChartRows::tiersToRegisterCount() const
{
    const QSet<QString> own = ownNumbers();
    QSet<QString> tiers;
    for (const PartyAccount &p : m_parties)
        if (!own.contains(domain::normalizeAccountNumber(p.numero)))
            tiers.insert(p.id + (p.supplier ? QStringLiteral("/f") : QStringLiteral("/c")));
    return int(tiers.size());
}

QString ChartRows::subtitle(ChartTab tab) const
{
    const int n = int(m_accounts.size());
    if (tab == ChartTab::Centralizers) {
        const int c = centralizerCount();
        return QStringLiteral("%1 %2 sur %3 comptes")
            .arg(c)
            .arg(c == 1 ? QStringLiteral("centralisateur actif") : QStringLiteral("centralisateurs actifs"))
            .arg(n);
    }
    QString text = QStringLiteral("%1 %2 · %3 disponibles dans le plan")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("compte actif") : QStringLiteral("comptes actifs"))
                       .arg(planAvailableCount());
    if (const int k = tiersToRegisterCount(); k > 0)
        text += QStringLiteral(" · %1 tiers à enregistrer").arg(k);
    return text;
}

QString ChartRows::showPlanLabel() const
{
    return QStringLiteral("Afficher tous les comptes du plan (%1 non activés)").arg(planAvailableCount());
}

ChartRows::Totals ChartRows::totals() const
{
    Totals t;
    for (const CompanyAccount &a : m_accounts) {
        t.debit += a.soldeDebiteur;
        t.credit += a.soldeCrediteur;
    }
    // The difference is taken as an absolute value; debit 500 and credit 800 give 300.
    t.difference = t.debit > t.credit ? t.debit - t.credit : t.credit - t.debit;
    return t;
}

QList<CompanyAccount> ChartRows::subAccounts(const CompanyAccount &centralizer) const
{
    const QString root = domain::centralizerRoot(centralizer.numero);
    QList<CompanyAccount> out;
    for (const CompanyAccount &a : m_accounts)
        if (!a.isCentralizer && a.id != centralizer.id && a.numero.startsWith(root))
            out.append(a);
    std::sort(out.begin(), out.end(), [](const CompanyAccount &a, const CompanyAccount &b) { return a.numero < b.numero; });
    return out;
}

RowDeletion ChartRows::deletion(const CompanyAccount &a)
{
    // The order of checks matters: centralizers are deletable even when they are system accounts,
    // system accounts are locked, and otherwise a positive balance gives Moved.
    if (a.isCentralizer)
        return RowDeletion::Delete;
    if (a.isSystem)
        return RowDeletion::Locked;
    if (a.soldeDebiteur > 0 || a.soldeCrediteur > 0)
        return RowDeletion::Moved;
    return RowDeletion::Delete;
}

} // namespace veltora::accounting
