#pragma once

#include "client/core/api_client.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace veltora::testing {

// Starts a call and runs the event loop until its callback came (or 30 s passed: the reply
// then has ok=false and status -1, which any test comparing statuses reports).
inline core::ApiReply awaitReply(const std::function<void(core::ReplyCallback)> &start)
{
    core::ApiReply out;
    out.status = -1;
    bool done = false;
    QEventLoop loop;
    start([&](const core::ApiReply &r) {
        out = r;
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return out;
}

} // namespace veltora::testing
