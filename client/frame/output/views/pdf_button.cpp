/*
 * A push button that runs an asynchronous action and shows a spinning arc until the action reports
 * back. A click calls start(), which disables the button, starts an 80 ms timer that redraws the
 * arc icon, and hands m_action a callback. finish() restores the label, icon and enabled state,
 * then emits succeeded or failed depending on whether the error text is empty. A run counter
 * stamps each start so that only the callback of the current run can finish it.
 */
#include "client/frame/output/views/pdf_button.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace veltora::output {

PdfButton::PdfButton(QWidget *parent)
    : PdfButton(QString::fromUtf8(kDefaultLabel), parent)
{
}

PdfButton::PdfButton(const QString &label, QWidget *parent)
    : QPushButton(parent)
    , m_spinner(new QTimer(this))
{
    setLabel(label);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, this, &PdfButton::advanceSpinner);
    connect(this, &QPushButton::clicked, this, &PdfButton::start);
}

void PdfButton::setLabel(const QString &label)
{
    // An empty label falls back to the default; during a run the running text stays, and the new
    // label appears at finish().
    m_label = label.isEmpty() ? QString::fromUtf8(kDefaultLabel) : label;
    if (!m_running)
        setText(m_label);
}

void PdfButton::start()
{
    // Clicks during a run, and clicks when no action is set, are ignored.
    if (m_running || !m_action)
        return;
    m_running = true;
    const quint64 run = ++m_run;
    setEnabled(false);
    setText(QString::fromUtf8(kRunningLabel));
    m_angle = 0;
    // Draws the first frame at once instead of waiting 80 ms for the first tick.
    advanceSpinner();
    m_spinner->start();
    QPointer<PdfButton> self(this);
    m_action([self, run](const QString &error) {
        // A late answer after the button is gone, or a second call, changes nothing.
        if (self && self->m_running && self->m_run == run)
            self->finish(error);
    });
}

void PdfButton::finish(const QString &error)
{
    m_running = false;
    m_spinner->stop();
    setIcon(QIcon());
    setText(m_label);
    setEnabled(true);
    if (error.isEmpty())
        emit succeeded();
    else
        emit failed(error);
}

void PdfButton::advanceSpinner()
{
    // The icon follows the font height less two pixels but never drops below 12; for example, a
    // 17-pixel font gives a 15-pixel icon.
    const int side = std::max(12, fontMetrics().height() - 2);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels and tagged with the ratio so the arc stays sharp on
    // high-density screens.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Disabled, QPalette::ButtonText), 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt angles are in sixteenths of a degree; a 270-degree arc starting at minus m_angle moves
    // clockwise by 30 degrees per tick, making a full turn every 12 ticks (960 ms).
    p.drawArc(QRectF(2, 2, side - 4, side - 4), -m_angle * 16, 270 * 16);
    p.end();
    setIcon(QIcon(pixmap));
    setIconSize(QSize(side, side));
    m_angle = (m_angle + 30) % 360;
}

} // namespace veltora::output

#include "moc_pdf_button.cpp"
