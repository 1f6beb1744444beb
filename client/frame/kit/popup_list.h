#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QEvent;
class QFrame;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace veltora::kit {

// The floating list of a text field that suggests as the user types (accounts, articles…).
// It lives in the field's window, above everything, so that a table cell or a scroll area never
// clips it, and opens under the field (above it when the window has no room below).
// Up/Down move through the entries (wrapping), Enter picks the current one, Escape closes; a
// click picks an entry; a press elsewhere or the field losing its focus closes it. The owner fills
// the list and may add its own parts around it through layout().
class PopupList : public QObject
{
    Q_OBJECT
public:
    PopupList(QLineEdit *field, QObject *owner);
    ~PopupList() override;

    QFrame *frame() const { return m_frame; }
    QListWidget *list() const { return m_list; }
    QVBoxLayout *layout() const { return m_layout; }

    // At least this wide (and the field's width), never wider than the window (down to 320 px).
    void setMinimumWidth(int pixels) { m_minimumWidth = pixels; }
    // Down or Enter on the field while closed asks the owner to open it (openRequested).
    void setOpenOnKeys(bool on) { m_openOnKeys = on; }
    // Asked before closing on focus loss: true keeps the list open (a form being filled in it).
    void setKeepOpen(std::function<bool()> keep) { m_keepOpen = std::move(keep); }
    // The list's height for at most `rows` entries; `fallbackRowHeight` until a row is laid out.
    void fitRows(int rows, int fallbackRowHeight);

    bool isOpen() const;
    // Places and shows it; nothing while the field is disabled.
    void open();
    void close();
    // Follows the field: after the content changed size, or the window moved or was resized.
    void place();

signals:
    void activated(int row);  // chosen with Enter or a click
    void fieldFocused();      // the field took the focus: the owner refreshes and opens
    void focusLeft();         // the field lost the focus for good (after the list closed)
    void dismissed();         // a press outside the field and the list closed it
    void openRequested();     // Down or Enter while closed (setOpenOnKeys)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fieldKey(int key);

    QLineEdit *m_field;
    QPointer<QFrame> m_frame; // a child of the window, not of the field
    QVBoxLayout *m_layout;
    QListWidget *m_list;
    QPointer<QWidget> m_window;
    QTimer m_closeTimer;
    std::function<bool()> m_keepOpen;
    int m_minimumWidth = 360;
    bool m_openOnKeys = false;
};

} // namespace veltora::kit
