#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace veltora::kit {

// The kit's line icons (":/kit/icons/<name>.svg"), drawn from the vector at the exact size and
// device pixel ratio asked, so they stay sharp at 1x, 2x and fractional scales.
// Names: search, close, plus, check, calendar, chevron-down/up/left/right, alert, info, more,
// edit, trash, download, upload, printer, filter, refresh, inbox.
QIcon icon(const QString &name, const QColor &colour = QColor());

} // namespace veltora::kit
