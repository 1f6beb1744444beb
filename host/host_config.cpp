/*
 * Fills a HostConfig from the build-time identity constants on a separate thread with an 8 MiB
 * stack, and returns no value if that thread does not complete its work.
 */
#include "host/host_config.h"

#include "host/app_identity.h"

#include <QThread>

namespace veltora::host {

std::optional<HostConfig> buildHostConfig()
{
    HostConfig config;
    QThread *thread = QThread::create([&config] {
        config.productName = QString::fromLatin1(kProductName);
        config.version = QString::fromLatin1(kVersion);
        config.applicationId = QString::fromLatin1(kApplicationId);
        config.description = QString::fromUtf8(kDescription);
        config.windowLabel = QString::fromLatin1(kWindowLabel);
        config.windowTitle = QString::fromLatin1(kWindowTitle);
        config.width = kInitialWidth;
        config.height = kInitialHeight;
        config.minWidth = kMinimumWidth;
        config.minHeight = kMinimumHeight;
    });
    thread->setStackSize(8u * 1024u * 1024u);
    thread->start();
    // The lambda writes into config by reference, so the thread is waited for before config is
    // read; an empty product name afterwards means the lambda did not run.
    const bool started = thread->wait() && thread->isFinished() && !config.productName.isEmpty();
    delete thread;
    if (!started)
        return std::nullopt;
    return config;
}

} // namespace veltora::host
