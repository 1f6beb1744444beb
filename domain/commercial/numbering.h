#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace veltora::domain::commercial {

// A collection of the commercial store that the service keeps as plain records: its route,
// the prefix and width of its identifiers, and the statuses a record may take (none: no status).
struct Collection
{
    QString route;        // "/sales-orders"
    QString key;          // "sales-orders": the name under which the service keeps it
    QString prefix;       // "CMD-"
    int width = 4;
    QStringList statuses; // first: the status of a new record
};

const QList<Collection> &collections();
const Collection *collection(const QString &key);

// "BL-0001", "MVT-012"; a number wider than the width is written in full ("CMD-12345").
QString formatIdentifier(const QString &prefix, int width, qint64 number);
// The number of an identifier of that prefix ("BL-0042" → 42); none for another form.
std::optional<qint64> identifierNumber(const QString &prefix, const QString &id);
// One more than the highest number in use among `ids` (1 for none).
qint64 nextNumber(const QString &prefix, const QStringList &ids);

// A provisional article: its identifier begins with "ART-" (any letter case); such an id never
// reaches the service as an article reference.
bool isProvisionalArticleId(const QString &id);

} // namespace veltora::domain::commercial
