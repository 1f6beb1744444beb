#pragma once

#include "domain/accounting/account_number.h"
#include "domain/country/country_profile.h"

#include <QHash>
#include <QList>
#include <QString>

namespace veltora::domain {

struct ChartEntry
{
    QString numero;
    QString intitule;
    int classe = 0;
    AccountType type = AccountType::Charge;
};

// The reference chart of one accounting zone: SYSCOHADA révisé for OHADA, the French PCG for
// FRANCE, a chart titled on the IAS 1 captions for IFRS. Read from the data files compiled in.
class ReferenceChart
{
public:
    AccountingZone zone() const { return m_zone; }
    QString flag() const;
    QString label() const;
    const QList<ChartEntry> &entries() const { return m_entries; }

    // The entry with exactly this number (as the chart writes it: "401", "4452").
    const ChartEntry *find(QStringView numero) const;
    // The longest chart number the given (stored or typed) number starts with.
    const ChartEntry *closest(QStringView number) const;
    // The chart's title for a stored number: the closest entry's title.
    QString titleFor(QStringView number) const;
    // The one type rule of the product, by class: 1 PASSIF; 2, 3, 5 ACTIF; 40 PASSIF, 41 ACTIF,
    // the rest of 4 by the sign the chart gives its closest account (PASSIF when none);
    // 6 CHARGE; 7 PRODUIT; 8 as the chart lists it (CHARGE when none); 9 CHARGE.
    AccountType typeOf(QStringView number) const;

    static const ReferenceChart &forZone(AccountingZone zone);
    // Reads "numero|intitule[|TYPE]" lines ('#' starts a comment); used by the tests too.
    static ReferenceChart parse(AccountingZone zone, const QString &text);

private:
    AccountingZone m_zone = AccountingZone::Ohada;
    QList<ChartEntry> m_entries;
    QHash<QString, qsizetype> m_index;
    QHash<QString, AccountType> m_signs; // the third column, where given
};

} // namespace veltora::domain
