/*
 * Finds and loads the rasteriser module on first use and caches its entry point in one
 * process-wide State guarded by a mutex. modulePath() picks the path set by a test or the file
 * beside the executable. open() loads again only when that path has changed or the last attempt
 * failed, then calls the entry point outside the lock. A failed load leaves the cached function
 * null, so the next open() retries.
 */
#include "client/frame/output/pdf_render_loader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>

#ifndef VELTORA_PDF_RENDER_MODULE
// The build may define another file name; only the file name is configurable here, the folder
// comes from the executable.
#define VELTORA_PDF_RENDER_MODULE "libveltora_pdf_render.so"
#endif

namespace veltora::output {

namespace {
struct State
{
    QMutex mutex;
    QString path; // set by tests; empty: beside the program
    // The path the cached entry point came from, compared with modulePath() so that a changed path
    // forces a new load.
    QString loadedFrom;
    VeltoraPdfOpenFunction open = nullptr;
};

State &state()
{
    static State s;
    return s;
}

QString besideProgram()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(VELTORA_PDF_RENDER_MODULE);
}
} // namespace

QString PdfRenderLoader::modulePath()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.path.isEmpty() ? besideProgram() : s.path;
}

void PdfRenderLoader::setModulePath(const QString &path)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.path = path;
}

std::unique_ptr<PdfRenderer> PdfRenderLoader::open(const QByteArray &pdf, QString *moduleError)
{
    if (moduleError)
        moduleError->clear();
    const QString path = modulePath();
    VeltoraPdfOpenFunction openPdf = nullptr;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        if (s.loadedFrom != path || !s.open) {
            // Never unloaded: the renderers handed out run code of the module.
            auto *library = new QLibrary(path);
            // resolve() loads the library itself; when it fails, errorString() explains why, such
            // as a missing file or symbol.
            s.open = reinterpret_cast<VeltoraPdfOpenFunction>(library->resolve("veltora_pdf_open"));
            s.loadedFrom = path;
            if (!s.open) {
                qWarning("PDF rendering module not loaded: %s", qPrintable(library->errorString()));
                delete library;
            }
        }
        openPdf = s.open;
    }
    if (!openPdf) {
        if (moduleError)
            *moduleError = QString::fromUtf8(kMissing).arg(path);
        return nullptr;
    }
    // Empty bytes are refused only after the module check, so moduleError still reports a missing
    // module even for empty input.
    if (pdf.isEmpty())
        return nullptr;
    // A null from the module (bytes that are not a readable, unlocked PDF) becomes an empty
    // unique_ptr with moduleError left cleared.
    return std::unique_ptr<PdfRenderer>(openPdf(pdf.constData(), pdf.size()));
}

} // namespace veltora::output
