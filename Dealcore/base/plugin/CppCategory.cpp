#include "Dealcore/base/plugin/CppCategory.h"

#include "Dealcore/base/plugin/TypedStock.h"

namespace zavodurez {

bool CppCategory::isStockInCategoryForTS(const std::string& exchange, const std::string& code,
                                         const std::string& name, int categoryId) const {
    if (categoryId >= FT_PRODUCT_CATEGORY_MIN && categoryId <= FT_PRODUCT_CATEGORY_MAX)
        return isStockInCategory_ftProductFromConfig(exchange, code, name, categoryId);
    return isTypedStock(categoryId, exchange, code, name);
}

bool CppCategory::isStockInCategory_ftProductFromConfig(const std::string& /*exchange*/,
                                                        const std::string& /*code*/,
                                                        const std::string& /*name*/, int /*categoryId*/) const {
    return false;
}

}  // namespace zavodurez
