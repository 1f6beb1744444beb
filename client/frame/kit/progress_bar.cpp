/*
 * Paints a percentage bar: a rounded grey track, a fill in the tone's solid colour whose width is
 * proportional to m_value, and an optional label drawn to the right of the track. The setters
 * store the value, tone or label and schedule a repaint.
 */
#include "client/frame/kit/progress_bar.h"

#include "client/frame/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace veltora::kit {

namespace {
constexpr int kBarHeight = 8;
}

ProgressBar::ProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setValue(double percent)
{
    m_value = qBound(0.0, percent, 100.0);
    // A value of 72.6 gives "73" followed by a no-break space and "%".
    setAccessibleDescription(QString::number(qRound(m_value)) + QStringLiteral("\u00A0%"));
    update();
}

void ProgressBar::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void ProgressBar::setLabel(const QString &text)
{
    m_label = text;
    updateGeometry();
    update();
}

QSize ProgressBar::sizeHint() const
{
    // The hint is as tall as the bar or the font's line height, whichever is larger.
    return QSize(160, qMax(kBarHeight, fontMetrics().height()));
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(12);
    small.setWeight(QFont::DemiBold);
    // The label area is the text width at 12 px demi-bold plus space::sm; the track is shortened
    // by this amount.
    const int labelWidth = m_label.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(m_label) + space::sm;
    const QRectF track(0, (height() - kBarHeight) / 2.0, width() - labelWidth, kBarHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    p.fillPath(trackPath, QColor(grey::c200));
    if (m_value > 0) {
        // Clipping to the track keeps the fill's rounded ends inside the track's shape at small
        // values.
        p.setClipPath(trackPath);
        QPainterPath fill;
        // On a 160 px track, a value of 25 fills 160 × 25 / 100 = 40 px.
        fill.addRoundedRect(QRectF(track.left(), track.top(), track.width() * m_value / 100.0, kBarHeight), kBarHeight / 2.0,
                            kBarHeight / 2.0);
        p.fillPath(fill, toneColours(m_tone).solid);
        p.setClipping(false);
    }
    if (labelWidth) {
        p.setFont(small);
        p.setPen(QColor(grey::c700));
        p.drawText(QRectF(width() - labelWidth, 0, labelWidth, height()), Qt::AlignRight | Qt::AlignVCenter, m_label);
    }
}

} // namespace veltora::kit

#include "moc_progress_bar.cpp"
