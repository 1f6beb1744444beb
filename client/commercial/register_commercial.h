#pragma once

namespace veltora::commercial {

// The commercial store as a holder of the company frame: created, and loaded, when it opens.
void registerStore();

} // namespace veltora::commercial
