#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The store's records (French field names, French statuses) from the service's records, and the
// service bodies from the store's records. Amounts are plain numbers rounded to the hundredth.
namespace veltora::domain::commercial {

// Service → store. Each keeps the service's `id` as `serviceId` and shows `reference` as `id`
// for invoices and purchases; articles keep the service `id`.
QJsonObject purchaseOrderFromService(const QJsonObject &purchase);
QJsonObject purchaseInvoiceFromService(const QJsonObject &purchase);
QJsonObject salesInvoiceFromService(const QJsonObject &invoice);
QJsonObject articleFromService(const QJsonObject &article);

// Store → service bodies. `clientId` is the service id of the invoice's client.
QJsonObject purchaseOrderBody(const QJsonObject &order);
QJsonObject purchaseOrderChange(const QJsonObject &change);
QJsonObject purchaseInvoiceBody(const QJsonObject &invoice);
QJsonObject salesInvoiceBody(const QJsonObject &invoice, const QString &clientId);
QJsonObject articleBody(const QJsonObject &article);
QJsonObject articleChange(const QJsonObject &change);

// Party accounts: every client with a non-blank `compte`, then every supplier with one, in list order:
// `{id, numero, intitule, type, agence}`.
QJsonArray partyAccounts(const QList<QJsonObject> &clients, const QList<QJsonObject> &suppliers);

// "The first ten characters" of a date or time stamp; empty for anything but a text.
QString dayOf(const QJsonValue &value);
// An agency name from a record: a text, or the `nom` of an object; "Siège" when absent.
QString agencyName(const QJsonValue &value);

} // namespace veltora::domain::commercial
