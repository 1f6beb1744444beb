#pragma once

#include <QWidget>

class QVBoxLayout;

namespace veltora::core {

class ToastList;

// Draws the window's toasts at the bottom right, newest last. Floats over its parent.
class ToastHost : public QWidget
{
    Q_OBJECT
public:
    explicit ToastHost(ToastList &list, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void place();

    ToastList &m_list;
    QVBoxLayout *m_layout;
};

} // namespace veltora::core
