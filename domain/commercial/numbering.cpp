/*
 * Holds the fixed table of commercial collections that the service keeps as plain records, and the
 * rules for their identifiers: a prefix followed by a zero-padded number. identifierNumber reads
 * the number back from an identifier. nextNumber uses it to give one more than the highest number
 * found, which a caller can pass to formatIdentifier with the collection's prefix and width.
 */
#include "domain/commercial/numbering.h"

namespace veltora::domain::commercial {

const QList<Collection> &collections()
{
    // Built once, on the first call; collection() returns pointers into this static list, and they
    // stay valid for the life of the program.
    static const QList<Collection> all = {
        {QStringLiteral("/sales-orders"), QStringLiteral("sales-orders"), QStringLiteral("CMD-"), 4,
         {QStringLiteral("En cours"), QStringLiteral("En attente"), QStringLiteral("Livrée"), QStringLiteral("Annulée")}},
        {QStringLiteral("/recurring-sales"), QStringLiteral("recurring-sales"), QStringLiteral("VR-"), 4,
         {QStringLiteral("Actif"), QStringLiteral("En pause"), QStringLiteral("Annulé"), QStringLiteral("Expiré")}},
        {QStringLiteral("/delivery-notes"), QStringLiteral("delivery-notes"), QStringLiteral("BL-"), 4,
         {QStringLiteral("En préparation"), QStringLiteral("Expédié"), QStringLiteral("Livré"), QStringLiteral("Retourné")}},
        {QStringLiteral("/returns"), QStringLiteral("returns"), QStringLiteral("RET-"), 4,
         {QStringLiteral("En cours"), QStringLiteral("Validé"), QStringLiteral("Remboursé"), QStringLiteral("Refusé")}},
        {QStringLiteral("/goods-receipts"), QStringLiteral("goods-receipts"), QStringLiteral("BR-"), 4,
         {QStringLiteral("Attendu"), QStringLiteral("Reçu partiel"), QStringLiteral("Reçu"), QStringLiteral("Litige")}},
        {QStringLiteral("/stock-movements"), QStringLiteral("stock-movements"), QStringLiteral("MVT-"), 3, {}},
        {QStringLiteral("/clients"), QStringLiteral("clients"), QStringLiteral("CLI-"), 3, {}},
        {QStringLiteral("/suppliers"), QStringLiteral("suppliers"), QStringLiteral("FRN-"), 3, {}},
    };
    return all;
}

const Collection *collection(const QString &key)
{
    for (const Collection &c : collections())
        if (c.key == key)
            return &c;
    return nullptr;
}

QString formatIdentifier(const QString &prefix, int width, qint64 number)
{
    // Pads with zeros up to the width: width 4 and number 7 give "CMD-0007".
    return prefix + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

std::optional<qint64> identifierNumber(const QString &prefix, const QString &id)
{
    // The prefix match is case-sensitive, and an identifier that is only the prefix has no number.
    if (!id.startsWith(prefix) || id.size() == prefix.size())
        return std::nullopt;
    const QStringView digits = QStringView(id).mid(prefix.size());
    // Only ASCII digits are accepted, so signs, spaces and forms such as "BL-12a" give none.
    for (QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // A run of digits too long for qint64 makes toLongLong fail, which also gives none.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

qint64 nextNumber(const QString &prefix, const QStringList &ids)
{
    // Identifiers of another prefix or form are ignored. Starting at 0 gives 1 when none match,
    // and gaps are not reused: BL-0001 and BL-0005 give 6.
    qint64 highest = 0;
    for (const QString &id : ids)
        if (const auto n = identifierNumber(prefix, id))
            highest = std::max(highest, *n);
    return highest + 1;
}

bool isProvisionalArticleId(const QString &id)
{
    return id.startsWith(QLatin1String("ART-"), Qt::CaseInsensitive);
}

} // namespace veltora::domain::commercial
