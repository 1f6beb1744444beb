#pragma once

#include <functional>

class QWidget;

namespace veltora::kit {

// Runs `work` once, on the turn of the event loop after `widget` first painted: what the first
// frame does not show (a window icon, a side panel's contents) waits until that frame is out.
// Nothing runs if the widget goes before it is painted.
void afterFirstPaint(QWidget *widget, std::function<void()> work);

} // namespace veltora::kit
