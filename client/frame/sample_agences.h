#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace veltora::frame {

// The four agencies shown while a company has none of its own on the server. They exist only
// on screen: their ids must never reach the service (as a record to change, or in a member's
// or a document's agency list).
QJsonArray sampleAgences();
bool isSampleAgenceId(const QString &id);
// `ids` without the sample ones, in order.
QStringList withoutSampleAgences(const QStringList &ids);

} // namespace veltora::frame
