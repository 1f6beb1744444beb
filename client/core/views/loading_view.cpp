#include "client/core/views/loading_view.h"

#include <QPainter>
#include <QTimerEvent>

namespace veltora::core {

LoadingView::LoadingView(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("loadingView"));
    setAccessibleName(label);
}

void LoadingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_timer)
        m_timer = startTimer(50);
}

void LoadingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void LoadingView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer) {
        m_angle = (m_angle + 30) % 360;
        update();
    }
}

void LoadingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0 - 16);
    const qreal r = 18;
    QPen track(QColor(0xe5, 0xe7, 0xeb), 4);
    p.setPen(track);
    p.drawEllipse(centre, r, r);
    QPen arc(QColor(0x16, 0xa3, 0x4a), 4);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -m_angle * 16, 90 * 16);
    p.setPen(QColor(0x6b, 0x72, 0x80));
    p.drawText(QRectF(0, centre.y() + r + 12, width(), 24), Qt::AlignHCenter | Qt::AlignTop, m_label);
}

} // namespace veltora::core
