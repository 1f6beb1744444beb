/*
 * Translates between the service's upper-case status codes and the French statuses the store
 * shows, through small tables of code/shown pairs scanned in order. Reading goes from code to
 * shown text and falls back to a default for an unknown code. Writing goes from shown text to code
 * and yields nothing for unknown text. Purchases are read through two tables but written through
 * one, kPurchaseWrite, which maps several shown statuses onto one code, so a round trip need not
 * return the status it started from ("En retard" is written as SENT and reads back as "Validée"
 * for an invoice).
 */
#include "domain/commercial/commercial_status.h"

#include <QHash>
#include <QStringList>

namespace veltora::domain::commercial {

namespace {
struct Pair
{
    const char *code;
    const char *shown;
};
// One to one: each code and each shown text appears once, so both directions are exact.
constexpr Pair kSales[] = {
    {"DRAFT", "Brouillon"}, {"SENT", "Envoyée"}, {"PAID", "Payée"}, {"OVERDUE", "En retard"}, {"CANCELLED", "Annulée"},
};
// PARTIAL and SENT both show as "En cours"; written back, "En cours" becomes SENT through
// kPurchaseWrite.
constexpr Pair kOrderRead[] = {
    {"DRAFT", "En attente"}, {"SENT", "En cours"}, {"RECEIVED", "Reçue"}, {"PARTIAL", "En cours"}, {"CANCELLED", "Annulée"},
};
// SENT, RECEIVED and PARTIAL all read as "Validée"; written back, "Validée" becomes RECEIVED.
constexpr Pair kInvoiceRead[] = {
    {"DRAFT", "À valider"}, {"SENT", "Validée"}, {"RECEIVED", "Validée"}, {"PARTIAL", "Validée"}, {"CANCELLED", "Annulée"},
};
// Several shown statuses share a code, but each shown text appears only once, so the lookup from
// shown text to code has a single answer.
constexpr Pair kPurchaseWrite[] = {
    {"DRAFT", "En attente"}, {"DRAFT", "À valider"}, {"SENT", "En cours"}, {"SENT", "En retard"},
    {"RECEIVED", "Reçue"}, {"RECEIVED", "Validée"}, {"RECEIVED", "Payée"}, {"CANCELLED", "Annulée"},
};

template<std::size_t N>
QString shownFor(const Pair (&table)[N], const QString &code, const char *fallback)
{
    // Linear scan where the first matching code wins; the comparison is case-sensitive, so "draft"
    // gets the fallback.
    for (const Pair &p : table)
        if (code == QLatin1String(p.code))
            return QString::fromUtf8(p.shown);
    return QString::fromUtf8(fallback);
}

template<std::size_t N>
std::optional<QString> codeFor(const Pair (&table)[N], const QString &shown)
{
    // Each table entry is decoded from UTF-8 so that accented texts such as "Reçue" compare
    // exactly with the shown text.
    for (const Pair &p : table)
        if (shown == QString::fromUtf8(p.shown))
            return QString::fromLatin1(p.code);
    return std::nullopt;
}
} // namespace

QString salesStatusShown(const QString &serviceStatus)
{
    return shownFor(kSales, serviceStatus, "Brouillon");
}

std::optional<QString> salesStatusCode(const QString &shown)
{
    return codeFor(kSales, shown);
}

QString purchaseOrderStatusShown(const QString &serviceStatus)
{
    return shownFor(kOrderRead, serviceStatus, "En cours");
}

QString purchaseInvoiceStatusShown(const QString &serviceStatus)
{
    return shownFor(kInvoiceRead, serviceStatus, "À valider");
}

std::optional<QString> purchaseStatusCode(const QString &shown)
{
    return codeFor(kPurchaseWrite, shown);
}

bool isPurchaseOrderStatus(const QString &shown)
{
    // Only these four texts are accepted for an order, so "À valider" or "Validée" is refused here
    // even though purchaseStatusCode maps it.
    static const QStringList all{QStringLiteral("En attente"), QStringLiteral("En cours"), QStringLiteral("Reçue"), QStringLiteral("Annulée")};
    return all.contains(shown);
}

bool isPurchaseInvoiceStatus(const QString &shown)
{
    static const QStringList all{QStringLiteral("À valider"), QStringLiteral("Validée"), QStringLiteral("Payée"),
                                 QStringLiteral("En retard"), QStringLiteral("Annulée")};
    return all.contains(shown);
}

} // namespace veltora::domain::commercial
