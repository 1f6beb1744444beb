/*
 * Paints a spinner: a grey ring, a brand-coloured arc advanced 30 degrees every 60 ms, and a label
 * centred below. The timer runs only while the widget is shown: showEvent starts it, hideEvent
 * kills it.
 */
#include "client/frame/kit/loading_state.h"

#include "client/frame/kit/theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace veltora::kit {

LoadingState::LoadingState(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("loadingState"));
    setAccessibleName(label);
}

void LoadingState::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    update();
}

QSize LoadingState::sizeHint() const
{
    // The width covers the label plus large spacing on both sides, at least 120; the height is
    // fixed at 96.
    return QSize(qMax(120, fontMetrics().horizontalAdvance(m_label) + 2 * space::lg), 96);
}

void LoadingState::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A nonzero id means a timer already runs, so a second show starts no second timer.
    if (!m_timer)
        m_timer = startTimer(60);
}

void LoadingState::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void LoadingState::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer) {
        // Twelve 30-degree steps make one turn; the modulo keeps the angle within 0–359.
        m_angle = (m_angle + 30) % 360;
        update();
    }
}

void LoadingState::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int textHeight = fontMetrics().height();
    const qreal r = 12;
    // The ring rises by half the text line and its gap, so ring and label sit centred together.
    const QPointF centre(width() / 2.0, height() / 2.0 - (textHeight + space::sm) / 2.0);
    p.setPen(QPen(QColor(grey::c200), 3));
    p.drawEllipse(centre, r, r);
    QPen arc(QColor(brand::c600), 3);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock;
    // negating the angle moves the 100-degree arc clockwise.
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -m_angle * 16, 100 * 16);
    p.setPen(QColor(grey::c500));
    p.drawText(QRectF(0, centre.y() + r + space::sm, width(), textHeight + 4), Qt::AlignHCenter | Qt::AlignTop, m_label);
}

} // namespace veltora::kit

#include "moc_loading_state.cpp"
