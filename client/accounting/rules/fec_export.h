#pragma once

#include <QByteArray>
#include <QString>

namespace veltora::accounting {

// The French audit file of a fiscal year (FRANCE zone only), as the service names and serves it.
namespace fec_export {

// Whether the journal offers "Exporter le FEC": the company's accounting zone is FRANCE.
bool offered(const QString &accountingZone);

// The file name the service gave (Content-Disposition `filename="…"`), reduced to a bare name;
// `fallback` when absent or unusable.
QString fileName(const QByteArray &contentDisposition, const QString &fallback);

} // namespace fec_export
} // namespace veltora::accounting
