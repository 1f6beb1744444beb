/*
 * Writes fetched documents into the program's documents folder so the system viewer can open them.
 * The file extension comes only from the MIME type; unknown types are refused. Names that already
 * exist get a numbered suffix instead of being overwritten.
 */
#include "client/frame/output/document_viewing.h"

#include "client/core/external_opener.h"
#include "client/frame/output/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace veltora::output {

QString extensionForType(const QString &mimeType)
{
    // Parameters after ";" are dropped, and case and spaces are ignored: "Image/PNG; q=1" gives
    // "png".
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("application/pdf"))
        return QStringLiteral("pdf");
    if (type == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (type == QLatin1String("image/jpeg"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    if (type == QLatin1String("image/gif"))
        return QStringLiteral("gif");
    return {};
}

QString writeForViewing(const QByteArray &bytes, const QString &fileName, const QString &mimeType)
{
    const QString extension = extensionForType(mimeType);
    if (extension.isEmpty())
        return {};
    const QString folder = core::ExternalOpener::documentsFolder();
    // The folder is created if it is missing; any failure returns an empty path before anything is
    // written.
    if (!QDir().mkpath(folder))
        return {};
    // Limits the folder to its owner; the result of this call is not checked.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only the part before the last dot is kept ("scan.v2.pdf" gives "scan.v2"), and the extension
    // from the type replaces the sent one.
    const QString base = FileNames::safe(QFileInfo(fileName).completeBaseName(), QStringLiteral("document"));
    QString path = QStringLiteral("%1/%2.%3").arg(folder, base, extension);
    // If "facture.pdf" exists the next try is "facture (2).pdf", then "(3)", until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2 (%3).%4").arg(folder, base).arg(n).arg(extension);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // nothing at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        return {};
    return path;
}

} // namespace veltora::output
