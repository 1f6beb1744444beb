#pragma once

namespace veltora::commercial {

// ArticlesPage and StockPage, each on its sales and purchases routes.
void registerArticleViews();

} // namespace veltora::commercial
