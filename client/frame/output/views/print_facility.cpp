#include "client/frame/output/views/print_facility.h"

#include "client/frame/output/print_pagination.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLayout>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace veltora::output {

namespace {

// Puts the area into its printed state for as long as it lives: not-printed widgets hidden,
// effects (shadows) off, the whole height laid out.
class PrintedState
{
public:
    explicit PrintedState(QWidget *area)
        : m_area(area)
        , m_size(area->size())
    {
        for (QWidget *w : area->findChildren<QWidget *>()) {
            if (w->property(PrintFacility::kNoPrint).toBool() && w->isVisibleTo(area)) {
                w->hide();
                m_hidden.append(w);
            }
            if (QGraphicsEffect *effect = w->graphicsEffect(); effect && effect->isEnabled()) {
                effect->setEnabled(false);
                m_effects.append(effect);
            }
        }
        if (QLayout *layout = area->layout()) {
            layout->invalidate();
            layout->activate();
            const int width = area->width();
            const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                            : layout->totalSizeHint().height();
            area->resize(width, std::max(height, layout->totalMinimumSize().height()));
            layout->activate();
        }
        QApplication::sendPostedEvents();
    }

    ~PrintedState()
    {
        for (QWidget *w : std::as_const(m_hidden))
            w->show();
        for (QGraphicsEffect *effect : std::as_const(m_effects))
            effect->setEnabled(true);
        m_area->resize(m_size);
        if (QLayout *layout = m_area->layout())
            layout->activate();
    }

private:
    QWidget *m_area;
    QSize m_size;
    QList<QWidget *> m_hidden;
    QList<QGraphicsEffect *> m_effects;
};

bool shown(const QWidget *w, const QWidget *area)
{
    return w->isVisibleTo(const_cast<QWidget *>(area));
}

} // namespace

void PrintFacility::markNoPrint(QWidget *widget, bool noPrint)
{
    widget->setProperty(kNoPrint, noPrint);
}

void PrintFacility::markKeepTogether(QWidget *widget, bool keep)
{
    widget->setProperty(kKeepTogether, keep);
}

void PrintFacility::setUp(QPrinter &printer, const QString &title)
{
    printer.setDocName(title.trimmed().isEmpty() ? QStringLiteral("Document") : title.trimmed());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 14, 12, 14), QPageLayout::Millimeter);
    printer.setColorMode(QPrinter::Color);
    printer.setFullPage(false);
}

int PrintFacility::render(QWidget *area, QPrinter &printer)
{
    if (!area)
        return 0;
    PrintedState state(area);

    const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
    const double scale = pageRect.width() / std::max(1, area->width());
    const double pageHeight = pageRect.height() / scale;

    QList<PrintPagination::Span> blocks;
    for (const QWidget *w : area->findChildren<QWidget *>()) {
        if (!w->property(kKeepTogether).toBool() || !shown(w, area))
            continue;
        const QPoint topLeft = w->mapTo(area, QPoint(0, 0));
        blocks.append({double(topLeft.y()), double(topLeft.y() + w->height())});
    }
    const QList<PrintPagination::Span> pages = PrintPagination::pages(area->height(), pageHeight, blocks);

    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        const PrintPagination::Span &page = pages[i];
        // Each page is recorded as drawing commands: rendering a widget straight onto a printer
        // goes through a page-sized bitmap, which loses the text and costs hundreds of megabytes.
        // The recording is clipped to the page's slice, which a clip set here could not do
        // (playing the recording replaces the clip).
        QPicture picture;
        {
            QPainter recorder(&picture);
            const QRect slice(0, int(std::floor(page.top)), area->width(), int(std::ceil(page.bottom - std::floor(page.top))));
            area->render(&recorder, QPoint(0, 0), QRegion(slice), QWidget::DrawChildren | QWidget::DrawWindowBackground);
        }
        painter.save();
        painter.fillRect(QRectF(0, 0, pageRect.width(), pageRect.height()), Qt::white);
        // Playing a picture scales it by the device's resolution over the picture's; undo that
        // so that the area's width fills the printable width.
        const double played = double(printer.logicalDpiX()) / picture.logicalDpiX();
        painter.scale(scale / played, scale / played);
        painter.drawPicture(0, 0, picture);
        painter.restore();
    }
    painter.end();
    return int(pages.size());
}

void PrintFacility::print(QWidget *documentArea, const QString &title, QWidget *parent)
{
    if (!documentArea)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, title);
    QPrintPreviewDialog preview(&printer, parent ? parent : documentArea->window());
    preview.setWindowTitle(printer.docName());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [documentArea](QPrinter *p) { render(documentArea, *p); });
    preview.exec();
}

} // namespace veltora::output
