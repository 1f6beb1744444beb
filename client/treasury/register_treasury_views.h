#pragma once

namespace veltora::treasury {
// The treasury store (with the company frame) and the four treasury views.
void registerViews();
}
