/*
 * Renders the shared toast list as a column of cards floating at the bottom right of its parent.
 * Each changed signal rebuilds every card from a fresh copy of the list. A rebuild, or a resize or
 * layout request that the event filter sees on the parent, places the host again 16 pixels in from
 * that corner. Close buttons only ask the list to remove an id; the card goes away in the rebuild
 * that follows.
 */
#include "client/core/views/toast_host.h"

#include "client/core/toast_list.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::core {

namespace {
// Info falls through to the shared default after the switch.
const char *colours(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Success: return "background:#f0fdf4; border:1px solid #86efac; color:#166534;";
    case ToastKind::Error: return "background:#fef2f2; border:1px solid #fca5a5; color:#991b1b;";
    case ToastKind::Warning: return "background:#fffbeb; border:1px solid #fcd34d; color:#92400e;";
    case ToastKind::Info: break;
    }
    return "background:#eff6ff; border:1px solid #93c5fd; color:#1e40af;";
}
} // namespace

ToastHost::ToastHost(ToastList &list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("toastHost"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // The parent must be non-null here, since the host watches it for resizes to stay in its
    // corner.
    parent->installEventFilter(this);
    connect(&m_list, &ToastList::changed, this, &ToastHost::rebuild);
    rebuild();
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastHost::rebuild()
{
    // takeAt removes items from the front until the layout is empty; deleting each widget destroys
    // its whole card with its children.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Toast> toasts = m_list.toasts();
    for (const Toast &toast : toasts) {
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("toast"));
        card->setStyleSheet(QStringLiteral("QFrame#toast { %1 border-radius: 10px; } QLabel { border: none; background: transparent; }")
                                .arg(QString::fromLatin1(colours(toast.kind))));
        card->setAccessibleName(toast.message);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 8, 10);
        auto *sign = new QLabel(ToastList::sign(toast.kind), card);
        sign->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto *message = new QLabel(toast.message, card);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setMinimumWidth(240);
        message->setMaximumWidth(320);
        auto *close = new QPushButton(QStringLiteral("✕"), card);
        close->setAccessibleName(QStringLiteral("Fermer"));
        close->setToolTip(QStringLiteral("Fermer"));
        close->setFlat(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(24, 24);
        const QString id = toast.id;
        // Captures the id rather than the toast, since the cards are rebuilt and the list may
        // change before the click.
        connect(close, &QPushButton::clicked, this, [this, id] { m_list.remove(id); });
        row->addWidget(sign, 0, Qt::AlignTop);
        row->addWidget(message, 1);
        row->addWidget(close, 0, Qt::AlignTop);
        m_layout->addWidget(card);
    }
    setVisible(!toasts.isEmpty());
    place();
    raise();
}

void ToastHost::place()
{
    if (!parentWidget())
        return;
    adjustSize();
    const QSize size = sizeHint();
    const QRect area = parentWidget()->rect();
    // Example: in an 800 by 600 parent with a 300 by 100 host, rect() gives right 799 and bottom
    // 599, so x = 799 - 300 - 16 = 483 and y = 599 - 100 - 16 = 483.
    setGeometry(area.right() - size.width() - 16, area.bottom() - size.height() - 16, size.width(), size.height());
}

} // namespace veltora::core

#include "moc_toast_host.cpp"
