/*
 * Saves bytes to a path the user picks, writing through QSaveFile so that the target file appears
 * only once the whole content is written. A chooser set by setChooser replaces the file dialog for
 * every later save.
 */
#include "client/frame/output/views/save_facility.h"

#include "client/frame/output/file_names.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace veltora::output {

namespace {

SaveFacility::Chooser &chooser()
{
    // It stays empty until setChooser is called, and while empty, save falls back to the file
    // dialog.
    static SaveFacility::Chooser c;
    return c;
}

QString dialogChoice(QWidget *parent, const QString &suggested)
{
    // Only names ending in .pdf, in any letter case, get the PDF filter.
    const QString filter = suggested.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
        ? QStringLiteral("Document PDF (*.pdf)")
        : QString();
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Enregistrer sous"), suggested, filter);
}

} // namespace

void SaveFacility::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

QString SaveFacility::offeredName(const QString &fileName, bool pdf)
{
    const QString name = pdf ? FileNames::withPdfSuffix(FileNames::safe(fileName)) : FileNames::safe(fileName);
    return name;
}

SaveFacility::Result SaveFacility::save(QWidget *parent, const QByteArray &bytes, const QString &fileName, bool pdf)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(offeredName(fileName, pdf));
    const QString path = chooser() ? chooser()(parent, suggested) : dialogChoice(parent, suggested);
    // A cancelled choice carries neither a path nor an error.
    if (path.isEmpty())
        return {Outcome::Cancelled, {}, {}};
    QSaveFile file(path);
    // A short write counts as a failure, and the message quotes QSaveFile's own error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {Outcome::Failed, path, QStringLiteral("Impossible d'enregistrer le fichier : %1").arg(file.errorString())};
    return {Outcome::Saved, path, {}};
}

} // namespace veltora::output
