#pragma once

namespace veltora::fiscal {

// The tax settings view, the VAT return and its history.
void registerViews();

} // namespace veltora::fiscal
