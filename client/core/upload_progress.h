#pragma once

#include <QtGlobal>

namespace veltora::core {

// Progress of an upload as views show it.
struct UploadProgress
{
    qint64 sent = 0;
    qint64 total = 0;  // the bytes sent when the transport reports no total
    int percent = 0;   // whole percentage, rounded half up

    // `reportedTotal` <= 0 means unknown; never divides by zero.
    static UploadProgress compute(qint64 sent, qint64 reportedTotal);

    friend bool operator==(const UploadProgress &, const UploadProgress &) = default;
};

} // namespace veltora::core
