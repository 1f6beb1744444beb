#include "host/screenshot.h"

#include "client/core/activity.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace veltora::host {

namespace {
// The views start their calls while they are built, before the first frame: once that frame
// is out and nothing is pending for a short while, the picture is ready.
constexpr int kStepMs = 50;
constexpr int kSettleMs = 150;     // idle this long before the picture is taken
constexpr int kMinimumMs = 150;
constexpr int kLimitMs = 30000;
} // namespace

Screenshot::Screenshot(QWidget *window, const QString &file, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_file(file)
{
}

void Screenshot::start()
{
    QTimer::singleShot(kStepMs, this, &Screenshot::poll);
}

void Screenshot::poll()
{
    m_elapsedMs += kStepMs;
    if (core::Activity::instance().pending() == 0)
        m_quietMs += kStepMs;
    else
        m_quietMs = 0;
    if ((m_elapsedMs >= kMinimumMs && m_quietMs >= kSettleMs) || m_elapsedMs >= kLimitMs) {
        if (m_elapsedMs >= kLimitMs)
            std::fprintf(stderr, "veltora: la vue n'est pas devenue inactive en %d s, capture quand même\n", kLimitMs / 1000);
        save();
        return;
    }
    QTimer::singleShot(kStepMs, this, &Screenshot::poll);
}

void Screenshot::save()
{
    const QPixmap picture = m_window->grab();
    if (!picture.save(m_file, "PNG")) {
        std::fprintf(stderr, "veltora: impossible d'enregistrer la capture %s\n", qPrintable(m_file));
        QApplication::exit(1);
        return;
    }
    std::printf("%s\n", qPrintable(m_file));
    std::fflush(stdout);
    QApplication::exit(0);
}

} // namespace veltora::host

#include "moc_screenshot.cpp"
