#include "client/frame/kit/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace veltora::kit {

namespace {
class FirstPaintWaiter : public QObject
{
public:
    FirstPaintWaiter(QWidget *widget, std::function<void()> work)
        : QObject(widget)
        , m_widget(widget)
        , m_work(std::move(work))
    {
        // The widget itself may be covered by its children: a paint of any of them counts. The
        // filter stays only until that first paint.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_queued || !watched->isWidgetType())
            return false;
        auto *painted = static_cast<QWidget *>(watched);
        if (painted == m_widget || m_widget->isAncestorOf(painted)) {
            m_queued = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The rest of the frame is painted and flushed before the loop turns.
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> work = std::move(m_work);
                deleteLater();
                work();
            });
        }
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_work;
    bool m_queued = false;
};
} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> work)
{
    new FirstPaintWaiter(widget, std::move(work));
}

} // namespace veltora::kit
