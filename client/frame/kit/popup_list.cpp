/*
 * Drives a floating suggestion list for a line edit, shown as a frame parented to the field's
 * window. The constructor installs itself as an event filter on the field and on the whole
 * application. It reacts to the field's focus and keys, to moves and resizes of the window, and to
 * mouse presses anywhere. Keys reach fieldKey while the field keeps the focus. Losing the focus
 * starts a 150 ms single-shot timer whose timeout closes the list and emits focusLeft, unless the
 * focus went into the frame or m_keepOpen returns true.
 */
#include "client/frame/kit/popup_list.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace veltora::kit {

PopupList::PopupList(QLineEdit *field, QObject *owner) : QObject(owner), m_field(field)
{
    m_window = field->window();
    m_frame = new QFrame(m_window);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setAutoFillBackground(true);
    m_layout = new QVBoxLayout(m_frame);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QListWidget(m_frame);
    // The field keeps the focus: the keys reach the list through it.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_layout->addWidget(m_list);
    m_frame->hide();

    // Emits the row index; the owner maps it back to its own entries.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit activated(m_list->row(item)); });
    // Closing waits a little so that a click on an entry still lands.
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(150);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        // m_frame is a QPointer, so it reads null if the window has already deleted the frame.
        if (m_frame && (m_frame->isAncestorOf(QApplication::focusWidget()) || (m_keepOpen && m_keepOpen())))
            return;
        close();
        emit focusLeft();
    });
    m_field->installEventFilter(this);
    // The field filter sees focus and key events; the application-wide one sees presses outside
    // the list.
    qApp->installEventFilter(this);
}

PopupList::~PopupList()
{
    // The frame belongs to the window, not to this object, so it is deleted here. If the window
    // already deleted it, the QPointer is null and the delete does nothing.
    delete m_frame.data();
}

void PopupList::fitRows(int rows, int fallbackRowHeight)
{
    const int row = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : fallbackRowHeight;
    // The height covers at most `rows` entries plus 6 px. With 10 entries, rows 6 and 24 px rows,
    // it is 6 × 24 + 6 = 150; an empty list gets 6.
    m_list->setFixedHeight(qMin(m_list->count(), rows) * row + 6);
}

bool PopupList::isOpen() const
{
    return m_frame && m_frame->isVisible();
}

void PopupList::open()
{
    if (!m_frame || !m_field->isEnabled())
        return;
    place();
    m_frame->show();
    m_frame->raise();
}

void PopupList::close()
{
    if (m_frame)
        m_frame->hide();
}

void PopupList::place()
{
    QWidget *w = m_field->window();
    if (!m_frame || !w)
        return;
    // The field may have moved into another window (a dialog) since the list was made.
    if (m_frame->parentWidget() != w) {
        const bool shown = m_frame->isVisible();
        // setParent hides the widget, so the earlier visibility is restored afterwards.
        m_frame->setParent(w);
        m_frame->setVisible(shown);
    }
    if (m_window != w) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = w;
    }
    w->installEventFilter(this);
    // With a minimum of 360, a 200 px field and a 1000 px window, the width is 360. A 300 px
    // window caps it at max(320, 300) = 320.
    const int width = qMin(qMax(m_minimumWidth, m_field->width()), qMax(320, w->width()));
    m_frame->resize(width, m_frame->sizeHint().height());
    const QPoint below = m_field->mapTo(w, QPoint(0, m_field->height() + 2));
    // Shifts the frame left so its right edge stays inside the window, but never past x = 0.
    const int x = qMin(below.x(), qMax(0, w->width() - width));
    int y = below.y();
    // Near the bottom of a dialog the list opens above the field rather than being cut off.
    const int above = m_field->mapTo(w, QPoint(0, 0)).y() - 2 - m_frame->height();
    // The list flips above only if it overflows below and fits above. For example, in a 600 px
    // window with y 520 and a 150 px frame (520 + 150 > 600) and the field top at 490, above =
    // 338.
    if (y + m_frame->height() > w->height() && above >= 0)
        y = above;
    m_frame->move(x, y);
    m_frame->raise();
}

bool PopupList::fieldKey(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!isOpen()) {
        if (m_openOnKeys && (key == Qt::Key_Down || enter)) {
            emit openRequested();
            return true;
        }
        return false;
    }
    const int n = m_list->count();
    if (key == Qt::Key_Down && n > 0) {
        // Wraps around: Down from the last row goes to row 0, and Up from row 0 in 5 entries gives
        // (0 - 1 + 5) % 5 = 4.
        m_list->setCurrentRow((m_list->currentRow() + 1) % n);
        return true;
    }
    if (key == Qt::Key_Up && n > 0) {
        m_list->setCurrentRow((m_list->currentRow() - 1 + n) % n);
        return true;
    }
    // Enter with no current row returns false, so the line edit still receives it.
    if (enter && m_list->currentRow() >= 0) {
        emit activated(m_list->currentRow());
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape closes without emitting dismissed.
        close();
        return true;
    }
    return false;
}

bool PopupList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_closeTimer.stop();
            emit fieldFocused();
            break;
        case QEvent::FocusOut:
            // Closing is deferred; a FocusIn before the timeout cancels it.
            m_closeTimer.start();
            break;
        case QEvent::KeyPress:
            // Returning true consumes the key, so the line edit never sees navigation keys the
            // list handled.
            if (fieldKey(static_cast<QKeyEvent *>(event)->key()))
                return true;
            break;
        default:
            break;
        }
    } else if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (isOpen())
            place();
    } else if (event->type() == QEvent::MouseButtonPress && isOpen()) {
        // Presses delivered to non-widget objects are ignored.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w != m_field && w != m_frame && !m_frame->isAncestorOf(w)) {
            close();
            emit dismissed();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace veltora::kit

#include "moc_popup_list.cpp"
