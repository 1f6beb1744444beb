/*
 * Names the kit's loading state for style sheets and reuses its label as the accessible name.
 */
#include "client/core/views/loading_view.h"

namespace veltora::core {

LoadingView::LoadingView(const QString &label, QWidget *parent)
    : kit::LoadingState(label, parent)
{
    setObjectName(QStringLiteral("loadingView"));
    setAccessibleName(label);
}

} // namespace veltora::core

#include "moc_loading_view.cpp"
