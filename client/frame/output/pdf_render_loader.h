#pragma once

#include "client/frame/output/pdf_render/pdf_renderer.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace veltora::output {

// Loads the PDF rasteriser module the first time a document must be drawn, from the program's
// own folder by absolute path (never a library search path, which anyone could put a file on).
class PdfRenderLoader
{
public:
    static constexpr const char *kMissing =
        "L'aperçu avant impression n'est pas disponible : le composant de rendu des PDF est absent ou illisible (%1).";

    // Where the module is looked for: beside the program, unless a test set another place.
    static QString modulePath();
    // An empty path restores the place beside the program.
    static void setModulePath(const QString &path);

    // A renderer over the bytes, or null: `moduleError` (when given) then holds the French
    // message if the module itself could not be loaded, and stays empty when the bytes are
    // simply not a readable PDF.
    static std::unique_ptr<PdfRenderer> open(const QByteArray &pdf, QString *moduleError = nullptr);
};

} // namespace veltora::output
