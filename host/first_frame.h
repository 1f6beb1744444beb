#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace veltora::host {

// For start-up measurements: once the window has painted its first frame, prints the time
// since `since` started ("first-frame-ms N") and exits. Set VELTORA_EXIT_AFTER_FIRST_FRAME=1.
// Create it last: its zero timer must come before those of work waiting for the first frame.
class FirstFrameExit : public QObject
{
public:
    FirstFrameExit(QWidget *window, const QElapsedTimer &since)
        : QObject(window)
        , m_window(window)
        , m_since(since)
    {
        // The window itself may be covered by its children: any paint inside it counts.
        QCoreApplication::instance()->installEventFilter(this);
    }

    static bool requested() { return qEnvironmentVariableIntValue("VELTORA_EXIT_AFTER_FIRST_FRAME") == 1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_done && widget && widget->window() == m_window) {
            m_done = true;
            // The children paint in the same pass; the frame is out once the loop turns again.
            // Ends the process there: neither the work a window leaves for after its first frame
            // nor the teardown belongs to the measure.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-frame-ms %lld\n", static_cast<long long>(m_since.elapsed()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    QElapsedTimer m_since;
    bool m_done = false;
};

} // namespace veltora::host
