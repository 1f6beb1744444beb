#pragma once

namespace veltora::commercial {

// "FacturesVentesPage" in the view registry.
void registerInvoiceViews();

} // namespace veltora::commercial
