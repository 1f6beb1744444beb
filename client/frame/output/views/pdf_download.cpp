/*
 * Renders a PDF on a worker thread, then, back on the calling thread, hands the bytes to
 * SaveFacility::save and reports through `done`. The worker and the finishing handler share one
 * Outcome. action() wraps run() so that each click builds its render and its file name afresh.
 */
#include "client/frame/output/views/pdf_download.h"

#include "client/frame/output/views/save_facility.h"

#include <QPointer>
#include <QThread>
#include <QWidget>
#include <memory>

namespace veltora::output {

void PdfDownload::run(QWidget *parent, Render render, const QString &fileName, PdfButton::Done done)
{
    // Only the worker writes it, and only the finished handler reads it after QThread::finished,
    // so the two never touch it at once.
    struct Outcome
    {
        QByteArray bytes;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    QThread *worker = QThread::create([render = std::move(render), outcome] {
        outcome->bytes = render ? render(&outcome->error) : QByteArray();
        // A missing render, or an empty result without a message, still reaches `done` as a
        // failure.
        if (outcome->bytes.isEmpty() && outcome->error.isEmpty())
            outcome->error = QString::fromUtf8(kRenderFailed);
    });
    QPointer<QWidget> guard(parent);
    // Without this flag, a view passed as null could not be told apart from one destroyed during
    // rendering.
    const bool hadParent = parent != nullptr;
    QObject::connect(worker, &QThread::finished, worker,
                     [worker, outcome, guard, hadParent, fileName, done = std::move(done)] {
                         worker->deleteLater();
                         if (hadParent && !guard)
                             return; // the view closed meanwhile
                         if (!outcome->error.isEmpty()) {
                             if (done)
                                 done(outcome->error);
                             return;
                         }
                         const SaveFacility::Result saved = SaveFacility::save(guard, outcome->bytes, fileName);
                         if (done)
                             done(saved.outcome == SaveFacility::Outcome::Failed ? saved.error : QString());
                     });
    worker->start();
}

PdfButton::Action PdfDownload::action(QWidget *parent, std::function<Render()> makeRender,
                                      std::function<QString()> fileName)
{
    return [parent, makeRender = std::move(makeRender), fileName = std::move(fileName)](const PdfButton::Done &done) {
        run(parent, makeRender(), fileName(), done);
    };
}

} // namespace veltora::output
