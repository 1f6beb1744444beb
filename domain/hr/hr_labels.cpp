/*
 * Turns HR codes into French screen texts: contract types worded per screen, leave types and
 * statuses, and amounts in FCFA. Unknown codes come back as given, so an unlisted value still
 * shows.
 */
#include "domain/hr/hr_labels.h"

#include "domain/money/french_number.h"
#include "domain/money/rounding.h"

#include <QHash>

namespace veltora::domain::hr {

QString contractLabel(const QString &type, LabelSet set)
{
    // Each list holds one label per LabelSet value, indexed by the enum's integer, so entries must
    // follow Register, Dashboard, ChartCard, ChartEditor order; adding a LabelSet value needs a
    // fifth entry in every list.
    static const QHash<QString, QStringList> labels{
        {QStringLiteral("FULL_TIME"), {QStringLiteral("Temps plein"), QStringLiteral("Temps plein"), QStringLiteral("CDI"), QStringLiteral("CDI — Temps plein")}},
        {QStringLiteral("PART_TIME"), {QStringLiteral("Temps partiel"), QStringLiteral("Temps partiel"), QStringLiteral("Temps partiel"), QStringLiteral("Temps partiel")}},
        {QStringLiteral("CONTRACT"), {QStringLiteral("CDD"), QStringLiteral("Contractuel"), QStringLiteral("CDD"), QStringLiteral("CDD")}},
        {QStringLiteral("INTERN"), {QStringLiteral("Stage"), QStringLiteral("Stagiaire"), QStringLiteral("Stage"), QStringLiteral("Stage")}},
    };
    const auto it = labels.constFind(type);
    // FULL_TIME with ChartCard gives index 2, "CDI"; an unknown type returns the type itself.
    return it == labels.constEnd() ? type : it->at(int(set));
}

QString leaveTypeLabel(const QString &type)
{
    static const QHash<QString, QString> labels{{QStringLiteral("CP"), QStringLiteral("Congés payés")}, {QStringLiteral("RTT"), QStringLiteral("RTT")},
                                                {QStringLiteral("SICK"), QStringLiteral("Maladie")}, {QStringLiteral("MATERNITY"), QStringLiteral("Maternité")},
                                                {QStringLiteral("UNPAID"), QStringLiteral("Sans solde")}};
    return labels.value(type, type);
}

QString leaveStatusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("PENDING"), QStringLiteral("En attente")},
                                                {QStringLiteral("APPROVED"), QStringLiteral("Approuvé")},
                                                {QStringLiteral("REJECTED"), QStringLiteral("Refusé")},
                                                {QStringLiteral("CANCELLED"), QStringLiteral("Annulé")}};
    return labels.value(status, status);
}

QString fcfa(qint64 cents)
{
    // Cents are turned into whole units by centsToUnitsHalfAwayFromZero before grouping, so no
    // decimals are shown.
    return domain::groupDigits(domain::centsToUnitsHalfAwayFromZero(cents)) + QStringLiteral(" FCFA");
}

} // namespace veltora::domain::hr
