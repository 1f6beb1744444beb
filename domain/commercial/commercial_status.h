#pragma once

#include <QString>
#include <optional>

// The commercial records show French statuses; the service keeps its own upper-case codes.
namespace veltora::domain::commercial {

// Sales invoices: one to one both ways; an unknown code shows as "Brouillon".
QString salesStatusShown(const QString &serviceStatus);
// The code for a shown status; none for a text that is not one of the five.
std::optional<QString> salesStatusCode(const QString &shown);

// Purchases share one code set, read through two tables (orders, invoices) and written through one.
QString purchaseOrderStatusShown(const QString &serviceStatus);
QString purchaseInvoiceStatusShown(const QString &serviceStatus);
std::optional<QString> purchaseStatusCode(const QString &shown);

// The statuses a purchase may be shown with, orders and invoices together.
bool isPurchaseOrderStatus(const QString &shown);
bool isPurchaseInvoiceStatus(const QString &shown);

} // namespace veltora::domain::commercial
