/*
 * Draws a short status word on a rounded pill in its tone's colours. The sizing and painting
 * functions are static, so the table's status column can draw identical chips without a widget.
 * The widget itself only stores text and tone and calls those functions from sizeHint and
 * paintEvent.
 */
#include "client/frame/kit/status_chip.h"

#include "client/frame/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace veltora::kit {

namespace {
QFont chipFont(QFont font)
{
    // The chip uses its own 12-pixel demi-bold font, whatever font it is given as a base.
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

StatusChip::StatusChip(const QString &text, Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_tone(tone)
{
    // A fixed size policy keeps the chip at its hint size, so it never stretches in a layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void StatusChip::setStatus(const QString &text, Tone tone)
{
    m_text = text;
    m_tone = tone;
    setAccessibleName(text);
    // The size hint depends on the text, so layouts are told to ask for it again.
    updateGeometry();
    update();
}

QSize StatusChip::chipSize(const QFont &font, const QString &text)
{
    const QFontMetrics fm(chipFont(font));
    // Adds 10 pixels on each side and 3 above and below the text, measured in the chip font rather
    // than the widget font.
    return QSize(fm.horizontalAdvance(text) + 2 * 10, fm.height() + 2 * 3);
}

QSize StatusChip::sizeHint() const
{
    return chipSize(font(), m_text);
}

void StatusChip::paintChip(QPainter &painter, const QRectF &rect, const QString &text, Tone tone, const QFont &font)
{
    const ToneColours colours = toneColours(tone);
    // Saving and restoring the state leaves a painter shared with other table cells with its pen,
    // font and hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A corner radius of half the height turns the rectangle into a pill. The half-pixel inset
    // keeps the 1-pixel border inside the rectangle.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(path, colours.background);
    painter.setPen(QPen(colours.border, 1));
    painter.drawPath(path);
    painter.setPen(colours.text);
    painter.setFont(chipFont(font));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSize s = chipSize(font(), m_text);
    // The chip is drawn at the left, centred vertically, and cut to the widget's width when the
    // widget is narrower.
    const QRectF r(0, (height() - s.height()) / 2.0, qMin(width(), s.width()), s.height());
    paintChip(p, r, m_text, m_tone, font());
}

} // namespace veltora::kit

#include "moc_status_chip.cpp"
