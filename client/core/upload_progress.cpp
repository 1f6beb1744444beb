/*
 * Clamps sent at zero, uses it as the total when none is reported, and rounds half up: 1 of 8
 * bytes gives (100 + 4) / 8 = 13.
 */
#include "client/core/upload_progress.h"

namespace veltora::core {

UploadProgress UploadProgress::compute(qint64 sent, qint64 reportedTotal)
{
    UploadProgress p;
    p.sent = qMax<qint64>(0, sent);
    p.total = reportedTotal > 0 ? reportedTotal : p.sent;
    if (p.total > 0)
        p.percent = int((p.sent * 100 + p.total / 2) / p.total);
    return p;
}

} // namespace veltora::core
