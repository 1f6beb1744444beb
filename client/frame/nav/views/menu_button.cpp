/*
 * Paints a menu entry itself. The style draws the frame and background, then the symbol is centred
 * in a fixed column and the label follows it, elided to the width that remains.
 */
#include "client/frame/nav/views/menu_button.h"

#include "client/frame/nav/views/tab_strip.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace veltora::frame {

MenuButton::MenuButton(const QString &icon, const QString &label, QWidget *parent)
    // The whole text stays the button's text (accessibility, size), only the painting differs.
    : QPushButton(literalButtonText(icon + QStringLiteral("  ") + label), parent)
    , m_icon(icon)
    , m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the button's frame and background.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect inner = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(inner.left(), inner.top(), kIconColumn, inner.height()), Qt::AlignCenter, m_icon);
    // The label starts 6 px past the icon column. With 200 px of contents it gets 200 − 24 − 6 =
    // 170 px before eliding.
    const QRect text = inner.adjusted(kIconColumn + 6, 0, 0, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_label, Qt::ElideRight, text.width()));
}

} // namespace veltora::frame
