#pragma once

#include "domain/accounting/account_number.h"
#include "domain/country/country_profile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace veltora::accounting {

// A company account as `/accounting/comptes` answers it; balances in cents.
struct CompanyAccount
{
    QString id;
    QString numero;
    QString intitule;
    int classe = 0;
    QString type;
    bool isSystem = false;
    bool isCentralizer = false;
    qint64 soldeDebiteur = 0;
    qint64 soldeCrediteur = 0;
    qint64 soldeNet = 0;

    static CompanyAccount fromJson(const QJsonObject &o);
};

// A client or supplier whose account field is filled (built from the commercial records).
struct PartyAccount
{
    QString id;
    QString numero;
    QString intitule;
    bool supplier = false;

    // From the commercial store's party accounts (`id`, `numero`, `intitule`, `type`), clients
    // first; numbers in their stored form, blank ones left out.
    static QList<PartyAccount> fromTiers(const QJsonArray &tiers);
};

struct ReferenceLine
{
    QString numero;
    QString intitule;
    int classe = 0;
    QString type;
};

enum class RowSource { Active, Tiers, Plan };
enum class ChartTab { All, Centralizers };
// What the actions cell of an active row offers.
enum class RowDeletion { Delete, Locked, Moved };

struct ChartRow
{
    RowSource source = RowSource::Active;
    QString numero;
    QString intitule;
    int classe = 0;
    QString type;
    bool supplier = false;             // tiers rows
    std::optional<CompanyAccount> account; // active rows
};

struct ChartRowsQuery
{
    ChartTab tab = ChartTab::All;
    QString search;
    std::optional<int> classe;         // the selected class chip
    bool showPlan = false;             // "Afficher tous les comptes du plan"
    domain::AccountingZone zone = domain::AccountingZone::Ohada;
};

// The chart view's lists, built from the three sources; no widget involved. Numbers are compared
// in their stored form, so reference line 411 is the company's 411000000 once activated.
class ChartRows
{
public:
    ChartRows(QList<CompanyAccount> accounts, QList<PartyAccount> parties, QList<ReferenceLine> chart);

    // The rows of a tab, filtered by search and class, sorted by number.
    QList<ChartRow> rows(const ChartRowsQuery &query) const;
    // The class chips of a tab ("Cl. {n}" for each class present), ascending; none on the centralising tab.
    QList<int> classChips(const ChartRowsQuery &query) const;

    int activeCount() const;            // non-centralising company accounts
    int centralizerCount() const;
    int planAvailableCount() const;     // reference lines that are not company accounts
    int tiersToRegisterCount() const;   // party accounts that are not company accounts

    // "{n} comptes actifs · {m} disponibles dans le plan · {k} tiers à enregistrer", or the
    // centralising tab's "{c} centralisateurs actifs sur {n} comptes".
    QString subtitle(ChartTab tab) const;
    QString showPlanLabel() const;      // "Afficher tous les comptes du plan ({n} non activés)"

    // Sums over every company account: debit, credit, |debit − credit|.
    struct Totals { qint64 debit = 0; qint64 credit = 0; qint64 difference = 0; };
    Totals totals() const;

    // Sub-accounts of a centralising account: the other, non-centralising accounts under its root.
    QList<CompanyAccount> subAccounts(const CompanyAccount &centralizer) const;
    static RowDeletion deletion(const CompanyAccount &account);

    const QList<CompanyAccount> &accounts() const { return m_accounts; }
    const CompanyAccount *accountByNumber(const QString &numero) const;

private:
    QSet<QString> ownNumbers() const;

    QList<CompanyAccount> m_accounts;
    QList<PartyAccount> m_parties;
    QList<ReferenceLine> m_chart;
};

} // namespace veltora::accounting
