#pragma once

namespace veltora::hr {

// The HR store as a holder of the company frame, and the register, dashboard and org chart views.
void registerViews();

} // namespace veltora::hr
