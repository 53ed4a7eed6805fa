#pragma once
// The instrument-category engine, reached through utils::CSingletonT<CppCategory>::instance.
// Holds no tables yet: the membership test routes by category id to the built-in
// categories and to the configured futures-product categories.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT CppCategory {
public:
    // Futures-product category ids.
    static const int FT_PRODUCT_CATEGORY_MIN = 2101;
    static const int FT_PRODUCT_CATEGORY_MAX = 2300;

    // The trading service's membership test: futures-product ids by the configured product
    // lists, every other id by the built-in categories. No side effects.
    bool isStockInCategoryForTS(const std::string& exchange, const std::string& code, const std::string& name,
                                int categoryId) const;
    // Membership in a configured futures-product category; false while none is configured.
    bool isStockInCategory_ftProductFromConfig(const std::string& exchange, const std::string& code,
                                               const std::string& name, int categoryId) const;
};

}  // namespace zavodurez
