#pragma once

#include "domain/treasury/statement.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace veltora::service::treasury {

enum class StatementFormat { Csv, Ofx, Pdf, Unknown };

// Judged on the bytes (a PDF header, an OFX header or <OFX> tag, readable text), never on the
// name alone; spreadsheets, images and other binaries are Unknown.
StatementFormat sniffStatement(const QByteArray &bytes);

// An OFX or QFX statement read with libofx; none when the file is not one it can read.
std::optional<domain::treasury::Statement> readOfxStatement(const QByteArray &bytes);

// The text layer of a PDF, pages laid out as on paper; none when the file is no readable PDF,
// an empty text when it has no text layer (a scan).
std::optional<QString> pdfText(const QByteArray &bytes);

} // namespace veltora::service::treasury
