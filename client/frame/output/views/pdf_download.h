#pragma once

#include "client/frame/output/views/pdf_button.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace veltora::output {

// Producing a PDF: the layout is rendered to bytes off the interface thread, then the bytes
// are handed to the save facility under the document's file name. `done` gets an empty text
// when the file was saved or the user cancelled, else the failure.
class PdfDownload
{
public:
    // Builds the document and returns its bytes; on failure returns nothing and sets `error`.
    // Runs on a worker thread: it must only use the data it captured.
    using Render = std::function<QByteArray(QString *error)>;

    static constexpr const char *kRenderFailed = "La génération du PDF a échoué.";

    static void run(QWidget *parent, Render render, const QString &fileName, PdfButton::Done done);

    // A button action that runs `makeRender()` at each click.
    static PdfButton::Action action(QWidget *parent, std::function<Render()> makeRender,
                                    std::function<QString()> fileName);
};

} // namespace veltora::output
