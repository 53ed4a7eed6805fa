#include "Dealcore/base/data/helpers/products/CProductNetValueHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/CProductNetValue.h"

namespace zavodurez {

std::string CProductNetValueHelper::getLogString(const CProductNetValuePtr& v) {
    if (!v) return std::string();
    // The net value (third member) comes before the total asset (second member).
    return logtext::fill("[%1%=%2$.4f,%3$.4f]", v->m_nProductId, v->m_dNetValue, v->m_dTotalAsset);
}

}  // namespace zavodurez
