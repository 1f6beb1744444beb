#pragma once

#include "client/frame/kit/loading_state.h"

namespace veltora::core {

// Full-window spinner shown while the session is being restored: the kit's loading state
// with the start-up's label.
class LoadingView : public kit::LoadingState
{
    Q_OBJECT
public:
    explicit LoadingView(const QString &label = QStringLiteral("Chargement"), QWidget *parent = nullptr);
};

} // namespace veltora::core
