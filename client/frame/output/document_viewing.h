#pragma once

#include <QByteArray>
#include <QString>

namespace veltora::output {

// Writes a fetched document into the program's own documents folder so that the system viewer
// can open it. The extension comes from the type, not from the name the file was sent with.
// Returns the path, or an empty text when the type is not one the program opens.
QString writeForViewing(const QByteArray &bytes, const QString &fileName, const QString &mimeType);

// The extension for a type the service stores (pdf, png, jpg, webp, gif); empty otherwise.
QString extensionForType(const QString &mimeType);

} // namespace veltora::output
