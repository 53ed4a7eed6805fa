#include "Dealcore/base/data/DataHelper.h"

#include <cmath>

namespace zavodurez {

std::string DataHelper::switchMarketName(const std::string& market) {
    if (market == "SSE") return "SH";
    if (market == "SZSE") return "SZ";
    if (market == "SC") return "SF";
    if (market == "ZC") return "ZF";
    if (market == "DC") return "DF";
    if (market == "SF") return "CFFEX";
    return market;
}

bool DataHelper::isInvalidNetValue(double v) { return std::fabs(v) - 1e300 > 1e-5; }

}  // namespace zavodurez
