/*
 * Supplies the default journals and the journals built from stored settings text. Unreadable JSON
 * yields a document with no journals array, so no journal is found and the defaults are returned.
 */
#include "domain/accounting/journals.h"

#include "domain/accounting/posting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace veltora::domain {

const QList<Journal> &defaultJournals()
{
    // Built once on first call and returned by reference, so every caller shares the same list.
    static const QList<Journal> journals{
        {QStringLiteral("VTE"), QStringLiteral("Ventes")},
        {QStringLiteral("ACH"), QStringLiteral("Achats")},
        {QStringLiteral("BNQ"), QStringLiteral("Banque")},
        {QStringLiteral("CAI"), QStringLiteral("Caisse")},
        {QStringLiteral("OD"), QStringLiteral("Opérations diverses")},
        {QStringLiteral("PAY"), QStringLiteral("Paie")},
        {QStringLiteral("AN"), QStringLiteral("À-nouveaux")},
    };
    return journals;
}

QList<Journal> offeredJournals(const QString &storedSettings)
{
    const QJsonDocument doc = QJsonDocument::fromJson(storedSettings.toUtf8());
    QList<Journal> out;
    QSet<QString> seen;
    for (const QJsonValue &v : doc.object().value(QStringLiteral("journals")).toArray()) {
        const QJsonObject j = v.toObject();
        // Only an explicit false hides a journal; a missing or non-boolean isActive keeps it.
        if (j.value(QStringLiteral("isActive")) == QJsonValue(false))
            continue;
        // Codes are compared after canonicalJournalCode, so "BQ" and "BNQ" count as one code and
        // only the first is kept.
        const QString code = canonicalJournalCode(j.value(QStringLiteral("code")).toString());
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        const QString label = j.value(QStringLiteral("label")).toString();
        out.append({code, label.isEmpty() ? code : label});
    }
    // Also covers settings whose journals are all inactive, without a code, or duplicates.
    return out.isEmpty() ? defaultJournals() : out;
}

} // namespace veltora::domain
